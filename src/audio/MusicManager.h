#pragma once

#include <cstdint>

namespace VRN {

// Beat-synchronised music.
class MusicManager {
public:
    void init();
    void update();
    void stop();
};

} // namespace VRN
