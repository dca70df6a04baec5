#pragma once

#include <cstdint>

namespace VRN {

// Force-grid resources (the wind field's static forces).
class ForceGridResourceManager {
public:
    void shutdown();
};

} // namespace VRN
