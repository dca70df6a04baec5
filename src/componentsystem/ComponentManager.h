#pragma once

#include <cstdint>

namespace VRN {

// Component types, their pools and update stages.
class ComponentManager {
public:
    void init();
    void updateComponents(uint32_t stage);
    void shutdown();
};

} // namespace VRN
