// The event-action base through a type derived from it in the test: its
// action runs on every firing of its node event, restarted, never handed to
// the action manager twice at once, and freed with the component.
#include "components/logic/EventAction.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"
#include "core/EventManager.h"
#include "core/actions/ActionBase.h"
#include "core/actions/ActionManager.h"
#include "support/ComponentXml.h"
#include "support/ManualGameClock.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>

namespace VRN {

// Counts its runs and its deletion; lasts one second.
class CountingAction : public Actions::FiniteTimeAction {
public:
    // The counters are held by reference and belong to CountingEventAction as statics, so they
    // outlive every action; each action lasts one second.
    CountingAction(int& starts, int& deleted)
        : FiniteTimeAction(1.0f)
        , m_starts(starts)
        , m_deleted(deleted)
    {
    }
    ~CountingAction() override { ++m_deleted; }
    // The run is counted after the base class has started the action.
    void start() override
    {
        FiniteTimeAction::start();
        ++m_starts;
    }

private:
    int& m_starts;
    int& m_deleted;
};

class CountingEventAction : public EventAction {
    VRN_COMPONENT(CountingEventAction)
public:
    struct Def : EventAction::Def {};
    // Each call makes a new action that reports into the shared static counters; SetUp resets them
    // for every test.
    Actions::ActionBase* makeAction() override { return new CountingAction(starts, deleted); }
    static int starts;
    static int deleted;
};

int CountingEventAction::starts = 0;
int CountingEventAction::deleted = 0;

VRN_REGISTER_COMPONENT(CountingEventAction, EventAction, UPDATE_NONE)
void CountingEventAction::describe(ComponentRows<CountingEventAction>&) {}

namespace {
void probeTypes(TypeList& list)
{
    list.add<CountingEventAction>();
}
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

namespace {

class EventActionTest : public NodeFixture {
protected:
    // Counters are reset and leftover actions are killed before frame(0) sets the baseline, so
    // each test starts with an empty action manager.
    void SetUp() override
    {
        NodeFixture::SetUp();
        CountingEventAction::starts = CountingEventAction::deleted = 0;
        manager()->killAll();
        frame(0.0f);
    }
    void TearDown() override
    {
        manager()->killAll();
        Singleton<EventManager>::instance()->clear();
        NodeFixture::TearDown();
    }
    static ActionManager* manager() { return Singleton<ActionManager>::instance(); }
    // Moves the hand clock forward, then lets the action manager update once; a rung action is
    // counted as started only after a following frame.
    void frame(float seconds)
    {
        clock.advance(seconds);
        manager()->update();
    }
    // The node "bell" gets the component and runs through init stages INIT_TREE_BUILT and
    // INIT_LEVEL_LOADED, as a level load would.
    CountingEventAction* makeBell(const char* xml)
    {
        bell = make("bell");
        auto* component = TestSupport::addFromXml<CountingEventAction>(bell, xml);
        bell->callInit(nullptr, INIT_TREE_BUILT);
        bell->callInit(nullptr, INIT_LEVEL_LOADED);
        return component;
    }
    static void ring(const char* name) { Singleton<EventManager>::instance()->emitEvent("bell", name, nullptr); }

    ManualGameClock clock;
    Node* bell = nullptr;
};

// Each of the three firings starts the action once; after two seconds it has finished but is not
// deleted. A firing of "other" starts nothing.
TEST_F(EventActionTest, TheActionRunsOnEveryFiringOfItsNodeEvent)
{
    CountingEventAction* component = makeBell(R"(<CountingEventAction event="ring"/>)");
    ASSERT_NE(component->action(), nullptr);
    for (int i = 1; i <= 3; ++i) {
        ring("ring");
        frame(0.0f);
        frame(2.0f); // done: the manager keeps it, preserved
        EXPECT_EQ(CountingEventAction::starts, i);
        EXPECT_EQ(CountingEventAction::deleted, 0);
    }
    ring("other");
    frame(0.5f);
    EXPECT_EQ(CountingEventAction::starts, 3);
}

// Fired again while it runs: restarted, not handed over a second time.
TEST_F(EventActionTest, AFiringWhileItRunsRestartsItWithoutHandingItOverAgain)
{
    makeBell(R"(<CountingEventAction event="ring"/>)");
    ring("ring");
    frame(0.0f);
    frame(0.5f);
    // Two more firings while it runs still leave exactly one entry, pending or running, in the
    // manager.
    ring("ring");
    ring("ring");
    EXPECT_EQ(manager()->pendingCount() + manager()->runningCount(), 1u);
    frame(0.5f);
    frame(0.6f);
    EXPECT_EQ(CountingEventAction::starts, 2) << "restarted once it was reset";
    EXPECT_EQ(CountingEventAction::deleted, 0);
}

TEST_F(EventActionTest, SetEventMovesTheConnectionAndTheComponentFreesItsAction)
{
    CountingEventAction* component = makeBell(R"(<CountingEventAction/>)");
    ring("ring");
    frame(0.1f);
    EXPECT_EQ(CountingEventAction::starts, 0) << "no event named";
    component->setEvent("toll");
    ring("toll");
    frame(0.0f);
    frame(0.1f);
    EXPECT_EQ(CountingEventAction::starts, 1);
    component->setEvent("ring");
    ring("toll");
    frame(2.0f);
    EXPECT_EQ(CountingEventAction::starts, 1) << "the old event is left";

    ring("ring");
    frame(0.0f);
    frame(0.1f);
    // Destroying the node while the action is running frees the action exactly once, and within
    // two frames the manager has nothing running.
    Singleton<NodeManager>::instance()->destroy(bell, true);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(CountingEventAction::deleted, 1) << "freed once, while it ran";
    EXPECT_EQ(manager()->runningCount(), 0u);
}

} // namespace
} // namespace VRN
