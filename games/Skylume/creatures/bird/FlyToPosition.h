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
    struct Settings {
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
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Stores the target and plans how to reach it.
    void setTarget(glm::vec2 target);
    glm::vec2 target() const { return m_settings.target; }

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
    // The current copy alone, for a while; settings() holds the saved one.
    void setSpeedFactor(float value) { m_speedFactor = value; }
    void setWaitingDistance(float value) { m_waitingDistance = value; }
    void setIdleDistance(float value) { m_idleDistance = value; }
    // The angles are kept as written, so that they read back exactly; the
    // steering compares the alignment with the fractions.
    float getFullSpeedAngle() const { return m_settings.fullSpeedAngle; }
    void setFullSpeedAngle(float degrees);
    float getFullStopAngle() const { return m_settings.fullStopAngle; }
    void setFullStopAngle(float degrees);

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    VRN::PoolHandle stopTask() const { return m_stopTask; }
    VRN::Pathfinder* pathfinder() const;
    // Where the creature steers now: the target, a way point or where it
    // holds still.
    glm::vec2 steeringPoint() const { return m_steeringPoint; }
    bool hasDirectSight() const { return m_hasDirectSight; }
    bool isTargetReachable() const { return m_isTargetReachable; }
    float distanceToSteeringPoint() const { return m_distanceToSteeringPoint; }
    void setDistanceToSteeringPoint(float distance) { m_distanceToSteeringPoint = distance; }
    // Stores the target and whether it is in sight without planning (no path
    // search, no ray): a course as a plan left it.
    void setUnplannedCourse(glm::vec2 target, bool directSight)
    {
        m_settings.target = target;
        m_hasDirectSight = directSight;
    }
    const Settings& settings() const { return m_settings; }

private:
    void stopActiveFlight();
    glm::vec2 ownPosition() const;

    Settings m_settings;
    // Current copies of saved settings, changed for a while by behaviours.
    float m_speedFactor = m_settings.speedFactor;
    float m_waitingDistance = m_settings.waitingDistance;
    float m_idleDistance = m_settings.idleDistance;
    // The angles as fractions of a turn, as the steering compares them.
    float m_fullSpeedThreshold = 1.0f - m_settings.fullSpeedAngle / 360.0f;
    float m_fullStopThreshold = m_settings.fullStopAngle / 360.0f;
    glm::vec2 m_steeringPoint{0.0f, 0.0f};
    bool m_hasDirectSight = false;
    bool m_isTargetReachable = false;
    float m_distanceToSteeringPoint = 0.0f;
    Pilot* m_pilot = nullptr;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_pathfinder = 0;
    bool m_hasPathfinder = false;
    VRN::PoolHandle m_stopTask = 0;
    bool m_hasStopTask = false;
    uint16_t m_environment = 0;
    bool m_targetRefusalLogged = false;
};

} // namespace VarnelGames
