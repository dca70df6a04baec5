/*
 * Keeps every handed-over action in one of four pointer lists and owns it from then on: pending
 * until the next update, then running, with removed ones also listed for deletion and ones killed
 * during an update listed until it returns. Each update moves pending into running and updates
 * every unmarked running action with the game or real delta since the last update. It then marks
 * done, unpreserved actions, and finally erases and deletes the marked ones and deletes the killed
 * ones. Removal during the loop only marks an action, so indices stay valid while actions run.
 * Handles pair an address with a serial so that a later action at a reused address is not mistaken
 * for the first.
 */
#include "core/actions/ActionManager.h"

#include "core/GameClock.h"
#include "core/actions/ActionBase.h"
#include "core/actions/CoreActions.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cstdarg>

namespace VRN {

using Actions::ActionBase;

namespace {

// The list's entry that is the handle's very action, or end.
std::vector<ActionBase*>::iterator findHandle(std::vector<ActionBase*>& list, const ActionHandle& handle)
{
    // Both must match: a new action at a freed address is found only if its serial also equals the
    // handle's.
    return std::find_if(list.begin(), list.end(), [&handle](const ActionBase* action) {
        return action == handle.action && action->serial() == handle.serial;
    });
}

} // namespace

ActionHandle::ActionHandle(Actions::ActionBase* a)
    : action(a)
    , serial(a ? a->serial() : 0)
{
}

void ActionManager::init(unsigned capacity)
{
    // The lists and the actions' storage sized once: running an action in
    // a frame allocates nothing.
    m_running.reserve(capacity);
    m_pending.reserve(capacity);
    m_toDelete.reserve(capacity);
    m_killed.reserve(capacity);
    Actions::reserveActionStorage();
    m_classCount = 0;
    // With both baselines at zero, the first update's deltas are the clock's whole current times:
    // at a game time of 12.5, every action gets 12.5 in that update.
    m_lastGameTime = 0.0f;
    m_lastRealTime = 0.0f;
}

void ActionManager::update()
{
    const GameClock* clock = GameClock::get();
    const float gameTime = clock->currentTime();
    const auto realTime = static_cast<float>(clock->realTime());
    const float gameDelta = gameTime - m_lastGameTime;
    const float realDelta = realTime - m_lastRealTime;
    m_lastGameTime = gameTime;
    m_lastRealTime = realTime;

    // Moved before the loop, so each action handed over since the last update gets this update's
    // whole delta; runAction from inside an action's update lands in pending and waits a frame.
    m_running.insert(m_running.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();

    m_updating = true;
    // Actions handed over from inside an update wait in pending; removed ones
    // are only marked, so the entries keep their places.
    const std::size_t count = m_running.size();
    // The size check guards the read at the top of the loop after killAll has cleared the list.
    for (std::size_t i = 0; i < count && i < m_running.size(); ++i) {
        ActionBase* action = m_running[i];
        if (!action->marked)
            action->update(action->realtime ? realDelta : gameDelta);
        // killAll from inside the update emptied the list.
        if (i >= m_running.size() || m_running[i] != action)
            break;
        // A done preserved action stays in the running list and keeps getting updates until it is
        // removed or killed.
        if (action->isDone() && !action->preserved && !action->marked)
            markForDeletion(action);
    }
    m_updating = false;

    for (ActionBase* action : m_toDelete) {
        // Entries no longer in the running list are skipped. Each action is deleted without stop.
        auto it = std::find(m_running.begin(), m_running.end(), action);
        if (it == m_running.end())
            continue;
        m_running.erase(it);
        delete action;
    }
    m_toDelete.clear();

    // Only here, with no update on the stack, are actions killed during an update freed.
    for (ActionBase* action : m_killed)
        delete action;
    m_killed.clear();
}

void ActionManager::shutdown()
{
    killAll();
}

ActionBase* ActionManager::runAction(ActionBase* action)
{
    if (!action)
        return nullptr;
    // Nothing checks whether the action is already pending or running.
    m_pending.push_back(action);
    return action;
}

ActionBase* ActionManager::runRealtimeAction(ActionBase* action)
{
    if (!action)
        return nullptr;
    // The flag picks realDelta over gameDelta in update.
    action->realtime = true;
    return runAction(action);
}

Actions::Sequence* ActionManager::runSequence(ActionBase* first, ...)
{
    va_list rest;
    // The variadic list must end with a null pointer, where collecting the children stops.
    va_start(rest, first);
    auto* sequence = new Actions::Sequence(first, rest);
    va_end(rest);
    runAction(sequence);
    return sequence;
}

void ActionManager::removeAction(ActionBase* action)
{
    if (!action)
        return;
    // A running action may be mid-loop, so it is only marked; a pending one has not been updated
    // yet and is freed now.
    if (auto it = std::find(m_running.begin(), m_running.end(), action); it != m_running.end()) {
        markForDeletion(*it);
        return;
    }
    if (auto it = std::find(m_pending.begin(), m_pending.end(), action); it != m_pending.end()) {
        m_pending.erase(it);
        delete action;
    }
}

void ActionManager::removeAction(const ActionHandle& handle)
{
    if (!handle.action)
        return;
    if (auto it = findHandle(m_running, handle); it != m_running.end()) {
        markForDeletion(*it);
        return;
    }
    if (auto it = findHandle(m_pending, handle); it != m_pending.end()) {
        ActionBase* action = *it;
        m_pending.erase(it);
        delete action;
    }
}

bool ActionManager::contains(const ActionHandle& handle) const
{
    auto matches = [&handle](const ActionBase* action) {
        return action == handle.action && action->serial() == handle.serial;
    };
    return handle.action && (std::any_of(m_running.begin(), m_running.end(), matches) ||
                             std::any_of(m_pending.begin(), m_pending.end(), matches));
}

void ActionManager::killAll()
{
    // A removed action is deleted even when preserved.
    auto owned = [](const ActionBase* action) { return !action->preserved || action->marked; };
    for (ActionBase* action : m_running) {
        if (!owned(action))
            continue;
        // An update on the stack may still be inside this action.
        if (m_updating)
            m_killed.push_back(action);
        else
            delete action;
    }
    for (ActionBase* action : m_pending) {
        if (owned(action))
            delete action;
    }
    if (m_updating)
        VRN_LOG(Warning, "ActionManager: killAll called from inside an action's update");
    m_running.clear();
    m_pending.clear();
    // Marked actions were already deleted or queued above, so clearing keeps update from freeing
    // them a second time.
    m_toDelete.clear();
}

void ActionManager::markForDeletion(ActionBase* action)
{
    // Repeated removal adds an action to m_toDelete only once, so it is deleted once.
    if (action->marked)
        return;
    action->marked = true;
    m_toDelete.push_back(action);
}

} // namespace VRN
