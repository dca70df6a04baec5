#pragma once

#include <cstdint>

namespace VRN {

// Registry of reflected properties and the table of property types.
class PropertyManager {
public:
    void initTypes();
    void shutdown();
};

} // namespace VRN
