#pragma once

#include <cstdint>

namespace VRN {

// Callbacks due at a game time.
class TaskManager {
public:
    void init(unsigned capacity);
    void update();
    void shutdown();
};

} // namespace VRN
