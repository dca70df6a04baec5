#pragma once

#include <cstdint>

namespace VRN {

// Loads and unloads levels.
class SceneManager {
public:
    void shutdown();
};

} // namespace VRN
