// The timer on the task clock: its events and their times, the readings of
// its clock, postponing and preponing the alarm, repeating; and the
// countdown that turns it into the notches of a progress circle.
#include "components/logic/CountdownProgress.h"
#include "components/logic/Timer.h"
#include "components/rendering/ProgressCircle.h"
#include "core/EventManager.h"
#include "core/properties/PropertyBase.h"
#include "core/tasks/TaskManager.h"
#include "support/ComponentXml.h"
#include "support/ManualGameClock.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// One emission as heard: the event name, the clock time and the payload. Times within 1e-3 s count
// as equal, so that sums of quarter-second steps still match.
struct Heard {
    std::string name;
    float time;
    void* data;
    bool operator==(const Heard& other) const
    {
        return name == other.name && std::fabs(time - other.time) < 1e-3f && data == other.data;
    }
};

// This gives readable gtest failures as name@time, leaving out the payload.
std::ostream& operator<<(std::ostream& out, const Heard& heard)
{
    return out << heard.name << "@" << heard.time;
}

class TimerTest : public NodeFixture {
protected:
    // The time source is a lambda without captures, which reads the fixture's clock through
    // s_clock. The clock and the records start again at 0 for each test.
    void SetUp() override
    {
        NodeFixture::SetUp();
        clock.gameTime = 0.0f;
        heard.clear();
        listeners.clear();
        Singleton<EventManager>::instance()->clear();
        s_clock = &clock;
        tasks()->init(256);
        tasks()->setTimeSource([] { return s_clock ? s_clock->gameTime : 0.0f; });
    }

    // The scene goes first, then the tasks. The time source and s_clock are cleared so that
    // nothing reads this clock afterwards.
    void TearDown() override
    {
        clearScene();
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        s_clock = nullptr;
        Singleton<EventManager>::instance()->clear();
        NodeFixture::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    static EventManager* events() { return Singleton<EventManager>::instance(); }

    // Between the cases of a table: no task, event or listener left, the
    // clock back at 0 (the earlier cases' timers stay, unconnected).
    void freshClock()
    {
        // This resets the tasks, events, listeners and records between the cases of a table. The
        // timers made by earlier cases are not removed.
        tasks()->killAll();
        events()->clear();
        listeners.clear();
        heard.clear();
        clock.gameTime = 0.0f;
    }

    // A timer on a node of its own, loaded from the attributes; with
    // started, the level-started stage has run.
    Timer* timer(const std::string& attributes, bool started = false)
    {
        // With started true only the level-started stage runs. Tests that pass false start the
        // timer themselves or through activation.
        auto* component = TestSupport::addFromXml<Timer>(make("clock"), ("<Timer " + attributes + "/>").c_str());
        if (component && started)
            component->init(nullptr, INIT_LEVEL_STARTED);
        return component;
    }

    // Every emission of the global events named, from now on.
    void listen(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            // Listeners live in a deque because emplace_back on a deque keeps existing elements in
            // place, and their addresses are what the events hold.
            Listener& listener = listeners.emplace_back(Listener{this, name});
            events()->getEvent(name)->connectMethod<Listener, &Listener::on>(&listener);
        }
    }

    // Frames of a quarter second up to the game time, tasks run each frame.
    void runUntil(float time)
    {
        // The loop stops within half a step of the target, which absorbs float drift. For example,
        // going from 0 to 10 takes 40 quarter-second steps and ends at 10. Tasks run after every
        // step.
        while (clock.gameTime + 0.125f < time) {
            clock.advance(0.25f);
            tasks()->update();
        }
    }

    struct Listener {
        TimerTest* test;
        const char* name;
        // Each emission is recorded with the clock's time at that moment and the payload as sent.
        void on(void* data) { test->heard.push_back(Heard{name, test->clock.gameTime, data}); }
    };

    ManualGameClock clock;
    std::deque<Listener> listeners;
    std::vector<Heard> heard;
    static inline ManualGameClock* s_clock = nullptr;
};

// What is done to a default-like timer at one moment, and what follows.
struct TimerCase {
    const char* name;
    const char* attributes;
    float startAt;                         // the first start
    float actAt;                           // then the action
    std::function<void(Timer&)> action;
    std::vector<std::pair<const char*, float>> expected; // events up to runUntil
    float runUntil;
    float alarmTime;                       // read at the end
};

TEST_F(TimerTest, EventsAndAlarmTimesFollowStartsPostponementsAndPreponements)
{
    // The default run shows a 60 s duration, with the warning 3 s before the alarm. In the capped
    // postponement case, 50 s are left at 10, and adding 30 would give 80. That is cut to the 60 s
    // duration, so the alarm falls at 70. A prepone of 8 at 50 puts the alarm at 52, too near for
    // a warning. A prepone of 20 gives an alarm time of 40, which is already past, so the alarm
    // comes at once.
    const std::vector<TimerCase> cases = {
        {"default run", "", 10, 10, [](Timer&) {}, {{"alarmWarning", 67}, {"alarm", 70}}, 90, 60},
        {"a second start cancels the first schedule", "", 10, 20, [](Timer& t) { t.start(); },
         {{"alarmWarning", 77}, {"alarm", 80}}, 100, 60},
        {"postponed by 3 at 50 s", "", 0, 50, [](Timer& t) { t.postponeAlarm(3); },
         {{"alarmPostponed", 50}, {"alarmWarning", 60}, {"alarm", 63}}, 80, 63},
        {"postponement cut to the duration", R"(exceedDuration="false")", 0, 10,
         [](Timer& t) { t.postponeAlarm(30); }, {{"alarmPostponed", 10}, {"alarmWarning", 67}, {"alarm", 70}}, 80, 70},
        {"preponed by 5 at 50 s", "", 0, 50, [](Timer& t) { t.preponeAlarm(5); },
         {{"alarmWarning", 52}, {"alarm", 55}}, 80, 55},
        {"preponed by 8 at 50 s: no warning", "", 0, 50, [](Timer& t) { t.preponeAlarm(8); }, {{"alarm", 52}}, 80, 52},
        {"preponed by 20 at 50 s: the alarm at once", "", 0, 50, [](Timer& t) { t.preponeAlarm(20); },
         {{"alarm", 50}}, 80, 40},
        {"stopped at 20 s", "", 0, 20, [](Timer& t) { t.stop(); }, {}, 100, 60},
        {"repeating", R"(duration="10" startEventName="started" repeat="true")", 0, 0, [](Timer&) {},
         {{"started", 0}, {"alarmWarning", 7}, {"alarm", 10}, {"started", 10}, {"alarmWarning", 17}, {"alarm", 20},
          {"started", 20}},
         22, 10},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshClock();
        Timer* t = timer(c.attributes, true);
        ASSERT_NE(t, nullptr);
        // After the timer: a repeating timer's own handler then runs after
        // these listeners hear the alarm.
        listen({"started", "alarm", "alarmWarning", "alarmPostponed"});
        runUntil(c.startAt);
        t->start();
        runUntil(c.actAt);
        c.action(*t);
        runUntil(c.runUntil);
        std::vector<Heard> expected;
        for (const auto& [name, time] : c.expected)
            expected.push_back(Heard{name, time, t});
        EXPECT_EQ(heard, expected);
        EXPECT_FLOAT_EQ(t->alarmTime(), c.alarmTime);
    }
}

TEST_F(TimerTest, ReadingsOfTheClock)
{
    Timer* fresh = timer("");
    EXPECT_EQ(fresh->getTimeRunning(), 0.0f) << "never started";
    EXPECT_EQ(fresh->getTimeLeft(), 60.0f);
    EXPECT_EQ(fresh->getPercentLeft(), 1.0f) << "the base is the duration before the first start";

    Timer* t = timer("");
    // Started at 10, the timer has 30 s of 60 left at 40, which is 0.5. After the alarm at 70 the
    // time left stays at 0, while the running time keeps counting to 90.
    runUntil(10);
    t->start();
    runUntil(40);
    EXPECT_FLOAT_EQ(t->getTimeLeft(), 30.0f);
    EXPECT_FLOAT_EQ(t->getPercentLeft(), 0.5f);
    EXPECT_FLOAT_EQ(t->getPercentRunning(), 0.5f);
    runUntil(100);
    EXPECT_EQ(t->getTimeLeft(), 0.0f) << "held at 0 after the alarm";
    EXPECT_FLOAT_EQ(t->getTimeRunning(), 90.0f) << "still running past the alarm";

    Timer* stopped = timer("");
    // Started at 100 and stopped at 120, the running time stays at 20.
    stopped->start();
    runUntil(120);
    stopped->stop();
    runUntil(150);
    EXPECT_FLOAT_EQ(stopped->getTimeRunning(), 20.0f);
    EXPECT_FALSE(stopped->isRunning());

    Timer* postponed = timer("");
    // Started at 150, the timer has 10 s left at 200. Postponing by 3 gives 13, which is within
    // the base of 60, so the base stays.
    postponed->start();
    runUntil(200);
    postponed->postponeAlarm(3);
    EXPECT_FLOAT_EQ(postponed->percentageBase(), 60.0f);
    EXPECT_FLOAT_EQ(postponed->getTimeLeft(), 13.0f);
    // Leaving 50 + 30 s, more than the base held: the base becomes 80 and
    // the percentage left starts again from 1.
    Timer* extended = timer("");
    extended->start();
    runUntil(210);
    extended->postponeAlarm(30);
    EXPECT_FLOAT_EQ(extended->percentageBase(), 80.0f);
    EXPECT_FLOAT_EQ(extended->getPercentLeft(), 1.0f);
    runUntil(250);
    // At 250, 40 of the 80 seconds are left.
    EXPECT_FLOAT_EQ(extended->getPercentLeft(), 0.5f);

    // A zero or negative duration must read 0 for both the fraction and the time left, before and
    // after a start, rather than dividing by the base.
    for (const char* attributes : {R"(duration="0")", R"(duration="-5")"}) {
        Timer* zero = timer(attributes);
        EXPECT_EQ(zero->getPercentLeft(), 0.0f) << attributes << " before a start";
        zero->start();
        EXPECT_EQ(zero->getPercentLeft(), 0.0f) << attributes;
        EXPECT_EQ(zero->getTimeLeft(), 0.0f) << attributes;
    }
}

TEST_F(TimerTest, RepeatingTimersRestartAtAnyAlarmOfTheirName)
{
    listen({"lapStart", "otherStart"});
    // Both timers emit the alarm "lap". The other timer's alarm at 5 restarts the lap timer, which
    // is why lapStart is heard again at 5 and the lap timer has 11 s left at 6.
    Timer* lap = timer(R"(duration="12" alarmEventName="lap" startEventName="lapStart" repeat="true")", true);
    Timer* other = timer(R"(duration="5" alarmEventName="lap" startEventName="otherStart")", true);
    lap->start();
    other->start();
    runUntil(6);
    EXPECT_EQ(heard, (std::vector<Heard>{{"lapStart", 0, lap}, {"otherStart", 0, other}, {"lapStart", 5, lap}}))
        << "the other timer's alarm restarts the repeating one";
    EXPECT_FLOAT_EQ(lap->getTimeLeft(), 11.0f);

    // Repeat switched off through the property: the handler stays
    // connected but does nothing.
    bool off = false;
    // Once repeat is cleared, neither timer is heard starting again up to 30.
    lap->getProperty("repeat")->setValue(lap, &off);
    heard.clear();
    runUntil(30);
    EXPECT_EQ(heard, std::vector<Heard>{});
}

TEST_F(TimerTest, NoAlarmHandlerOutlivesItsTimer)
{
    Timer* t = timer(R"(repeat="true")", true);
    EventSignal* alarm = events()->getEvent("alarm");
    // The repeating timer is connected to "alarm" after the level-started stage.
    ASSERT_TRUE(alarm->isConnected(t));
    // Cleared through the property, which connects and disconnects nothing.
    bool off = false;
    t->getProperty("repeat")->setValue(t, &off);
    t->stop();
    EXPECT_FALSE(alarm->isConnected(t)) << "stop disconnects whatever the flag says";

    Timer* freed = timer(R"(repeat="true")", true);
    ASSERT_TRUE(alarm->isConnected(freed));
    freed->getProperty("repeat")->setValue(freed, &off);
    Node* node = freed->owner;
    Singleton<NodeManager>::instance()->destroy(node, false);
    EXPECT_FALSE(alarm->isConnected(freed)) << "deInit disconnects";
    // After deInit no handler of the freed timer may remain, so this emit must reach nothing.
    events()->emitEvent("alarm", nullptr); // would reach a freed component
}

TEST_F(TimerTest, ActivationStartsAndStopsAndARecordIsAppliedWhole)
{
    listen({"alarm", "first", "second"});
    Timer* t = timer(R"(duration="10" autostart="true" startEventName="first")");
    // Deactivating stops the timer. Activating an autostarting timer starts it and emits "first"
    // at 0.
    t->setActive(false);
    EXPECT_FALSE(t->isRunning());
    t->setActive(true);
    EXPECT_TRUE(t->isRunning()) << "activation starts an autostarting timer";
    EXPECT_EQ(heard, (std::vector<Heard>{{"first", 0, t}}));
    t->setActive(false);
    runUntil(20);
    // Nothing more is heard by 20, although the 10 s alarm would have fallen within that time.
    EXPECT_EQ(heard.size(), 1u) << "deactivation cancels the alarm";

    // A new record on the live timer: its state is applied with the rest,
    // not before it with the old names and switches.
    Timer::Def record;
    record.active = true;
    record.duration = 5;
    record.autostart = false;
    record.startEventName = "second";
    // The record sets active with autostart off, so applying it whole must leave the timer
    // stopped, with no new start event and an alarm time of 5.
    t->fromDef(&record, true);
    EXPECT_TRUE(t->active());
    EXPECT_FALSE(t->isRunning()) << "nothing started by the half-applied record";
    runUntil(40);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(t->alarmTime(), 5.0f);
}

// ---- The countdown ------------------------------------------------------------

class CountdownTest : public TimerTest {
protected:
    // A node with a timer, a countdown and a circle, past stage 2.
    Timer* countdownNode(const std::string& timerAttributes)
    {
        // Timer, countdown and a circle preset to 3 notches go on one node. Only the tree-built
        // stage runs on them, in that order.
        Node* node = make("hud");
        Timer* t = TestSupport::addFromXml<Timer>(node, ("<Timer " + timerAttributes + "/>").c_str());
        countdown = TestSupport::addFromXml<CountdownProgress>(node, "<CountdownProgress/>");
        circle = TestSupport::addFromXml<ProgressCircle>(node, "<ProgressCircle notches=\"3\" activeNotches=\"3\"/>");
        for (Component* c : {static_cast<Component*>(t), static_cast<Component*>(countdown),
                             static_cast<Component*>(circle)})
            c->init(nullptr, INIT_TREE_BUILT);
        return t;
    }
    std::pair<uint32_t, uint32_t> counts()
    {
        // The countdown's render update writes into the circle, which is read afterwards.
        countdown->update(UPDATE_RENDER);
        return {circle->notches(), circle->activeNotches()};
    }

    CountdownProgress* countdown = nullptr;
    ProgressCircle* circle = nullptr;
};

TEST_F(CountdownTest, OneNotchForEveryFiveSecondsOfTheAlarmTime)
{
    using Counts = std::pair<uint32_t, uint32_t>;
    Timer* t = countdownNode("");
    // The default 60 s alarm gives 12 notches, none of them active before a start.
    EXPECT_EQ(counts(), Counts(12, 0)) << "before the first start";
    t->start();
    EXPECT_EQ(counts(), Counts(12, 0));
    runUntil(12.5f);
    EXPECT_EQ(counts(), Counts(12, 2));
    runUntil(50);
    t->postponeAlarm(3);
    // The postponement to 63 s still gives 12 notches, and at 80, past the alarm, all 12 are
    // active.
    EXPECT_EQ(counts(), Counts(12, 10));
    runUntil(80);
    EXPECT_EQ(counts(), Counts(12, 12)) << "at and after the alarm";

    // Alarm times of 4.9, 0 and -8 s give no notches at all.
    for (const char* attributes : {R"(duration="4.9")", R"(duration="0")", R"(duration="-8")"}) {
        countdownNode(attributes)->start();
        EXPECT_EQ(counts(), Counts(0, 0)) << attributes;
    }
}

TEST(CountdownNotches, ValuesBeyondTheCountsAreClampedFirst)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        float alarm, percent;
        uint32_t notches, active;
    };
    // A NaN or negative alarm gives no notches. A NaN or minus-infinity percentage makes every
    // notch active. An infinite or very large alarm gives the clamped count shown.
    for (const Row& row : {Row{60, 1, 12, 0}, Row{60, nan, 12, 12}, Row{nan, 0.5f, 0, 0}, Row{-3, 0.5f, 0, 0},
                           Row{60, -inf, 12, 12}, Row{inf, 0, 858993459, 858993459}, Row{1e20f, 1, 858993459, 0}}) {
        // The outputs start at 7 so that the test sees both of them overwritten in every row.
        uint32_t notches = 7, active = 7;
        CountdownProgress::notchesFor(row.alarm, row.percent, &notches, &active);
        EXPECT_EQ(notches, row.notches) << row.alarm << " " << row.percent;
        EXPECT_EQ(active, row.active) << row.alarm << " " << row.percent;
    }
}

} // namespace
