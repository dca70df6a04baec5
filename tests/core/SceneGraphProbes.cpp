/*
 * Defines the probe components that the scene-graph tests use. NodeProbe registers a float "value"
 * property and a "poke" callback, copies that value to and from its Def, and notes each init stage
 * and each deInit in the test journal. Its deInit calls the optional static onDeInit hook before
 * the base deInit runs. SpatialProbe and RenderProbe are registered with "Spatial2d" and
 * "RenderBase2D" and add no properties. SpatialProbe zeroes its size and its centre when its slot
 * is allocated.
 */
#include "SceneGraphProbes.h"

#include "core/properties/Property.h"

namespace VRN::SceneProbes {

using TestSupport::note;

std::function<void(NodeProbe&)> NodeProbe::onDeInit;

VRN_REGISTER_COMPONENT(NodeProbe, "", UPDATE_NONE)

void NodeProbe::staticInitialise()
{
    PropertyTable<NodeProbe>("NodeProbe")
        .readWrite<&NodeProbe::value, &NodeProbe::setValue>(PropertyType::f32, "value", 1.0f)
        .callback<&NodeProbe::poke>("poke");
}

void NodeProbe::addDefProperties()
{
    PropertyTable<Def>("NodeProbe::Def").member(&Def::value, PropertyType::f32, "value", 1.0f);
}

void NodeProbe::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // A reused slot still holds its previous component's values.
        m_name = nullptr;
        m_value = 1.0f;
        pokes = 0;
    }
    note(*this, "init" + std::to_string(stage));
}

void NodeProbe::deInit()
{
    note(*this, "deInit");
    if (onDeInit)
        onDeInit(*this);
    Component::deInit();
}

void NodeProbe::fromDef(const Component::Def* def, bool callInit)
{
    // False keeps the base from running init, so init runs once at INIT_DEF_APPLIED, after m_value
    // holds the Def's value.
    Component::fromDef(def, false);
    m_value = static_cast<const Def*>(def)->value;
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void NodeProbe::toDef(Component::Def* def)
{
    Component::toDef(def);
    static_cast<Def*>(def)->value = m_value;
}

VRN_REGISTER_COMPONENT(SpatialProbe, "Spatial2d", UPDATE_NONE)

void SpatialProbe::staticInitialise() {}
void SpatialProbe::addDefProperties() {}

void SpatialProbe::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_size = glm::vec2(0.0f);
        m_center = glm::vec2(0.0f);
    }
}

VRN_REGISTER_COMPONENT(RenderProbe, "RenderBase2D", UPDATE_NONE)

void RenderProbe::staticInitialise() {}
void RenderProbe::addDefProperties() {}

} // namespace VRN::SceneProbes
