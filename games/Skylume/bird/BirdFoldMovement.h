#pragma once
// The flight of a bird with folded wings: the nosedive, pulled toward a
// target speed along a steep dive, and the sky dive, a fall above the clouds
// with extra pull along gravity. While it runs the flying movement is off;
// it turns the body toward where the bird travels.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
class NodeAnimator;
} // namespace VRN

namespace VarnelGames {

class BirdFlyingMovement;
class BirdStateMachine;
class Pilot;

class BirdFoldMovement : public VRN::Component {
    VRN_COMPONENT(BirdFoldMovement)
public:
    static constexpr glm::vec2 FORWARD_VECTOR{1.0f, 0.0f};

    struct Settings {
        float postureFactor = 100.0f;
        float downwardForce = 1.2f;
        float horizontalSlowDown = 0.2f;
        float torchSlowdownFactor = 0.8f;
        float maxSpeed = 60.0f;
        float maxSideSpeed = 5.0f;
        float skyDiveDownwardForce = 0.2f;
        bool isAboveClouds = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Activation passes only while the pilot folds or above the clouds.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    // The nosedive's target velocity for the velocity v under gravity g,
    // before the beacon's slowdown.
    glm::vec2 nosediveTarget(const glm::vec2& v, const glm::vec2& g, float* targetSpeed = nullptr) const;
    // Whether this bird's node holds the level's beacon (the node "beacon",
    // found at level load); false in a level without one.
    bool holdsBeacon() const;

    const Settings& settings() const { return m_settings; }
    bool isAboveClouds() const { return m_settings.isAboveClouds; }
    void setAboveClouds(bool above) { m_settings.isAboveClouds = above; }

private:
    void onEnterNosedive(void*);
    void onExitNosedive(void*);
    void onEnterSkydive(void* left);
    void onExitSkydive(void* entered);
    void onEnterDead(void*) { m_settings.isAboveClouds = false; }
    void fold();
    // Landed, the body stands upright; else it holds the pose it folded in.
    void unfold();
    // The flying movement, or null with one log line.
    BirdFlyingMovement* flying();
    void connectEvents(bool on);

    Settings m_settings;
    Pilot* m_pilot = nullptr;
    VRN::NodeAnimator* m_animator = nullptr;
    VRN::Box2dBody* m_body = nullptr;
    BirdStateMachine* m_machine = nullptr;
    // By handle: the beacon may go before the bird when a level unloads.
    VRN::PoolHandle m_beacon = 0;
    bool m_connected = false;
    bool m_reportedFlying = false;
    bool m_reported = false;
};

} // namespace VarnelGames
