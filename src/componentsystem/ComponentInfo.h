#pragma once

#include "core/properties/PropertyRow.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VRN {

// Static description of one component type (one instance per type, T::_info).
struct ComponentInfo {
    static constexpr uint32_t NONE = 0xFFFF;

    ComponentInfo(const char* typeName, const char* parentTypeName, const ComponentInfo* parentClass = nullptr)
        : name(typeName)
        , parentName(parentTypeName)
        , parentInfo(parentClass)
    {
    }

    uint32_t id = NONE;
    const char* name;        // fixed symbol once registered
    uint32_t parentId = NONE;
    const char* parentName;  // fixed symbol once registered; null for none
    std::vector<const char*> requiredComponents;

    // The class this type derives from (Component's own info for a type
    // without a registered parent; null only for Component), known before
    // any registration runs.
    const ComponentInfo* parentInfo;
    // The type's own reflected settings, for Component objects and
    // Component::Def records; the parents' rows are in their infos.
    std::vector<PropertyRow> rows;
    // The type's record of defaults (a T::Def), its size and alignment, set
    // with the rows.
    const void* defaults = nullptr;
    std::size_t defSize = 0;
    std::size_t defAlign = 0;
};

} // namespace VRN
