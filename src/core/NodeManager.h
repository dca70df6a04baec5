#pragma once

#include <cstdint>

namespace VRN {

// Owner of every node.
class NodeManager {
public:
    void update();
};

} // namespace VRN
