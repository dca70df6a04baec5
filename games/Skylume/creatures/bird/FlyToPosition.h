#pragma once
// The steering of a flying creature: a target point becomes the intent on
// the node's pilot that a player would give. Straight at the target when it
// is near and no environment lies between; along the path finder's way
// points when not; no active flight while the target cannot be reached.
// Behaviours write the target and the distances, the bird's movement flies.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <box2d/box2d.h>
#include <glm/vec2.hpp>

namespace VRN {
class Pathfinder;
}

namespace VarnelGames {

class Pilot;

class FlyToPosition : public VRN::Component, public b2RayCastCallback {
    VRN_COMPONENT(FlyToPosition)
public:
    struct Def : VRN::Component::Def {
        glm::vec2 target{0.0f, 0.0f};
        float speedFactor = 1.0f;
        float waitingDistance = 0.0f;
        float idleDistance = 0.0f;
        bool keepTheOldTargetWhenThereIsNoNewTarget = false;
        bool usePathFinder = true;
        float minSpeed = 20.0f;
        float minPathPointDistance = 5.0f;
        float directSightDistance = 60.0f;
        float fullSpeedAngle = 160.0f;
        float fullStopAngle = 45.0f;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Stores the target and plans how to reach it.
    void setTarget(glm::vec2 target);
    glm::vec2 target() const { return m_target; }

    // Current copies (the steering reads them); the setters write the
    // current and the saved copy, others change the current one for a while.
    float speedFactor() const { return m_speedFactor; }
    float waitingDistance() const { return m_waitingDistance; }
    float idleDistance() const { return m_idleDistance; }
    // The level's values: a value that is not finite gives the default, a
    // negative one 0 (one line each).
    void setSavedSpeedFactor(float value);
    void setSavedWaitingDistance(float value);
    void setSavedIdleDistance(float value);
    // The angles are kept as written, so that they read back exactly; the
    // steering compares the alignment with the fractions.
    float getFullSpeedAngle() const { return m_fullSpeedAngle; }
    void setFullSpeedAngle(float degrees);
    float getFullStopAngle() const { return m_fullStopAngle; }
    void setFullStopAngle(float degrees);

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    glm::vec2 m_target{0.0f, 0.0f};
    float m_speedFactor = 1.0f;
    float m_savedSpeedFactor = 1.0f;
    bool m_keepTheOldTargetWhenThereIsNoNewTarget = false;
    bool m_usePathFinder = true;
    float m_minSpeed = 20.0f;
    float m_fullSpeedThreshold = 1.0f - 160.0f / 360.0f;
    float m_fullStopThreshold = 45.0f / 360.0f;
    float m_directSightDistance = 60.0f;
    float m_minPathPointDistance = 5.0f;
    glm::vec2 m_steeringPoint{0.0f, 0.0f};
    float m_waitingDistance = 0.0f;
    float m_savedWaitingDistance = 0.0f;
    float m_idleDistance = 0.0f;
    float m_savedIdleDistance = 0.0f;
    bool m_hasDirectSight = false;
    bool m_isTargetReachable = false;
    float m_distanceToSteeringPoint = 0.0f;

    VRN::PoolHandle stopTask() const { return m_stopTask; }
    VRN::Pathfinder* pathfinder() const;

private:
    void stopActiveFlight();
    glm::vec2 ownPosition() const;

    Pilot* m_pilot = nullptr;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_pathfinder = 0;
    bool m_hasPathfinder = false;
    VRN::PoolHandle m_stopTask = 0;
    bool m_hasStopTask = false;
    uint16_t m_environment = 0;
    float m_fullSpeedAngle = 160.0f;
    float m_fullStopAngle = 45.0f;
    bool m_targetRefusalLogged = false;
};

} // namespace VarnelGames
