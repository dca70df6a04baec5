#include "components/geometry/ForceGridResourceManager.h"

namespace VRN {

void ForceGridResourceManager::shutdown()
{
}

} // namespace VRN
