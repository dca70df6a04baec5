// Moves run by the action manager in game time (one leg, back and forth with
// flips, started by events, stopped by deactivation, gone with their node)
// and followers that hold a node at another's position every tick.
#include "components/box2d/PhysicsFixture.h"

#include "components/spatial/Move.h"
#include "components/spatial/MoveAlong.h"
#include "core/actions/ActionManager.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"

#include <box2d/b2_body.h>

#include <gtest/gtest.h>

#include <string>

using namespace VRN;

namespace {

// Absolute tolerance for each float check in this file.
constexpr float kTolerance = 1e-3f;

// Evaluates the actual value once into a local, so an expression such as position() runs a single
// time, then checks x and y separately; the do-while(0) wrapper makes the macro one statement
// after an if or else.
#define EXPECT_VEC2_NEAR(actual, ex, ey)                                                                               \
    do {                                                                                                               \
        const glm::vec2 value_ = (actual);                                                                             \
        EXPECT_NEAR(value_.x, (ex), kTolerance);                                                                       \
        EXPECT_NEAR(value_.y, (ey), kTolerance);                                                                       \
    } while (0)

// Physics fixture whose tests drive the action manager through a manual game clock. Moves advance
// only when frame or run pushes that clock and updates the manager.
class MoveTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // With gravity off, a node's position changes only through the moves and followers under
        // test.
        physics()->setGravity(glm::vec2(0.0f));
        // The action manager is a singleton that outlives each test, so actions left from an
        // earlier test are dropped before this one starts.
        manager()->killAll();
        // An update with no elapsed time lets the manager process the emptied state before the
        // test's first frame.
        frame(0.0f);
    }
    void TearDown() override
    {
        // Empties the shared manager before the fixture's own teardown, so no action from this
        // test is still held when the next test starts.
        manager()->killAll();
        PhysicsFixture::TearDown();
    }

    static ActionManager* manager() { return Singleton<ActionManager>::instance(); }
    // The clock is advanced before the update, so the manager sees the step as elapsed game time.
    void frame(float seconds)
    {
        clock.advance(seconds);
        manager()->update();
    }
    // Frames of 5 ms for the seconds given.
    void run(float seconds)
    {
        // The frame count is rounded to the nearest whole number, so float error in the division
        // cannot drop a frame: run(0.25f) gives 50 frames and run(0.01f) gives 2.
        for (int i = 0, n = int(seconds / 0.005f + 0.5f); i < n; ++i)
            frame(0.005f);
    }

    // The node "platform" with a Move, through the init stages a level load
    // runs, up to the level's start.
    Move* makePlatform(const std::string& moveXml, glm::vec2 scale = glm::vec2(1.0f))
    {
        platform = make("platform");
        platform->setScale(scale);
        auto* move = addXml<Move>(platform, moveXml.c_str());
        build(platform);
        loaded(platform);
        // Nothing may be pending or running between load and start; the move is queued only when
        // INIT_LEVEL_STARTED arrives.
        EXPECT_EQ(manager()->pendingCount() + manager()->runningCount(), 0u) << "nothing moves before the start";
        platform->callInit(nullptr, INIT_LEVEL_STARTED);
        frame(0.0f); // handed over: the first update comes with the next frame
        return move;
    }

    // Runs the UPDATE_4 stage of every component, which is where the followers below are checked.
    static void tick() { Singleton<ComponentManager>::instance()->updateComponents(UPDATE_4); }

    // Game time read by the action manager; only frame() advances it.
    ManualGameClock clock;
    Node* platform = nullptr;
};

TEST_F(MoveTest, OneLegArrivesAfterItsDurationAndStops)
{
    // Offset (3,4) has length 5, so at speed 10 the leg takes 0.5 s: (1.5,2) at 0.25 s, then
    // (3,4), held after the end.
    Move* move = makePlatform(R"(<Move moveBy="3 4" speed="10"/>)");
    run(0.25f);
    EXPECT_VEC2_NEAR(platform->position(), 1.5f, 2.0f);
    run(0.25f);
    EXPECT_VEC2_NEAR(platform->position(), 3.0f, 4.0f);
    run(0.5f);
    EXPECT_VEC2_NEAR(platform->position(), 3.0f, 4.0f);
    EXPECT_FALSE(move->moving());
}

TEST_F(MoveTest, TurningAroundFlipsAtEachEndInACycleOfTwoLegsAndTwoFlips)
{
    // The scale of (2,1) shows each flip as a sign change on x only.
    makePlatform(R"(<Move moveBy="3 4" speed="10" turnAround="true"/>)", glm::vec2(2.0f, 1.0f));
    run(0.5f);
    EXPECT_VEC2_NEAR(platform->position(), 3.0f, 4.0f);
    EXPECT_VEC2_NEAR(platform->scale(), 2.0f, 1.0f);
    // Two 5 ms frames after the 0.5 s leg are enough for the flip to land.
    run(0.01f);
    EXPECT_VEC2_NEAR(platform->scale(), -2.0f, 1.0f);
    run(0.5f);
    EXPECT_VEC2_NEAR(platform->position(), 0.0f, 0.0f);
    run(0.01f);
    EXPECT_VEC2_NEAR(platform->scale(), 2.0f, 1.0f); // one cycle: 1.02 s
    run(0.25f);
    EXPECT_VEC2_NEAR(platform->position(), 1.5f, 2.0f); // and again
}

TEST_F(MoveTest, AZeroOffsetOnlyFlips)
{
    // With no offset and no speed there is no leg to run, so each step of the cycle is a flip
    // within two frames.
    makePlatform(R"(<Move moveBy="0 0" turnAround="true"/>)");
    run(0.01f);
    EXPECT_VEC2_NEAR(platform->scale(), -1.0f, 1.0f);
    run(0.01f);
    EXPECT_VEC2_NEAR(platform->scale(), 1.0f, 1.0f);
    EXPECT_VEC2_NEAR(platform->position(), 0.0f, 0.0f);
}

TEST_F(MoveTest, DeactivatingLeavesTheNodeAndReactivatingMovesAFullLegOn)
{
    // The leg is 10 units at speed 10, which takes 1 s, so after 0.3 s the node stands at x = 3.
    Move* move = makePlatform(R"(<Move moveBy="10 0" speed="10"/>)");
    run(0.3f);
    move->setActive(false);
    run(0.3f);
    EXPECT_VEC2_NEAR(platform->position(), 3.0f, 0.0f);
    move->setActive(true);
    // The reactivated move is handed over on this frame, like the start in makePlatform.
    frame(0.0f);
    run(1.0f);
    // The new leg runs its full 10 units from x = 3, not the 7 that were left of the old leg, so
    // it ends at 13.
    EXPECT_VEC2_NEAR(platform->position(), 13.0f, 0.0f);
}

// Each leg runs from where the node stands when it begins: two started in
// one frame both run (to the same point), one started after the other ended
// goes on from there.
TEST_F(MoveTest, EachStartEventAddsAMove)
{
    // Length 2 at speed 4 makes each leg 0.5 s long.
    Move* move = makePlatform(R"(<Move moveBy="2 0" speed="4" startEventName="block.push"/>)");
    run(0.5f);
    EXPECT_VEC2_NEAR(platform->position(), 0.0f, 0.0f); // waits for its event
    move->setActive(true);
    // With a start event set, setActive(true) queues nothing.
    EXPECT_EQ(manager()->pendingCount(), 0u) << "activation starts nothing with a start event";
    EventManager* events = Singleton<EventManager>::instance();
    events->emitEvent("block.push", nullptr);
    events->emitEvent("block.push", nullptr);
    frame(0.0f);
    EXPECT_EQ(move->runningMoves(), 2u);
    run(0.5f);
    // One frame beyond the 0.5 s leg lets both moves end before they are counted.
    frame(0.01f);
    EXPECT_VEC2_NEAR(platform->position(), 2.0f, 0.0f);
    EXPECT_EQ(move->runningMoves(), 0u);
    // This leg starts from x = 2, where the first two left the node, and so ends at 4.
    events->emitEvent("block.push", nullptr);
    frame(0.0f);
    run(0.5f);
    EXPECT_VEC2_NEAR(platform->position(), 4.0f, 0.0f); // the next push adds its leg
}

TEST_F(MoveTest, ASpeedOfZeroMovesNothingWithALogLine)
{
    LogCapture log;
    // The log line is written while the platform is set up, before any frame runs.
    Move* move = makePlatform(R"(<Move moveBy="3 4" speed="0"/>)");
    EXPECT_TRUE(log.contains("speed 0 moves nothing")) << log.text();
    EXPECT_FALSE(move->moving());
    run(1.0f);
    EXPECT_VEC2_NEAR(platform->position(), 0.0f, 0.0f);
}

TEST_F(MoveTest, AMoveEndsWithItsComponent)
{
    // A 3 unit leg at speed 1 lasts 3 s, so the move is still running after 0.5 s.
    makePlatform(R"(<Move moveBy="3 0" speed="1" turnAround="true"/>)");
    run(0.5f);
    EXPECT_EQ(manager()->runningCount(), 1u);
    Singleton<NodeManager>::instance()->destroy(platform, true);
    // Running actions are counted only after two frames that follow the destroy.
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(manager()->runningCount(), 0u);
}

// ---- Move along ------------------------------------------------------------------------

TEST_F(MoveTest, AFollowerIsHeldAtItsTargetPlusTheOffsetEveryTick)
{
    // The carrier is named "a" so that target="a" finds it.
    Node* carrier = make("a");
    carrier->setPosition(glm::vec2(10.0f, 5.0f));
    Node* rider = make("rider");
    auto* along = addXml<MoveAlong>(rider, R"(<MoveAlong target="a" offset="0 2"/>)");
    build(rider);
    loaded(rider);
    EXPECT_EQ(along->targetNode(), carrier);
    tick();
    // Carrier (10,5) plus offset (0,2) gives (10,7).
    EXPECT_VEC2_NEAR(rider->position(), 10.0f, 7.0f);
    carrier->setPosition(glm::vec2(-3.0f, 0.0f));
    tick();
    EXPECT_VEC2_NEAR(rider->position(), -3.0f, 2.0f);

    Singleton<NodeManager>::instance()->destroy(carrier, true);
    make("b"); // may take the freed slot
    // The follower must not attach to "b", even if "b" reuses the destroyed node's slot; it stays
    // at its last position.
    tick();
    EXPECT_EQ(along->targetNode(), nullptr) << "a destroyed target is dropped";
    EXPECT_VEC2_NEAR(rider->position(), -3.0f, 2.0f);
}

TEST_F(MoveTest, TrackParentFollowsTheParentsOwnPosition)
{
    Node* parent = make("cart");
    parent->setPosition(glm::vec2(4.0f, 1.0f));
    Node* child = make("load", parent);
    // trackParent takes the parent as target, with no name: (4,1) plus (1,1) gives (5,2).
    auto* along = addXml<MoveAlong>(child, R"(<MoveAlong trackParent="true" offset="1 1"/>)");
    build(parent);
    loaded(parent);
    EXPECT_EQ(along->targetNode(), parent);
    tick();
    EXPECT_VEC2_NEAR(child->position(), 5.0f, 2.0f);
}

TEST_F(MoveTest, StartAndStopEventsSwitchTheFollowing)
{
    Node* carrier = make("a");
    Node* rider = make("rider");
    addXml<MoveAlong>(rider, R"(<MoveAlong target="a" startEventName="go" stopEventName="halt"/>)");
    build(rider);
    loaded(rider);
    carrier->setPosition(glm::vec2(1.0f, 0.0f));
    // Same stage as tick(); before the "go" event the rider does not follow.
    Singleton<ComponentManager>::instance()->updateComponents(UPDATE_4);
    EXPECT_VEC2_NEAR(rider->position(), 0.0f, 0.0f); // waits for its start event
    EventManager* events = Singleton<EventManager>::instance();
    events->emitEvent("go", nullptr);
    tick();
    EXPECT_VEC2_NEAR(rider->position(), 1.0f, 0.0f);
    events->emitEvent("halt", nullptr);
    // The carrier moves after "halt", so a rider that kept following would reach x = 2.
    carrier->setPosition(glm::vec2(2.0f, 0.0f));
    tick();
    EXPECT_VEC2_NEAR(rider->position(), 1.0f, 0.0f); // stays where it was left
    carrier->setPosition(glm::vec2(5.0f, 5.0f));
    events->emitEvent("go", nullptr);
    tick();
    EXPECT_VEC2_NEAR(rider->position(), 5.0f, 5.0f); // jumps to the target
}

TEST_F(MoveTest, AFollowedBodyKeepsItsAngleAndIsWokenEveryTick)
{
    Node* carrier = make("a");
    carrier->setPosition(glm::vec2(3.0f, 0.0f));
    Node* crate = make("crate");
    // A starting angle of 0.5 makes it visible whether following resets the body's angle.
    crate->setRotation(0.5f);
    Box2dBody* body = addBody(crate);
    addBox(crate, glm::vec2(0.5f));
    addXml<MoveAlong>(crate, R"(<MoveAlong target="a" offset="0 1"/>)");
    build(crate);
    loaded(crate);
    for (int i = 0; i < 3; ++i) {
        // The body is put to sleep before each tick, so only the follower can have woken it before
        // the physics step checks it.
        body->body()->SetAwake(false);
        tick();
        physics()->update(1.0f / 300.0f);
        EXPECT_TRUE(body->body()->IsAwake());
    }
    // Position (3,0) plus offset (0,1), with the angle left at 0.5.
    EXPECT_NEAR(body->body()->GetPosition().x, 3.0f, kTolerance);
    EXPECT_NEAR(body->body()->GetPosition().y, 1.0f, kTolerance);
    EXPECT_NEAR(body->body()->GetAngle(), 0.5f, kTolerance);
}

} // namespace
