#pragma once
// The flight of a bird in ordinary flight, once per simulation tick: turns
// the body toward the pilot's direction, pulls the velocity toward where the
// bird faces, accelerates toward the top speed, lets the wind push and turn
// it, holds an idling bird on reduced gravity and steers it under water. It
// starts the flaps ("buildupFlap") and gives the flap impulse in doTheFlap.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
class NodeAnimator;
class SoundEvent;
class StateMachine;
} // namespace VRN

namespace VarnelGames {

class BirdStateMachine;
class Pilot;

class BirdFlyingMovement : public VRN::Component {
    VRN_COMPONENT(BirdFlyingMovement)
public:
    static constexpr glm::vec2 FORWARD_VECTOR{1.0f, 0.0f};

    struct Settings {
        float maxVelocity = 85.0f;
        float timeToFullspeed = 3.0f;
        float impulse = 70.0f;
        float grabbedImpulse = 22.0f;
        float trajectory = 7.0f;
        float idleAirTrajectory = 3.5f;
        float grabTrajectory = 1.2f;
        float windInfluence = 1.0f;
        float windOffset = 1.0f;
        float counterWindFactor = 1.0f;
        float idleAirWindFactor = 1.0f;
        float idleAirGravityScale = 0.2f;
        float grabbedForce = 10.0f;
        float waterFlapImpulse = 1.0f;
        float maxWaterVelocity = 70.0f;
        float maxGlideVelocity = 60.0f;
        glm::vec2 flapDurationRange{0.3f, 0.8f};
        float flapBreakForce = 10.0f;
        float baseDiveSteeringMulti = 100.0f;
        glm::vec2 diveSteeringLimits{0.1f, 0.333f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    float maxVelocity() const { return m_settings.maxVelocity; }
    void setMaxVelocity(float value);
    float timeToFullspeed() const { return m_settings.timeToFullspeed; }
    void setTimeToFullspeed(float value);
    float impulse() const { return m_settings.impulse; }
    void setImpulse(float value) { m_settings.impulse = value; }
    float maxGlideVelocity() const { return m_settings.maxGlideVelocity; }
    void setMaxGlideVelocity(float value) { m_settings.maxGlideVelocity = value; }
    // Recomputed from the top speed and the time to reach it.
    float getMaxAcceleration();
    float maxAcceleration() const { return m_maxAcceleration; }
    // The current flap was pressed while idling in the air.
    bool isIdleAirFlap() const { return m_idleAirFlap; }
    // Marks the current flap as one from idle air, as a flap pressed there does.
    void setIdleAirFlap(bool idleAir) { m_idleAirFlap = idleAir; }
    bool pressedFlap() const { return m_pressedFlap; }
    float flapDuration() const { return m_flapDuration; }
    bool takingOff() const { return m_takingOff; }
    const glm::vec2& heading() const { return m_heading; }
    // A bird placed facing another way (arriving through an exit) flies that
    // way from its first tick, before its idling has taken its facing.
    void setHeading(const glm::vec2& heading) { m_heading = heading; }
    void endTakeOff() { m_takingOff = false; }
    const Settings& settings() const { return m_settings; }

    // What the families above the bird tell its flight before it reads it:
    // the wind at the bird, each tick earlier in the stage (wind/CarriedByWind);
    void setWind(const glm::vec2& force) { m_wind = force; }
    const glm::vec2& wind() const { return m_wind; }
    // whether the water that rules the bird is a waterfall, as the bird
    // enters and leaves water and each tick it spends there
    // (environment/Buoyancy).
    void setInWaterfall(bool inWaterfall) { m_inWaterfall = inWaterfall; }
    bool inWaterfall() const { return m_inWaterfall; }

private:
    void onFlapPressed(void*);
    void onEnterDoTheFlap(void*);
    void onEnterBuildupFlap(void*) {}
    void onEnterFly(void* left);
    void onExitActiveFlight(void* entered);
    void onEnterIdleAir(void*);
    void onEnterGround(void*);
    void onExitIdleAir(void*);
    void onEnterGrab(void* left);
    void onExitGrab(void* entered);
    void onEnterWaterflap(void*);
    void connectEvents(bool on);
    // True when body, machine and pilot are there; logs their absence once.
    bool ready();
    void turnToward(float angle);
    void setCurrentGravityScale(float scale);
    float flapDurationAt(float speed) const;
    void raiseBuildupFlap();
    void playSound(VRN::SoundEvent* sound, const char* name, float volume);
    glm::vec2 facing() const;
    const char* currentState() const;
    bool inState(const char* symbol) const;

    Settings m_settings;
    float m_maxAcceleration = m_settings.maxVelocity / m_settings.timeToFullspeed * 1.25f;
    bool m_idleAirFlap = false;
    glm::vec2 m_heading{1.0f, 0.0f};
    // Until the first flap: the duration at rest.
    float m_flapDuration = m_settings.flapDurationRange.x;
    bool m_pressedFlap = false;
    bool m_takingOff = false;
    bool m_connected = false;
    bool m_reported = false;
    bool m_soundReported = false;
    bool m_hasTask = false;
    VRN::PoolHandle m_takeOffTask{};
    VRN::Box2dBody* m_body = nullptr;
    BirdStateMachine* m_machine = nullptr;
    Pilot* m_pilot = nullptr;
    VRN::NodeAnimator* m_animator = nullptr;
    glm::vec2 m_wind{0.0f, 0.0f};
    bool m_inWaterfall = false;
    VRN::SoundEvent* m_flapSound = nullptr;
    VRN::SoundEvent* m_flapStrongSound = nullptr;
    VRN::EventHandle m_buildupFlap;
};

} // namespace VarnelGames
