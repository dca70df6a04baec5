#pragma once
// Small component types for the component-system tests. They record their
// lifecycle calls in a journal.

#include "componentsystem/ComponentRegistration.h"
#include "support/ProbeJournal.h"

#include <string>
#include <vector>

namespace VRN::Probes {

using TestSupport::journal;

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

} // namespace VRN::Probes
