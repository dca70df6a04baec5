#pragma once

#include <cstdint>

namespace VRN {

// Keyboard state, player slots and the per-frame input pump.
class InputManager {
public:
    void init();
    void update();
    void checkGamepads();
    void shutdown();
};

} // namespace VRN
