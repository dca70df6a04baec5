// The creature frame on small scenes configured from XML: the brain's
// states, planning and steering of the flight, housings and dwellers, the
// chase, and what is left of a creature once it is destroyed.
#include "components/box2d/GridFixture.h"

#include "bird/BirdEvents.h"
#include "bird/Pilot.h"
#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "components/logic/Trigger.h"
#include "components/logic/TriggerEvents.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/TemplateManager.h"
#include "core/properties/PropertyBase.h"
#include "core/stateMachine/PropertyTransition.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/CreatureEvents.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "environment/EnvironmentEvents.h"
#include "life/LifeEvents.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"
#include "support/TestTypes.h"
#include "support/EngineTick.h"

#include <glm/geometric.hpp>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

// Counts the init stages each node's probe goes through.
class DwellerStageProbe : public Component {
    // Test-only component that records, per owner node, how often each init stage reaches it; the
    // dwellers-spawned test reads it to prove that no stage runs twice.
    VRN_COMPONENT(DwellerStageProbe)
public:
    struct Def : Component::Def {};
    // The base init runs first. Every stage except INIT_ALLOCATED is counted under the owner's
    // handle and then the stage, and a probe without an owner is not counted.
    void init(void* data, InitStage stage) override
    {
        Component::init(data, stage);
        if (stage != INIT_ALLOCATED && owner)
            ++stages()[owner->handle][stage];
    }
    void update(UpdateStage) {}
    // A function-local static shared by every probe in every test; the test that reads it clears
    // it first.
    static std::map<PoolHandle, std::map<int, int>>& stages()
    {
        static std::map<PoolHandle, std::map<int, int>> counts;
        return counts;
    }
};
VRN_REGISTER_COMPONENT(DwellerStageProbe, Component, 0)
void DwellerStageProbe::describe(ComponentRows<DwellerStageProbe>&) {}

namespace {

void creatureProbeTypes(TypeList& list) { list.add<DwellerStageProbe>(); }
// A namespace-scope object, so the probe type is handed to TestSupport::TestTypes before any test
// runs.
const TestSupport::TestTypes creatureProbes(&creatureProbeTypes);

// Game time and frame step set by hand (the mood of the chase reads the
// frame step).
class StepClock final : public GameClock {
public:
    // The tests write now and step directly; the clock never pauses and ignores setPaused.
    float currentTime() const override { return now; }
    double frameTime() const override { return step; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}

    // Kept equal to the task clock by runTasksAt.
    float now = 0.0f;
    // Zero unless a test sets it; the mood test sets 1/60 before the chase updates.
    double step = 0.0;
};

// Records the events of one node, in order.
struct Journal {
    // Names of the events that fired, in firing order; a test clears it between checks.
    std::vector<std::string> seen;
    void listen(const char* scope, const char* name)
    {
        names.push_back(name);
        EventSignal* signal = Singleton<EventManager>::instance()->getEvent(scope, name);
        // Receivers are heap-allocated so the pointer handed to connectMethod stays valid when the
        // receivers vector reallocates.
        receivers.push_back(new Receiver{this, name});
        signal->connectMethod<Receiver, &Receiver::fired>(receivers.back());
    }
    // The journal owns its receivers and frees them when it is destroyed.
    ~Journal()
    {
        for (Receiver* r : receivers)
            delete r;
    }
    struct Receiver {
        Journal* journal;
        std::string name;
        void fired(void*) { journal->seen.push_back(name); }
    };
    // Event names in the order listen was called.
    std::vector<std::string> names;
    std::vector<Receiver*> receivers;
};

// Base fixture for the creature tests: a grid fixture with the categories creature and player, a
// world frame of 200 by 200 from (-100, -100), the StepClock installed as game clock, and a
// running task clock.
class Creatures : public GridFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // The categories are configured before loadConfiguration, so the physics reads them and
        // fixtures naming "creature" or "player" resolve.
        configure(R"(<config><collisionCategories><creature value="3"/><player value="4"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        camera->setWorldFrame(glm::vec4(-100.0f, -100.0f, 200.0f, 200.0f));
        // steps is a member, so the installed pointer stays valid for the fixture's life.
        GameClock::install(&steps);
        startTaskClock(tasks(), 64);
    }
    void TearDown() override
    {
        // Stops the task clock before the grid fixture tears down, the reverse of SetUp.
        stopTaskClock(tasks());
        GridFixture::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    // Runs only the level-start stage over the node's tree; build and loaded must already have
    // run.
    static void started(Node* node) { node->callInit(nullptr, INIT_LEVEL_STARTED); }

    // The grid search over the scene, once the rock is placed.
    void makeGrid()
    {
        // The name "collisionGrid" is what the tests look up to destroy the grid between cases.
        // Cell size 2.
        Node* node = make("collisionGrid");
        TestSupport::addFromXml<CollisionGrid>(node, "<CollisionGrid cellSize=\"2\"/>");
        TestSupport::addFromXml<AStar>(node, "<AStar/>");
        // Tree and level-loaded stages only; the grid is never started.
        build(node);
        loaded(node);
    }

    // A flyer without gravity at the position: pilot, body, flight (and a
    // path finder when asked), through the stages of a level load.
    Node* flyer(const char* name, glm::vec2 at, const std::string& flight, bool finder = true,
                const std::string& more = "")
    {
        // Builds a flyer: a Pilot, a body with a 0.5 box that collides only with the environment,
        // an optional Pathfinder, FlyToPosition with the given attributes, and an optional
        // CatchTarget from more. The stages run up to level-loaded.
        Node* node = make(name);
        node->setPosition(at);
        TestSupport::addFromXml<Pilot>(node, "<Pilot/>");
        addBody(node);
        addBox(node, glm::vec2(0.5f), "collisionCategory=\"creature\" collisionMask=\"environment\"");
        // Gravity is switched off so that the flyer stays where it was put between steps; the body
        // exists only once the box has been added.
        node->getComponent<Box2dBody>()->body()->SetGravityScale(0.0f);
        if (finder)
            TestSupport::addFromXml<Pathfinder>(node, "<Pathfinder/>");
        TestSupport::addFromXml<FlyToPosition>(node, ("<FlyToPosition " + flight + "/>").c_str());
        // The CatchTarget comes after FlyToPosition in the node's component order.
        if (!more.empty())
            addXml<CatchTarget>(node, more.c_str());
        build(node);
        loaded(node);
        return node;
    }

    static FlyToPosition* flight(Node* node) { return node->getComponent<FlyToPosition>(); }
    static Pilot* pilot(Node* node) { return node->getComponent<Pilot>(); }
    // Writes the Box2D linear velocity directly; nothing integrates it unless the physics steps.
    static void setVelocity(Node* node, glm::vec2 v) { node->getComponent<Box2dBody>()->body()->SetLinearVelocity(b2Vec2(v.x, v.y)); }
    // Single stages on purpose in this file: a flight's, a chase's or a
    // brain's decision or aim is read on exact distances and random draws
    // before a step moves anything or another part acts on it.
    static void steer(Node* node) { flight(node)->update(UPDATE_2); }

    void runTasksAt(float time)
    {
        // The task clock and the game clock are set to the same time before the due tasks run, so
        // a task reads the time it was scheduled against.
        TaskClock::clock() = time;
        steps.now = time;
        tasks()->update();
    }

    StepClock steps;
};

// --- Brain ---

class Brain : public Creatures {
protected:
    void SetUp() override
    {
        // The journal connects to the four events on the "creature" scope before the node is
        // built, so the routine entered at level start is already recorded.
        Creatures::SetUp();
        node = make("creature");
        brain = addXml<CreatureBrain>(node, "<CreatureBrain/>");
        TestSupport::addFromXml<Pilot>(node, "<Pilot/>");
        for (const char* name : {EnvironmentEvents::enterRoutine, CreatureEvents::exitRoutine, CreatureEvents::enterAlarm, CreatureEvents::exitAlarm})
            journal.listen("creature", name);
    }
    // Full build, load and start sequence; the tests add their rows and transitions before or
    // after it as needed.
    void start()
    {
        build(node);
        loaded(node);
        started(node);
    }

    Node* node = nullptr;
    CreatureBrain* brain = nullptr;
    Journal journal;
};

TEST_F(Brain, EntersRoutineOnceAtLevelStartAndChangesByName)
{
    start();
    // Starting enters routine once, with no exit event before it.
    EXPECT_EQ(journal.seen, std::vector<std::string>{EnvironmentEvents::enterRoutine});
    PropertyBase* property = brain->getProperty("currentState");
    ASSERT_NE(property, nullptr);

    journal.seen.clear();
    // Setting the name through the property fires exit of the old state, then enter of the new
    // one.
    property->setString(brain, "alarm");
    EXPECT_EQ(journal.seen, (std::vector<std::string>{CreatureEvents::exitRoutine, CreatureEvents::enterAlarm}));
    journal.seen.clear();
    LogCapture log;
    property->setString(brain, "nothing");
    // The unknown name is set twice so that the check below proves the log line is written only
    // once, not once per attempt.
    property->setString(brain, "nothing");
    EXPECT_TRUE(journal.seen.empty()) << "a name no state bears changes nothing";
    const std::string line =
        "CreatureBrain on node creature: \"currentState\" \"nothing\" names no state; the brain stays in \"alarm\"";
    const std::size_t at = log.text().find(line);
    EXPECT_NE(at, std::string::npos) << log.text();
    EXPECT_EQ(log.text().find(line, at + 1), std::string::npos) << "said once:\n" << log.text();
    // Naming the current state leaves and re-enters it: exitAlarm, then enterAlarm.
    property->setString(brain, "alarm");
    EXPECT_EQ(journal.seen, (std::vector<std::string>{CreatureEvents::exitAlarm, CreatureEvents::enterAlarm})) << "its own name re-enters";
}

TEST_F(Brain, InactiveItHoldsItsStateThoughAConditionHolds)
{
    start();
    // A condition bound by the type name of a component of the node.
    auto* toAlarm = new PropertyTransition(brain->alarmState());
    toAlarm->addProperty("Pilot", "isActivelyFlying", true, node);
    brain->routineState()->addTransition(toAlarm);
    pilot(node)->setIsActivelyFlying(true);

    // While the brain is inactive, a tick leaves it in routine although the condition already
    // holds; after reactivation a single tick takes it to alarm.
    brain->setActive(false);
    TestSupport::engineTick();
    EXPECT_STREQ(brain->currentStateName(), "routine");
    brain->setActive(true);
    TestSupport::engineTick();
    EXPECT_STREQ(brain->currentStateName(), "alarm");
}

TEST_F(Brain, ARespawnReturnsPluggedInStatesButNotAnAlarmEnteredAfterIt)
{
    // A behaviour's state plugged in by its rows, with its own way back.
    static const VRN::StateTable::StateRow fleeState[] = {{"flee"}};
    static const VRN::StateTable::TransitionRow fleeBack[] = {
        {{"flee"}, LifeEvents::respawnStarted, {}, "routine", 0, true},
    };
    brain->addRows(VRN::StateTable::table("Flee", false, fleeState), BrainPriority::Flee);
    brain->addRows(VRN::StateTable::table("Flee", fleeBack), BrainPriority::Flee);
    start();
    // Emits the unscoped respawnStarted event with no payload, as a level respawn would.
    auto respawn = [] { Singleton<EventManager>::instance()->emitEvent(LifeEvents::respawnStarted, nullptr); };

    brain->setCurrentStateName("flee");
    respawn();
    TestSupport::engineTick();
    EXPECT_STREQ(brain->currentStateName(), "routine") << "a plugged-in state goes back";

    journal.seen.clear();
    // A second respawn while in routine fires none of the four journaled events.
    respawn();
    TestSupport::engineTick();
    EXPECT_TRUE(journal.seen.empty()) << "routine does not react";

    // Alarm is entered after both respawns, and one tick must leave the brain in alarm.
    brain->setCurrentStateName("alarm");
    TestSupport::engineTick();
    EXPECT_STREQ(brain->currentStateName(), "alarm") << "entering alarm disarmed the earlier respawn";
}

// --- Planning ---

TEST_F(Creatures, PlanningChoosesDirectFlightAPathOrNothing)
{
    // A rock wall at x = 30 (its own category, a sensor, or another category).
    struct Case {
        const char* what;
        glm::vec2 target;
        const char* category; // null: no wall
        bool sensor;
        bool direct;
    };
    // Direct flight holds for a clear target 59 units away but not 60. A wall at x = 30 in the
    // environment category blocks the sight whether it is a sensor or not, while a wall of the
    // "object" category does not.
    const Case cases[] = {
        {"59 units clear", {59.0f, 0.0f}, nullptr, false, true},
        {"60 units clear", {60.0f, 0.0f}, nullptr, false, false},
        {"environment between", {50.0f, 0.0f}, "environment", false, false},
        {"environment sensor between", {50.0f, 0.0f}, "environment", true, false},
        {"another category between", {50.0f, 0.0f}, "object", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* wall = nullptr;
        // The wall stands between the bird at the origin and the target at (50, 0).
        if (c.category)
            wall = addBlock("wall", glm::vec2(30.0f, 0.0f), glm::vec2(1.0f, 10.0f), b2_staticBody, c.category, 0.0f, c.sensor);
        // A fresh grid for each case, made after the wall.
        makeGrid();
        Node* bird = flyer("bird", glm::vec2(0.0f), "");
        flight(bird)->setTarget(c.target);
        Pathfinder* finder = bird->getComponent<Pathfinder>();
        EXPECT_TRUE(flight(bird)->isTargetReachable());
        EXPECT_EQ(flight(bird)->hasDirectSight(), c.direct);
        // The Pathfinder is asked for the target exactly when direct sight fails; with direct
        // sight its toPosition differs from the target.
        EXPECT_EQ(finder->toPosition() == c.target, !c.direct)
            << "a path is asked for exactly when the sight is blocked";
        if (!c.direct)
            EXPECT_EQ(flight(bird)->steeringPoint(), glm::vec2(0.0f)) << "no steering until the path is found";
        NodeManager* nodes = Singleton<NodeManager>::instance();
        // Bird, grid and wall are destroyed and one tick runs, so the next case starts from a
        // scene without them.
        nodes->destroy(bird, false);
        nodes->destroy(nodes->getNode("collisionGrid"), false);
        if (wall)
            nodes->destroy(wall, false);
        TestSupport::engineTick();
    }
}

TEST_F(Creatures, ARetargetByTenKeepsThePathByMoreReplans)
{
    makeGrid();
    Node* bird = flyer("bird", glm::vec2(0.0f), "");
    Pathfinder* finder = bird->getComponent<Pathfinder>();
    // (80, 0) is more than 60 units away, so a path is asked for at once.
    flight(bird)->setTarget(glm::vec2(80.0f, 0.0f));
    ASSERT_FALSE(flight(bird)->hasDirectSight());
    EXPECT_EQ(finder->toPosition(), glm::vec2(80.0f, 0.0f));
    // A move of exactly 10 units keeps the request; 10.1 asks for a new path to the new target.
    flight(bird)->setTarget(glm::vec2(80.0f, 10.0f));
    EXPECT_EQ(finder->toPosition(), glm::vec2(80.0f, 0.0f)) << "10 units: the path stays";
    flight(bird)->setTarget(glm::vec2(80.0f, 10.1f));
    EXPECT_EQ(finder->toPosition(), glm::vec2(80.0f, 10.1f)) << "more: a new path";
}

TEST_F(Creatures, AnUnreachableTargetClearsActiveFlightAfterAStepAndAgainAfterEachRun)
{
    // Beyond the grid, and anywhere for a path finder without a grid search.
    for (bool grid : {true, false}) {
        // With a grid, (500, 0) lies beyond it. Without one, even (10, 0) is unreachable because
        // the path finder has no grid search.
        SCOPED_TRACE(grid ? "beyond the grid" : "no grid");
        if (grid)
            makeGrid();
        Node* bird = flyer("bird", glm::vec2(0.0f), "");
        flight(bird)->setTarget(grid ? glm::vec2(500.0f, 0.0f) : glm::vec2(10.0f, 0.0f));
        ASSERT_FALSE(flight(bird)->isTargetReachable());
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            // Each run marks the pilot as flying and steers once. Active flight is still set when
            // the tasks run at 0.04 s later and cleared at 0.05 s. The second run starts from the
            // clock the first left, which shows the stop is scheduled again every time.
            pilot(bird)->setIsActivelyFlying(true);
            const float start = TaskClock::clock();
            steer(bird);
            runTasksAt(start + 0.04f);
            EXPECT_TRUE(pilot(bird)->isActivelyFlying());
            runTasksAt(start + 0.05f);
            EXPECT_FALSE(pilot(bird)->isActivelyFlying());
        }
        // Cleanup for the next iteration; the grid is destroyed only when one was made.
        NodeManager* nodes = Singleton<NodeManager>::instance();
        nodes->destroy(bird, false);
        if (grid)
            nodes->destroy(nodes->getNode("collisionGrid"), false);
    }
}

TEST_F(Creatures, WithoutAPathFinderItFliesStraightAndNeverBacksAway)
{
    // Wall at x = 2, between the bird and a target 3 units away that lies inside the waiting
    // distance of 5.
    addBlock("wall", glm::vec2(2.0f, 0.0f), glm::vec2(0.5f, 10.0f));
    Node* bird = flyer("bird", glm::vec2(0.0f), "waitingDistance=\"5\"", false);
    flight(bird)->setTarget(glm::vec2(3.0f, 0.0f));
    EXPECT_FALSE(flight(bird)->hasDirectSight());
    // Without a Pathfinder the bird neither backs away nor stops for the blocked sight: it flies
    // toward +x, straight at the target.
    steer(bird);
    EXPECT_TRUE(pilot(bird)->isActivelyFlying());
    EXPECT_GT(pilot(bird)->direction().x, 0.0f) << "toward the target, through the wall";
}

// --- Steering ---

TEST_F(Creatures, SteeringTurnsTheTargetIntoPilotIntent)
{
    struct Case {
        const char* what;
        std::string flight;
        glm::vec2 target;
        glm::vec2 velocity;
        bool flyingBefore;
        bool flyingAfter;
        glm::vec2 direction; // (9, 9): left as it was
    };
    // The sentinel (9, 9) is set as the direction before each steer, so a case that leaves the
    // direction alone still reads (9, 9).
    const glm::vec2 kept(9.0f, 9.0f);
    // waitingDistance 5 backs off from a target 3 away and closes in on one 6 away. idleDistance
    // 10 stops a flyer at 7.9, leaves both a flying and a resting one as they are at 9, and flies
    // at 10.1. A velocity away from the target stops the flight. A sideways velocity gives the
    // direction (0.9, 0).
    const Case cases[] = {
        {"waiting 5, 3 away: backs off", "waitingDistance=\"5\"", {3, 0}, {0, 0}, false, true, {-1, 0}},
        {"waiting 5, 6 away: closes in", "waitingDistance=\"5\"", {6, 0}, {0, 0}, false, true, {1, 0}},
        {"idle 10 at 7.9 flying: stops", "idleDistance=\"10\"", {7.9f, 0}, {0, 0}, true, false, kept},
        {"idle 10 at 9: unchanged", "idleDistance=\"10\"", {9, 0}, {0, 0}, true, true, kept},
        {"idle 10 at 9 resting: unchanged", "idleDistance=\"10\"", {9, 0}, {0, 0}, false, false, kept},
        {"idle 10 at 10.1: flies", "idleDistance=\"10\"", {10.1f, 0}, {0, 0}, false, true, {1, 0}},
        {"flying the opposite way: stops", "", {30, 0}, {-30, 0}, true, false, kept},
        {"at right angles: 0.9", "", {30, 0}, {0, 30}, false, true, {0.9f, 0}},
    };
    // One grid serves every case; each case makes a fresh bird at the origin and destroys it
    // afterwards.
    makeGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* bird = flyer("bird", glm::vec2(0.0f), c.flight);
        // The flying flag, the sentinel direction, the target and the velocity are all set before
        // the single steer that reads them.
        pilot(bird)->setIsActivelyFlying(c.flyingBefore);
        pilot(bird)->setDirection(kept);
        flight(bird)->setTarget(c.target);
        setVelocity(bird, c.velocity);
        steer(bird);
        EXPECT_EQ(pilot(bird)->isActivelyFlying(), c.flyingAfter);
        EXPECT_NEAR(pilot(bird)->direction().x, c.direction.x, 1e-3f);
        EXPECT_NEAR(pilot(bird)->direction().y, c.direction.y, 1e-3f);
        Singleton<NodeManager>::instance()->destroy(bird, false);
    }
}

TEST_F(Creatures, TheLastWayPointIsReplacedByTheTarget)
{
    // Wall at x = 30 between the bird and a target at (50, 3), more than 60 units from nothing but
    // blocked, so a path is asked for.
    addBlock("wall", glm::vec2(30.0f, 0.0f), glm::vec2(1.0f, 10.0f));
    makeGrid();
    Node* bird = flyer("bird", glm::vec2(0.0f), "");
    flight(bird)->setTarget(glm::vec2(50.0f, 3.0f));
    Pathfinder* finder = bird->getComponent<Pathfinder>();
    ASSERT_EQ(finder->toPosition(), glm::vec2(50.0f, 3.0f)) << "a path was asked for";
    // The answer: from here, beside the wall's end, then near the target.
    finder->wayPoints() = {glm::vec2(0.0f), glm::vec2(30.0f, 14.0f), glm::vec2(50.0f, 4.0f)};
    finder->setFoundPath(true);
    steer(bird);
    EXPECT_EQ(flight(bird)->steeringPoint(), glm::vec2(30.0f, 14.0f)) << "the start is passed over";
    // Near (30, 14) the bird moves on, and the steering point becomes the exact target (50, 3)
    // rather than the last way point (50, 4).
    bird->setPosition(glm::vec2(29.0f, 13.0f));
    steer(bird);
    EXPECT_EQ(flight(bird)->steeringPoint(), glm::vec2(50.0f, 3.0f)) << "the target, not the last way point";
}

// --- Housing ---

class Housings : public Creatures {
protected:
    // The nest: a sensor box of half size 5 at the origin with a trigger.
    void SetUp() override
    {
        Creatures::SetUp();
        nest = make("nest");
        addBody(nest, b2_staticBody);
        addBox(nest, glm::vec2(5.0f), "collisionCategory=\"creature\" collisionMask=\"player\"");
        addXml<Trigger>(nest, "<Trigger/>");
        housing = addXml<Housing>(nest, "<Housing/>");
        build(nest);
        loaded(nest);
        // The payload of firstIntruderLeft is the successor's Box2dFixture, or null when no
        // intruder remains; onFirstLeft counts each raise and keeps the payload's owner.
        Singleton<EventManager>::instance()->getEvent("nest", CreatureEvents::firstIntruderLeft)
            ->connectMethod<Housings, &Housings::onFirstLeft>(this);
    }
    void onFirstLeft(void* fixture)
    {
        ++raised;
        // lastPayload is null when the event carries no fixture.
        lastPayload = fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
    }
    // A visitor far away. With a far fixture, its first fixture component
    // lies 20 units aside, so that only its second one touches the nest.
    Node* visitor(const char* name, bool farFixture = false)
    {
        // Visitors start at (50, 0), well outside the nest box, which reaches 5 units from the
        // origin. A far fixture is added before the box, so it is the first fixture component; at
        // (1, 1) it spans x 21 to 22 and only the box touches the nest.
        Node* node = make(name);
        node->setPosition(glm::vec2(50.0f, 0.0f));
        addBody(node)->body()->SetGravityScale(0.0f);
        if (farFixture) {
            const std::string aside = addOutline(node, "20 -0.5, 21 -0.5, 21 0.5, 20 0.5");
            addFixture(node, "<Box2dFixture shapeType=\"polygon\"" + pathAttribute(aside) +
                                 " collisionCategory=\"player\" collisionMask=\"creature\"/>");
        }
        addBox(node, glm::vec2(0.5f), "collisionCategory=\"player\" collisionMask=\"creature\"");
        build(node);
        loaded(node);
        return node;
    }
    static void moveTo(Node* node, glm::vec2 at)
    {
        // Teleports the body, then runs two engine ticks so the contact and the trigger's report
        // are handled before the caller checks the housing.
        node->getComponent<Box2dBody>()->body()->SetTransform(b2Vec2(at.x, at.y), 0.0f);
        TestSupport::engineTick(2);
    }

    Node* nest = nullptr;
    Housing* housing = nullptr;
    int raised = 0;
    Node* lastPayload = nullptr;
};

TEST_F(Housings, TheFirstIntruderIsHandedOnOnlyWhenItLeaves)
{
    Node* a = visitor("a");
    Node* b = visitor("b", true);
    // a enters first at the origin, then b at (1, 1).
    moveTo(a, glm::vec2(0.0f));
    moveTo(b, glm::vec2(1.0f, 1.0f));
    EXPECT_TRUE(housing->hasIntruders());
    EXPECT_EQ(housing->firstIntruder(), a) << "a later one never replaces it";

    // a leaving hands the nest on to b, and the event is raised once with b as the payload.
    moveTo(a, glm::vec2(50.0f, 0.0f));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(lastPayload, b);
    EXPECT_EQ(housing->firstIntruder(), b);
    // B touches with its second fixture but is announced by its first: it is
    // still recognised when it leaves.
    moveTo(b, glm::vec2(50.0f, 20.0f));
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(lastPayload, nullptr);
    EXPECT_FALSE(housing->hasIntruders());
}

TEST_F(Housings, TheSuccessorOfTheFirstIntruderIsTheOneInsideLongest)
{
    // Visitors made in the order a, b, c; the one that entered earliest of
    // those still inside follows a, whatever the order they were made in.
    const struct {
        const char* entering;
        const char* successor;
    } cases[] = {{"abc", "b"}, {"acb", "c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entering);
        // Three fresh visitors per case; the handle check shows that b was made before c, so the
        // acb case proves that entry order, not creation order, picks the successor.
        Node* visitors[3] = {visitor("a"), visitor("b"), visitor("c")};
        ASSERT_LT(visitors[1]->handle, visitors[2]->handle) << "made in order";
        // raised is reset, since an earlier case raised the event once.
        raised = 0;
        float y = 0.0f;
        // Each letter maps to its visitor and is placed 0.5 higher than the one before, at y 0,
        // 0.5 and 1, all inside the nest box.
        for (const char* name = c.entering; *name; ++name, y += 0.5f)
            moveTo(visitors[*name - 'a'], glm::vec2(0.0f, y));
        ASSERT_EQ(housing->firstIntruder(), visitors[0]);
        moveTo(visitors[0], glm::vec2(50.0f, 0.0f));
        EXPECT_EQ(raised, 1);
        Node* expected = visitors[*c.successor - 'a'];
        EXPECT_EQ(lastPayload, expected);
        EXPECT_EQ(housing->firstIntruder(), expected);
        // All three visitors are destroyed and one tick runs before the next case makes new ones
        // with the same names.
        for (Node* node : visitors)
            Singleton<NodeManager>::instance()->destroy(node, false);
        TestSupport::engineTick();
    }
}

TEST_F(Housings, ALaterIntruderLeavingFirstRaisesNothingAndADestroyedFirstReadsAsNone)
{
    Node* a = visitor("a");
    Node* b = visitor("b");
    moveTo(a, glm::vec2(0.0f));
    moveTo(b, glm::vec2(1.0f, 1.0f));
    // b enters after a and leaves first, which raises nothing and leaves a as the first intruder.
    moveTo(b, glm::vec2(50.0f, 20.0f));
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(housing->firstIntruder(), a);
    // Destroying a while it is inside makes the first intruder read as none.
    Singleton<NodeManager>::instance()->destroy(a, false);
    EXPECT_EQ(housing->firstIntruder(), nullptr);
}

TEST_F(Housings, ADwellerIsAlarmedByItsHousingAndSentHome)
{
    // The nest is at the origin, so "sent home" means a flight target of (0, 0), which overrides
    // the target "7 7" given in the XML.
    nest->setPosition(glm::vec2(0.0f, 0.0f));
    Node* bird = make("dweller");
    bird->setPosition(glm::vec2(40.0f, 0.0f));
    TestSupport::addFromXml<Pilot>(bird, "<Pilot/>");
    auto* brain = addXml<CreatureBrain>(bird, "<CreatureBrain/>");
    auto* dweller = addXml<Dweller>(bird, "<Dweller housingName=\"nest\"/>");
    TestSupport::addFromXml<FlyToPosition>(bird, "<FlyToPosition target=\"7 7\"/>");
    build(bird);
    loaded(bird);
    started(bird);
    EXPECT_EQ(dweller->housingNode(), nest);
    EXPECT_EQ(flight(bird)->target(), glm::vec2(0.0f)) << "sent home";

    Node* a = visitor("a");
    // The intruder's report reaches the brain after one more tick, which puts it in alarm with "a"
    // as the first visitor.
    moveTo(a, glm::vec2(0.0f));
    TestSupport::engineTick();
    EXPECT_STREQ(brain->currentStateName(), "alarm");
    EXPECT_STREQ(dweller->firstVisitorName(), "a");
    // The target is moved off home so that the return to routine must visibly reset it to (0, 0).
    flight(bird)->setTarget(glm::vec2(9.0f, 9.0f));
    moveTo(a, glm::vec2(50.0f, 0.0f));
    TestSupport::engineTick();
    EXPECT_STREQ(brain->currentStateName(), "routine");
    EXPECT_EQ(flight(bird)->target(), glm::vec2(0.0f)) << "home again on the way back to routine";

}

TEST_F(Housings, AMissingBrainPilotOrFlightIsNamedOnceAndLeavesTheBehaviourInert)
{
    LogCapture log;
    // A dweller without a brain: bound, but never alarmed.
    Node* lone = make("lone");
    TestSupport::addFromXml<Pilot>(lone, "<Pilot/>");
    TestSupport::addFromXml<FlyToPosition>(lone, "<FlyToPosition/>");
    addXml<Dweller>(lone, "<Dweller housingName=\"nest\"/>");
    build(lone);
    loaded(lone);
    EXPECT_TRUE(log.contains("Dweller on node lone: no CreatureBrain on the node")) << log.text();

    // A flight without a pilot steers nothing.
    log.clear();
    // A flight with a target but no Pilot is logged at load; the tick afterwards runs its update
    // without a pilot.
    Node* blind = make("blind");
    TestSupport::addFromXml<FlyToPosition>(blind, "<FlyToPosition target=\"30 0\"/>");
    build(blind);
    loaded(blind);
    EXPECT_TRUE(log.contains("FlyToPosition on node blind: no Pilot on the node")) << log.text();
    TestSupport::engineTick();

    // A chase and a dweller without a flight: one line each, however often
    // they are asked.
    log.clear();
    // The chase targets the node "nest" and the dweller lives there, but there is no FlyToPosition
    // on the node. goHome is called twice so that the check below proves a single log line: the
    // first and last finds coincide.
    Node* ground = make("ground");
    addXml<CatchTarget>(ground, "<CatchTarget target=\"nest\"/>");
    addXml<Dweller>(ground, "<Dweller housingName=\"nest\"/>");
    build(ground);
    loaded(ground);
    TestSupport::engineTick();
    ground->getComponent<Dweller>()->goHome(nullptr);
    ground->getComponent<Dweller>()->goHome(nullptr);
    EXPECT_TRUE(log.contains("CatchTarget on node ground: no FlyToPosition on the node")) << log.text();
    const std::string text = log.text();
    const std::string line = "Dweller on node ground: no FlyToPosition";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "once";
}

// --- Chase ---

class Chase : public Creatures {
protected:
    // Prey in the player category that collides only with the environment; its velocity is set
    // after the loaded stage, once its body exists.
    Node* prey(glm::vec2 at, glm::vec2 velocity)
    {
        Node* node = make("prey");
        node->setPosition(at);
        addBody(node)->body()->SetGravityScale(0.0f);
        addBox(node, glm::vec2(0.5f), "collisionCategory=\"player\" collisionMask=\"environment\"");
        build(node);
        loaded(node);
        setVelocity(node, velocity);
        return node;
    }
    // The hunter is a flyer at the origin with no path finder and the given CatchTarget XML.
    Node* hunter(const std::string& catchXml, const std::string& flightXml = "")
    {
        return flyer("hunter", glm::vec2(0.0f), flightXml, false, catchXml);
    }
    static CatchTarget* chase(Node* node) { return node->getComponent<CatchTarget>(); }
};

TEST_F(Chase, ReachIsStrictlyCloserThanTheDistance)
{
    // Prey 0.9 away counts as reached; moved to exactly 1.0 it does not, since reach needs a
    // distance strictly below the threshold.
    Node* target = prey(glm::vec2(0.9f, 0.0f), glm::vec2(0.0f));
    Node* h = hunter("<CatchTarget target=\"prey\"/>");
    EXPECT_TRUE(chase(h)->active());
    chase(h)->update(UPDATE_1);
    EXPECT_TRUE(chase(h)->targetReached());
    target->setPosition(glm::vec2(1.0f, 0.0f));
    chase(h)->update(UPDATE_1);
    EXPECT_FALSE(chase(h)->targetReached());
    // Clearing the target makes the chase inactive.
    chase(h)->setTarget(nullptr);
    EXPECT_FALSE(chase(h)->active()) << "no target, no chase";
}

TEST_F(Chase, AFleeingTargetIsAimedAtWithTheMoodTurningTheApproach)
{
    // The first seed is for the hunter's intelligence draw; with the range 1 to 1, any draw gives
    // 1.
    std::srand(1234);
    prey(glm::vec2(20.0f, 0.0f), glm::vec2(50.0f, 0.0f)); // faster than 42.43, straight away
    Node* h = hunter("<CatchTarget target=\"prey\" intelligenceRange=\"1 1\"/>");
    // The draws: the intelligence (a range of one value), then the mood.
    std::srand(99);
    const float u = static_cast<float>(std::rand()) / 2147483647.0f;
    const float mood = (2.0f * u - 1.0f) * 15.0f;
    std::srand(99);
    // The frame step is set before the update so that the mood is drawn in this update.
    steps.step = 1.0 / 60.0;
    chase(h)->update(UPDATE_1);
    EXPECT_FLOAT_EQ(chase(h)->moodAngle(), mood);
    const glm::vec2 aim = flight(h)->target();
    // The prey outruns the hunter, so the aim is its present position, 20 units away, turned about
    // the hunter by the mood; 0.0174533 converts degrees to radians.
    EXPECT_NEAR(glm::length(aim), 20.0f, 1e-3f) << "turned about the creature";
    EXPECT_NEAR(std::atan2(aim.y, aim.x), mood * 0.0174533f, 1e-4f);
}

TEST_F(Chase, TheLookAheadIsClampedAndAWaitingDistanceAimsStraight)
{
    // The prey crosses at 41 units a second, 10 units in front; its predicted position is clamped
    // to three times the present distance, 30 units, and lies ahead of it in y.
    prey(glm::vec2(10.0f, 0.0f), glm::vec2(0.0f, 41.0f)); // crossing fast in front
    Node* h = hunter("<CatchTarget target=\"prey\" intelligenceRange=\"1 1\"/>");
    chase(h)->update(UPDATE_1);
    const glm::vec2 aim = flight(h)->target();
    EXPECT_NEAR(glm::length(aim), 30.0f, 1e-3f) << "three times the present distance";
    EXPECT_GT(aim.y, 0.0f) << "ahead of the target";

    // With a saved waiting distance, the aim is the prey's present position (10, 0), without any
    // look-ahead.
    flight(h)->setSavedWaitingDistance(8.0f);
    chase(h)->update(UPDATE_1);
    EXPECT_EQ(flight(h)->target(), glm::vec2(10.0f, 0.0f));
}

TEST_F(Chase, TheIntelligenceIsDrawnFromItsRange)
{
    prey(glm::vec2(10.0f, 0.0f), glm::vec2(0.0f));
    // The value drawn after seeding 7 is the first one the hunter draws on creation, so with the
    // range 0.2 to 0.6 the intelligence is 0.2 + u × 0.4.
    std::srand(7);
    const float u = static_cast<float>(std::rand()) / 2147483647.0f;
    std::srand(7);
    Node* h = hunter("<CatchTarget target=\"prey\" intelligenceRange=\"0.2 0.6\"/>");
    EXPECT_FLOAT_EQ(chase(h)->intelligence(), 0.2f + u * 0.4f);
}

// A housing read from level data while the level loads spawns its dwellers
// at its tree stage: each of them goes through the later stages with the
// rest of the level, once, not again from the spawn.
TEST_F(Creatures, DwellersSpawnedWhileTheLevelLoadsGoThroughEachStageOnce)
{
    DwellerStageProbe::stages().clear();
    TiXmlDocument templatesXml;
    // The template "probeBird" is parsed into the "global" scope, carrying the stage probe
    // alongside a brain, a dweller and a flight.
    templatesXml.Parse(R"(<templates><node templateName="probeBird">
        <Pilot/><CreatureBrain/><Dweller/><FlyToPosition/><DwellerStageProbe/>
        </node></templates>)");
    ASSERT_NE(templatesXml.RootElement(), nullptr);
    Singleton<TemplateManager>::instance()->parseScene(templatesXml.RootElement()->FirstChildElement(), "global");

    NodeManager* nodes = Singleton<NodeManager>::instance();
    nodes->setSceneState(0);
    TiXmlDocument level;
    level.Parse(R"(<node name="den" position="3 4"><Housing/><Spawner templateName="probeBird" amount="3"/></node>)");
    ASSERT_NE(level.RootElement(), nullptr);
    Node* den = nodes->create("den", "level");
    // Loading the den's tree runs its Spawner, which makes three probeBirds while the tree is
    // read.
    den->loadFromXml(level.RootElement(), "level");
    ComponentManager* components = Singleton<ComponentManager>::instance();
    // Stages 3 and 4 for the whole scene, as a level load runs them, spawned birds included.
    components->levelLoaded();
    components->levelStarts();

    ASSERT_EQ(DwellerStageProbe::stages().size(), 3u) << "the spawner made three";
    for (const auto& [handle, stages] : DwellerStageProbe::stages()) {
        // Exactly one of each of the four stages per bird; a second pass from the spawn would show
        // a count of 2.
        EXPECT_EQ(stages, (std::map<int, int>{{INIT_DEF_APPLIED, 1}, {INIT_TREE_BUILT, 1}, {INIT_LEVEL_LOADED, 1},
                                              {INIT_LEVEL_STARTED, 1}}));
        Node* bird = nodes->getNode(handle);
        ASSERT_NE(bird, nullptr);
        EXPECT_EQ(bird->getComponent<Dweller>()->housingNode(), den);
        EXPECT_STREQ(bird->getComponent<CreatureBrain>()->currentStateName(), "routine");
        // Home is the den's position (3, 4).
        EXPECT_EQ(flight(bird)->target(), glm::vec2(3.0f, 4.0f)) << "sent home";
    }
}

// --- Destroyed mid-level ---

TEST_F(Housings, NothingOfADestroyedCreatureRunsByItsEventsOrTasks)
{
    Node* bird = make("dweller");
    TestSupport::addFromXml<Pilot>(bird, "<Pilot/>");
    addXml<CreatureBrain>(bird, "<CreatureBrain/>");
    addXml<Dweller>(bird, "<Dweller housingName=\"nest\"/>");
    // A full dweller with a Firefighter, plus a tail chasing it, so the dweller's brain, flight
    // and housing all hold connections and a task before the destroy.
    addXml<Firefighter>(bird, "<Firefighter/>");
    TestSupport::addFromXml<FlyToPosition>(bird, "<FlyToPosition/>");
    build(bird);
    loaded(bird);
    started(bird);
    Node* tail = flyer("tail", glm::vec2(5.0f, 0.0f), "", false, "<CatchTarget target=\"dweller\"/>");
    const PoolHandle stopTask = flight(bird)->stopTask();
    // The flight's stop task exists before the destroy, so its invalidity afterwards shows it went
    // with the bird.
    ASSERT_TRUE(tasks()->isValid(stopTask));

    NodeManager* nodes = Singleton<NodeManager>::instance();
    nodes->destroy(bird, false);
    nodes->destroy(tail, false);
    // The nest goes too, so its trigger and ignition events must also be left with no connections.
    nodes->destroy(nest, false);
    EXPECT_FALSE(tasks()->isValid(stopTask)) << "the flight's task went with it";

    EventManager* events = Singleton<EventManager>::instance();
    for (const char* name : {EnvironmentEvents::enterRoutine, CreatureEvents::enterAccomplished})
        EXPECT_EQ(events->getEvent("dweller", name)->connectionCount(), 0u) << name;
    for (const char* name : {TriggerEvents::enter, TriggerEvents::leave, BirdEvents::ignition, EnvironmentEvents::extinction})
        EXPECT_EQ(events->getEvent("nest", name)->connectionCount(), 0u) << name;
    // Events and due tasks after the destroy must reach nothing of the creatures; there is no
    // assertion after this point, so a failure here shows as a crash.
    events->emitEvent("dweller", EnvironmentEvents::enterRoutine, nullptr);
    events->emitEvent("nest", TriggerEvents::enter, nullptr);
    events->emitEvent(LifeEvents::respawnStarted, nullptr);
    runTasksAt(10.0f);
}

} // namespace
