#pragma once

#include <cstdint>
#include <vector>

namespace VRN {

// Static description of one component type (one instance per type, T::_info).
struct ComponentInfo {
    static constexpr uint32_t NONE = 0xFFFF;

    ComponentInfo(const char* typeName, const char* parentTypeName)
        : name(typeName)
        , parentName(parentTypeName)
    {
    }

    uint32_t id = NONE;
    const char* name;        // fixed symbol once registered
    uint32_t parentId = NONE;
    const char* parentName;  // fixed symbol once registered; null for none
    std::vector<const char*> requiredComponents;
};

} // namespace VRN
