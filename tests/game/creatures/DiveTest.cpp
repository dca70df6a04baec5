// The big fish that dives when grabbed, on small scenes configured from XML:
// its timed and forced turns, where its legs aim, how targets are lifted out
// of rock and kept below the surface, the rise when let go, and which
// contacts turn it.
#include "components/box2d/GridFixture.h"

#include "bird/Pilot.h"
#include "components/box2d/Box2dManager.h"
#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "core/EventManager.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/CreatureEvents.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/fish/DiveOnGrabbed.h"
#include "creatures/fish/OrientToVelocity.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <string>

using namespace VRN;
using namespace VarnelGames;

namespace {

// Each test builds its scene through the grid fixture's helpers and sets time by hand through the
// task clock, so scheduled turns fire only when at() moves the clock and runs the task manager.
class Dive : public GridFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // The category names must be configured before loadConfiguration reads them; rocks and
        // ramps use environment and the carp uses fish.
        configure(R"(<config><collisionCategories><environment value="1"/><fish value="3"/>
            <water value="4"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        camera->setWorldFrame(glm::vec4(-100.0f, -100.0f, 200.0f, 200.0f));
        // The task clock is started here and stopped in TearDown before the grid fixture is torn
        // down, the reverse of SetUp's order.
        startTaskClock(tasks(), 64);
    }
    void TearDown() override
    {
        stopTaskClock(tasks());
        GridFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    // Sets the task clock and the fixture's clock to the same time, then updates the tasks so
    // anything due by then runs; tests comparing turns at 1.19 and 1.21 rely on both clocks
    // agreeing.
    void at(float time)
    {
        TaskClock::clock() = time;
        GridFixture::clock.now = time;
        tasks()->update();
    }

    // A static box centred at center with half extents half, for example center (5, 0.75) and half
    // (4, 6.75) span x 1 to 9 and y -6 to 7.5.
    void rock(glm::vec2 center, glm::vec2 half)
    {
        Node* node = make("rock");
        node->setPosition(center);
        addBody(node, b2_staticBody);
        addBox(node, half, "collisionCategory=\"environment\"");
        build(node);
        loaded(node);
    }
    // Tests that skip this get no collision grid, which is the path that logs "no reachable dive
    // target".
    void grid()
    {
        Node* node = make("collisionGrid");
        TestSupport::addFromXml<CollisionGrid>(node, "<CollisionGrid cellSize=\"2\"/>");
        TestSupport::addFromXml<AStar>(node, "<AStar/>");
        build(node);
        loaded(node);
    }
    // The carp's components in the order of its template, without gravity,
    // with the bird "hoopoe" (a pilot) in the scene; in a lake whose surface
    // lies at `surface` unless that is NaN.
    DiveOnGrabbed* carp(const std::string& dive, float surface = 40.0f, float depth = 60.0f)
    {
        Node* bird = make("hoopoe");
        // The hoopoe starts with isGrabbing true; the let-go test clears that property to end the
        // grab.
        hoopoe = TestSupport::addFromXml<Pilot>(bird, "<Pilot isGrabbing=\"true\"/>");
        node = make("carp");
        pilot = addXml<Pilot>(node, "<Pilot/>");
        addBody(node);
        addBox(node, glm::vec2(0.5f), "density=\"1\" collisionCategory=\"fish\"");
        // Gravity is off so the fish stays where a test places it between steps.
        node->getComponent<Box2dBody>()->body()->SetGravityScale(0.0f);
        // The dive string is spliced in as raw attributes, so callers pass text like
        // turnAroundPause="0.3 5" or an empty string.
        auto* d = addXml<DiveOnGrabbed>(node, ("<DiveOnGrabbed " + dive + "/>").c_str());
        fly = addXml<FlyToPosition>(node, "<FlyToPosition/>");
        addXml<Pathfinder>(node, "<Pathfinder/>");
        buoyancy = addXml<Buoyancy>(node, "<Buoyancy/>");
        brain = addXml<CreatureBrain>(node, "<CreatureBrain/>");
        // The threshold starts at 2; the dive raises it to 5 and routine puts 2 back, as the tests
        // check.
        orienter = addXml<OrientToVelocity>(node, R"(<OrientToVelocity autoFlip="true" flipThreshold="2"/>)");
        build(bird);
        build(node);
        loaded(bird);
        loaded(node);
        // The carp is initialised as at level start only after both it and the bird are built and
        // loaded.
        node->callInit(nullptr, INIT_LEVEL_STARTED);
        // A NaN surface builds no lake, so buoyancy is never told of any water, which the "no
        // water" case depends on.
        if (!std::isnan(surface)) {
            Node* lake = make("lake");
            water = TestSupport::addFromXml<Water>(lake, "<Water/>");
            water->setSurface(surface);
            water->setDepth(depth);
            // Buoyancy is told of the water directly, without any contact between the fish and the
            // lake.
            buoyancy->onWaterEntered(water);
        }
        return d;
    }
    // Single stages on purpose: a decision is read before a step moves the fish.
    void think() { brain->update(UPDATE_4); }
    void grab()
    {
        // The event is addressed to the node named "carp", and one brain update is enough to reach
        // zigZag.
        Singleton<EventManager>::instance()->emitEvent("carp", "onFishGrabbed", nullptr);
        think();
    }
    // Set by carp() and read by the tests after it.
    Node* node = nullptr;
    Pilot* pilot = nullptr;
    Pilot* hoopoe = nullptr;
    FlyToPosition* fly = nullptr;
    Buoyancy* buoyancy = nullptr;
    CreatureBrain* brain = nullptr;
    OrientToVelocity* orienter = nullptr;
    Water* water = nullptr;
};

TEST_F(Dive, TimedTurnsStartOnlyAboveThreeTenthsOfASecond)
{
    struct Case {
        const char* pause;
        bool timed;
    };
    // At exactly 0.3 no timed turn is scheduled and at 0.31 one is, so the bound is strict; a
    // forced turn leaves that as it is.
    const Case cases[] = {{"0.3 5", false}, {"0.31 5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        grid();
        DiveOnGrabbed* d = carp(std::string("turnAroundPause=\"") + c.pause + "\"");
        grab();
        ASSERT_STREQ(brain->currentStateName(), "zigZag");
        EXPECT_TRUE(d->active());
        EXPECT_EQ(tasks()->isPending(d->turnAroundTask()), c.timed);
        d->turnAround(true);
        EXPECT_EQ(tasks()->isPending(d->turnAroundTask()), c.timed) << "after a forced turn";
        // Clearing all nodes lets the next case build a fresh grid and carp.
        Singleton<NodeManager>::instance()->deleteAll();
    }
}

TEST_F(Dive, TwoUnforcedTurnsWithinTwoTenthsOfASecondFlipOnce)
{
    grid();
    DiveOnGrabbed* d = carp("");
    grab();
    const int side = d->side();
    at(1.0f);
    Singleton<EventManager>::instance()->emitEvent("carp", CreatureEvents::forceTurnAround, nullptr);
    d->turnAround(false);
    EXPECT_EQ(d->side(), -side);
    // The turn at 1.19 comes 0.19 s after the one at 1.0 and is ignored; the one at 1.21 is 0.21 s
    // after 1.0 but only 0.02 s after 1.19, so it flips, showing that an ignored turn does not
    // restart the window.
    at(1.19f);
    d->turnAround(false);
    EXPECT_EQ(d->side(), -side);
    at(1.21f);
    d->turnAround(false);
    EXPECT_EQ(d->side(), side);
    // Forced turns neither wait nor move the lock.
    d->turnAround(true);
    // Two forced turns flip back to the same side, and the last turn time stays at 1.21.
    d->turnAround(true);
    EXPECT_EQ(d->side(), side);
    EXPECT_FLOAT_EQ(d->lastTurnTime(), 1.21f);
}

TEST_F(Dive, AStillFishDivesRightAlongTheLookDownAngle)
{
    grid();
    DiveOnGrabbed* d = carp(R"(horizontalDistanceRange="5 5")");
    // A zero direction gives a still fish, which dives to side 1.
    pilot->setDirection(glm::vec2(0.0f));
    grab();
    EXPECT_EQ(d->side(), 1);
    EXPECT_NEAR(d->diveTarget().x, 4.698f, 1e-3f);
    EXPECT_NEAR(d->diveTarget().y, -1.710f, 1e-3f);
    EXPECT_EQ(fly->target(), d->diveTarget());
    // While diving, the fly runs at speed factor 3 and the orienter's flip threshold is raised
    // from 2 to 5.
    EXPECT_EQ(fly->speedFactor(), 3.0f);
    EXPECT_EQ(orienter->flipThreshold(), 5.0f);
}

TEST_F(Dive, ATargetInRockIsLiftedOneBufferAboveTheFirstFreeHeight)
{
    // Blocks every cell around the candidate and one buffer above it, not
    // two buffers above.
    rock({5.0f, 0.75f}, {4.0f, 6.75f});
    grid();
    DiveOnGrabbed* d = carp(R"(horizontalDistanceRange="5 5")");
    pilot->setDirection(glm::vec2(1.0f, 0.0f));
    grab();
    EXPECT_NEAR(d->diveTarget().x, 4.698f, 1e-3f);
    // Only y changes: the same x with 18 added to y, so the target is lifted straight up out of
    // the rock.
    EXPECT_NEAR(d->diveTarget().y, -1.710f + 18.0f, 1e-3f);
    EXPECT_EQ(fly->target(), d->diveTarget());
}

TEST_F(Dive, EndlessSearchesEndWithTheCurrentTargetAndOneLineEach)
{
    struct Case {
        const char* what;
        bool withGrid;
        float surface;
        const char* line;
    };
    // Too near the surface on both sides; no grid to reach anything in; a
    // fish in no water at all.
    const Case cases[] = {{"surface", true, 5.0f, "both sides"},
                          {"no grid", false, 40.0f, "no reachable dive target"},
                          {"no water", true, NAN, "no water volume"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case captures its own log, so the single-line check below sees only this case's
        // output.
        LogCapture log;
        if (c.withGrid)
            grid();
        DiveOnGrabbed* d = carp("", c.surface);
        const glm::vec2 before = fly->target();
        grab();
        // Three extra searches must still leave the reason logged just once, which the matching
        // first and last positions check.
        for (int i = 0; i < 3; ++i)
            d->newTarget();
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(log.text().find(c.line), log.text().rfind(c.line)) << "one line";
        // Without water the depth tests are skipped, so the fly goes on following the dive target.
        if (std::isnan(c.surface))
            EXPECT_EQ(fly->target(), d->diveTarget()) << "the depth tests are skipped";
        else
            EXPECT_EQ(fly->target(), before) << "the current target is kept";
        Singleton<NodeManager>::instance()->deleteAll();
    }
}

TEST_F(Dive, OnceDeepNoTargetMayLieShallowerThanTheMinimumDepth)
{
    grid();
    DiveOnGrabbed* d = carp(R"(horizontalDistanceRange="5 5" minDiveDepth="0.5")", 40.0f, 60.0f);
    grab();
    // 10 = 40 - 0.5 * 60: a candidate at y 10.3 passes before the fish was
    // deep and turns it after.
    node->setPosition(glm::vec2(0.0f, 12.0f));
    // Before the fish counts as deep, the candidate is accepted and the fly follows it.
    d->setReachedMinDiveDepth(false);
    d->newTarget();
    EXPECT_EQ(fly->target(), d->diveTarget());
    const int side = d->side();
    // Once deep, the same candidate is rejected and the fish turns to the other side.
    d->setReachedMinDiveDepth(true);
    d->newTarget();
    EXPECT_EQ(d->side(), -side) << "turned, and rejected there too";
}

TEST_F(Dive, LetGoItTurnsItsCourseUpwardUnnormalisedAndRisesToRoutine)
{
    grid();
    DiveOnGrabbed* d = carp("");
    grab();
    // Clearing the bird's isGrabbing property is what releases the carp.
    ASSERT_TRUE(hoopoe->owner->setProperty("Pilot", "isGrabbing", false));
    think();
    // In accomplished the fly is stopped, its speed factor is back to its settings and no timed
    // turn is pending.
    ASSERT_STREQ(brain->currentStateName(), "accomplished");
    EXPECT_FALSE(fly->active());
    EXPECT_EQ(fly->speedFactor(), fly->settings().speedFactor);
    EXPECT_FALSE(tasks()->isPending(d->turnAroundTask()));
    pilot->setDirection(glm::vec2(1.0f, 0.0f));
    d->update(UPDATE_4);
    // 0.98 and 0.02 sum to 1 but give a length of about 0.98, so the upward course is not
    // normalised.
    EXPECT_NEAR(pilot->direction().x, 0.98f, 1e-6f);
    EXPECT_NEAR(pilot->direction().y, 0.02f, 1e-6f);
    // Back above its depth in the water, routine restores the flip threshold.
    buoyancy->owner->setProperty("Buoyancy", "maxBuoyancyDepth", 1e6f);
    think();
    EXPECT_STREQ(brain->currentStateName(), "routine");
    EXPECT_EQ(orienter->flipThreshold(), 2.0f);
    EXPECT_FALSE(d->active());
}

TEST_F(Dive, OnlyFloorsPickANewLegAndOnlySteepContactsTurn)
{
    struct Case {
        float normalY;
        bool sensor;
        bool turns;
        bool newLeg;
    };
    // n.y of the ground under the fish: a wall, a slope it lies on, a floor;
    // a sensing area (a contact without points, so without a normal) is none.
    const Case cases[] = {{0.45f, false, true, false},
                          {0.55f, false, false, false},
                          {0.65f, false, false, true},
                          {0.45f, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normalY << (c.sensor ? " sensor" : ""));
        grid();
        DiveOnGrabbed* d = carp(R"(turnAroundPause="0.3 0.3")");
        grab();
        // A ramp whose top face has the normal, the fish lying flat on it.
        const float angle = std::acos(c.normalY);
        // The ramp is rotated by angle, so its top face normal is (-sin, cos), whose y is the
        // case's normalY.
        const glm::vec2 normal(-std::sin(angle), std::cos(angle));
        Node* ramp = make("ramp");
        addBody(ramp, b2_staticBody);
        addBox(ramp, {10.0f, 1.0f},
               c.sensor ? "collisionCategory=\"environment\" sensor=\"true\"" : "collisionCategory=\"environment\"");
        build(ramp);
        loaded(ramp);
        const glm::vec2 center(30.0f, -30.0f);
        ramp->getComponent<Box2dBody>()->body()->SetTransform(b2Vec2(center.x, center.y), angle);
        // The ramp's half height 1 plus the fish's half size 0.5 is 1.5, so 1.49 along the normal
        // leaves 0.01 of overlap, enough for a touching contact.
        const glm::vec2 on = center + normal * 1.49f;
        node->getComponent<Box2dBody>()->body()->SetTransform(b2Vec2(on.x, on.y), angle);
        node->setPosition(on);
        // A bare solver step makes the contact, handed to the dive by hand.
        world()->Step(1.0f / 300.0f, 8, 3);
        b2Contact* touching = nullptr;
        // The last touching contact in the list is kept.
        for (b2ContactEdge* e = node->getComponent<Box2dBody>()->body()->GetContactList(); e; e = e->next)
            if (e->contact->IsTouching())
                touching = e->contact;
        ASSERT_NE(touching, nullptr);
        // Moving to 5 s puts any earlier turn far outside the 0.2 s window seen above.
        at(5.0f);
        const int side = d->side();
        const glm::vec2 target = d->diveTarget();
        ContactInfo info;
        info.contact = touching;
        info.otherBody = ramp->getComponent<Box2dBody>();
        info.otherFixture = ramp->getComponent<Box2dFixture>();
        d->onBeginContact(&info);
        // Normal y 0.45 turns the fish; 0.55 does nothing; 0.65 only picks a new leg; a sensor at
        // 0.45 does nothing.
        EXPECT_EQ(d->side() != side, c.turns);
        EXPECT_EQ(d->diveTarget() != target, c.turns || c.newLeg);
        Singleton<NodeManager>::instance()->deleteAll();
    }
}

TEST_F(Dive, AGrabberCannotDragADivingFish)
{
    grid();
    carp("");
    Node* other = make("minnow");
    addBody(other);
    addBox(other, glm::vec2(0.5f), "density=\"1\"");
    auto* minnow = addXml<Grabable>(other, "<Grabable/>");
    auto* big = addXml<Grabable>(node, "<Grabable/>");
    Node* bird = make("bird");
    addBody(bird);
    addBox(bird, glm::vec2(0.5f), "density=\"1\"");
    auto* grabber = addXml<Grabber>(bird, "<Grabber/>");
    // Only the minnow and the bird are built here; the carp node was built by carp() before its
    // Grabable was added.
    for (Node* n : {other, bird}) {
        build(n);
        loaded(n);
    }
    EXPECT_FALSE(grabber->canDragTarget()) << "nothing grabbed yet";
    grabber->grabTarget(minnow, glm::vec2(0.0f), true);
    EXPECT_TRUE(grabber->canDragTarget());
    grabber->releaseTarget();
    grabber->grabTarget(big, glm::vec2(0.0f), true);
    // Holding the carp, whose node carries DiveOnGrabbed, makes dragging impossible, while the
    // plain minnow allowed it.
    EXPECT_FALSE(grabber->canDragTarget());
    grabber->releaseTarget();
    EXPECT_FALSE(grabber->canDragTarget()) << "the last one held counts";
}

} // namespace
