#include "support/Probes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VRN::Probes {

using TestSupport::note;

VRN_REGISTER_COMPONENT(ProbeA, Component, UPDATE_1 | UPDATE_16)

void ProbeA::describe(ComponentRows<ProbeA>& rows)
{
    rows.bind<&Def::speed, &ProbeA::speed, &ProbeA::setSpeed>(PropertyType::f32, "speed", "min=0");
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

void ProbeA::update(UpdateStage stage)
{
    note(*this, "update" + std::to_string(stage));
}

VRN_REGISTER_ABSTRACT_COMPONENT(ProbeBase, Component)

void ProbeBase::describe(ComponentRows<ProbeBase>& rows)
{
    rows.bind<&Def::depth, &ProbeBase::m_depth>(PropertyType::i32, "depth");
}

VRN_REGISTER_COMPONENT(ProbeC, ProbeBase, UPDATE_16 | UPDATE_1024)

void ProbeC::describe(ComponentRows<ProbeC>&) {}

void ProbeC::update(UpdateStage stage)
{
    note(*this, "update" + std::to_string(stage));
}

namespace {
void probeTypes(TypeList& list)
{
    list.add<ProbeA>();
    list.add<ProbeBase>();
    list.add<ProbeC>();
}
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace VRN::Probes
