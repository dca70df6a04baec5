/*
 * Makes a flying creature attack the level's "hoopoe" node while its brain is in alarm. Alarm
 * names the hoopoe as the CatchTarget's target and activates update. Update orders a dash toward
 * the target once it is reached, then blocks further dashes for a random pause kept by a task. The
 * dash build-up clears the target, and the end of the dash restores it unless the brain has
 * returned to routine. Entering routine clears the target and deactivates update.
 */
#include "creatures/bird/RiderAttacker.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"

#include "bird/BirdEvents.h"
#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(RiderAttacker, Component, UPDATE_2)

void RiderAttacker::describe(ComponentRows<RiderAttacker>& rows)
{
    rows.settings<&RiderAttacker::m_settings>()
        .bind<&Settings::dashPauseRange>(
            PropertyType::V2f, "dashPauseRange", "atLeast=0 ordered=1");
}

void RiderAttacker::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        m_brain = nullptr;
        m_canDash = true;
        m_hasHoopoe = false;
        // Created here, not when the definition is re-applied: a level's
        // normal load never re-applies it.
        if (!m_hasTask) {
            // The task's only job is to call setCanDash(true) when the pause ends.
            auto* task = new Task1(this, &RiderAttacker::setCanDash, true);
            m_canDashTask = ownTask(task->handle());
            m_hasTask = true;
        }
        break;
    case INIT_DEF_APPLIED: {
        LevelValues::checkSettings(*this);
        break;
    }
    case INIT_LEVEL_LOADED: {
        if (!owner)
            break;
        // Nothing before the alarm.
        setActive(false);
        Node* bird = Singleton<NodeManager>::instance()->getNodeBySymbol(Symbolize("hoopoe"));
        m_hasHoopoe = bird != nullptr;
        m_hoopoe = bird ? bird->handle : 0;
        m_brain = owner->getComponent<CreatureBrain>();
        m_catchTarget = owner->getComponent<CatchTarget>();
        m_birdStateMachine = owner->getComponent<BirdStateMachine>();
        m_pilot = owner->getComponent<Pilot>();
        // Only the first missing piece is named, in this order.
        const char* missing = !bird                 ? "node \"hoopoe\" in the level"
                              : !m_brain            ? "CreatureBrain on the node"
                              : !m_catchTarget      ? "CatchTarget on the node"
                              : !m_birdStateMachine ? "BirdStateMachine on the node"
                              : !m_pilot            ? "Pilot on the node"
                                                    : nullptr;
        if (missing) {
            VRN_COMPONENT_LOG(Warning, "no %s; the creature does not attack", missing);
            m_brain = nullptr;
            break;
        }
        m_dashSymbol = Symbolize("dash");
        m_routineSymbol = Symbolize("routine");
        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<RiderAttacker, &RiderAttacker::enterBuildupDash>(this, path, BirdEvents::enterBuildupDash);
        NodeEvents::connect<RiderAttacker, &RiderAttacker::exitDash>(this, path, BirdEvents::exitDash);
        NodeEvents::connect<RiderAttacker, &RiderAttacker::enterAlarm>(this, path, CreatureEvents::enterAlarm);
        NodeEvents::connect<RiderAttacker, &RiderAttacker::enterRoutine>(this, path, EnvironmentEvents::enterRoutine);
        break;
    }
    default:
        break;
    }
}

void RiderAttacker::deInit()
{
    // Cleared so that a later allocation creates the dash task again.
    m_hasTask = false;
    m_hasHoopoe = false;
    m_brain = nullptr;
    Component::deInit();
}

void RiderAttacker::setActive(bool active)
{
    Component::setActive(active);
}

Node* RiderAttacker::hoopoe() const
{
    return m_hasHoopoe ? Singleton<NodeManager>::instance()->getNode(m_hoopoe) : nullptr;
}

void RiderAttacker::enterAlarm(void*)
{
    Node* bird = hoopoe();
    if (!ready() || !bird)
        return;
    m_catchTarget->setTarget(bird->pathName());
    // Idle distance 0 for the chase; only the current copy changes, so enterRoutine can restore
    // the saved one.
    if (FlyToPosition* flight = owner->getComponent<FlyToPosition>())
        flight->setIdleDistance(0.0f);
    setActive(true);
}

void RiderAttacker::enterRoutine(void*)
{
    if (!ready())
        return;
    m_catchTarget->setTarget(nullptr);
    if (FlyToPosition* flight = owner->getComponent<FlyToPosition>())
        flight->setIdleDistance(flight->settings().idleDistance);
    setActive(false);
}

void RiderAttacker::enterBuildupDash(void*)
{
    // The target is dropped while the dash builds up and given back when the dash ends.
    if (ready())
        m_catchTarget->setTarget(nullptr);
}

void RiderAttacker::exitDash(void*)
{
    Node* bird = hoopoe();
    // Back in routine, the target stays cleared.
    if (!ready() || !bird || m_brain->currentStateName() == m_routineSymbol)
        return;
    m_catchTarget->setTarget(bird->pathName());
}

void RiderAttacker::update(UpdateStage)
{
    if (!ready())
        return;
    Node* target = m_catchTarget->targetNode();
    // A dash needs the pause to be over, the target reached and the state machine not already in
    // "dash".
    if (m_canDash && target && m_catchTarget->targetReached() && !m_birdStateMachine->isInState(m_dashSymbol)) {
        m_pilot->setIsDashing(true);
        const glm::vec2 d = target->position() - owner->position();
        const float length = glm::length(d);
        // On the target itself there is no way to dash: the pilot keeps the
        // direction it had.
        if (length > 1e-6f)
            m_pilot->setDirection(d / length);
        m_canDash = false;
        // r lies in 0..1, so with dashPauseRange (1, 3) and r = 0.5 the pause is 2.
        const double r = static_cast<double>(std::rand()) / RAND_MAX;
        const float pause =
            static_cast<float>(m_settings.dashPauseRange.x +
                               (static_cast<double>(m_settings.dashPauseRange.y) - m_settings.dashPauseRange.x) * r);
        TaskManager* tasks = Singleton<TaskManager>::instance();
        // Cancelled first so that a pending run cannot end the new pause early.
        tasks->cancel(m_canDashTask, false);
        tasks->addTask(pause, m_canDashTask, false, false);
        return;
    }
    // The dash flag stays raised for a single update: the next one, with m_canDash false, reaches
    // this line and lowers it.
    m_pilot->setIsDashing(false);
}

} // namespace VarnelGames
