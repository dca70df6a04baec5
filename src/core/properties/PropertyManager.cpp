#include "core/properties/PropertyManager.h"

namespace VRN {

void PropertyManager::initTypes()
{
}

void PropertyManager::shutdown()
{
}

} // namespace VRN
