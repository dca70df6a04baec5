#pragma once

#include <cstdint>

namespace VRN {

// Timed, composable actions run once per frame.
class ActionManager {
public:
    void init(unsigned capacity);
    void update();
    void shutdown();
};

} // namespace VRN
