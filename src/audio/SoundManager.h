#pragma once

#include <cstdint>

namespace VRN {

// The sound service.
class SoundManager {
public:
    void init();
    void update();
    void stop();
    void shutdown();
};

} // namespace VRN
