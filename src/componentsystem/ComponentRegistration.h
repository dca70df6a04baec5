#pragma once
// The line every component class carries, and nothing heavier: component
// headers include this one, so that what the registration needs (the
// component manager, pools, the initializer) reaches only the component
// sources, through componentsystem/ComponentRows.h.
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

namespace VRN {
template <class T>
class ComponentPool;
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
