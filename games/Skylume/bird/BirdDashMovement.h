#pragma once
// The bird's dash: an aim in slow motion (the build-up, with the whole game
// at "buildupTimeScale" and the body held by heavy damping), then a strike
// along the pilot's direction that ends after "maxDistance", once the bird
// has slowed down, or when it knocks a stunnable creature or player aside.
// The bird state machine drives it through "buildupDash" (nested in "dash"):
// this component schedules "buildupDashFinished" and raises "dashFinished".
// What the strike meets hears "hitByDash" on its own node.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
class NodeAnimator;
} // namespace VRN

namespace VarnelGames {

class BirdStateMachine;
class Pilot;

class BirdDashMovement : public VRN::Component {
    VRN_COMPONENT(BirdDashMovement)
public:
    // The body's damping while the bird aims.
    static constexpr float BUILDUP_DAMPING = 100.0f;
    // Below this speed a dash is over.
    static constexpr float MIN_DASH_SPEED = 5.0f;

    struct Settings {
        float dashImpulse = 100.0f;
        float dashDamping = 5.0f;
        float maxDistance = 10.0f;
        float preDashAngle = 45.0f;
        float buildupDuration = 0.3f;
        float buildupTimeScale = 0.1f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // The payload of "hitByDash" (BirdEvents::hitByDash), raised on the node
    // a dashing bird strikes, valid only during the emit: the unit direction
    // from the bird to that node. A stunnable there takes the hit and says so
    // in `taken`, which ends the dash.
    struct Hit {
        glm::vec2 direction{0.0f, 0.0f};
        bool taken = false;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Activation passes only while the state machine is in "dash" (or below).
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    bool canDash() const { return m_canDash; }
    bool inBuildup() const { return m_inBuildup; }
    const glm::vec2& dashStart() const { return m_dashStart; }
    // The body's target angle for the pilot direction d, in radians: with
    // the aim's tilt during the build-up, without it for the strike.
    float aimAngle(const glm::vec2& d, bool tilted) const;

    const Settings& settings() const { return m_settings; }

private:
    void enterBuildupDash(void*);
    void exitBuildupDash(void* entered);
    void exitDash(void*);
    void hit(void* fixture);
    void finishBuildup();
    // Time scale 1, the body's own damping, no pending finish: what the
    // strike restores, and what any other way out of the aim must restore.
    void endSlowMotion();
    // Hands the body's turn back to the animator's own animation.
    void releaseAnimator();
    void raiseDashFinished();
    void connectEvents(bool on);
    bool inDashState(bool exactly) const;

    Settings m_settings;
    VRN::Box2dBody* m_body = nullptr;
    BirdStateMachine* m_machine = nullptr;
    Pilot* m_pilot = nullptr;
    VRN::NodeAnimator* m_animator = nullptr;
    VRN::PoolHandle m_finishTask = 0;
    VRN::EventHandle m_buildupFinished;
    VRN::EventHandle m_dashFinished;
    glm::vec2 m_dashStart{0.0f, 0.0f};
    bool m_canDash = true;
    bool m_inBuildup = false;
    bool m_connected = false;
};

} // namespace VarnelGames
