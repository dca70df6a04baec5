#include "graphics/MaterialManager.h"

namespace VRN {

void MaterialManager::shutdown()
{
}

} // namespace VRN
