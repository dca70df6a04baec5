#pragma once

#include <cstdint>

namespace VRN {

// Material resources.
class MaterialManager {
public:
    void shutdown();
};

} // namespace VRN
