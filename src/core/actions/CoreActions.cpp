/*
 * Implements the general actions on the FiniteTimeAction, ActionBase and Oneshot bases. Sequence,
 * Parallel and Queue keep their children in an ActionList; when one of them is destroyed, each
 * child is stopped and deleted, preserved or not. Repeat, RepeatForever, Speed and Ease wrap a
 * single child and delete it only if it is not preserved. A composite's update passes a delta down
 * to its children, and Sequence and Queue hand the time left over by a finished child to the next
 * one within the same update. One-shots act in trigger, and Command applies an action's end state
 * through step(1).
 */
#include "core/actions/CoreActions.h"

#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/tasks/TaskManager.h"
#include "math/Math.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VRN::Actions {

VRN_REGISTER_ACTION(Delay)
VRN_REGISTER_ACTION(RandomDelay)
VRN_REGISTER_ACTION(Sequence)
VRN_REGISTER_ACTION(Parallel)
VRN_REGISTER_ACTION(Queue)
VRN_REGISTER_ACTION(Repeat)
VRN_REGISTER_ACTION(RepeatForever)
VRN_REGISTER_ACTION(Speed)
VRN_REGISTER_ACTION(Ease)
VRN_REGISTER_ACTION(EaseIn)
VRN_REGISTER_ACTION(EaseOut)
VRN_REGISTER_ACTION(EaseInOut)
VRN_REGISTER_ACTION(Task)
VRN_REGISTER_ACTION(Print)
VRN_REGISTER_ACTION(SendEvent)
VRN_REGISTER_ACTION(ChangeTimeScale)
VRN_REGISTER_ACTION(Lerp)

namespace {

void collectList(ActionList& out, ActionBase* first, va_list rest)
{
    // The loop stops at the first null pointer; without that terminator va_arg reads past the
    // arguments passed, which is undefined behaviour.
    for (ActionBase* action = first; action; action = va_arg(rest, ActionBase*))
        out.push_back(action);
}

void deleteAll(ActionList& actions)
{
    for (ActionBase* action : actions) {
        // Every child is stopped before it is deleted, and preserved children are deleted too,
        // unlike in releaseChild.
        action->stop();
        delete action;
    }
    actions.clear();
}

// Single-child wrappers leave a preserved child to its owner.
void releaseChild(ActionBase* action)
{
    if (!action)
        return;
    action->stop();
    if (!action->isPreserved())
        delete action;
}

} // namespace

// ---- Delay ------------------------------------------------------------------

Delay::Delay(float duration)
    : FiniteTimeAction(duration)
{
}

RandomDelay::RandomDelay(float minDuration, float maxDuration)
    : Delay(minDuration)
    , m_minDuration(minDuration)
    , m_maxDuration(maxDuration)
{
}

void RandomDelay::start()
{
    Delay::start();
    const double r = static_cast<double>(std::rand()) / 2147483647.0;
    // The new duration is drawn after Delay::start on every start: with min 1 and max 3, an r of
    // 0.5 gives 2.
    m_duration = static_cast<float>(m_minDuration + (static_cast<double>(m_maxDuration) - m_minDuration) * r);
}

// ---- Sequence -----------------------------------------------------------------

Sequence::Sequence(ActionBase* first, ...)
    : FiniteTimeAction(0.0f)
{
    va_list rest;
    va_start(rest, first);
    collect(first, rest);
    va_end(rest);
}

Sequence::Sequence(ActionBase* first, va_list rest)
    : FiniteTimeAction(0.0f)
{
    collect(first, rest);
}

void Sequence::collect(ActionBase* first, va_list rest)
{
    collectList(m_actions, first, rest);
    // The duration is the sum of the children's: children of 1, 0.5 and 2 give 3.5. It is computed
    // once, in the constructor.
    for (const ActionBase* action : m_actions)
        m_duration += action->duration();
}

Sequence::~Sequence()
{
    deleteAll(m_actions);
}

void Sequence::start()
{
    FiniteTimeAction::start();
    m_index = 0;
    // With no children m_current stays null, and update warns once and ends at once.
    m_current = m_actions.empty() ? nullptr : m_actions.front();
    m_finishedDuration = 0.0f;
}

void Sequence::update(float dt)
{
    FiniteTimeAction::update(dt);
    if (!m_current) {
        if (!m_warned) {
            m_warned = true;
            VRN_LOG(Warning, "Sequence: no child actions; it only ends");
        }
        finished = true;
        return;
    }
    m_current->update(dt);
    // The loop lets several short children finish in one update; it stops at a child that is not
    // done or after the last one.
    while (m_current->isDone()) {
        m_finishedDuration += m_current->duration();
        if (++m_index >= m_actions.size()) {
            finished = true;
            needsStart = true;
            return;
        }
        m_current = m_actions[m_index];
        // The next child gets the sequence's time past the finished children: with children of 1
        // and 2 and m_elapsed at 1.2, the second gets 1.2 − 1.0 = 0.2.
        m_current->update(m_elapsed - m_finishedDuration);
    }
    // A child's clock sums its own deltas and can fall a rounding short of
    // the sequence's: once the sequence's time is up, the rest run out now,
    // or a closing one-shot (an event, a task) would never fire.
    if (FiniteTimeAction::isDone()) {
        for (; m_index < m_actions.size(); ++m_index) {
            m_current = m_actions[m_index];
            if (!m_current->isDone())
                m_current->update(std::max(m_current->duration(), 1.0e-3f));
        }
        finished = true;
        needsStart = true;
    }
}

void Sequence::stop()
{
    // Only the current child is stopped; the rest are left untouched.
    m_elapsed = m_duration;
    if (m_current)
        m_current->stop();
}

void Sequence::reset()
{
    // Stopped before the children are reset, so a one-shot that was current
    // triggers again in the next run.
    stop();
    for (ActionBase* action : m_actions)
        action->reset();
    finished = false;
    needsStart = true;
}

void Sequence::reverse()
{
    reversed = !reversed;
    std::reverse(m_actions.begin(), m_actions.end());
    if (m_current) {
        auto it = std::find(m_actions.begin(), m_actions.end(), m_current);
        // The current child's index is found again in the new order, so advancing continues from
        // it. The children themselves are not reversed, unlike in Parallel.
        m_index = static_cast<std::size_t>(it - m_actions.begin());
    }
}

// ---- Parallel -------------------------------------------------------------------

Parallel::Parallel(ActionBase* first, ...)
    : FiniteTimeAction(0.0f)
{
    va_list rest;
    va_start(rest, first);
    collectList(m_actions, first, rest);
    va_end(rest);
    for (const ActionBase* action : m_actions)
        m_duration = std::max(m_duration, action->duration());
}

Parallel::~Parallel()
{
    deleteAll(m_actions);
}

void Parallel::append(ActionBase* action)
{
    if (!action)
        return;
    m_actions.push_back(action);
    // A longer appended child extends the duration; null is ignored.
    m_duration = std::max(m_duration, action->duration());
}

void Parallel::start()
{
    FiniteTimeAction::start();
    // Every child is started together with the parallel.
    for (ActionBase* action : m_actions)
        action->start();
}

void Parallel::update(float dt)
{
    FiniteTimeAction::update(dt);
    for (ActionBase* action : m_actions) {
        if (!action->isDone())
            action->update(dt);
    }
}

void Parallel::stop()
{
    for (ActionBase* action : m_actions)
        action->stop();
    m_elapsed = m_duration;
}

void Parallel::reset()
{
    // Stopped first: resetting last leaves the one-shots ready to trigger.
    stop();
    for (ActionBase* action : m_actions)
        action->reset();
    finished = false;
    needsStart = true;
}

void Parallel::reverse()
{
    reversed = !reversed;
    for (ActionBase* action : m_actions)
        action->reverse();
}

// ---- Queue ------------------------------------------------------------------------

Queue::Queue() = default;

Queue::Queue(ActionBase* first, ...)
{
    va_list rest;
    va_start(rest, first);
    collectList(m_actions, first, rest);
    va_end(rest);
}

Queue::~Queue()
{
    deleteAll(m_actions);
}

void Queue::start()
{
    finished = false;
    needsStart = false;
}

void Queue::update(float dt)
{
    if (needsStart)
        start();
    if (!m_current) {
        // Picking a child takes the whole update.
        if (!m_actions.empty()) {
            m_index = 0;
            m_current = m_actions.front();
        }
        return;
    }
    m_queueElapsed += dt;
    m_current->update(dt);
    while (m_current->isDone()) {
        m_finishedDuration += m_current->duration();
        if (++m_index >= m_actions.size()) {
            finished = true;
            m_current = nullptr;
            // All children are stopped and deleted, so the next append starts again at index 0.
            clear();
            return;
        }
        m_current = m_actions[m_index];
        // The leftover time is the queue's total minus the finished children's durations, as in
        // Sequence.
        m_current->update(m_queueElapsed - m_finishedDuration);
    }
}

void Queue::clear()
{
    deleteAll(m_actions);
    m_current = nullptr;
    m_index = 0;
}

void Queue::append(ActionBase* action)
{
    if (action)
        m_actions.push_back(action);
}

void Queue::stop()
{
    if (m_current)
        m_current->stop();
    // Queue::reset sets finished back to false after this.
    finished = true;
}

void Queue::reset()
{
    stop();
    for (ActionBase* action : m_actions)
        action->reset();
    finished = false;
    needsStart = true;
}

void Queue::reverse()
{
    reversed = !reversed;
    std::reverse(m_actions.begin(), m_actions.end());
    if (m_current) {
        auto it = std::find(m_actions.begin(), m_actions.end(), m_current);
        m_index = static_cast<std::size_t>(it - m_actions.begin());
    }
}

// ---- Repeat ---------------------------------------------------------------------

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : FiniteTimeAction(action ? action->duration() * static_cast<float>(times) : 0.0f)
    , m_action(action)
    , m_times(times)
{
}

Repeat::~Repeat()
{
    releaseChild(m_action);
}

void Repeat::start()
{
    FiniteTimeAction::start();
    m_count = 0;
    if (m_action)
        m_action->start();
}

void Repeat::update(float dt)
{
    FiniteTimeAction::update(dt);
    if (!m_action)
        return;
    const float childDuration = m_action->duration();
    // A child without duration completes a round every update.
    const float rounds = childDuration > 0.0f ? std::floor(m_elapsed / childDuration)
                                              : static_cast<float>(m_count) + 1.0f;
    if (rounds > static_cast<float>(m_count)) {
        // The finished round's child is stepped to its end state, then reset for the next round.
        m_action->step(1.0f);
        ++m_count;
        m_action->reset();
    }
    if (m_count < m_times)
        m_action->update(std::min(dt, childDuration - m_action->elapsed()));
}

void Repeat::stop()
{
    // With zero repetitions stop does not mark the repeat finished.
    finished = m_times != 0;
    if (m_action)
        m_action->stop();
}

void Repeat::reset()
{
    stop();
    finished = false;
    needsStart = true;
    if (m_action)
        m_action->reset();
}

void Repeat::reverse()
{
    reversed = !reversed;
    if (m_action)
        m_action->reverse();
}

// ---- RepeatForever ----------------------------------------------------------------

RepeatForever::RepeatForever(FiniteTimeAction* action)
    : m_action(action)
{
}

RepeatForever::~RepeatForever()
{
    releaseChild(m_action);
}

void RepeatForever::update(float dt)
{
    if (!m_action)
        return;
    m_action->update(dt);
    if (!m_action->isDone())
        return;
    const float overshoot = m_action->elapsed() - m_action->duration();
    reset();
    // The overshoot is kept between 0 and 1: a 2 s child at 2.3 starts its next round 0.3 in.
    m_action->update(std::min(std::max(overshoot, 0.0f), 1.0f));
}

void RepeatForever::start()
{
    if (m_action)
        m_action->start();
}

void RepeatForever::stop()
{
    if (m_action)
        m_action->stop();
}

void RepeatForever::reset()
{
    stop();
    finished = false;
    needsStart = true;
    if (m_action)
        m_action->reset();
}

void RepeatForever::reverse()
{
    if (m_action)
        m_action->reverse();
}

// ---- Speed ------------------------------------------------------------------------

Speed::Speed(FiniteTimeAction* action, float speedFactor)
    : FiniteTimeAction(action && speedFactor > 0.0f ? action->duration() / speedFactor : 0.0f)
    , m_action(action)
    , m_speedFactor(speedFactor)
{
}

Speed::~Speed()
{
    releaseChild(m_action);
}

void Speed::start()
{
    FiniteTimeAction::start();
    m_action->start();
}

void Speed::update(float dt)
{
    FiniteTimeAction::update(dt);
    // A factor of 2 turns a 0.016 step into 0.032 for the child; a factor of zero or less gives
    // the speed itself a zero duration.
    m_action->update(dt * m_speedFactor);
}

void Speed::stop()
{
    m_action->stop();
}

void Speed::reverse()
{
    reversed = !reversed;
    m_action->reverse();
}

// ---- Ease ---------------------------------------------------------------------------

Ease::Ease(ActionBase* action, float rate)
    : FiniteTimeAction(action ? action->duration() : 0.0f)
    , m_action(action)
    , m_rate(rate)
{
}

Ease::~Ease()
{
    releaseChild(m_action);
}

void Ease::update(float dt)
{
    FiniteTimeAction::update(dt);
    // A zero duration counts as full progress, t = 1.
    const float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
    if (m_action)
        m_action->update(factor(t) * dt);
}

void Ease::stop()
{
    if (m_action)
        m_action->stop();
    m_elapsed = m_duration;
}

void Ease::reverse()
{
    reversed = !reversed;
    if (m_action)
        m_action->reverse();
}

float EaseIn::factor(float t) const
{
    return std::cos(t * Math<float>::HALF_PI) * Math<float>::HALF_PI;
}

float EaseOut::factor(float t) const
{
    return std::cos(t * Math<float>::HALF_PI + Math<float>::THREE_HALF_PI) * Math<float>::HALF_PI;
}

float EaseInOut::factor(float t) const
{
    return 6.0f * t - 6.0f * t * t;
}

// ---- One-shots ------------------------------------------------------------------------

Task::Task(PoolHandle task, bool deleteTask)
    : m_task(task)
    , m_deleteTask(deleteTask)
{
}

void Task::trigger()
{
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // The handle is checked at every trigger, and the warning is logged once per action.
    if (!tasks->isValid(m_task)) {
        // Typically a task deleted after its first run, handed over again.
        if (!m_warned) {
            m_warned = true;
            VRN_LOG(Warning, "Task action: its task no longer exists; nothing runs");
        }
        return;
    }
    tasks->addTask(0.0f, m_task, m_deleteTask, false);
}

Print::Print(const char* text)
    : m_text(text ? text : "")
{
}

void Print::trigger()
{
    // The text, then the game time to three decimals, for example "boom 12.345".
    VRN_LOG(Info, "%s %3.3f", m_text.c_str(), static_cast<double>(GameClock::get()->currentTime()));
}

SendEvent::SendEvent(Node* node, const char* name, void* info)
    : m_info(info)
{
    if (!node || !name || !*name) {
        VRN_LOG(Warning, "SendEvent: no node or no event name; it sends nothing");
        return;
    }
    // The name pointer is taken from the manager's event record; with no such event it stays null
    // and trigger sends nothing.
    if (EventSignal* event = Singleton<EventManager>::instance()->getEvent(node->pathName(), name))
        m_eventName = event->name;
}

SendEvent::SendEvent(const char* name, void* info)
    : m_info(info)
{
    if (!name || !*name) {
        VRN_LOG(Warning, "SendEvent: no event name; it sends nothing");
        return;
    }
    m_eventName = Singleton<EventManager>::instance()->getEvent(name)->name;
}

void SendEvent::trigger()
{
    // A null name, from a failed lookup or missing input, makes trigger do nothing.
    if (m_eventName)
        Singleton<EventManager>::instance()->emitEvent(m_eventName, m_info);
}

// ---- Lerp ---------------------------------------------------------------------------

Lerp::Lerp(float* field, float duration, float target)
    : FiniteTimeAction(duration)
    , m_field(field)
    , m_target(target)
{
}

void Lerp::start()
{
    FiniteTimeAction::start();
    if (m_field)
        m_from = *m_field;
}

void Lerp::step(float t)
{
    FiniteTimeAction::step(t);
    if (m_field)
        *m_field = m_from + t * (m_target - m_from);
}

// ---- ChangeTimeScale ---------------------------------------------------------------

ChangeTimeScale::ChangeTimeScale(float duration, float fromScale, float toScale)
    : FiniteTimeAction(duration)
    , m_scaleDelta(toScale - fromScale)
    , m_toScale(toScale)
    , m_fromScale(fromScale)
{
}

void ChangeTimeScale::start()
{
    FiniteTimeAction::start();
    m_scaleDelta = m_toScale - m_fromScale;
}

void ChangeTimeScale::step(float t)
{
    FiniteTimeAction::step(t);
    // From 1 to 0.2, a t of 0.5 requests 0.6.
    GameClock::get()->setTimeScaleFactor(m_fromScale + t * m_scaleDelta);
}

void ChangeTimeScale::reverse()
{
    reversed = !reversed;
    // After the swap step(1) requests the former from-scale.
    std::swap(m_fromScale, m_toScale);
    m_scaleDelta = m_toScale - m_fromScale;
}

// ---- Command ----------------------------------------------------------------------------

Command::Command(ActionBase* action)
    : m_action(action)
{
}

Command::~Command()
{
    // The action is deleted without stop, preserved or not.
    delete m_action;
}

void Command::trigger()
{
    if (m_action)
        m_action->step(1.0f);
}

void Command::reverse()
{
    if (m_action) {
        m_action->reverse();
        // The action is reversed, then stepped to its end: for ChangeTimeScale that end is the
        // original from-scale.
        m_action->step(1.0f);
    }
}

} // namespace VRN::Actions
