#include "core/NodeManager.h"

namespace VRN {

void NodeManager::update()
{
}

} // namespace VRN
