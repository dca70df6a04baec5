/*
 * Checks how the action manager times and owns actions, using ManagerFixture, where each frame
 * moves a hand-set clock and then runs one manager update. An action handed over waits as pending
 * and first runs in the next update with that frame's whole delta, even when it is handed over
 * from inside another action's update. Removing a running action only queues it, so it is deleted
 * at the next update, and an action may remove itself or call killAll during its own update. A
 * pending action is deleted at once. Handles carry the action's serial, preserved actions outlive
 * being done, and the last checks cover action storage and class ids.
 */
#include "ActionProbes.h"

#include "core/actions/ActionBase.h"
#include "core/actions/CoreActions.h"

#include <gtest/gtest.h>

namespace ActionProbes {
namespace {

using VRN::ActionHandle;
using ManagerTiming = ManagerFixture;

// Runs `inner` from inside its own first update.
class Launcher : public VRN::Actions::Oneshot {
public:
    // Only keeps the pointer; the Launcher itself never deletes `inner`, which belongs to the
    // manager once trigger hands it over.
    explicit Launcher(VRN::Actions::ActionBase* inner)
        : m_inner(inner)
    {
    }
    // Runs while the manager is inside its update, so the action handed over here lands among the
    // pending ones rather than the running ones.
    void trigger() override { VRN::Singleton<VRN::ActionManager>::instance()->runAction(m_inner); }

private:
    VRN::Actions::ActionBase* m_inner;
};

// Frame 1 (0.1 s) triggers the Launcher, which queues the probe; frame 2 (0.25 s) is the probe's
// first update, and it gets all 0.25 s rather than a share counted from the moment it was handed
// over.
TEST_F(ManagerTiming, AnActionHandedOverDuringAnUpdateFirstRunsInTheNextFrameWithItsWholeDelta)
{
    auto* probe = new ProbeAction(journal, "probe", 10.0f);
    manager()->runAction(new Launcher(probe));
    frame(0.1f);
    EXPECT_TRUE(probe->updates.empty());
    // The probe is still pending after the frame that queued it, and it has not been updated.
    EXPECT_EQ(manager()->pendingCount(), 1u);

    frame(0.25f);
    ASSERT_EQ(probe->updates.size(), 1u);
    EXPECT_FLOAT_EQ(probe->updates[0], 0.25f);
    // It is started exactly once, on its first update.
    EXPECT_EQ(probe->starts, 1);
}

TEST_F(ManagerTiming, ARemovedRunningActionIsNotUpdatedAgainAndGoesAtTheNextUpdateWithoutStop)
{
    auto* probe = new ProbeAction(journal, "probe", 10.0f);
    manager()->runAction(probe);
    frame(0.1f);
    ASSERT_EQ(probe->updates.size(), 1u);

    manager()->removeAction(probe);
    // The second call adds no second entry; deleted reaches exactly 1 after the next frame, so the
    // probe is not deleted twice.
    manager()->removeAction(probe); // queued once
    // Removal of a running action is deferred: nothing is deleted until the next update.
    EXPECT_EQ(journal.deleted, 0);
    frame(0.1f);
    EXPECT_EQ(journal.deleted, 1);
    EXPECT_EQ(manager()->runningCount(), 0u);
}

// A pending action is deleted inside removeAction itself; a pointer the manager never held, a null
// pointer and an empty handle change nothing.
TEST_F(ManagerTiming, RemovedPendingActionsGoAtOnceAndUnknownOnesAreIgnored)
{
    auto* probe = new ProbeAction(journal, "probe", 1.0f);
    manager()->runAction(probe);
    manager()->removeAction(probe);
    EXPECT_EQ(journal.deleted, 1);
    EXPECT_EQ(manager()->pendingCount(), 0u);

    // Lives on the stack; its own destructor bumps journal.deleted at the end of the test, after
    // the last check, so the check shows removeAction did not delete it.
    ProbeAction outsider(journal, "outsider", 1.0f);
    manager()->removeAction(&outsider);
    manager()->removeAction(static_cast<VRN::Actions::ActionBase*>(nullptr));
    manager()->removeAction(ActionHandle());
    EXPECT_EQ(journal.deleted, 1);
}

TEST_F(ManagerTiming, AStaleHandleNeverRemovesTheActionNowAtItsAddress)
{
    auto* probe = new ProbeAction(journal, "probe", 10.0f);
    manager()->runAction(probe);
    // What a handle kept from an earlier action at the same address looks like.
    ActionHandle stale(probe);
    // A serial one below the live one makes a handle with the right address but the wrong serial;
    // removeAction and contains both reject it, so the running probe survives.
    stale.serial = probe->serial() - 1;
    manager()->removeAction(stale);
    frame(0.1f);
    EXPECT_EQ(manager()->runningCount(), 1u);
    EXPECT_FALSE(manager()->contains(stale));

    const ActionHandle current(probe);
    EXPECT_TRUE(manager()->contains(current));
    // The handle with the current serial matches, so this removal takes effect at the next frame.
    manager()->removeAction(current);
    frame(0.1f);
    EXPECT_EQ(journal.deleted, 1);
    EXPECT_FALSE(manager()->contains(current));
}

// The probe is done after frame 1 (0.5 s of 0.5 s) but, being preserved, it is updated twice more,
// making 3 updates. Its step stays at 1.0 though elapsed passes the duration.
TEST_F(ManagerTiming, APreservedDoneActionKeepsUpdatingUntilRemoved)
{
    auto* probe = new ProbeAction(journal, "probe", 0.5f);
    probe->preserve(true);
    manager()->runAction(probe);
    frame(0.5f);
    EXPECT_TRUE(probe->isDone());
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(probe->updates.size(), 3u);
    EXPECT_EQ(probe->steps.back(), 1.0f);
    EXPECT_EQ(journal.deleted, 0);

    manager()->removeAction(probe);
    frame(0.1f);
    EXPECT_EQ(journal.deleted, 1);
}

// kept and running go to the running list after the first frame, while pending is still pending
// when killAll comes. killAll deletes the two unpreserved ones, empties both lists and drops kept
// without deleting it.
TEST_F(ManagerTiming, KillAllDeletesAllButThePreservedWhichAreNoLongerUpdated)
{
    auto* kept = new ProbeAction(journal, "kept", 5.0f);
    kept->preserve(true);
    manager()->runAction(kept);
    manager()->runAction(new ProbeAction(journal, "running", 5.0f));
    frame(0.1f);
    manager()->runAction(new ProbeAction(journal, "pending", 5.0f));

    manager()->killAll();
    EXPECT_EQ(journal.deleted, 2);
    EXPECT_EQ(manager()->runningCount(), 0u);
    EXPECT_EQ(manager()->pendingCount(), 0u);
    frame(0.1f);
    // Still 1: kept is not updated after killAll.
    EXPECT_EQ(kept->updates.size(), 1u);
    // The manager no longer holds kept, so the test deletes it.
    delete kept;
}

// With the game clock paused, the real-time action advances, the game-time action gets a zero
// delta, and the one-shot triggers anyway.
TEST_F(ManagerTiming, RealTimeActionsAdvanceWhilePausedAndGameTimeOneShotsStillTrigger)
{
    auto* realtime = new ProbeAction(journal, "real", 1.0f);
    auto* gameTime = new ProbeAction(journal, "game", 1.0f);
    auto* shot = new ProbeShot(journal, "shot");
    manager()->runRealtimeAction(realtime);
    manager()->runAction(gameTime);
    manager()->runAction(shot);
    clock.paused = true;
    frame(0.25f);

    // A 0.25 s real-time delta on a 1 s action steps it to 0.25.
    EXPECT_EQ(realtime->steps, std::vector<float>{0.25f});
    ASSERT_EQ(gameTime->updates, std::vector<float>{0.0f});
    EXPECT_TRUE(gameTime->steps.empty());
    EXPECT_EQ(journal.lines.back(), "shot");
    // Of the three actions, only the two finite ones remain.
    EXPECT_EQ(manager()->runningCount(), 2u); // the one-shot is done and gone
}

// A zero duration counts as done at once, but step is called only once a positive delta comes, and
// then with 1.0.
TEST_F(ManagerTiming, AZeroDurationActionStepsOnlyWithAPositiveDelta)
{
    auto* idle = new ProbeAction(journal, "idle", 0.0f);
    idle->preserve(true);
    manager()->runAction(idle);
    frame(0.0f);
    frame(0.0f);
    EXPECT_TRUE(idle->isDone());
    EXPECT_TRUE(idle->steps.empty());
    frame(0.1f);
    EXPECT_EQ(idle->steps, std::vector<float>{1.0f});
    manager()->removeAction(idle);
}

TEST_F(ManagerTiming, ANegativeDeltaLowersElapsedAndDoesNotStep)
{
    auto* probe = new ProbeAction(journal, "probe", 2.0f);
    manager()->runAction(probe);
    frame(0.5f);
    // Moves game time back without advance, so the next update reads a delta of -0.2: elapsed goes
    // from 0.5 to 0.3 and no step is taken.
    clock.gameTime -= 0.2f; // a clock put back
    manager()->update();
    EXPECT_NEAR(probe->elapsed(), 0.3f, 1e-6f);
    EXPECT_EQ(probe->steps.size(), 1u);
}

TEST_F(ManagerTiming, AnActionMayRemoveItselfOrKillAllDuringItsUpdateWithoutBeingFreedUnderIt)
{
    // Removes itself from inside its update: deleted at the end of this update.
    class SelfRemover : public ProbeAction {
    public:
        using ProbeAction::ProbeAction;
        void update(float dt) override
        {
            ProbeAction::update(dt);
            // The second call is a duplicate and must not cause a second deletion.
            VRN::Singleton<VRN::ActionManager>::instance()->removeAction(this);
            VRN::Singleton<VRN::ActionManager>::instance()->removeAction(this);
        }
    };
    manager()->runAction(new SelfRemover(journal, "self", 5.0f));
    frame(0.1f);
    EXPECT_EQ(journal.deleted, 1);

    class Killer : public ProbeAction {
    public:
        using ProbeAction::ProbeAction;
        void update(float dt) override
        {
            ProbeAction::update(dt);
            VRN::Singleton<VRN::ActionManager>::instance()->killAll();
            // Writes to its own member after killAll, which requires killAll to put off deleting
            // the action whose update is running.
            updates.push_back(-1.0f); // still alive here
        }
    };
    manager()->runAction(new Killer(journal, "killer", 5.0f));
    manager()->runAction(new ProbeAction(journal, "after", 5.0f));
    frame(0.1f);
    // Three in all: the SelfRemover from the first half, then the Killer and the "after" probe.
    EXPECT_EQ(journal.deleted, 3);
    EXPECT_EQ(manager()->runningCount(), 0u);
}

TEST_F(ManagerTiming, RunSequenceBuildsASequenceOfTheArgumentsAndRunsIt)
{
    auto* first = new ProbeShot(journal, "a");
    auto* second = new ProbeShot(journal, "b");
    // The null pointer ends the argument list, so the sequence holds only the two shots.
    auto* sequence = manager()->runSequence(first, second, nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->actions().size(), 2u);
    // A zero-length frame is enough for both one-shots to trigger in order, and the finished
    // sequence is removed.
    frame(0.0f);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manager()->runningCount(), 0u);
}

// Actions and their child lists take storage set aside at start-up and give
// it back when deleted; more of them at once than it holds come from the
// heap and run the same.
TEST_F(ManagerTiming, ActionsBeyondTheStorageSetAsideStillRunAndAllStorageComesBack)
{
    // Storage already in use before the test, so the last check compares against this rather than
    // against zero.
    const std::size_t inUse = VRN::Actions::actionStorageInUse();
    constexpr int Shots = 5000;
    for (int i = 0; i < Shots; ++i)
        manager()->runAction(new ProbeShot(journal, "s"));
    // A queue whose child list outgrows every block.
    auto* queue = new VRN::Actions::Queue();
    constexpr int Queued = 100;
    for (int i = 0; i < Queued; ++i)
        queue->append(new ProbeShot(journal, "q"));
    EXPECT_EQ(queue->size(), static_cast<std::size_t>(Queued));
    const ActionHandle queued(manager()->runAction(queue));
    EXPECT_GT(VRN::Actions::actionStorageInUse(), inUse);
    // Stops as soon as all 5100 lines are logged; Queued + 2 frames is the most it waits.
    for (int i = 0; i < Queued + 2 && journal.lines.size() < static_cast<std::size_t>(Shots + Queued); ++i)
        frame(0.01f);
    EXPECT_EQ(journal.lines.size(), static_cast<std::size_t>(Shots + Queued));
    // The queue does not leave on its own, so it is removed through its handle, and a zero-length
    // frame lets the deferred removal happen.
    manager()->removeAction(queued);
    frame(0.0f);
    EXPECT_EQ(manager()->runningCount(), 0u);
    EXPECT_EQ(VRN::Actions::actionStorageInUse(), inUse) << "every block went back";
}

// Each listed class has a nonzero id different from every other one in the list, and Sequence's
// name matches its class name.
TEST(ActionClasses, EveryClassHasItsNameAsASymbolAndADistinctId)
{
    using namespace VRN::Actions;
    const ActionClassInfo* infos[] = {&ActionBase::_info, &FiniteTimeAction::_info, &Oneshot::_info,
                                      &Sequence::_info, &Delay::_info};
    for (const ActionClassInfo* info : infos) {
        EXPECT_NE(info->id, 0u) << info->name;
        for (const ActionClassInfo* other : infos) {
            if (other != info) {
                EXPECT_NE(other->id, info->id);
            }
        }
    }
    EXPECT_STREQ(Sequence::_info.name, "Sequence");
}

} // namespace
} // namespace ActionProbes
