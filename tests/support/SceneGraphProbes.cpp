/*
 * Registers the scene-graph probes NodeProbe, SpatialProbe and RenderProbe and implements their
 * lifecycle. They journal through the shared TestSupport journal. NodeProbe clears a reused slot
 * at INIT_ALLOCATED and calls the static onDeInit hook after its deInit entry. The three types are
 * queued for the test main when static objects are built.
 */
#include "support/SceneGraphProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VRN::SceneProbes {

using TestSupport::note;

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
    if (stage == INIT_ALLOCATED) {
        // A reused slot still holds its previous component's values.
        m_name = nullptr;
        resetProperties(_info);
        // pokes counts calls to the "poke" callback row, so each newly allocated probe starts
        // again at 0.
        pokes = 0;
    }
    note(*this, "init" + std::to_string(stage));
}

void NodeProbe::deInit()
{
    note(*this, "deInit");
    // Static and read on every deInit: a test that sets it must clear it again.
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

namespace {
void probeTypes(TypeList& list)
{
    list.add<NodeProbe>();
    list.add<SpatialProbe>();
    list.add<RenderProbe>();
}
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace VRN::SceneProbes
