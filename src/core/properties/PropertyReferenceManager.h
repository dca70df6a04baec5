#pragma once

#include <cstdint>

namespace VRN {

// Hands out property references per scope.
class PropertyReferenceManager {
public:
    void init();
    void shutdown();
};

} // namespace VRN
