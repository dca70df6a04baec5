/*
 * Runs the composite actions (sequences, parallels, eases, repeats, queues, task actions, events
 * and time-scale changes) under the manager's timing. CompositeFixture adds nodes, events and a
 * task manager whose time source reads the same hand-set clock through a static pointer.
 * engineFrame follows the engine's order, tasks before actions, which is why a task handed over by
 * an action runs one frame later. Each case traces frame lengths through to the steps, deltas,
 * events or log lines they must yield.
 */
#include "ActionProbes.h"

#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "math/Math.h"
#include "support/LogCapture.h"
#include "support/ManagerScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ActionProbes {
namespace {

using namespace VRN::Actions;
using VRN::Singleton;

// Counts the calls of a task.
struct Counter {
    // Records the game time that engineFrame stored in `now` before the task update.
    void count() { runs.push_back(now); }
    std::vector<float> runs;
    float now = 0.0f;
};

// Events, nodes and tasks, on the same clock as the actions.
class CompositeFixture : public ManagerFixture {
protected:
    // The base SetUp runs first, so the manager is empty and in step with the clock before the
    // scene and 64 task slots are set up.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        Singleton<VRN::NodeManager>::instance()->initScene(16);
        tasks()->init(64);
        // readClock is a plain static function, which is why the clock reaches it through the
        // static s_clock rather than through the fixture.
        tasks()->setTimeSource(&readClock);
        s_clock = &clock;
    }
    // Actions are killed before tasks, and the time source and s_clock are cleared so no later
    // read reaches a fixture that is gone.
    void TearDown() override
    {
        ManagerFixture::TearDown();
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        s_clock = nullptr;
        managers.reset();
        VRN::ClearSymbols();
    }

    static VRN::TaskManager* tasks() { return Singleton<VRN::TaskManager>::instance(); }
    // Reads 0 when no fixture is live.
    static float readClock() { return s_clock ? s_clock->gameTime : 0.0f; }

    // One engine frame's order: the task manager, then the actions.
    void engineFrame(float seconds)
    {
        clock.advance(seconds);
        // Set before tasks update, so a task run in this frame records this frame's game time.
        counter.now = clock.gameTime;
        // Tasks go first, so a task an action hands over during the action update waits for the
        // next frame's task update.
        tasks()->update();
        manager()->update();
    }

    // Counts the events of that full name.
    void listen(const char* fullName)
    {
        // Each event under that name increments journal.events.
        Singleton<VRN::EventManager>::instance()->getEvent(fullName)->connectMethod<Journal, &Journal::onEvent>(
            &journal);
    }

    TestSupport::ManagerScope managers{"EventManager", "NodeManager"};
    Counter counter;
    static inline ManualGameClock* s_clock = nullptr;
};

using Composites = CompositeFixture;

// Frame 1 brings the delay to 0.6 s; frame 2 reaches 1.2 s, passing 1 s, and the event is sent in
// that same update, after which the sequence is gone.
TEST_F(Composites, ADelayThenASendEventSendsInTheUpdateThatReachesOneSecondAndIsDeletedThen)
{
    VRN::Node* node = Singleton<VRN::NodeManager>::instance()->create("door", "level");
    listen("door.opened");
    manager()->runAction(new Sequence(new Delay(1.0f), new SendEvent(node, "opened", nullptr), nullptr));
    frame(0.6f);
    EXPECT_EQ(journal.events, 0);
    frame(0.6f);
    EXPECT_EQ(journal.events, 1);
    EXPECT_EQ(manager()->runningCount(), 0u);
}

// The event name is the node's name plus "." plus the event; an unnamed node uses its idText, and
// "player1.die" is not heard.
TEST_F(Composites, SendEventIsScopedByTheNodeAndAnUnnamedRootByItsIdText)
{
    VRN::NodeManager* nodes = Singleton<VRN::NodeManager>::instance();
    VRN::Node* unnamed = nodes->create(nullptr, "level");
    ASSERT_NE(unnamed, nullptr);
    VRN::Node* other = nodes->create("player1", "level");
    listen((std::string(unnamed->idText()) + ".die").c_str());
    manager()->runAction(new SendEvent(unnamed, "die", nullptr));
    manager()->runAction(new SendEvent(other, "die", nullptr)); // another node's: not heard
    frame(0.0f);
    EXPECT_EQ(journal.events, 1);
}

// Duration is the sum of the children, 0.5 + 0.5. The 0.75 s frame ends the first after 0.5 s, and
// the remaining 0.25 s goes to the second, which steps to 0.25 / 0.5 = 0.5.
TEST_F(Composites, AFinishingChildHandsTheRestOfTheFrameToTheNext)
{
    auto* first = new ProbeAction(journal, "first", 0.5f);
    auto* second = new ProbeAction(journal, "second", 0.5f);
    auto* sequence = new Sequence(first, second, nullptr);
    EXPECT_FLOAT_EQ(sequence->duration(), 1.0f);
    manager()->runAction(sequence);
    frame(0.75f);
    EXPECT_TRUE(first->isDone());
    EXPECT_NEAR(second->elapsed(), 0.25f, 1e-6f);
    EXPECT_NEAR(second->steps.back(), 0.5f, 1e-6f);
}

TEST_F(Composites, ASequenceOfOneShotsTriggersThemAllInOrderInItsFirstUpdate)
{
    manager()->runAction(
        new Sequence(new ProbeShot(journal, "a"), new ProbeShot(journal, "b"), new ProbeShot(journal, "c"), nullptr));
    frame(0.0f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a", "b", "c"}));
    // All three children are deleted with the finished sequence.
    EXPECT_EQ(journal.deleted, 3);
}

TEST_F(Composites, ASequenceWithoutChildrenSaysSoAndEnds)
{
    LogCapture log;
    manager()->runAction(new Sequence(nullptr));
    frame(0.1f);
    EXPECT_TRUE(log.contains("Sequence: no child actions"));
    EXPECT_EQ(manager()->runningCount(), 0u);
}

// Frame 1 (0.5 s) finishes the 0.25 s child, which frame 2 skips; the long child has 0.75 s, and
// frame 3 brings it to 1.0 s, ending the parallel. It is preserved so its state can be read after
// it is done.
TEST_F(Composites, ParallelSkipsDoneChildrenAndEndsWithTheLongest)
{
    auto* shortOne = new ProbeAction(journal, "short", 0.25f);
    auto* longOne = new ProbeAction(journal, "long", 1.0f);
    auto* parallel = new Parallel(shortOne, longOne, nullptr);
    parallel->preserve(true);
    manager()->runAction(parallel);
    frame(0.5f);
    frame(0.25f);
    EXPECT_EQ(shortOne->updates.size(), 1u);
    EXPECT_EQ(longOne->updates.size(), 2u);
    EXPECT_FALSE(parallel->isDone());
    frame(0.25f);
    EXPECT_TRUE(parallel->isDone());
    manager()->removeAction(parallel);
}

TEST_F(Composites, EasesHandTheChildTheFrameWeightedByTheirCurve)
{
    const float half = VRN::Math<float>::HALF_PI;
    // EaseInOut over ten 0.1 s updates: 0.054 first, 0.15 at t = 0.5, 0.99 in all.
    {
        auto* child = new ProbeAction(journal, "child", 1.0f);
        auto* ease = new EaseInOut(child, 2.0f);
        child->preserve(true);
        ease->preserve(true);
        manager()->runAction(ease);
        float total = 0;
        for (int i = 0; i < 10; ++i)
            frame(0.1f);
        ASSERT_EQ(child->updates.size(), 10u);
        EXPECT_NEAR(child->updates[0], 0.054f, 1e-5f);
        EXPECT_NEAR(child->updates[4], 0.15f, 1e-5f);
        for (float d : child->updates)
            total += d;
        EXPECT_NEAR(total, 0.99f, 1e-4f);
        EXPECT_FALSE(child->isDone());
        manager()->removeAction(ease);
        frame(0.0f);
        // The child is preserved, so after the ease is removed the test deletes it.
        delete child;
    }
    // Past its end EaseIn hands back negative time, EaseOut positive.
    struct Past {
        bool easeIn;
        float sign;
    };
    for (Past past : {Past{true, -1.0f}, Past{false, 1.0f}}) {
        auto* child = new ProbeAction(journal, "child", 1.0f);
        Ease* ease = past.easeIn ? static_cast<Ease*>(new EaseIn(child, 1.0f)) : new EaseOut(child, 1.0f);
        child->preserve(true);
        ease->preserve(true);
        manager()->runAction(ease);
        frame(0.9f);
        frame(0.3f);
        const float t = 1.2f;
        // At t = 1.2, EaseIn's factor is cos(0.6π) × π/2 ≈ -0.485, so the child gets about -0.146.
        // EaseOut's factor is sin(0.6π) × π/2 ≈ 1.494, so it gets about 0.448.
        const float factor = past.easeIn ? std::cos(t * half) * half : half * std::sin(half * t);
        ASSERT_EQ(child->updates.size(), 2u);
        EXPECT_NEAR(child->updates[1], factor * 0.3f, 1e-4f);
        EXPECT_EQ(child->updates[1] < 0 ? -1.0f : 1.0f, past.sign);
        manager()->removeAction(ease);
        frame(0.0f);
        delete child;
    }
}

TEST_F(Composites, RepeatForeverRunsATaskEveryTwoSecondsCarryingTheOvershoot)
{
    const struct {
        float frame;
        int frames;
        std::vector<float> runs;
    } cases[] = {
        // Handed over at game times 0.5, 2, 4 and 6 (the delay took the
        // first frame's rest); each run comes in the next frame's task update.
        {0.5f, 14, {1.0f, 2.5f, 4.5f, 6.5f}},
        // Frames of 0.75 s overshoot the period: repetitions start at 2, 4, 6
        // and 8 s of game time all the same, so the task is handed over at
        // 0.75, 2.25, 4.5, 6 and 8.25. Dropping the overshoot would hand it
        // over at 6.75 and 9 instead.
        {0.75f, 12, {1.5f, 3.0f, 5.25f, 6.75f, 9.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames of " << c.frame << " s");
        // Runs are compared relative to the game time each case starts at.
        const float start = clock.gameTime;
        auto* task = new VRN::Task0(&counter, &Counter::count);
        manager()->runAction(new RepeatForever(new Sequence(new Task(task->handle(), false), new Delay(2.0f), nullptr)));
        for (int i = 0; i < c.frames; ++i)
            engineFrame(c.frame);
        // Converts the recorded times to game time since the case began.
        for (float& run : counter.runs)
            run -= start;
        EXPECT_EQ(counter.runs, c.runs);
        // Both managers are emptied between cases so the next RepeatForever starts alone.
        manager()->killAll();
        tasks()->killAll();
        counter.runs.clear();
    }
}

// Six 0.5 s frames make 3 s, one ring after each full second, which shows the repetition restarts
// after its final one-shot.
TEST_F(Composites, RepeatForeverRestartsASequenceEndingInAOneShot)
{
    VRN::Node* node = Singleton<VRN::NodeManager>::instance()->create("bell", "level");
    listen("bell.ring");
    manager()->runAction(new RepeatForever(new Sequence(new Delay(1.0f), new SendEvent(node, "ring", nullptr), nullptr)));
    for (int i = 0; i < 6; ++i)
        frame(0.5f);
    EXPECT_EQ(journal.events, 3);
}

// Frame 2 takes the appended child without updating it. Frame 3 gives it its first update of the
// whole 0.25 s, and frame 4 brings it to its 0.5 s end.
TEST_F(Composites, APreservedEmptyQueueTakesAnAppendedChildInOneUpdateAndAdvancesItInTheNext)
{
    auto* queue = new Queue();
    queue->preserve(true);
    manager()->runAction(queue);
    frame(0.1f);
    auto* child = new ProbeAction(journal, "child", 0.5f);
    queue->append(child);
    frame(0.1f);
    EXPECT_TRUE(child->updates.empty());
    frame(0.25f);
    ASSERT_EQ(child->updates.size(), 1u);
    EXPECT_NEAR(child->updates[0], 0.25f, 1e-6f);
    frame(0.25f);
    // Ran out: the child is deleted, the queue idles until fed again.
    EXPECT_EQ(journal.deleted, 1);
    EXPECT_EQ(queue->size(), 0u);
    auto* next = new ProbeAction(journal, "next", 0.5f);
    queue->append(next);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(next->updates.size(), 1u);
    manager()->removeAction(queue);
    frame(0.0f);
    // The second child is deleted along with the queue.
    EXPECT_EQ(journal.deleted, 2);
}

// Both actions hand over the same task handle, and three frames give one run.
TEST_F(Composites, TwoTaskActionsSharingATaskRunItOnce)
{
    auto* task = new VRN::Task0(&counter, &Counter::count);
    manager()->runAction(new Task(task->handle(), false));
    manager()->runAction(new Task(task->handle(), false));
    engineFrame(0.1f);
    engineFrame(0.1f);
    engineFrame(0.1f);
    EXPECT_EQ(counter.runs.size(), 1u);
}

// Four seconds of repetition: the task runs once, and every later hand-over finds it gone and is
// logged.
TEST_F(Composites, ATaskDeletedAfterItsRunAndHandedOverAgainIsReportedNotRun)
{
    LogCapture log;
    auto* task = new VRN::Task0(&counter, &Counter::count);
    manager()->runAction(new RepeatForever(new Sequence(new Task(task->handle(), true), new Delay(1.0f), nullptr)));
    for (int i = 0; i < 8; ++i)
        engineFrame(0.5f);
    EXPECT_EQ(counter.runs.size(), 1u);
    const std::string& text = log.text();
    const std::string line = "Task action: its task no longer exists";
    const auto first = text.find(line);
    ASSERT_NE(first, std::string::npos);
    // Searching again past the first match finds nothing, so the report is logged once.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos); // once per action
}

// A hit as a game stages it: slowed, held, back to normal speed, then an
// event; in real time on a clock far from 0, whose frames come in rounded.
TEST_F(Composites, ARealtimeSequenceWhoseChildrenRoundShortStillEndsWithItsEvent)
{
    VRN::Node* node = Singleton<VRN::NodeManager>::instance()->create("bird", "level");
    listen("bird.endHit");
    for (double start : {0.0, 1000.0, 3600.5}) {
        journal.events = 0;
        // The update right after setting the clock brings the manager's last real time in step
        // with it, so the first frame's delta is 1/60 s rather than the jump.
        clock.real = start;
        manager()->update(); // in step with the clock
        // The two changes last 0.05 + 0.55 = 0.6 s, as long as the delay beside them. The 0.4 s
        // change that follows brings the total to 1 s before the event.
        auto* slowDown = new Sequence(new ChangeTimeScale(0.05f, 1.0f, 0.3f), new ChangeTimeScale(0.55f, 0.3f, 0.3f),
                                      nullptr);
        manager()->runRealtimeAction(new Sequence(new Parallel(slowDown, new Delay(0.6f), nullptr),
                                                  new ChangeTimeScale(0.4f, 0.3f, 1.0f),
                                                  new SendEvent(node, "endHit", nullptr), nullptr));
        // 59 frames make about 0.983 s, short of 1 s, so no event yet.
        for (int i = 0; i < 59; ++i)
            frame(1.0f / 60.0f);
        EXPECT_EQ(journal.events, 0) << start;
        // At most three more frames must cover the 1 s, even when rounding on a large clock value
        // makes the frames come in short.
        for (int i = 0; i < 3; ++i)
            frame(1.0f / 60.0f);
        EXPECT_EQ(journal.events, 1) << "sent after 1 s, on a clock at " << start;
        EXPECT_EQ(manager()->runningCount(), 0u) << start;
    }
}

TEST_F(Composites, ChangeTimeScaleRequestsFallingFactorsWhileItSteps)
{
    manager()->runRealtimeAction(new ChangeTimeScale(0.5f, 0.3f, 0.1f));
    clock.paused = true; // real time goes on
    frame(0.25f);
    frame(0.25f);
    frame(0.25f);
    ASSERT_EQ(clock.factors.size(), 2u);
    EXPECT_NEAR(clock.factors[0], 0.2f, 1e-6f);
    EXPECT_NEAR(clock.factors[1], 0.1f, 1e-6f);
}

TEST_F(Composites, RepeatAndSpeedCoverTheirChildsTime)
{
    auto* child = new ProbeAction(journal, "child", 0.5f);
    auto* repeat = new Repeat(child, 3);
    // Three repeats of the 0.5 s child cover 1.5 s, matched by six 0.25 s frames.
    EXPECT_FLOAT_EQ(repeat->duration(), 1.5f);
    repeat->preserve(true);
    manager()->runAction(repeat);
    for (int i = 0; i < 6; ++i)
        frame(0.25f);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(std::count(child->steps.begin(), child->steps.end(), 1.0f), 3);
    manager()->removeAction(repeat);

    auto* fast = new ProbeAction(journal, "fast", 1.0f);
    // Doubling speed halves the duration to 0.5 s; the 0.25 s frame gives the child 0.5 s,
    // stepping it to 0.5.
    auto* speed = new Speed(fast, 2.0f);
    EXPECT_FLOAT_EQ(speed->duration(), 0.5f);
    manager()->runAction(speed);
    frame(0.25f);
    EXPECT_EQ(fast->steps, std::vector<float>{0.5f});
    frame(0.25f);
    EXPECT_EQ(manager()->runningCount(), 0u);
}

} // namespace
} // namespace ActionProbes
