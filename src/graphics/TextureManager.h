#pragma once

#include <cstdint>

namespace VRN {

// Texture resources.
class TextureManager {
public:
    void init();
    void shutdown();
};

} // namespace VRN
