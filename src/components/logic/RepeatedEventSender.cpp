/*
 * Drives a repeating emission through one task that the component owns. The task is made once the
 * node tree is built. start schedules it as repeating, with the interval as its delay; stop
 * cancels the pending run but keeps the task for a later start. act emits the event under the
 * node's path, using a resolved handle that is cached until the event name changes. The start and
 * stop names are joined under the node's path at tree build and whenever a list is set, always
 * leaving the old names first.
 */
#include "components/logic/RepeatedEventSender.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(RepeatedEventSender, Component, UPDATE_NONE)

void RepeatedEventSender::describe(ComponentRows<RepeatedEventSender>& rows)
{
    using C = RepeatedEventSender;
    rows.settings<&C::m_settings>()
        .bind<&Settings::interval>(PropertyType::f32, "interval", "step=0.1 min=0 max=10")
        .bind<&Settings::event>(PropertyType::symbol, "event", "step=0.1 min=0 max=10");
    rows.bind<&Def::startEvents, &C::startEvents, &C::setStartEvents>(PropertyType::symbolArray, "startEvents")
        .bind<&Def::stopEvents, &C::stopEvents, &C::setStopEvents>(PropertyType::symbolArray, "stopEvents");
    rows.objectTable().callback<&C::start>("start").callback<&C::stop>("stop");
}

void RepeatedEventSender::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Empties the name lists and the cached handle, so nothing of a slot's earlier occupant is
        // joined or emitted.
        m_settings.startEvents.clear();
        m_settings.stopEvents.clear();
        m_task = 0;
        m_hasTask = false;
        m_send.reset();
        m_resolvedFor = nullptr;
        m_sendResolved = false;
        m_lastEmission = -1.0f;
    } else if (stage == INIT_TREE_BUILT) {
        // The node's final path (a child is loaded before its parent is
        // named): join the start and stop events again under it.
        NodeEvents::disconnectAll(this);
        const char* path = NodeEvents::ownerPath(*this);
        for (const char* name : m_settings.startEvents)
            NodeEvents::connect<RepeatedEventSender, &RepeatedEventSender::onStart>(this, path, name);
        for (const char* name : m_settings.stopEvents)
            NodeEvents::connect<RepeatedEventSender, &RepeatedEventSender::onStop>(this, path, name);
        // The path may have changed, so the send handle is resolved again at the next emission.
        m_sendResolved = false;
        // The task is made only once. m_hasTask is true only when the task manager reports the new
        // handle valid, and start, stop and running do nothing without it.
        if (!m_hasTask) {
            auto* task = new Task0(this, &RepeatedEventSender::act);
            m_task = task->handle();
            m_hasTask = Singleton<TaskManager>::instance()->isValid(m_task);
        }
    }
}

void RepeatedEventSender::deInit()
{
    Component::deInit();
    // Cancelling with true removes the task for good, which is why m_hasTask is cleared; stop
    // passes false and keeps it.
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_task, true);
    m_hasTask = false;
    m_task = 0;
    NodeEvents::disconnectAll(this);
}

void RepeatedEventSender::replace(std::vector<const char*>& list, const std::vector<const char*>& names,
                                  bool startHandler)
{
    // Leaving the old names first means a name found in both lists is joined once, not twice.
    const char* path = NodeEvents::ownerPath(*this);
    for (const char* name : list)
        NodeEvents::disconnect(this, path, name);
    list = names;
    for (const char* name : list) {
        if (startHandler)
            NodeEvents::connect<RepeatedEventSender, &RepeatedEventSender::onStart>(this, path, name);
        else
            NodeEvents::connect<RepeatedEventSender, &RepeatedEventSender::onStop>(this, path, name);
    }
}

void RepeatedEventSender::setStartEvents(const std::vector<const char*>& names)
{
    replace(m_settings.startEvents, names, true);
}

void RepeatedEventSender::setStopEvents(const std::vector<const char*>& names)
{
    replace(m_settings.stopEvents, names, false);
}

void RepeatedEventSender::onStart(void*)
{
    start();
}

void RepeatedEventSender::onStop(void*)
{
    stop();
}

void RepeatedEventSender::start()
{
    if (!m_hasTask)
        return;
    // A repeating task due again at the time it ran would run again within
    // the same pass: one tick at least, so at most one emission per frame.
    const float delay = std::max(m_settings.interval, static_cast<float>(GameClock::TICK_DURATION));
    Singleton<TaskManager>::instance()->addTask(delay, m_task, false, true);
}

void RepeatedEventSender::stop()
{
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_task, false);
}

bool RepeatedEventSender::running() const
{
    // False after stop and before the first start, since the task is not waiting then.
    return m_hasTask && Singleton<TaskManager>::instance()->isPending(m_task);
}

void RepeatedEventSender::act()
{
    // An inactive component emits nothing, but returning here does not cancel the repetition.
    if (!active())
        return;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Also where the game clock is too coarse for one tick to move it on.
    const float now = tasks->now();
    // Two runs at the same task-manager time emit once: the second returns before it touches the
    // handle or the event.
    if (now == m_lastEmission)
        return;
    m_lastEmission = now;
    // Compares the name pointer, not its text. A null event resolves the empty name.
    if (!m_sendResolved || m_resolvedFor != m_settings.event) {
        const char* name = m_settings.event ? m_settings.event : "";
        m_send = Singleton<EventManager>::instance()->resolveEvent(NodeEvents::ownerPath(*this), name);
        m_resolvedFor = m_settings.event;
        m_sendResolved = true;
    }
    Singleton<EventManager>::instance()->emitEvent(m_send, this);
}

} // namespace VRN
