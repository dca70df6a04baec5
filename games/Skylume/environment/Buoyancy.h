#pragma once
// Lifts, damps and lightens a body while it is in water. The water and
// waterfall volumes it is in arrive as events on its own node and are kept in
// order; the last one rules. A fast fall into water throws the body back
// with a splash, a ruling waterfall pushes it along instead of lifting it, and
// the body can be turned towards a set angle. A bird (its state machine on
// the node) and a fish (a "FishMovement" there) get their dive gravity from
// their own states; a fish keeps its water damping on leaving. A bird's
// flying movement is told whether a waterfall rules it.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class BirdFlyingMovement;
class BirdStateMachine;
class Water;

class Buoyancy : public VRN::Component {
    VRN_COMPONENT(Buoyancy)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        float maxBuoyancyForce = 50.0f;
        bool massIndependentForce = true;
        float maxBuoyancyDepth = 15.0f;
        float minBuoyancyFactor = 0.2f;
        float splashImpulse = 50.0f;
        float splashDamping = 1.0f;
        float diveDamping = 1.0f;
        float diveGravityScale = 1.0f;
        bool alignRotation = false;
        float rotateTo = 0.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // The splash's damping reaches the dive damping after this (game time).
    static constexpr float DampingTweenDuration = 0.8f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Never on while the body is in no water.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    bool isInsideWater() const { return m_insideWater; }
    float currentDepth() const { return m_currentDepth; }
    bool aboveMaxBuoyancyDepth() const { return m_settings.maxBuoyancyDepth > m_currentDepth; }
    // The depth as a share of the ruling volume's depth; 0 out of water or
    // in a volume without depth.
    float currentDepthPercent() const;
    bool canFlap() const { return m_canFlap; }
    bool isInWaterfall() const;
    // The last volume entered that still exists, or null.
    Water* rulingVolume() const;
    // The volumes, oldest first save waterfalls, which go last.
    const std::vector<VRN::PoolHandle>& volumes() const { return m_volumes; }

    void onWaterEntered(void* water);
    void onWaterLeft(void* water);
    void enterDive(void* previousState);
    void enterWaterflap(void*) { m_canFlap = false; }
    const Settings& settings() const { return m_settings; }

private:
    void splash();
    void lift(const Water& ruling);
    void align();
    // Tells the bird's flight whether a waterfall rules.
    void tellFlight() const;

    Settings m_settings;
    bool m_insideWater = false;
    float m_currentDepth = 0.0f;
    bool m_canFlap = true;
    bool m_isBird = false;
    bool m_isFish = false;
    // Without a body nothing here can work: the component stays inert.
    bool m_inert = false;
    bool m_connected = false;
    VRN::Box2dBody* m_body = nullptr;
    BirdStateMachine* m_birdStateMachine = nullptr;
    BirdFlyingMovement* m_flight = nullptr;
    // The bird's states that decide the lift, and the one a fall comes from.
    const char* m_underWater = nullptr;
    const char* m_bigFishGrabbing = nullptr;
    const char* m_waterDamage = nullptr;
    const char* m_inAir = nullptr;
    std::vector<VRN::PoolHandle> m_volumes;
    VRN::ActionHandle m_dampingTween;
};

} // namespace VarnelGames
