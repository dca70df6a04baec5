/*
 * Lights the node's Burnable on a timer task created once per component. Loading the level
 * schedules the first ignition, and each extinction event schedules a relight. deInit kills the
 * task and leaves the event. A range whose two ends both lie under a tiny threshold ignites at
 * once instead of waiting.
 */
#include "fire/IntervalIgnite.h"
#include "environment/EnvironmentEvents.h"

#include "fire/Burnable.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(IntervalIgnite, Component, 0)

namespace {

constexpr float kIgniteZero = 0.000001f;

TaskManager* igniteTasks()
{
    return Singleton<TaskManager>::instance();
}

} // namespace

void IntervalIgnite::describe(ComponentRows<IntervalIgnite>& rows)
{
    rows.settings<&IntervalIgnite::m_settings>()
        .bind<&Settings::timeTillIgnitionRange>(PropertyType::V2f, "timeTillIgnitionRange", "atLeast=0 ordered=1")
        .bind<&Settings::timeTillReignitionRange>(PropertyType::V2f, "timeTillReignitionRange", "atLeast=0 ordered=1")
        .bind<&Settings::igniteAtStartup>(PropertyType::boolType, "igniteAtStartup");
}

void IntervalIgnite::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        // ALLOCATED clears the handle so that the tree-built stage creates a task only when none
        // is held.
        m_task = TaskManager::invalidHandle;
        m_joined = nullptr;
    } else if (stage == INIT_TREE_BUILT && owner) {
        if (m_task == TaskManager::invalidHandle)
            m_task = (new Task0(this, &IntervalIgnite::ignite))->handle();
        // Joins the extinction event under the node; onExtinguish then schedules the relight from
        // timeTillReignitionRange.
        NodeEvents::rejoin<IntervalIgnite, &IntervalIgnite::onExtinguish>(this, m_joined,
                                                                          EnvironmentEvents::extinction);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        if (m_settings.igniteAtStartup)
            schedule(m_settings.timeTillIgnitionRange);
    }
}

void IntervalIgnite::deInit()
{
    // Only a live handle is killed; clearing it afterwards makes ignitionPending report false.
    if (igniteTasks()->isValid(m_task))
        igniteTasks()->kill(m_task);
    m_task = TaskManager::invalidHandle;
    NodeEvents::rejoin<IntervalIgnite, &IntervalIgnite::onExtinguish>(this, m_joined, nullptr);
    Component::deInit();
}

bool IntervalIgnite::ignitionPending() const
{
    return igniteTasks()->isValid(m_task) && igniteTasks()->isPending(m_task);
}

void IntervalIgnite::ignite()
{
    if (owner)
        if (auto* burnable = owner->getComponent<Burnable>())
            burnable->setBurning(true);
}

void IntervalIgnite::onExtinguish(void*)
{
    schedule(m_settings.timeTillReignitionRange);
}

void IntervalIgnite::schedule(glm::vec2 range)
{
    // When both ends are under kIgniteZero, as with (0, 0), the node ignites immediately; a range
    // of (0, 5) still waits a random time.
    if (range.x < kIgniteZero && range.y < kIgniteZero) {
        ignite();
        return;
    }
    const double r = double(std::rand()) / 2147483647.0;
    // The delay is low + (high − low)·r; for (10, 60) with r = 0.5 that is 35 s.
    const float delay = float(double(range.x) + double(range.y - range.x) * r);
    // Without a valid task, as after deInit, no ignition is scheduled.
    if (igniteTasks()->isValid(m_task))
        igniteTasks()->addTask(delay, m_task, false, false);
}

} // namespace VarnelGames
