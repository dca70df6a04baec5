/*
 * A trigger area that sends "heal" to each node whose fixture enters it, on a timer of its own,
 * until that node leaves. At level load, init checks healingInterval and connects onEnter and
 * onLeave to the owner's trigger events. onEnter schedules a task bound to this component and the
 * intruder's handle, and records the pair in m_healing. onLeave kills the task and drops the pair,
 * and deInit kills every remaining task before disconnecting.
 */
#include "life/HealingZone.h"
#include "components/logic/TriggerEvents.h"
#include "life/LifeEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dFixture.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(HealingZone, Component, 0)

namespace {

// Intervals at or below this are replaced by kDefaultInterval, both at load and when a timer is
// scheduled.
constexpr float kShortestInterval = 0.000001f;
constexpr float kDefaultInterval = 1.0f;

TaskManager* healTasks() { return Singleton<TaskManager>::instance(); }

// The trigger's payload is a Box2dFixture; a null payload yields a null node, which both handlers
// ignore.
Node* intruderOf(void* fixture)
{
    auto* component = static_cast<Box2dFixture*>(fixture);
    return component ? component->owner : nullptr;
}

} // namespace

void HealingZone::describe(ComponentRows<HealingZone>& rows)
{
    // The hints still admit 0, which is why init and onEnter check the value again.
    rows.settings<&HealingZone::m_settings>()
        .bind<&Settings::healingInterval>(PropertyType::f32, "healingInterval", "min=0 step=0.1 atLeast=0");
}

void HealingZone::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // A fresh component starts with no timers.
    if (stage == INIT_ALLOCATED) {
        m_healing.clear();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // A zero interval would fall due again and again within one update.
        if (!(m_settings.healingInterval > kShortestInterval) || !std::isfinite(m_settings.healingInterval)) {
            // Because the test is written as !(x > k), NaN also fails it; isfinite catches
            // infinity. For example, 0.5 is kept, while 0, NaN or infinity becomes 1.0.
            VRN_COMPONENT_LOG(Warning, "healingInterval %g must be greater than 0; %g is used",
                              static_cast<double>(m_settings.healingInterval), static_cast<double>(kDefaultInterval));
            m_settings.healingInterval = kDefaultInterval;
        }
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<HealingZone, &HealingZone::onEnter>(this, path, TriggerEvents::enter);
        NodeEvents::connect<HealingZone, &HealingZone::onLeave>(this, path, TriggerEvents::leave);
    }
}

void HealingZone::deInit()
{
    // The tasks hold this component, so they are killed before it is torn down and the events are
    // disconnected.
    stopAll();
    NodeEvents::disconnectAll(this);
    Component::deInit();
}

void HealingZone::stopAll()
{
    // Only handles the task manager still reports as valid are killed; the list is cleared either
    // way.
    for (const Healing& healing : m_healing)
        if (healTasks()->isValid(healing.task))
            healTasks()->kill(healing.task);
    m_healing.clear();
}

void HealingZone::heal(Node* node)
{
    // The heal event carries this zone as its payload.
    if (node)
        node->sendEvent(LifeEvents::heal, this);
}

// The timer stores only the node's handle; heal skips a null result.
void HealingZone::healNode(PoolHandle node) { heal(Node::getNode(node)); }

void HealingZone::onEnter(void* fixture)
{
    Node* intruder = intruderOf(fixture);
    if (!intruder)
        return;
    const PoolHandle node = intruder->handle;
    // One timer per node: another enter for a node already in the list is ignored.
    auto known = std::find_if(m_healing.begin(), m_healing.end(), [node](const Healing& h) { return h.node == node; });
    if (known != m_healing.end())
        return;
    const float given = m_settings.healingInterval;
    // Checked again because the bound property may have been changed after load.
    const float interval = given > kShortestInterval ? given : kDefaultInterval;
    const PoolHandle task = (new Task1(this, &HealingZone::healNode, node))->handle();
    // If the task could not be created, nothing is recorded, so a later leave finds nothing to
    // kill.
    if (!healTasks()->isValid(task))
        return;
    healTasks()->addTask(interval, task, false, true);
    // Recorded so that onLeave and stopAll can find the task by the node's handle.
    m_healing.push_back({node, task});
}

void HealingZone::onLeave(void* fixture)
{
    Node* intruder = intruderOf(fixture);
    if (!intruder)
        return;
    const PoolHandle node = intruder->handle;
    auto it = std::find_if(m_healing.begin(), m_healing.end(), [node](const Healing& h) { return h.node == node; });
    // A leave for a node with no timer changes nothing.
    if (it == m_healing.end())
        return;
    if (healTasks()->isValid(it->task))
        healTasks()->kill(it->task);
    m_healing.erase(it);
}

} // namespace VarnelGames
