/*
 * Counts game time from a start read off the global clock and raises the alarm and warning as
 * delayed emits of the event manager, so nothing runs per frame. start resets the clock and
 * schedules both emits; postponeAlarm and preponeAlarm move m_alarmTime and reschedule from the
 * time left; stop freezes the running time and cancels both tasks. Every rescheduling path calls
 * cancelTasks before it writes new task handles. A repeating timer connects onAlarm to its own
 * alarm event, so each emission restarts it while it stays active.
 */
#include "components/logic/Timer.h"

#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Timer, Component, UPDATE_NONE)

namespace {

// Null and the empty string both count as unset, so a name cleared in data schedules and emits
// nothing.
bool isSet(const char* name) { return name && *name; }

EventManager* events() { return Singleton<EventManager>::instance(); }

} // namespace

// INIT_ALLOCATED sets these default names back to null.
Timer::Settings::Settings()
    : alarmEventName(FixedSymbolize("alarm"))
    , alarmPostponedEventName(FixedSymbolize("alarmPostponed"))
    , alarmWarningEventName(FixedSymbolize("alarmWarning"))
{
}

void Timer::describe(ComponentRows<Timer>& rows)
{
    rows.settings<&Timer::m_settings>()
        .bind<&Settings::duration>(PropertyType::f32, "duration")
        .bind<&Settings::alarmWarningDuration>(PropertyType::f32, "alarmWarningDuration")
        .bind<&Settings::exceedDuration>(PropertyType::boolType, "exceedDuration")
        .bind<&Settings::startEventName>(PropertyType::symbol, "startEventName")
        .bind<&Settings::alarmEventName>(PropertyType::symbol, "alarmEventName")
        .bind<&Settings::alarmPostponedEventName>(PropertyType::symbol, "alarmPostponedEventName")
        .bind<&Settings::alarmWarningEventName>(PropertyType::symbol, "alarmWarningEventName")
        .bind<&Settings::repeat>(PropertyType::boolType, "repeat")
        .bind<&Settings::autostart>(PropertyType::boolType, "autostart");
}

void Timer::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // A start time of -1 marks a timer never started; the invalid handles mark that nothing is
    // scheduled yet.
    if (stage == INIT_ALLOCATED) {
        m_startTime = -1.0f;
        m_alarmTime = 0.0f;
        m_percentageBase = 0.0f;
        m_frozenRunningTime = 0.0f;
        m_running = false;
        m_connected = false;
        m_applyingDef = false;
        m_alarmTask = TaskManager::invalidHandle;
        m_warningTask = TaskManager::invalidHandle;
        m_settings.startEventName = nullptr;
        m_settings.alarmEventName = nullptr;
        m_settings.alarmPostponedEventName = nullptr;
        m_settings.alarmWarningEventName = nullptr;
    } else if (stage == INIT_DEF_APPLIED) {
        // The base too: a percentage asked for before the first start is
        // then 1, not a division by an unset base.
        m_alarmTime = m_settings.duration;
        m_percentageBase = m_settings.duration;
    } else if (stage == INIT_LEVEL_STARTED) {
        // start comes first, so the first run is scheduled before onAlarm is connected.
        if (m_settings.autostart)
            start();
        setRepeat(m_settings.repeat);
    }
}

void Timer::deInit()
{
    // Cancelling here keeps any scheduled alarm or warning from naming this component after it is
    // gone.
    stop();
    Component::deInit();
}

void Timer::setActive(bool isActive)
{
    // While fromDef applies a record only the flag is written; fromDef itself stops the timer
    // afterwards if the record left it inactive.
    if (!m_applyingDef) {
        if (isActive) {
            // Unlike INIT_LEVEL_STARTED, activation autostarts only when an alarm name is set.
            if (m_settings.autostart && isSet(m_settings.alarmEventName))
                start();
            setRepeat(m_settings.repeat);
        } else {
            stop();
        }
    }
    Component::setActive(isActive);
}

void Timer::fromDef(const Component::Def* def, bool callInit)
{
    m_applyingDef = true;
    // callInit is held back so the INIT_DEF_APPLIED step runs after the inactive check, and only
    // when the caller asks.
    Component::fromDef(def, false);
    m_applyingDef = false;
    if (!active())
        stop();
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void Timer::start()
{
    resetTime();
    m_running = true;
    if (isSet(m_settings.startEventName))
        events()->emitEvent(m_settings.startEventName, this);
}

void Timer::stop()
{
    // Read while m_running is still set; on a stopped timer it returns the frozen value, so a
    // second stop keeps the first one.
    m_frozenRunningTime = getTimeRunning();
    m_running = false;
    // Whatever "repeat" says now: it may have been cleared through the
    // property after the handler was connected.
    disconnectAlarm();
    cancelTasks();
}

void Timer::resetTime()
{
    m_startTime = GameClock::get()->currentTime();
    m_alarmTime = m_settings.duration;
    m_percentageBase = m_settings.duration;
    m_frozenRunningTime = 0.0f;
    // Without an alarm name nothing is cancelled or scheduled, but the clock fields are reset all
    // the same.
    if (!isSet(m_settings.alarmEventName))
        return;
    cancelTasks();
    scheduleAlarmAndWarning(m_alarmTime);
}

void Timer::setRepeat(bool repeat)
{
    m_settings.repeat = repeat;
    // Clearing repeat only writes the flag; onAlarm checks it, so a connection left in place no
    // longer restarts the timer.
    if (!repeat || !isSet(m_settings.alarmEventName))
        return;
    // For an unknown event m_connected stays false and disconnectAlarm does nothing later.
    if (EventSignal* event = events()->getEvent(m_settings.alarmEventName)) {
        event->connectMethod<Timer, &Timer::onAlarm>(this);
        m_connected = true;
    }
}

void Timer::disconnectAlarm()
{
    if (!m_connected)
        return;
    m_connected = false;
    // By receiver: the alarm name may have changed since the connection.
    events()->disconnectReceiver(this);
}

float Timer::getTimeRunning() const
{
    if (!m_running)
        return m_frozenRunningTime;
    return GameClock::get()->currentTime() - m_startTime;
}

// Example: alarm time 60 and 45 seconds running give 15; 70 seconds running give 0.
float Timer::getTimeLeft() const { return std::max(m_alarmTime - getTimeRunning(), 0.0f); }

float Timer::getPercentLeft() const
{
    // The negated comparison also rejects a NaN base. Example: base 60 with 15 seconds left gives
    // 0.25.
    if (!(m_percentageBase > 0.0f))
        return 0.0f;
    return getTimeLeft() / m_percentageBase;
}

void Timer::cancelTasks()
{
    events()->stopEvent(m_alarmTask);
    events()->stopEvent(m_warningTask);
    m_alarmTask = TaskManager::invalidHandle;
    m_warningTask = TaskManager::invalidHandle;
}

void Timer::scheduleAlarmAndWarning(float remaining)
{
    // An empty name reaches no listener: nothing to schedule.
    if (isSet(m_settings.alarmEventName))
        m_alarmTask = events()->emitEventIn(m_settings.alarmEventName, this, remaining);
    if (isSet(m_settings.alarmWarningEventName)) {
        // Example: 10 seconds remaining and a warning duration of 3 schedule the warning after 7
        // seconds.
        const float warning = remaining - m_settings.alarmWarningDuration;
        m_warningTask = events()->emitEventIn(m_settings.alarmWarningEventName, this, warning);
    }
}

void Timer::postponeAlarm(float seconds)
{
    const float running = getTimeRunning();
    // Example: duration 60, alarm time 60 and 50 seconds running give 10 left; postponing by 55
    // gives 65, so without exceedDuration seconds becomes 50, remaining 60 and the alarm time 110.
    float remaining = std::max(m_alarmTime - running, 0.0f) + seconds;
    if (!m_settings.exceedDuration && remaining > m_settings.duration) {
        seconds -= remaining - m_settings.duration;
        remaining = m_settings.duration;
    }
    // The base only grows, so right after a postpone the percentage left is at most 1.
    m_percentageBase = std::max(m_percentageBase, remaining);
    m_alarmTime += seconds;
    if (isSet(m_settings.alarmPostponedEventName))
        events()->emitEvent(m_settings.alarmPostponedEventName, this);
    cancelTasks();
    scheduleAlarmAndWarning(remaining);
}

void Timer::preponeAlarm(float seconds)
{
    // Example: alarm time 60, 40 seconds running and 25 seconds earlier give alarm time 35 and a
    // delay of 0, so the alarm is emitted at once and no warning is scheduled.
    m_alarmTime -= seconds;
    const float running = getTimeRunning();
    cancelTasks();
    const float delay = std::max(m_alarmTime - running, 0.0f);
    if (delay > 0.0f) {
        if (isSet(m_settings.alarmEventName))
            m_alarmTask = events()->emitEventIn(m_settings.alarmEventName, this, delay);
    } else if (isSet(m_settings.alarmEventName)) {
        events()->emitEvent(m_settings.alarmEventName, this);
    }
    // Unlike scheduleAlarmAndWarning, a warning whose delay is 0 or less is dropped here.
    const float warning = delay - m_settings.alarmWarningDuration;
    if (warning > 0.0f && isSet(m_settings.alarmWarningEventName))
        m_warningTask = events()->emitEventIn(m_settings.alarmWarningEventName, this, warning);
}

void Timer::onAlarm(void*)
{
    // Restarting reschedules the next alarm, so a repeating timer keeps going until it is stopped,
    // deactivated or repeat is cleared.
    if (m_settings.repeat && active())
        start();
}

} // namespace VRN
