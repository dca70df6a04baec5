#include "core/SceneManager.h"

namespace VRN {

void SceneManager::shutdown()
{
}

} // namespace VRN
