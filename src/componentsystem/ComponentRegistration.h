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
// A type with one-time set-up beyond its rows declares
//     static void staticInitialise();
// in its class and defines it; the others leave it out.
// A type overrides fromDef or toDef only for work beyond copying its rows.
// Abstract types use VRN_REGISTER_ABSTRACT_COMPONENT.
//
// Nothing registers by itself: the type joins its family's ordered list
// (src/components/<family>/<Family>Types.cpp, or the game's), whose order
// is the order of the type ids and so the update order within a stage.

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
    static void preMain();                                                      \
    static void addDefProperties();                                             \
    static void describe(::VRN::ComponentRows<T>& rows);                        \
    static T* allocateComponent(void* data);                                    \
    static T* getComponent(::VRN::PoolHandle handle);                           \
    ::VRN::Component::Def* createDef() override;                                \
    const ::VRN::Component::Def* defaultDef() override;                         \
                                                                                \
public:
