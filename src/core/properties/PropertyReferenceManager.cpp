#include "core/properties/PropertyReferenceManager.h"

namespace VRN {

void PropertyReferenceManager::init()
{
}

void PropertyReferenceManager::shutdown()
{
}

} // namespace VRN
