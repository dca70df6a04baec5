/*
 * Gives the probe components a journal of their own, registers eight probe types with their update
 * stages and property rows, and queues them for the test main through TestTypes when static
 * objects are built. Each journalling override writes "<name>:<call>" through note, and stagesOf
 * reads one name's entries back. NodeProbe and LevelProbe clear a reused slot at INIT_ALLOCATED
 * before they journal. Their static hooks let a test run code inside deInit or init.
 */
#include "support/Probes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VRN::Probes {

// Built on first use, so note works even when it is called during static initialisation.
std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

void note(const Component& c, const std::string& what)
{
    // A component without a name is journalled as "?", for example "?:deInit".
    journal().push_back(std::string(c.name() ? c.name() : "?") + ":" + what);
}

std::string stagesOf(const std::string& name)
{
    std::string stages;
    const std::string prefix = name + ":";
    // The colon in the prefix keeps "lamp2:0" out of "lamp". For example, the entries "lamp:0",
    // "other:0", "lamp:1" give "01" for "lamp". A name with no entries gives "".
    for (const std::string& entry : journal()) {
        if (entry.starts_with(prefix))
            stages += entry.substr(prefix.size());
    }
    return stages;
}

VRN_REGISTER_COMPONENT(ProbeA, Component, UPDATE_1 | UPDATE_16)

void ProbeA::describe(ComponentRows<ProbeA>& rows)
{
    // Writes go through setSpeed, which turns a negative speed into 0. "min=0" is handed to the
    // row as its option text.
    rows.bind<&Def::speed, &ProbeA::speed, &ProbeA::setSpeed>(PropertyType::f32, "speed", "min=0");
}

void ProbeA::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    note(*this, "init" + std::to_string(stage));
}

void ProbeA::deInit()
{
    // The entry is written before Component::deInit runs.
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
    // The depth row binds straight to the field, with no getter or setter, and ProbeC inherits it.
    rows.bind<&Def::depth, &ProbeBase::m_depth>(PropertyType::i32, "depth");
}

VRN_REGISTER_COMPONENT(ProbeC, ProbeBase, UPDATE_16 | UPDATE_1024)

void ProbeC::describe(ComponentRows<ProbeC>&) {}

void ProbeC::update(UpdateStage stage)
{
    note(*this, "update" + std::to_string(stage));
}

std::function<void(NodeProbe&)> NodeProbe::onDeInit;

VRN_REGISTER_COMPONENT(NodeProbe, Component, UPDATE_NONE)

void NodeProbe::describe(ComponentRows<NodeProbe>& rows)
{
    rows.bind<&Def::value, &NodeProbe::value, &NodeProbe::setValue>(PropertyType::f32, "value");
    rows.objectTable().callback<&NodeProbe::poke>("poke");
}

void NodeProbe::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Only this stage resets the name, the properties and the poke count. Later stages keep
    // whatever earlier stages set.
    if (stage == INIT_ALLOCATED) {
        // A reused slot still holds its previous component's values.
        m_name = nullptr;
        resetProperties(_info);
        pokes = 0;
    }
    note(*this, "init" + std::to_string(stage));
}

void NodeProbe::deInit()
{
    note(*this, "deInit");
    // The hook is a static that is read on every deInit. A test that sets it must clear it again,
    // or it also runs for later tests' probes.
    if (onDeInit)
        onDeInit(*this);
    Component::deInit();
}

VRN_REGISTER_COMPONENT(SpatialProbe, Spatial2d, UPDATE_NONE)

void SpatialProbe::describe(ComponentRows<SpatialProbe>&) {}

void SpatialProbe::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_size = glm::vec2(0.0f);
        m_center = glm::vec2(0.0f);
    }
}

VRN_REGISTER_COMPONENT(RenderProbe, RenderBase2D, UPDATE_NONE)

void RenderProbe::describe(ComponentRows<RenderProbe>&) {}

std::function<void(LevelProbe&, InitStage)> LevelProbe::onInit;

VRN_REGISTER_COMPONENT(LevelProbe, Component, UPDATE_NONE)

void LevelProbe::describe(ComponentRows<LevelProbe>& rows)
{
    rows.bind<&Def::value, &LevelProbe::value, &LevelProbe::setValue>(PropertyType::f32, "value");
}

void LevelProbe::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // A reused slot still holds its previous component's values.
        m_name = nullptr;
        resetProperties(_info);
    }
    // Only the stage number is journalled, for example "crate:2". This is what lets stagesOf
    // return a run of digits such as "0123".
    note(*this, std::to_string(stage));
    if (onInit)
        onInit(*this, stage);
}

VRN_REGISTER_COMPONENT(BoxProbe, Spatial2d, UPDATE_NONE)

void BoxProbe::describe(ComponentRows<BoxProbe>&) {}

namespace {
void probeTypes(TypeList& list)
{
    list.add<ProbeA>();
    list.add<ProbeBase>();
    list.add<ProbeC>();
    list.add<NodeProbe>();
    list.add<SpatialProbe>();
    list.add<RenderProbe>();
    list.add<LevelProbe>();
    list.add<BoxProbe>();
}
// Built during static initialisation, so the list is queued before main registers types.
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace VRN::Probes
