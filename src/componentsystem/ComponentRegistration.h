#pragma once
// The registration family every component type follows, written once.
//
// In the class (header):
//     class Probe : public VRN::Component {
//         VRN_COMPONENT(Probe)
//     public:
//         struct Def : VRN::Component::Def { float speed = 1; };
//         float speed() const;
//         void setSpeed(float speed);
//         void update(VRN::UpdateStage stage);
//     };
// In the source (which includes componentsystem/ComponentRows.h), inside the
// class's namespace, one registration line naming the parent class
// (VRN::Component for none) and the update stages:
//     VRN_REGISTER_COMPONENT(Probe, Component, VRN::UPDATE_16)
// and the type's rows, one per reflected setting, from which the property
// tables, fromDef, toDef and the reset to defaults come:
//     void Probe::describe(ComponentRows<Probe>& rows)
//     {
//         rows.bind<&Def::speed, &Probe::speed, &Probe::setSpeed>(PropertyType::f32, "speed", "min=0");
//     }
// plus Probe::staticInitialise() for anything else the type sets up once.
// A type overrides fromDef or toDef only for work beyond copying its rows.
// Abstract types use VRN_REGISTER_ABSTRACT_COMPONENT.
//
// Registration happens from the unit's static initialiser, so types register
// (and get their ids) in the order of the library's source list; the libraries
// are linked whole so that no registration is dropped.

#include "componentsystem/Component.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "core/Initializer.h"
#include "core/Singleton.h"

namespace VRN {
template <class T>
class ComponentRows;
} // namespace VRN

#define VRN_COMPONENT(T)                                                        \
public:                                                                         \
    static ::VRN::ComponentInfo _info;                                          \
    static ::VRN::ComponentPool<T>* _pool;                                      \
    static bool registerPreMain();                                              \
    static void preMain();                                                      \
    static void staticInitialise();                                             \
    static void addDefProperties();                                             \
    static void describe(::VRN::ComponentRows<T>& rows);                        \
    static T* allocateComponent(void* data);                                    \
    static T* getComponent(::VRN::PoolHandle handle);                           \
    ::VRN::Component::Def* createDef() override;                                \
    const ::VRN::Component::Def* defaultDef() override;                         \
                                                                                \
private:                                                                        \
    static bool preMainRegistered;                                              \
                                                                                \
public:

#define VRN_DETAIL_COMPONENT_COMMON(T, PARENT)                                  \
    ::VRN::ComponentInfo T::_info(#T, ::VRN::detail::parentTypeName<PARENT>(#PARENT), &PARENT::_info); \
    ::VRN::ComponentPool<T>* T::_pool = nullptr;                                \
    bool T::preMainRegistered = false;                                          \
    bool T::registerPreMain()                                                   \
    {                                                                           \
        if (!preMainRegistered) {                                               \
            preMainRegistered = true;                                           \
            ::VRN::Initializer::AddInitializer(&T::preMain);                    \
        }                                                                       \
        return true;                                                            \
    }                                                                           \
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
    }                                                                           \
    [[maybe_unused]] static const bool T##_registration = T::registerPreMain();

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
        staticInitialise();                                                     \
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
        staticInitialise();                                                     \
    }                                                                           \
    T* T::allocateComponent(void*) { return nullptr; }                          \
    T* T::getComponent(::VRN::PoolHandle) { return nullptr; }                   \
    VRN_DETAIL_COMPONENT_COMMON(T, PARENT)
