#include "graphics/ShaderManager.h"

namespace VRN {

void ShaderManager::shutdown()
{
}

} // namespace VRN
