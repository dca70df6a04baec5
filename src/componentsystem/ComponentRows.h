#pragma once
// What a component source needs for its registration line and its rows.
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "componentsystem/ComponentRegistration.h"
#include "core/Singleton.h"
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

// Runs T's staticInitialise when T declares one of its own; one inherited
// from a parent has run with the parent's registration.
template <class T, class P>
void ownStaticInitialise()
{
    void (*own)() = &T::staticInitialise;
    void (*inherited)() = &P::staticInitialise;
    if (own != inherited)
        T::staticInitialise();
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

// The registration lines of a component source (see
// componentsystem/ComponentRegistration.h).

#define VRN_DETAIL_COMPONENT_COMMON(T, PARENT)                                  \
    ::VRN::ComponentInfo T::_info(#T, ::VRN::detail::parentTypeName<PARENT>(#PARENT), &PARENT::_info); \
    ::VRN::ComponentPool<T>* T::_pool = nullptr;                                \
    ::VRN::Component::Def* T::createDef()                                       \
    {                                                                           \
        auto* def = new T::Def();                                               \
        toDef(def);                                                             \
        return def;                                                             \
    }                                                                           \
    const ::VRN::Component::Def* T::defaultDef()                                \
    {                                                                           \
        return &::VRN::detail::defaultRecord<T>();                              \
    }                                                                           \
    void T::addDefProperties()                                                  \
    {                                                                           \
        ::VRN::ComponentRows<T> rows(#T, #T "::Def");                           \
        describe(rows);                                                         \
    }

// A concrete type: PARENT is the class it derives from (Component for a
// type without a registered parent), STAGES the OR of the update stages its
// update() runs in.
#define VRN_REGISTER_COMPONENT(T, PARENT, STAGES)                               \
    void T::preMain()                                                           \
    {                                                                           \
        _pool = new ::VRN::ComponentPool<T>();                                  \
        ::VRN::Singleton<::VRN::ComponentManager>::instance()->registerType(    \
            &_info, _pool, (STAGES), 0);                                        \
        addDefProperties();                                                     \
        ::VRN::detail::ownStaticInitialise<T, PARENT>();                        \
    }                                                                           \
    T* T::allocateComponent(void* data)                                         \
    {                                                                           \
        auto* pool = ::VRN::Singleton<::VRN::ComponentManager>::instance()      \
                         ->pool(_info.id);                                      \
        return pool ? static_cast<T*>(pool->allocateBase(data, nullptr)) : nullptr; \
    }                                                                           \
    T* T::getComponent(::VRN::PoolHandle handle)                                \
    {                                                                           \
        auto* pool = ::VRN::Singleton<::VRN::ComponentManager>::instance()      \
                         ->pool(_info.id);                                      \
        return pool ? static_cast<T*>(pool->getComponentBase(handle)) : nullptr; \
    }                                                                           \
    VRN_DETAIL_COMPONENT_COMMON(T, PARENT)

// A type that is never instantiated: an id, no pool, no stages.
#define VRN_REGISTER_ABSTRACT_COMPONENT(T, PARENT)                              \
    void T::preMain()                                                           \
    {                                                                           \
        ::VRN::Singleton<::VRN::ComponentManager>::instance()->registerType(&_info); \
        addDefProperties();                                                     \
        ::VRN::detail::ownStaticInitialise<T, PARENT>();                        \
    }                                                                           \
    T* T::allocateComponent(void*) { return nullptr; }                          \
    T* T::getComponent(::VRN::PoolHandle) { return nullptr; }                   \
    VRN_DETAIL_COMPONENT_COMMON(T, PARENT)
