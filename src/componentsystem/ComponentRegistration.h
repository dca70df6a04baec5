#pragma once
// The registration family every component type follows, written once.
//
// In the class (header):
//     class Probe : public VRN::Component {
//         VRN_COMPONENT(Probe)
//     public:
//         struct Def : VRN::Component::Def { float speed = 1; };
//         void fromDef(const VRN::Component::Def* def, bool callInit) override;
//         void toDef(VRN::Component::Def* def) override;
//         void update(VRN::UpdateStage stage);
//     };
// In the source, inside the class's namespace, one line:
//     VRN_REGISTER_COMPONENT(Probe, "", VRN::UPDATE_16)
// plus the type's property table in Probe::staticInitialise() and
// Probe::addDefProperties(). Abstract types use VRN_REGISTER_ABSTRACT_COMPONENT.
//
// Registration happens from the unit's static initialiser, so types register
// (and get their ids) in the order of the library's source list; the libraries
// are linked whole so that no registration is dropped.

#include "componentsystem/Component.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "core/Initializer.h"
#include "core/Singleton.h"

#define VRN_COMPONENT(T)                                                        \
public:                                                                         \
    static ::VRN::ComponentInfo _info;                                          \
    static ::VRN::ComponentPool<T>* _pool;                                      \
    static bool registerPreMain();                                              \
    static void preMain();                                                      \
    static void staticInitialise();                                             \
    static void addDefProperties();                                             \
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
    ::VRN::ComponentInfo T::_info(#T, PARENT);                                  \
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
        static const T::Def defaults;                                           \
        return &defaults;                                                       \
    }                                                                           \
    [[maybe_unused]] static const bool T##_registration = T::registerPreMain();

// A concrete type: PARENT is the registered parent type's name ("" for
// none), STAGES the OR of the update stages its update() runs in.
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
