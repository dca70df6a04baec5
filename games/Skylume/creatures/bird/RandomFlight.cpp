/*
 * Picks random wander targets for the node's FlyToPosition and draws new ones on a keep-time task.
 * Each draw sets a point at a random angle and distance from the creature and restarts the task
 * for a random keep time. Leaving the bounding trigger cancels the task and steers back to the
 * trigger's node. Update, switched on for that return, draws a new target once the creature is
 * within 5 units of the steering point, then switches itself off again.
 */
#include "creatures/bird/RandomFlight.h"

#include "components/logic/TriggerEvents.h"
#include "componentsystem/ComponentRows.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dFixture.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/bird/FlyToPosition.h"
#include "platform/Logger.h"

#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(RandomFlight, Component, UPDATE_4)

void RandomFlight::describe(ComponentRows<RandomFlight>& rows)
{
    // All three ranges are ordered pairs, with x no greater than y; the keep-time and distance
    // ranges also may not be negative.
    rows.settings<&RandomFlight::m_settings>()
        .bind<&Settings::keepTargetRange>(PropertyType::V2f, "keepTargetRange", "atLeast=0 ordered=1")
        .bind<&Settings::curveAngleRange>(PropertyType::V2f, "curveAngleRange", "ordered=1")
        .bind<&Settings::targetDistanceRange>(PropertyType::V2f, "targetDistanceRange", "atLeast=0 ordered=1")
        .bind<&Settings::keepInsideTrigger>(PropertyType::objectName, "keepInsideTrigger");
}

// Named: a unity batch joins this file with others of the game.
namespace randomflightdetail {

// Blends linearly from range.x toward range.y by r; for (5, 20) and r = 0.5 it gives 12.5.
float drawFromRange(glm::vec2 range)
{
    const double r = static_cast<double>(std::rand()) / 2147483647.0;
    return static_cast<float>(range.x + (static_cast<double>(range.y) - range.x) * r);
}

} // namespace randomflightdetail

using randomflightdetail::drawFromRange;

void RandomFlight::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_flyToPosition = nullptr;
        m_hasTask = false;
        m_hasTriggerNode = false;
        m_warnedKeepTime = false;
    } else if (stage == INIT_DEF_APPLIED) {
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_flyToPosition = owner->getComponent<FlyToPosition>();
        if (!m_flyToPosition) {
            VRN_COMPONENT_LOG(Warning, "%s", "no FlyToPosition on the node; the creature does not wander");
            return;
        }
        // The guard keeps a second level load from creating another task.
        if (!m_hasTask) {
            auto* task = new Task0(this, &RandomFlight::newTarget);
            m_keepTimeTask = ownTask(task->handle());
            m_hasTask = true;
        }
        const char* bounds = m_settings.keepInsideTrigger;
        // Without a name or a matching node, no trigger is watched, and no leave event can call
        // the creature back.
        Node* trigger = bounds ? Singleton<NodeManager>::instance()->getNodeBySymbol(Symbolize(bounds)) : nullptr;
        m_hasTriggerNode = trigger != nullptr;
        m_triggerNode = trigger ? trigger->handle : 0;
        if (m_settings.keepInsideTrigger && !trigger)
            VRN_COMPONENT_LOG(Warning, "keepInsideTrigger \"%s\" names no node; the creature wanders without bounds",
                              m_settings.keepInsideTrigger);
        if (trigger) {
            ownConnections();
            NodeEvents::connect<RandomFlight, &RandomFlight::onLeave>(this, trigger->pathName(), TriggerEvents::leave);
        }
    } else if (stage == INIT_LEVEL_STARTED && m_flyToPosition) {
        newTarget();
    }
}

void RandomFlight::deInit()
{
    m_flyToPosition = nullptr;
    m_hasTask = false;
    m_hasTriggerNode = false;
    Component::deInit();
}

void RandomFlight::newTarget()
{
    if (!m_flyToPosition || !owner)
        return;
    // The angle is drawn in degrees and turned into radians for cos and sin.
    const float angle = drawFromRange(m_settings.curveAngleRange) * 0.017453292f;
    const float distance = drawFromRange(m_settings.targetDistanceRange);
    const glm::vec2 p = owner->position();
    // The angle is measured from +x about the current position: angle 0 and distance 10 from (3,
    // 4) aim at (13, 4).
    m_flyToPosition->setTarget(p + distance * glm::vec2(std::cos(angle), std::sin(angle)));

    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Cancelled before it is re-added so that only one keep-time run is pending, even when
    // newTarget is called from update.
    tasks->cancel(m_keepTimeTask, false);
    float keep = drawFromRange(m_settings.keepTargetRange);
    // The task re-arms itself from its own callback: a keep time of 0 would
    // be due again in the same pass, without end.
    if (!(keep >= MinKeepTime)) {
        // The negated test also catches NaN; the warning is given only once per component
        // instance.
        if (!m_warnedKeepTime)
            VRN_COMPONENT_LOG(Warning, "keep time %g from keepTargetRange (%g, %g) is below one tick; one tick is kept",
                              static_cast<double>(keep), static_cast<double>(m_settings.keepTargetRange.x),
                              static_cast<double>(m_settings.keepTargetRange.y));
        m_warnedKeepTime = true;
        keep = MinKeepTime;
    }
    tasks->addTask(keep, m_keepTimeTask, false, false);
}

void RandomFlight::update(UpdateStage)
{
    if (!m_flyToPosition)
        return;
    // Within 5 units of where it steers, the return is over: it gets a new target and a re-armed
    // timer, and update goes quiet.
    if (5.0f > m_flyToPosition->distanceToSteeringPoint()) {
        newTarget();
        setActive(false);
    }
}

void RandomFlight::onLeave(void* fixture)
{
    Node* node = fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
    // Only the node's own fixture counts; other bodies leaving the trigger are ignored.
    if (!node || node != owner || !m_flyToPosition)
        return;
    Node* trigger = m_hasTriggerNode ? Singleton<NodeManager>::instance()->getNode(m_triggerNode) : nullptr;
    if (!trigger)
        return;
    // The timer is stopped so that no random target overrides the way back before update sees the
    // creature arrive.
    Singleton<TaskManager>::instance()->cancel(m_keepTimeTask, false);
    m_flyToPosition->setTarget(trigger->worldPosition());
    setActive(true);
}

} // namespace VarnelGames
