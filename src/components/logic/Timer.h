#pragma once
// The countdown clock of level logic: measures game time from a start and
// raises named global events at the start, a warning before the alarm and
// the alarm itself, all as delayed events of the task manager (no update of
// its own). The alarm can be moved later or earlier while it runs, and a
// repeating timer restarts at every emission of its alarm event.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VRN {

class Timer : public Component {
    VRN_COMPONENT(Timer)
public:
    struct Settings {
        Settings();
        float duration = 60.0f;
        float alarmWarningDuration = 3.0f;
        bool exceedDuration = true;
        const char* startEventName = nullptr;
        const char* alarmEventName = nullptr;          // "alarm"
        const char* alarmPostponedEventName = nullptr; // "alarmPostponed"
        const char* alarmWarningEventName = nullptr;   // "alarmWarning"
        // Written through the property it changes the flag alone;
        // setRepeat also connects.
        bool repeat = false;
        bool autostart = false;
    };
    struct Def : Component::Def, Settings {};

    // Stage 0: never started, nothing scheduled, no event names. Stage 1:
    // the alarm and the percentage base at the duration. Stage 4: the
    // autostart, then the repeat connection.
    void init(void* data, InitStage stage) override;
    // Stops the clock and drops its alarm connection.
    void deInit() override;
    // Activation starts an autostarting timer (with an alarm name) and
    // connects a repeating one; deactivation stops it.
    void setActive(bool active) override;
    // The record's state is taken without starting or stopping anything
    // until every field is in; a record that deactivates stops the clock.
    void fromDef(const Component::Def* def, bool callInit) override;

    // Restarts the clock from zero and schedules the warning and the alarm.
    void start();
    // Freezes the running time and cancels what is scheduled; there is no
    // resume: the next start counts from zero.
    void stop();
    void resetTime();
    void setRepeat(bool repeat);

    float getTimeRunning() const;
    // Never below 0.
    float getTimeLeft() const;
    // From 1 right after a start to 0 at the alarm; 0 for a base of 0.
    float getPercentLeft() const;
    float getPercentRunning() const { return 1.0f - getPercentLeft(); }

    void postponeAlarm(float seconds);
    void preponeAlarm(float seconds);
    // Handler of the alarm event while repeating: any sender restarts it.
    void onAlarm(void* data);

    bool isRunning() const { return m_running; }
    float alarmTime() const { return m_alarmTime; }
    float percentageBase() const { return m_percentageBase; }
    float startTime() const { return m_startTime; }
    PoolHandle alarmTask() const { return m_alarmTask; }
    PoolHandle warningTask() const { return m_warningTask; }

    const Settings& settings() const { return m_settings; }
    float duration() const { return m_settings.duration; }
    // The alarm time of the next start (and, through INIT_DEF_APPLIED, of
    // the present run).
    void setDuration(float seconds) { m_settings.duration = seconds; }

private:
    Settings m_settings;
    void cancelTasks();
    // Delayed emits of the alarm and the warning after `remaining` seconds;
    // a warning delay of 0 or less fires at the next task update.
    void scheduleAlarmAndWarning(float remaining);
    void disconnectAlarm();

    float m_startTime = -1.0f;
    float m_alarmTime = 0.0f;
    float m_percentageBase = 0.0f;
    float m_frozenRunningTime = 0.0f;
    PoolHandle m_alarmTask = 0;
    PoolHandle m_warningTask = 0;
    bool m_running = false;
    bool m_connected = false;
    bool m_applyingDef = false;
};

} // namespace VRN
