#pragma once
// Probe components for the scene-graph tests: they journal their lifecycle
// calls as "<component name>:<call>".
#include "components/rendering/RenderBase2D.h"
#include "components/spatial/Spatial2d.h"
#include "componentsystem/ComponentRegistration.h"
#include "support/ProbeJournal.h"

#include <functional>
#include <string>
#include <vector>

namespace VRN::SceneProbes {

using TestSupport::journal;

// Plain component with a value, a callback property and a deInit hook.
class NodeProbe : public Component {
    VRN_COMPONENT(NodeProbe)
public:
    struct Def : Component::Def {
        float value = 1.0f;
    };
    void init(void* data, InitStage stage) override;
    void deInit() override;

    float value() const { return m_value; }
    void setValue(float value) { m_value = value; }
    void poke() { ++pokes; }

    float m_value = 1.0f;
    int pokes = 0;
    // Runs inside deInit (after the journal entry) while set.
    static std::function<void(NodeProbe&)> onDeInit;
};

// A spatial component with a settable centre.
class SpatialProbe : public Spatial2d {
    VRN_COMPONENT(SpatialProbe)
public:
    struct Def : Spatial2d::Def {};
    void init(void* data, InitStage stage) override;
    glm::vec2 center() const override { return m_center; }
    glm::vec2 m_center{0.0f, 0.0f};
};

class RenderProbe : public RenderBase2D {
    VRN_COMPONENT(RenderProbe)
public:
    struct Def : RenderBase2D::Def {};
};

} // namespace VRN::SceneProbes
