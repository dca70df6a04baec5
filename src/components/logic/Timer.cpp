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

bool isSet(const char* name) { return name && *name; }

EventManager* events() { return Singleton<EventManager>::instance(); }

} // namespace

Timer::Def::Def()
    : alarmEventName(FixedSymbolize("alarm"))
    , alarmPostponedEventName(FixedSymbolize("alarmPostponed"))
    , alarmWarningEventName(FixedSymbolize("alarmWarning"))
{
}

void Timer::describe(ComponentRows<Timer>& rows)
{
    rows.bind<&Def::duration, &Timer::m_duration>(PropertyType::f32, "duration")
        .bind<&Def::alarmWarningDuration, &Timer::m_alarmWarningDuration>(PropertyType::f32, "alarmWarningDuration")
        .bind<&Def::exceedDuration, &Timer::m_exceedDuration>(PropertyType::boolType, "exceedDuration")
        .bind<&Def::startEventName, &Timer::m_startEventName>(PropertyType::symbol, "startEventName")
        .bind<&Def::alarmEventName, &Timer::m_alarmEventName>(PropertyType::symbol, "alarmEventName")
        .bind<&Def::alarmPostponedEventName, &Timer::m_alarmPostponedEventName>(PropertyType::symbol,
                                                                                  "alarmPostponedEventName")
        .bind<&Def::alarmWarningEventName, &Timer::m_alarmWarningEventName>(PropertyType::symbol,
                                                                              "alarmWarningEventName")
        .bind<&Def::repeat, &Timer::m_repeat>(PropertyType::boolType, "repeat")
        .bind<&Def::autostart, &Timer::m_autostart>(PropertyType::boolType, "autostart");
}

void Timer::init(void* data, InitStage stage)
{
    Component::init(data, stage);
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
        m_startEventName = nullptr;
        m_alarmEventName = nullptr;
        m_alarmPostponedEventName = nullptr;
        m_alarmWarningEventName = nullptr;
    } else if (stage == INIT_DEF_APPLIED) {
        // The base too: a percentage asked for before the first start is
        // then 1, not a division by an unset base.
        m_alarmTime = m_duration;
        m_percentageBase = m_duration;
    } else if (stage == INIT_LEVEL_STARTED) {
        if (m_autostart)
            start();
        setRepeat(m_repeat);
    }
}

void Timer::deInit()
{
    stop();
    Component::deInit();
}

void Timer::setActive(bool isActive)
{
    if (!m_applyingDef) {
        if (isActive) {
            if (m_autostart && isSet(m_alarmEventName))
                start();
            setRepeat(m_repeat);
        } else {
            stop();
        }
    }
    Component::setActive(isActive);
}

void Timer::fromDef(const Component::Def* def, bool callInit)
{
    m_applyingDef = true;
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
    if (isSet(m_startEventName))
        events()->emitEvent(m_startEventName, this);
}

void Timer::stop()
{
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
    m_alarmTime = m_duration;
    m_percentageBase = m_duration;
    m_frozenRunningTime = 0.0f;
    if (!isSet(m_alarmEventName))
        return;
    cancelTasks();
    scheduleAlarmAndWarning(m_alarmTime);
}

void Timer::setRepeat(bool repeat)
{
    m_repeat = repeat;
    if (!repeat || !isSet(m_alarmEventName))
        return;
    if (EventSignal* event = events()->getEvent(m_alarmEventName)) {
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

float Timer::getTimeLeft() const { return std::max(m_alarmTime - getTimeRunning(), 0.0f); }

float Timer::getPercentLeft() const
{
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
    if (isSet(m_alarmEventName))
        m_alarmTask = events()->emitEventIn(m_alarmEventName, this, remaining);
    if (isSet(m_alarmWarningEventName))
        m_warningTask = events()->emitEventIn(m_alarmWarningEventName, this, remaining - m_alarmWarningDuration);
}

void Timer::postponeAlarm(float seconds)
{
    const float running = getTimeRunning();
    float remaining = std::max(m_alarmTime - running, 0.0f) + seconds;
    if (!m_exceedDuration && remaining > m_duration) {
        seconds -= remaining - m_duration;
        remaining = m_duration;
    }
    m_percentageBase = std::max(m_percentageBase, remaining);
    m_alarmTime += seconds;
    if (isSet(m_alarmPostponedEventName))
        events()->emitEvent(m_alarmPostponedEventName, this);
    cancelTasks();
    scheduleAlarmAndWarning(remaining);
}

void Timer::preponeAlarm(float seconds)
{
    m_alarmTime -= seconds;
    const float running = getTimeRunning();
    cancelTasks();
    const float delay = std::max(m_alarmTime - running, 0.0f);
    if (delay > 0.0f) {
        if (isSet(m_alarmEventName))
            m_alarmTask = events()->emitEventIn(m_alarmEventName, this, delay);
    } else if (isSet(m_alarmEventName)) {
        events()->emitEvent(m_alarmEventName, this);
    }
    const float warning = delay - m_alarmWarningDuration;
    if (warning > 0.0f && isSet(m_alarmWarningEventName))
        m_warningTask = events()->emitEventIn(m_alarmWarningEventName, this, warning);
}

void Timer::onAlarm(void*)
{
    if (m_repeat && active())
        start();
}

} // namespace VRN
