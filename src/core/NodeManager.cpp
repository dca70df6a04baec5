#include "core/NodeManager.h"

namespace VRN {

void NodeManager::update()
{
}

Node* NodeManager::getNode(PoolHandle)
{
    return nullptr;
}

} // namespace VRN
