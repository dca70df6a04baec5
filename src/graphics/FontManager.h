#pragma once

#include <cstdint>

namespace VRN {

// Bitmap font resources.
class FontManager {
public:
    void init();
    void shutdown();
};

} // namespace VRN
