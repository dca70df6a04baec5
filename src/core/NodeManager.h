#pragma once

#include "memory/PoolHandle.h"

#include <cstdint>

namespace VRN {

class Node;

// Owner of every node.
class NodeManager {
public:
    void update();
    Node* getNode(PoolHandle handle);
};

} // namespace VRN
