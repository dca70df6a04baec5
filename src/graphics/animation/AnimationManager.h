#pragma once

#include <cstdint>

namespace VRN {

// Animation resources.
class AnimationManager {
public:
    void init();
    void shutdown();
};

} // namespace VRN
