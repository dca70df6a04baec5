/*
 * Exercises the task manager singleton against a clock each test sets. A task binds a receiver, a
 * method and stored arguments; addTask queues it with a delay and the kill-when-done and repeat
 * flags, and update runs it once the clock reaches its due time. Recorder collects the tags of the
 * calls that ran and can run an action from inside a callback, so a test can kill, reschedule or
 * re-enter the manager mid-update. Tracked counts live copies of a bound argument, so a test sees
 * when a task's storage is deleted. SetUp starts the task clock before each test; TearDown stops
 * it and then requires that no Tracked copy is left.
 */
#include "core/tasks/TaskManager.h"

#include "Varnel.h"
#include "core/Singleton.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using VRN::PoolHandle;
using VRN::Singleton;
using VRN::Task0;
using VRN::Task1;
using VRN::Task2;
using VRN::Task3;
using VRN::TaskManager;

namespace {

// Counts its live copies, so a test sees whether the task holding it was
// deleted.
struct Tracked {
    // The function-local static is shared by every Tracked and persists across tests. TearDown
    // relies on it returning to zero, so any leaked task holding a Tracked fails the test that
    // leaked it.
    static int& live()
    {
        static int count = 0;
        return count;
    }
    Tracked() { ++live(); }
    Tracked(const Tracked&) { ++live(); }
    ~Tracked() { --live(); }
    // Assignment neither makes nor ends an object, so it leaves the count alone.
    Tracked& operator=(const Tracked&) = default;
};

// Records the calls of the tasks bound to it; `action` runs inside a call.
struct Recorder {
    std::vector<std::string> calls;
    std::function<void()> action;

    void hit(const std::string& tag)
    {
        if (action) {
            auto run = action; // the action may replace itself
            run();
        }
        // Read after the action: a task that killed itself still holds its
        // stored argument until its callback has returned.
        calls.push_back(tag);
    }
    void none() { calls.push_back("none"); }
    // The float is cut through int, so 2.5 is recorded as "2" and 3.0 as "3".
    void two(unsigned a, float b) { calls.push_back(std::to_string(a) + "/" + std::to_string(int(b))); }
    // The non-void return checks that a bound method with a result can still be run as a task.
    bool three(const char* a, const char* b, bool c)
    {
        calls.push_back(std::string(a) + b + (c ? "1" : "0"));
        return c;
    }
    // The parameter is taken by value, so a call adds a copy and drops it again. Only the copy
    // stored in the task keeps the count raised until the task is deleted.
    void keep(Tracked) {}
};

// Lets a test bind a base-class method to a derived receiver.
struct DerivedRecorder : Recorder {};

// A component receiving a task: the manager's lines name it.
struct ReceivingComponent : VRN::Component {
    void hit() {}
};

// Tasks read a clock the test sets, not the engine's.
class TaskManagerTest : public ::testing::Test, protected TaskClock {
protected:
    void SetUp() override { startTaskClock(tasks, 1000); }
    void TearDown() override
    {
        stopTaskClock(tasks);
        EXPECT_EQ(Tracked::live(), 0);
    }

    // The test keeps no pointer to the new task: it is reached, scheduled and deleted only through
    // the handle the manager gave it.
    PoolHandle make(const std::string& tag) { return (new Task1(&recorder, &Recorder::hit, tag))->handle(); }
    // One update after moving the clock, so every task due at or before the given time runs in
    // that call.
    void runAt(float time)
    {
        clock() = time;
        tasks->update();
    }

    // The same singleton serves every test, so each test has to leave no task behind.
    TaskManager* tasks = Singleton<TaskManager>::instance();
    Recorder recorder;
};

TEST_F(TaskManagerTest, DueTasksRunInTimeOrderAndEqualTimesInSchedulingOrder)
{
    // "late" is queued first but is due last, so insertion order alone cannot explain the result.
    tasks->addTask(2.0f, make("late"), true, false);
    for (const char* tag : {"a", "b", "c", "d"})
        tasks->addTask(1.0f, make(tag), true, false);
    // Rescheduling a pending task moves it behind the others of its time.
    PoolHandle moved = make("moved");
    tasks->addTask(1.0f, moved, true, false);
    tasks->addTask(0.5f, make("early"), true, false);
    tasks->addTask(1.0f, moved, true, false);
    // Seven, not eight: re-adding "moved" replaced its entry instead of adding a second one.
    EXPECT_EQ(tasks->pendingCount(), 7u);

    // Just before the earliest due time, 0.5, so nothing runs yet.
    runAt(0.49f);
    EXPECT_TRUE(recorder.calls.empty());
    runAt(1.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"early", "a", "b", "c", "d", "moved"}));
    runAt(5.0f);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back(), "late");
    // Every task was added with kill-when-done set, so none survive its run.
    EXPECT_EQ(tasks->liveCount(), 0u);
}

TEST_F(TaskManagerTest, ARepeatingTaskCountsItsNextRunFromTheUpdateThatRanIt)
{
    PoolHandle handle = make("tick");
    std::vector<float> remaining;
    recorder.action = [&] {
        EXPECT_TRUE(tasks->isPending(handle));
        remaining.push_back(tasks->timeUntilCompletion(handle));
    };
    // Both kill-when-done and repeat are set; the final check shows that repeat decides.
    tasks->addTask(1.0f, handle, true, true);

    runAt(0.9f);
    EXPECT_EQ(recorder.calls.size(), 0u);
    // The task runs late, at 1.5, and its next due time becomes 1.5 + 1.0 = 2.5.
    runAt(1.5f);
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_FLOAT_EQ(tasks->startTime(handle), 1.5f);
    runAt(2.4f); // not at 2: the interval counts from 1.5
    EXPECT_EQ(recorder.calls.size(), 1u);
    runAt(2.5f);
    EXPECT_EQ(recorder.calls.size(), 2u);
    // Inside the callback the task is already rescheduled a full interval ahead, so the time left
    // reads 1.0 both times.
    EXPECT_EQ(remaining, (std::vector<float>{1.0f, 1.0f}));
    // Repeat wins over kill-when-done.
    EXPECT_TRUE(tasks->isValid(handle));
}

TEST_F(TaskManagerTest, ATaskKilledInItsOwnCallbackIsDeletedAfterIt)
{
    struct Case {
        const char* name;
        bool repeat;
        std::function<void(TaskManager*, PoolHandle)> kill;
    };
    // Every way of killing a task from inside its own callback, each with and without repeat where
    // that differs.
    const Case cases[] = {
        {"kill", false, [](TaskManager* t, PoolHandle h) { t->kill(h); }},
        {"kill repeating", true, [](TaskManager* t, PoolHandle h) { t->kill(h); }},
        {"cancel with kill", false, [](TaskManager* t, PoolHandle h) { t->cancel(h, true); }},
        {"killAll", false, [](TaskManager* t, PoolHandle) { t->killAll(); }},
        {"killAll repeating", true, [](TaskManager* t, PoolHandle) { t->killAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock() = 0;
        recorder.calls.clear();
        PoolHandle self = make("self");
        PoolHandle other = make("other");
        // The action clears itself first, so only the first call, "self"'s, kills anything.
        recorder.action = [&] {
            recorder.action = nullptr;
            c.kill(tasks, self);
            EXPECT_FALSE(tasks->isValid(self));
        };
        // Kill-when-done is off, so only the kill inside the callback can delete "self".
        tasks->addTask(1.0f, self, false, c.repeat);
        tasks->addTask(1.0f, other, true, false);
        runAt(1.0f);
        // The stored argument was still readable after the kill (the address
        // checker watches), and the update went on with the rest.
        ASSERT_FALSE(recorder.calls.empty());
        EXPECT_EQ(recorder.calls.front(), "self");
        EXPECT_FALSE(tasks->isValid(self));
        bool otherRan = recorder.calls.size() == 2;
        // A killAll also deletes "other" before it runs. rfind at position 0 is a prefix test, so
        // "other" must run only in cases whose name does not start with "killAll".
        EXPECT_EQ(otherRan, std::string(c.name).rfind("killAll", 0) != 0);
        // Clears everything before the next case, which also resets the clock to 0.
        tasks->killAll();
        EXPECT_EQ(tasks->liveCount(), 0u);
        EXPECT_EQ(tasks->pendingCount(), 0u);
    }
}

TEST_F(TaskManagerTest, KillAllDeletesScheduledAndUnscheduledTasks)
{
    std::vector<PoolHandle> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back((new Task1(&recorder, &Recorder::keep, Tracked()))->handle());
    // Only two of the four are scheduled; killAll must also reach the two that were never added.
    tasks->addTask(1.0f, handles[1], true, false);
    tasks->addTask(3.0f, handles[3], false, true);
    EXPECT_EQ(Tracked::live(), 4);

    tasks->killAll();
    EXPECT_EQ(Tracked::live(), 0);
    EXPECT_EQ(tasks->liveCount(), 0u);
    EXPECT_EQ(tasks->pendingCount(), 0u);
    for (PoolHandle h : handles)
        EXPECT_FALSE(tasks->isValid(h));
    // Nothing deleted by killAll runs, even far past every due time.
    runAt(10.0f);
    EXPECT_TRUE(recorder.calls.empty());
}

// Tasks made on the storage and schedule entries of deleted ones, or on
// spares made ahead, behave as tasks made fresh: handles stay apart, equal
// due times keep their scheduling order, bound values are their own.
TEST_F(TaskManagerTest, TasksOnRecycledStorageAndEntriesRunAsNewOnes)
{
    struct Big {
        // Eight bytes more than RecycledTaskSize, so the Task2 holding it is larger than that
        // size.
        char bytes[TaskManager::RecycledTaskSize + 8] = {};
    };
    struct Sink {
        void take(Big, Tracked) {}
    } sink;
    // Spares are made ahead, so later tasks may be built on them rather than on freed storage.
    tasks->reserveSpares(2);
    // Three rounds, so later rounds make tasks on the storage and schedule entries freed in
    // earlier ones.
    for (int round = 0; round < 3; ++round) {
        recorder.calls.clear();
        std::vector<PoolHandle> gone;
        for (const char* tag : {"x", "y"}) {
            gone.push_back(make(tag));
            tasks->addTask(1.0f, gone.back(), true, false);
        }
        gone.push_back((new Task2(&sink, &Sink::take, Big(), Tracked()))->handle());
        for (PoolHandle h : gone)
            tasks->kill(h);
        EXPECT_EQ(Tracked::live(), 0) << "round " << round;

        // The clock moves on each round, so due times are counted from where the last round left
        // it.
        const float start = clock();
        for (const char* tag : {"a", "b", "c"})
            tasks->addTask(1.0f, make(tag), true, false);
        PoolHandle two = (new Task2(&recorder, &Recorder::two, 7u, 3.0f))->handle();
        tasks->addTask(1.0f, two, true, false);
        tasks->addTask(0.5f, make("early"), true, false);
        for (PoolHandle h : gone)
            EXPECT_FALSE(tasks->isValid(h)) << "round " << round;
        runAt(start + 1.0f);
        // "early" runs first by its time; a, b, c and the Task2 share a due time and keep their
        // scheduling order. "7/3" shows the recycled task kept its own bound values.
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"early", "a", "b", "c", "7/3"})) << "round " << round;
        EXPECT_EQ(tasks->liveCount(), 0u);
        EXPECT_EQ(tasks->pendingCount(), 0u);
    }
}

TEST_F(TaskManagerTest, AFullPoolRefusesNewTasksAndLogs)
{
    // Limits the pool to two tasks for this test.
    tasks->init(2);
    // The handle is dropped, but the task stays in the pool and takes one of the two places.
    make("a");
    PoolHandle b = make("b");
    LogCapture log;
    // Construction still succeeds; the object exists but gets no valid handle.
    auto* refused = new Task1(&recorder, &Recorder::keep, Tracked());
    EXPECT_TRUE(log.contains("TaskManager: the task pool is full (2 tasks); a new task is refused"));
    EXPECT_FALSE(tasks->isValid(refused->handle()));
    // addTask hands the handle back unchanged and queues nothing.
    EXPECT_EQ(tasks->addTask(0.0f, refused->handle(), true, false), refused->handle());
    EXPECT_EQ(tasks->pendingCount(), 0u);
    EXPECT_EQ(tasks->liveCount(), 2u);

    // Nobody can reach it by handle: the next update deletes it.
    EXPECT_EQ(Tracked::live(), 1);
    runAt(1.0f);
    EXPECT_EQ(Tracked::live(), 0);

    // A freed slot takes new tasks again.
    tasks->kill(b);
    EXPECT_TRUE(tasks->isValid(make("c")));
}

TEST_F(TaskManagerTest, QueriesOfPendingIdleAndStaleHandles)
{
    clock() = 10.0f;
    PoolHandle h = make("x");
    struct Expect {
        const char* state;
        bool valid, pending;
        float until, since, start, duration;
    };
    // Every query is checked in every state, so a query that ignores the state shows up in the
    // case it breaks.
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.state);
        EXPECT_EQ(tasks->isValid(h), e.valid);
        EXPECT_EQ(tasks->isPending(h), e.pending);
        EXPECT_FLOAT_EQ(tasks->timeUntilCompletion(h), e.until);
        EXPECT_FLOAT_EQ(tasks->timeSinceStart(h), e.since);
        EXPECT_FLOAT_EQ(tasks->startTime(h), e.start);
        EXPECT_FLOAT_EQ(tasks->duration(h), e.duration);
    };
    // An unscheduled task reports 0 for the time left and elapsed, and -1 for start time and
    // duration.
    check({"created", true, false, 0, 0, -1, -1});
    tasks->addTask(2.0f, h, false, false);
    clock() = 10.5f;
    // Added at 10.0 with delay 2.0 and read at 10.5: 1.5 left, 0.5 elapsed.
    check({"scheduled", true, true, 1.5f, 0.5f, 10.0f, 2.0f});
    tasks->cancel(h, false);
    check({"cancelled", true, false, 0, 0, -1, -1});
    tasks->addTask(1.0f, h, false, false);
    runAt(11.5f);
    // It ran with kill-when-done off, so it is valid again but not pending.
    check({"ran, kept", true, false, 0, 0, -1, -1});
    tasks->addTask(1.0f, h, true, false);
    runAt(12.5f);
    // It ran with kill-when-done on: deleted, so every query on the handle reports the idle
    // values.
    check({"ran, killed", false, false, 0, 0, -1, -1});
    EXPECT_EQ(tasks->getTask(h), nullptr);

    // The slot is reused with a new generation: the old handle stays dead.
    PoolHandle reused = make("y");
    // Same slot index as the deleted task, but a different generation.
    EXPECT_EQ(VRN::Handle::slot(reused), VRN::Handle::slot(h));
    check({"slot reused", false, false, 0, 0, -1, -1});
    // Killing through the stale handle must leave the reused task alone.
    tasks->kill(h);
    EXPECT_TRUE(tasks->isValid(reused));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"x", "x"}));
}

TEST_F(TaskManagerTest, CallbacksThatScheduleTasksDuringTheUpdate)
{
    PoolHandle later = make("later");
    PoolHandle now = make("now");
    PoolHandle self = make("self");
    int selfRuns = 0;
    recorder.action = [&] {
        // hit records after running the action, so calls is empty only while "self" is running.
        if (recorder.calls.empty()) { // inside "self"
            ++selfRuns;
            tasks->addTask(0.0f, now, true, false);    // due now: runs in this update
            tasks->addTask(0.5f, later, true, false);  // next update
            tasks->addTask(3.0f, self, false, false);  // re-added: keeps this call's flags
        }
    };
    tasks->addTask(1.0f, self, true, false);
    // "now" is due at 1.0, the current update's time, so it runs in the same update after "self".
    runAt(1.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"self", "now"}));
    // Rescheduled from inside its own callback, "self" stays pending instead of being deleted
    // after it.
    EXPECT_TRUE(tasks->isPending(self));
    // "later" is due at 1.5, so it waits for this update; "self", due at 4.0, does not run again.
    runAt(1.5f);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back(), "later");
    EXPECT_EQ(selfRuns, 1);
}

TEST_F(TaskManagerTest, CompleteRunsWithoutTouchingTheSchedule)
{
    PoolHandle h = make("c");
    tasks->addTask(5.0f, h, false, false);
    // complete runs the callback at once. With kill off, the task stays queued for its own due
    // time.
    tasks->complete(h, false);
    EXPECT_TRUE(tasks->isPending(h));
    // With kill on, the task is deleted and its queue entry is removed with it.
    tasks->complete(h, true);
    EXPECT_FALSE(tasks->isValid(h));
    EXPECT_EQ(tasks->pendingCount(), 0u);
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(TaskManagerTest, RunawayAndReentrantUpdatesAreStopped)
{
    PoolHandle spin = make("spin");
    // A repeating task with no interval is due again as soon as it runs, so only the run limit
    // ends the update.
    tasks->addTask(0.0f, spin, false, true); // repeats with no interval
    LogCapture log;
    runAt(1.0f);
    EXPECT_TRUE(log.contains("TaskManager: update stopped after 10000 runs"));
    tasks->kill(spin);

    recorder.calls.clear();
    // The nested update comes from inside a callback. The result shows it ran nothing: had it run
    // "second", that tag would come before "outer", which is recorded after the action.
    recorder.action = [&] { tasks->update(); };
    tasks->addTask(0.0f, make("outer"), true, false);
    tasks->addTask(0.0f, make("second"), true, false);
    runAt(2.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"outer", "second"}));
}

TEST_F(TaskManagerTest, ADelayWithoutANumberIsNeverDueAndKeepsTheOthersInTimeOrder)
{
    LogCapture log;
    tasks->addTask(1.0f, make("late"), true, false);
    const PoolHandle lost = make("nan");
    // The NaN delay is logged and the task is queued but never runs; it also repeats.
    tasks->addTask(std::numeric_limits<float>::quiet_NaN(), lost, false, true);
    tasks->addTask(0.5f, make("early"), true, false);
    tasks->addTask(0.25f, make("first"), true, false);
    // At 0.6 only "first" (0.25) and "early" (0.5) are due; "late" is not, so the NaN entry did
    // not upset the time order.
    runAt(0.6f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first", "early"}));
    runAt(100.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first", "early", "late"}));
    // The never-due task does not trip the run limit.
    EXPECT_FALSE(log.contains("update stopped"));
    EXPECT_EQ(log.count("a task asked for a delay without a number (nan); it never runs"), 1u);
    // Said once for the task, however often it is scheduled so.
    tasks->addTask(std::numeric_limits<float>::quiet_NaN(), lost, false, true);
    EXPECT_EQ(log.count("without a number"), 1u);
    EXPECT_TRUE(tasks->isPending(lost));
    tasks->kill(lost);

    // Bound to a component, the log line names that component and its node.
    ReceivingComponent receiver;
    const PoolHandle owned = (new Task0(&receiver, &ReceivingComponent::hit))->handle();
    tasks->addTask(std::numeric_limits<float>::quiet_NaN(), owned, true, false);
    EXPECT_TRUE(log.contains("Component on node (none): a task asked for a delay without a number"));
    tasks->kill(owned);
}

TEST_F(TaskManagerTest, TaskClassesBindUpToThreeArguments)
{
    DerivedRecorder derived;
    PoolHandle handles[] = {
        (new Task0(&derived, &Recorder::none))->handle(), // base-class method, derived receiver
        (new Task2(&recorder, &Recorder::two, 7u, 2.5f))->handle(),
        (new Task3(&recorder, &Recorder::three, "a", "b", true))->handle(),
        (new Task1<Recorder, const std::string&>(&recorder, &Recorder::hit, "explicit"))->handle(),
    };
    for (PoolHandle h : handles)
        tasks->addTask(0.0f, h, true, false);
    runAt(0.0f);
    EXPECT_EQ(derived.calls, (std::vector<std::string>{"none"}));
    // "7/2" is 2.5 cut through int.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"7/2", "ab1", "explicit"}));
}

TEST_F(TaskManagerTest, WithoutATimeSourceTasksRunOnTheEngineGameTime)
{
    // Detaches the test's clock, so the manager falls back to the engine's game time.
    tasks->setTimeSource(nullptr);
    FakeClock wall(100.0);
    VRN::Varnel* engine = Singleton<VRN::Varnel>::instance();
    engine->startClocks();
    // The fake wall clock moves 0.02 s, so one engine update makes the game time positive.
    wall.advance(0.02);
    engine->update();
    EXPECT_GT(engine->currentTime(), 0.0f);
    EXPECT_EQ(tasks->now(), engine->currentTime());
}

} // namespace
