#pragma once
// What a component source needs for its registration line and its rows.
#include "componentsystem/ComponentRegistration.h"
#include "core/properties/PropertyRows.h"

#include <cstring>
#include <type_traits>

namespace VRN {

namespace detail {

// The registered name of a parent class: its name without namespace, or
// none for Component itself.
template <class P>
const char* parentTypeName(const char* text)
{
    if constexpr (std::is_same_v<P, Component>) {
        return "";
    } else {
        for (const char* colon = std::strstr(text, "::"); colon; colon = std::strstr(text, "::"))
            text = colon + 2;
        return text;
    }
}

// The type's record of defaults, made on first use (after the symbols exist).
template <class T>
const typename T::Def& defaultRecord()
{
    static const typename T::Def defaults;
    return defaults;
}

} // namespace detail

// The rows of component type T: properties filed under "T" and "T::Def",
// copies kept in T::_info for Component::fromDef, toDef and resetProperties.
template <class T>
class ComponentRows : public PropertyRows<T, typename T::Def, Component, Component::Def> {
public:
    ComponentRows(const char* className, const char* defClassName)
        : PropertyRows<T, typename T::Def, Component, Component::Def>(className, defClassName,
                                                                       detail::defaultRecord<T>(), rowsOf())
    {
        T::_info.defaults = static_cast<const Component::Def*>(&detail::defaultRecord<T>());
        T::_info.defSize = sizeof(typename T::Def);
        T::_info.defAlign = alignof(typename T::Def);
    }

private:
    static std::vector<PropertyRow>& rowsOf()
    {
        T::_info.rows.clear();
        return T::_info.rows;
    }
};

} // namespace VRN
