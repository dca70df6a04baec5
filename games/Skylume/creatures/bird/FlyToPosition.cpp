/*
 * Turns a target point into Pilot steering. setTarget steers at the target itself when no
 * pathfinder is used or a clear ray within directSightDistance reaches it. When the pathfinder
 * calls the target unreachable, it holds the previous steering point or its own position;
 * otherwise it starts a path search. update then walks the found path points and sets the Pilot's
 * direction, scaled by speedFactor and by how well the current velocity already points that way.
 * It stops active flight when the velocity points too far away, when the target is within the idle
 * distance, or when the target is unreachable.
 */
#include "creatures/bird/FlyToPosition.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/logic/Pathfinder.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(FlyToPosition, Component, UPDATE_2)

void FlyToPosition::describe(ComponentRows<FlyToPosition>& rows)
{
    // Each setter records the value as a level value and also updates the working copy that update
    // reads.
    rows.bind<&Def::target, &FlyToPosition::target, &FlyToPosition::setTarget>(PropertyType::V2f, "target")
        .bind<&Def::speedFactor, &FlyToPosition::speedFactor, &FlyToPosition::setSavedSpeedFactor>(
            PropertyType::f32, "speedFactor", "step=0.1 min=0 max=100 atLeast=0")
        .bind<&Def::waitingDistance, &FlyToPosition::waitingDistance, &FlyToPosition::setSavedWaitingDistance>(
            PropertyType::f32, "waitingDistance", "min=0 atLeast=0")
        .bind<&Def::idleDistance, &FlyToPosition::idleDistance, &FlyToPosition::setSavedIdleDistance>(
            PropertyType::f32, "idleDistance", "atLeast=0");
    rows.settings<&FlyToPosition::m_settings>()
        .bind<&Settings::keepTheOldTargetWhenThereIsNoNewTarget>(PropertyType::boolType,
                                                                 "keepTheOldTargetWhenThereIsNoNewTarget")
        .bind<&Settings::usePathFinder>(PropertyType::boolType, "usePathFinder")
        .bind<&Settings::minSpeed>(PropertyType::f32, "minSpeed", "atLeast=0")
        .bind<&Settings::minPathPointDistance>(PropertyType::f32, "minPathPointDistance", "atLeast=0")
        .bind<&Settings::directSightDistance>(PropertyType::f32, "directSightDistance", "atLeast=0");
    rows.bind<&Def::fullSpeedAngle, &FlyToPosition::getFullSpeedAngle, &FlyToPosition::setFullSpeedAngle>(
            PropertyType::f32, "fullSpeedAngle", "atLeast=0")
        .bind<&Def::fullStopAngle, &FlyToPosition::getFullStopAngle, &FlyToPosition::setFullStopAngle>(
            PropertyType::f32, "fullStopAngle", "atLeast=0");
}

void FlyToPosition::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_pilot = nullptr;
        m_body = 0;
        m_pathfinder = 0;
        m_hasPathfinder = false;
        m_stopTask = 0;
        m_hasStopTask = false;
        m_hasDirectSight = false;
        m_isTargetReachable = false;
        m_targetRefusalLogged = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_pilot = owner->getComponent<Pilot>();
        if (!m_pilot)
            VRN_COMPONENT_LOG(Warning, "%s", "no Pilot on the node; the creature does not steer");
        // The stop task is made once; deInit clears the flag.
        if (!m_hasStopTask) {
            auto* task = new Task0(this, &FlyToPosition::stopActiveFlight);
            m_stopTask = ownTask(task->handle());
            m_hasStopTask = true;
        }
        auto* body = owner->getComponent<Box2dBody>();
        m_body = body ? body->handle : 0;
        auto* finder = owner->getComponent<Pathfinder>();
        m_pathfinder = finder ? finder->handle : 0;
        m_hasPathfinder = finder != nullptr;
        // Category bits of "environment" fixtures, the only ones that block sight in
        // ReportFixture.
        m_environment = Singleton<Box2dManager>::instance()->collisionCategoryBySymbol(Symbolize("environment"));
    }
}

void FlyToPosition::deInit()
{
    m_hasStopTask = false;
    m_pilot = nullptr;
    Component::deInit();
}

Pathfinder* FlyToPosition::pathfinder() const
{
    return m_hasPathfinder ? Pathfinder::getComponent(m_pathfinder) : nullptr;
}

glm::vec2 FlyToPosition::ownPosition() const
{
    return owner ? owner->position() : glm::vec2(0.0f);
}

void FlyToPosition::stopActiveFlight()
{
    if (m_pilot)
        m_pilot->setIsActivelyFlying(false);
}

float FlyToPosition::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float)
{
    // Box2D ray-cast callback: returning 0 ends the cast at the first environment fixture, and -1
    // ignores any other fixture.
    if (fixture && (fixture->GetFilterData().categoryBits & m_environment)) {
        m_hasDirectSight = false;
        return 0.0f;
    }
    return -1.0f;
}

void FlyToPosition::setSavedSpeedFactor(float value)
{
    LevelValues::setting(*this, "speedFactor", value);
    m_speedFactor = m_settings.speedFactor = value;
}

void FlyToPosition::setSavedWaitingDistance(float value)
{
    LevelValues::setting(*this, "waitingDistance", value);
    m_waitingDistance = m_settings.waitingDistance = value;
}

void FlyToPosition::setSavedIdleDistance(float value)
{
    LevelValues::setting(*this, "idleDistance", value);
    m_idleDistance = m_settings.idleDistance = value;
}

void FlyToPosition::setFullSpeedAngle(float degrees)
{
    LevelValues::setting(*this, "fullSpeedAngle", degrees);
    m_settings.fullSpeedAngle = degrees;
    // Example: 90 degrees gives 0.75. update compares it with the alignment factor f, which runs
    // from 0 (velocity opposite) through 0.5 (perpendicular) to 1 (aligned).
    m_fullSpeedThreshold = 1.0f - degrees / 360.0f;
}

void FlyToPosition::setFullStopAngle(float degrees)
{
    LevelValues::setting(*this, "fullStopAngle", degrees);
    m_settings.fullStopAngle = degrees;
    // Example: 90 degrees gives 0.25; an f below it stops active flight.
    m_fullStopThreshold = degrees / 360.0f;
}

void FlyToPosition::setTarget(glm::vec2 target)
{
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) {
        // Targets come every frame from the creature's other parts: one line.
        if (!m_targetRefusalLogged)
            VRN_COMPONENT_LOG(Warning, "\"target\" (%g, %g) is not finite; the target stays (%g, %g)",
                              static_cast<double>(target.x), static_cast<double>(target.y),
                              static_cast<double>(m_settings.target.x), static_cast<double>(m_settings.target.y));
        // The flag is cleared only at INIT_ALLOCATED, so later refusals stay silent.
        m_targetRefusalLogged = true;
        return;
    }
    m_settings.target = target;
    const glm::vec2 previousSteeringPoint = m_steeringPoint;
    const glm::vec2 p = ownPosition();
    const float d = glm::length(target - p);
    m_distanceToSteeringPoint = d;
    // A new search is forced when the last target was steered at directly or was unreachable,
    // since no path was then being followed.
    const bool replan = m_hasDirectSight || !m_isTargetReachable;
    m_hasDirectSight = false;
    m_isTargetReachable = true;

    Pathfinder* finder = m_settings.usePathFinder ? pathfinder() : nullptr;
    if (!finder) {
        m_steeringPoint = target;
        return;
    }
    m_isTargetReachable = finder->isReachable(target);
    // Where to steer while no route is known: the old steering point if
    // keepTheOldTargetWhenThereIsNoNewTarget is set, else its own position.
    const glm::vec2 standStill = m_settings.keepTheOldTargetWhenThereIsNoNewTarget ? previousSteeringPoint : p;
    if (!m_isTargetReachable) {
        m_steeringPoint = standStill;
        return;
    }
    // Sight is assumed close by and then disproved by the ray; with no world, no environment
    // category or zero distance it stays assumed.
    if (d < m_settings.directSightDistance) {
        m_hasDirectSight = true;
        if (d > 1e-6f && m_environment) {
            if (b2World* world = Singleton<Box2dManager>::instance()->world())
                world->RayCast(this, b2Vec2(p.x, p.y), b2Vec2(target.x, target.y));
        }
    }
    if (m_hasDirectSight) {
        m_steeringPoint = target;
        return;
    }
    // Otherwise the running path is kept: a target moved by 10 units or less does not restart the
    // search.
    if (replan || glm::length(target - finder->toPosition()) > 10.0f) {
        finder->setFromPosition(p);
        finder->setToPosition(target);
        finder->findPath();
        m_steeringPoint = standStill;
    }
}

void FlyToPosition::update(UpdateStage)
{
    if (!m_pilot)
        return;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // The stop is delayed by 0.05 and added only if not already pending; becoming reachable again
    // cancels it before it runs.
    if (!m_isTargetReachable && !m_settings.keepTheOldTargetWhenThereIsNoNewTarget) {
        if (m_hasStopTask && !tasks->isPending(m_stopTask))
            tasks->addTask(0.05f, m_stopTask, false, false);
        return;
    }
    if (m_hasStopTask)
        tasks->cancel(m_stopTask, false);

    const glm::vec2 p = ownPosition();
    glm::vec2 s = m_steeringPoint - p;
    float dist = glm::length(s);
    const glm::vec2 e = p - m_settings.target;

    if (!m_hasDirectSight && m_settings.usePathFinder) {
        Pathfinder* finder = pathfinder();
        // Once nearer than minPathPointDistance to the current path point it moves to the next;
        // after the last one it steers at the target itself.
        if (finder && finder->found() && m_settings.minPathPointDistance > dist) {
            finder->getNextTarget(m_steeringPoint);
            if (!finder->hasNextTarget())
                m_steeringPoint = m_settings.target;
            s = m_steeringPoint - p;
            dist = glm::length(s);
        }
    }

    m_distanceToSteeringPoint = dist;
    if (dist < 1e-6f)
        return;
    glm::vec2 dir = s / dist;
    // In direct sight and nearer than waitingDistance, the direction is reversed, so the creature
    // backs away from the point.
    if (m_hasDirectSight && m_waitingDistance > 1e-6f && dist < m_waitingDistance)
        dir = -dir;

    float f = 1.0f;
    if (Box2dBody* body = Box2dBody::getComponent(m_body)) {
        const glm::vec2 v = body->velocity();
        const float speed = glm::length(v);
        // Below minSpeed f stays 1, so a nearly still creature always counts as aligned.
        if (speed > m_settings.minSpeed)
            f = (glm::dot(v / speed, dir) + 1.0f) * 0.5f;
    }
    if (f < m_fullStopThreshold) {
        m_pilot->setIsActivelyFlying(false);
        return;
    }
    const float D = glm::length(e);
    // Hysteresis on the distance to the target itself, not the steering point. With idleDistance
    // 10, flight stops below 8 and restarts beyond 10; in between the Pilot keeps its state and
    // direction.
    if (D < 0.8f * m_idleDistance && m_pilot->isActivelyFlying()) {
        m_pilot->setIsActivelyFlying(false);
        return;
    }
    if (D > m_idleDistance) {
        m_pilot->setIsActivelyFlying(true);
        // Example: threshold 0.75 and f 0.5 give 0.67 of full speed; an f of 0.75 or more gives
        // full speed.
        const float alignment = m_fullSpeedThreshold > 1e-6f ? std::min(f / m_fullSpeedThreshold, 1.0f) : 1.0f;
        m_pilot->setDirection(dir * m_speedFactor * alignment);
    }
}

} // namespace VarnelGames
