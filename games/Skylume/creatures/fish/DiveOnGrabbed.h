#pragma once
// The fight of a big pilot-driven fish against the bird that grabs it: in
// the brain state "zigZag" it dives in slanting legs toward targets a random
// way ahead, flown by FlyToPosition, turning at walls, at the ends of its
// band, after a random pause and when a target would lie too near the
// surface; let go, it turns its course smoothly upward until it is back at
// its depth. A grabber cannot drag a fish that carries this component.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class CreatureBrain;

class DiveOnGrabbed : public VRN::Component {
    VRN_COMPONENT(DiveOnGrabbed)
public:
    struct Settings {
        glm::vec2 horizontalDistanceRange{5.0f, 10.0f};
        float interpolationFactor = 0.01f;
        glm::vec2 turnAroundPause{3.0f, 5.0f};
        float newTargetDistance = 2.0f;
        float lookDownAngle = 20.0f;
        float zigZagSpeedFactor = 3.0f;
        float groundBuffer = 6.0f;
        float minDiveDepth = 0.5f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);
    // Active only with a brain in "alarm", "accomplished" or "zigZag".
    void setActive(bool on) override;

    void newTarget();
    void turnAround(bool force);

    void enterZigZag(void*);
    void exitZigZag(void*);
    void enterAccomplished(void*);
    void exitAccomplished(void*);
    void onBeginContact(void* contactInfo);
    void onForceTurnAround(void*);

    int32_t side() const { return m_side; }
    glm::vec2 diveTarget() const { return m_diveTarget; }
    float lastTurnTime() const { return m_lastTurnTime; }
    bool reachedMinDiveDepth() const { return m_reachedMinDiveDepth; }
    // Whether the dive has been deep enough for the surface test of a target.
    void setReachedMinDiveDepth(bool reached) { m_reachedMinDiveDepth = reached; }
    VRN::PoolHandle turnAroundTask() const { return m_turnAroundTask; }
    const Settings& settings() const { return m_settings; }

private:
    CreatureBrain* brain() const;
    bool inState(const char* nameSymbol) const;
    // The way up from `t` until the path finder reaches it; false when the
    // point left the grid first (the target is then kept).
    bool lift(glm::vec2& t);
    bool zigZagging() const;

    Settings m_settings;
    int32_t m_side = 1;
    glm::vec2 m_diveTarget{0.0f, 0.0f};
    float m_lastTurnTime = 0.0f;
    float m_riseInterpolationFactor = 0.5f;
    bool m_reachedMinDiveDepth = false;
    glm::vec2 m_targetDirection{0.0f, -1.0f};
    const char* m_zigZagStateName = nullptr;
    const char* m_grabberType = nullptr;
    VRN::PoolHandle m_turnAroundTask = 0;
    VRN::PoolHandle m_pilot = 0;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_brain = 0;
    VRN::PoolHandle m_flyToPosition = 0;
    VRN::PoolHandle m_pathfinder = 0;
    VRN::PoolHandle m_buoyancy = 0;
    VRN::PoolHandle m_orienter = 0;
    bool m_ready = false;
    bool m_hasBrain = false;
    // Set while a rejected target turns the fish: a rejection on the other
    // side too keeps the current target instead of turning back for ever.
    bool m_rejected = false;
    bool m_saidBothSides = false;
    bool m_saidNoGround = false;
    bool m_saidNoWater = false;
};

} // namespace VarnelGames
