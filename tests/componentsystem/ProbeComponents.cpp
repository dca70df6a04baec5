/*
 * Registers three probe components for the component-system tests: ProbeA, the abstract ProbeBase,
 * and ProbeC, which names ProbeBase as its parent. ProbeA records its init, deInit and update
 * calls through note, and ProbeC records its update calls the same way. ProbeA and ProbeBase each
 * copy one field between the instance and its Def in fromDef and toDef. The same property name and
 * default are registered on both the instance table and the Def table, so a component and its Def
 * describe the value alike.
 */
#include "ProbeComponents.h"

#include "core/properties/Property.h"

namespace VRN::Probes {

using TestSupport::note;

// ProbeA has an empty parent name and asks for the UPDATE_1 and UPDATE_16 stages as one bit mask.
VRN_REGISTER_COMPONENT(ProbeA, "", UPDATE_1 | UPDATE_16)

void ProbeA::staticInitialise()
{
    // The instance property is reached through speed and setSpeed, so a value written by name goes
    // through the setter; its default and "min=0" hint match the Def property below.
    PropertyTable<ProbeA>("ProbeA").readWrite<&ProbeA::speed, &ProbeA::setSpeed>(PropertyType::f32, "speed", 2.5f, "min=0");
}

void ProbeA::addDefProperties()
{
    PropertyTable<Def>("ProbeA::Def").member(&Def::speed, PropertyType::f32, "speed", 2.5f, "min=0");
}

void ProbeA::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    note(*this, "init" + std::to_string(stage));
}

void ProbeA::deInit()
{
    note(*this, "deInit");
    Component::deInit();
}

void ProbeA::fromDef(const Component::Def* def, bool callInit)
{
    // The base gets false so that init, if wanted, runs here only after the speed is applied, and
    // is told INIT_DEF_APPLIED.
    Component::fromDef(def, false);
    setSpeed(static_cast<const Def*>(def)->speed);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void ProbeA::toDef(Component::Def* def)
{
    Component::toDef(def);
    static_cast<Def*>(def)->speed = m_speed;
}

void ProbeA::update(UpdateStage stage)
{
    note(*this, "update" + std::to_string(stage));
}

VRN_REGISTER_ABSTRACT_COMPONENT(ProbeBase, "")

void ProbeBase::staticInitialise()
{
    PropertyTable<ProbeBase>("ProbeBase").member(&ProbeBase::m_depth, PropertyType::i32, "depth", 3);
}

void ProbeBase::addDefProperties()
{
    PropertyTable<Def>("ProbeBase::Def").member(&Def::depth, PropertyType::i32, "depth", 3);
}

void ProbeBase::fromDef(const Component::Def* def, bool callInit)
{
    Component::fromDef(def, false);
    m_depth = static_cast<const Def*>(def)->depth;
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void ProbeBase::toDef(Component::Def* def)
{
    Component::toDef(def);
    static_cast<Def*>(def)->depth = m_depth;
}

// ProbeC names its parent by the string "ProbeBase" and asks for stages 16 and 1024; its own
// property hooks below add nothing.
VRN_REGISTER_COMPONENT(ProbeC, "ProbeBase", UPDATE_16 | UPDATE_1024)

void ProbeC::staticInitialise() {}
void ProbeC::addDefProperties() {}

void ProbeC::update(UpdateStage stage)
{
    note(*this, "update" + std::to_string(stage));
}

} // namespace VRN::Probes
