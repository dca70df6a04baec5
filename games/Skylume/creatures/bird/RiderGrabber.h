#pragma once
// Limits how long and how hard a grabbing creature holds its catch. While
// its brain is in accomplished it lets go after a set time (sooner once it
// catches fire) and at once when the pull on its grab joints exceeds a
// force. A timed release knocks it out: the brain state "KO" switches its
// flying movement off and sets it spinning until it returns to alarm.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VRN {
class Box2dBody;
class State;
} // namespace VRN

namespace VarnelGames {

class CreatureBrain;
class Grabber;

class RiderGrabber : public VRN::Component {
    VRN_COMPONENT(RiderGrabber)
public:
    struct Settings {
        float koDuration = 5.0f;
        float grabbedDownwardForce = 5.0f;
        // 0: the rider is never let go by time (its row bounds it at 0).
        float autoReleaseTime = 0.0f;
        float releaseForce = -1.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // The jolt of the grab itself is not counted.
    static constexpr float ForceCheckDelay = 0.3f;
    static constexpr float KOAngularImpulse = 30.0f;
    // A burning creature without a timed release drops its catch this late.
    static constexpr float BurningReleaseTime = 1.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // The joint-force check, while the catch is held.
    void update(VRN::UpdateStage stage);

    bool isKO() const { return m_knockedOut; }
    void setKO(bool ko);
    void letGo();
    void doCheckForce() { m_forceCheckArmed = true; }

    void enterAccomplished(void*);
    void exitAccomplished(void*);
    void enterKO(void*);
    void exitKO(void*);
    void onIgnition(void*);
    const Settings& settings() const { return m_settings; }

private:
    void reschedule(VRN::PoolHandle task, float delay);
    void buildKOState();

    Settings m_settings;
    bool m_forceCheckArmed = false;
    VRN::Box2dBody* m_body = nullptr;
    Grabber* m_grabber = nullptr;
    CreatureBrain* m_brain = nullptr;
    bool m_knockedOut = false;
    VRN::PoolHandle m_endKOTask = 0;
    VRN::PoolHandle m_letGoTask = 0;
    VRN::PoolHandle m_checkForceTask = 0;
};

} // namespace VarnelGames
