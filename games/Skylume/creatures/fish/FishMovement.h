#pragma once
// The motor of a pilot-driven fish: pushes the body toward the pilot's
// direction at a speed that depends on how steeply it heads, gives it fin
// strokes at random pauses, reports leaving its horizontal band with
// "forceTurnAround", and plugs "inAir" into the brain (the motor is off out
// of the water).
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class CreatureBrain;
class Pilot;

class FishMovement : public VRN::Component {
    VRN_COMPONENT(FishMovement)
public:
    struct Settings {
        glm::vec2 verticalFactor{1.0f, 0.1f};
        float speed = 10.0f;
        glm::vec2 finPause{2.0f, 6.0f};
        glm::vec2 finImpulse{30.0f, 100.0f};
        glm::vec2 horizontalLimits{-1.0f, -1.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // One stroke along the pilot direction and the pause to the next.
    void fin();
    void enterRoutine(void*);
    void enterInAir(void*);

    float startX() const { return m_startX; }
    VRN::PoolHandle finTask() const { return m_finTask; }
    const Settings& settings() const { return m_settings; }

private:
    glm::vec2 pilotDirection() const;
    VRN::Box2dBody* body() const;

    Settings m_settings;
    float m_startX = 0.0f;
    VRN::EventHandle m_forceTurnAround;
    VRN::PoolHandle m_body = 0;
    bool m_hasBody = false;
    VRN::PoolHandle m_pilot = 0;
    bool m_hasPilot = false;
    bool m_inert = true;
    VRN::PoolHandle m_finTask = 0;
    bool m_hasFinTask = false;
};

} // namespace VarnelGames
