#pragma once
// Brings the bird's rig to life over the animations its state machine
// plays: times the wing beats to the flying movement's flap duration and
// ends each flap phase, poses head, neck and legs, mirrors the rig when the
// bird has turned around, and tints and fades the wing contrails.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VRN {
class Box2dBody;
class NodeAnimator;
class ParticleSystem;
} // namespace VRN

namespace VarnelGames {

class BirdFlyingMovement;
class BirdStateMachine;
class Pilot;

class BirdAnimator : public VRN::Component {
    VRN_COMPONENT(BirdAnimator)
public:
    struct Settings {
        float successfulFlapDelayFactor = 2.5f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    const Settings& settings() const { return m_settings; }

    // Frames of the three wing animations of a flap, and of its power stroke.
    uint32_t flapFrames() const { return m_flapFrames; }
    uint32_t doTheFlapFrames() const { return m_doTheFlapFrames; }
    float flapSpeed() const { return m_flapSpeed; }
    float doTheFlapDelay() const { return m_doTheFlapDelay; }

private:
    void onEnterBuildupFlap(void*);
    void onEnterDoTheFlap(void*);
    void onEnterFinishFlap(void*);
    void onExitDoTheFlap(void*);
    void onEnterFly(void*);
    void onExitActiveFlight(void* entered);
    void onFlapPressed(void*);
    void onHideContrail(void*);
    void onShowContrail(void*);
    void raiseDoTheFlapFinished();
    void connectEvents(bool on);
    void countFlapFrames();
    void pose();
    void perFrame();
    void setWingSpeed(float factor);
    void setContrailAlpha(float alpha);
    bool ready() const;
    bool flipped() const;
    static void setTarget(VRN::NodeAnimator* animator, float target);

    Settings m_settings;
    BirdFlyingMovement* m_flying = nullptr;
    BirdStateMachine* m_machine = nullptr;
    Pilot* m_pilot = nullptr;
    VRN::Box2dBody* m_body = nullptr;
    VRN::NodeAnimator* m_head = nullptr;
    VRN::NodeAnimator* m_neck = nullptr;
    VRN::NodeAnimator* m_legBack = nullptr;
    VRN::NodeAnimator* m_legFront = nullptr;
    std::vector<VRN::NodeAnimator*> m_wings; // back wing's first animator first
    VRN::NodeAnimator* m_backWing = nullptr;
    VRN::ParticleSystem* m_contrails[2] = {nullptr, nullptr};
    uint32_t m_flapFrames = 0;
    uint32_t m_doTheFlapFrames = 0;
    float m_flapSpeed = 0.0f;
    float m_doTheFlapDelay = 0.0f;
    VRN::PoolHandle m_finishTask{};
    bool m_hasTask = false;
    VRN::EventHandle m_buildupFlapFinished;
    VRN::EventHandle m_doTheFlapFinished;
    VRN::EventHandle m_finishFlapFinished;
    bool m_connected = false;
    bool m_reported = false;
};

} // namespace VarnelGames
