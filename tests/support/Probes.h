#pragma once
// The probe components of the engine's tests, registered in every suite that
// links them (after the engine's and the game's types). They journal their
// lifecycle calls as "<component name>:<call>"; tests clear the journal in
// SetUp and TearDown. No probe takes the name of an engine or game type.
#include "components/rendering/RenderBase2D.h"
#include "components/spatial/Spatial2d.h"
#include "componentsystem/ComponentRegistration.h"

#include <functional>
#include <string>
#include <vector>

namespace VRN::Probes {

std::vector<std::string>& journal();
void note(const Component& c, const std::string& what);
// The calls journalled for the named component, in order, joined ("0123..."
// for a level probe's initialisation stages).
std::string stagesOf(const std::string& name);

// The component system's probes.

// Concrete, updated in stages 1 and 16.
class ProbeA : public Component {
    VRN_COMPONENT(ProbeA)
public:
    struct Def : Component::Def {
        float speed = 2.5f;
    };
    void init(void* data, InitStage stage) override;
    void deInit() override;
    void update(UpdateStage stage);

    float speed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed < 0 ? 0 : speed; }

    float m_speed = 2.5f;
};

// Abstract base with a property of its own.
class ProbeBase : public Component {
    VRN_COMPONENT(ProbeBase)
public:
    struct Def : Component::Def {
        int depth = 3;
    };
    int m_depth = 3;
};

// Concrete, derived from the abstract base, updated in stage 16 and in the
// stage the frame never runs.
class ProbeC : public ProbeBase {
    VRN_COMPONENT(ProbeC)
public:
    struct Def : ProbeBase::Def {};
    void update(UpdateStage stage);
};

// The scene graph's probes.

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

// The level loader's probe: it journals its initialisation stages as
// "<name>:<stage>" and carries one value.
class LevelProbe : public Component {
    VRN_COMPONENT(LevelProbe)
public:
    struct Def : Component::Def {
        float value = 1.0f;
    };
    void init(void* data, InitStage stage) override;

    float value() const { return m_value; }
    void setValue(float value) { m_value = value; }

    float m_value = 1.0f;
    // Runs inside init (after the journal entry) while set.
    static std::function<void(LevelProbe&, InitStage)> onInit;
};

// The cameras' probe: a box of a given size on its node.
class BoxProbe : public Spatial2d {
    VRN_COMPONENT(BoxProbe)
public:
    struct Def : Spatial2d::Def {};
};

} // namespace VRN::Probes
