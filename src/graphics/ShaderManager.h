#pragma once

#include <cstdint>

namespace VRN {

// Shader resources.
class ShaderManager {
public:
    void shutdown();
};

} // namespace VRN
