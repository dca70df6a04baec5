// The fish on small physics scenes configured from XML: turning toward the
// velocity, the pilot-driven motor, self-steering swimming and roaming back
// and forth.
#include "components/box2d/PhysicsFixture.h"

#include "components/box2d/ContactEvents.h"
#include "core/properties/PropertyBase.h"
#include "bird/Pilot.h"
#include "core/stateMachine/StateMachine.h"
#include "creatures/CreatureBrain.h"
#include "creatures/CreatureEvents.h"
#include "creatures/fish/FishMovement.h"
#include "creatures/fish/OrientToVelocity.h"
#include "creatures/fish/Swim.h"
#include "creatures/fish/SwimBackAndForth.h"
#include "core/actions/ActionManager.h"
#include "core/NodeManager.h"
#include "core/GameClock.h"
#include "environment/Buoyancy.h"
#include "grab/Grabable.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"
#include "support/EngineTick.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <string>

using namespace VRN;
using namespace VarnelGames;

namespace {

constexpr float Pi = 3.14159265358979f;
// One bare solver step, 1/300 s. Velocities read after a single step are divided by it to give a
// per-second change: a change of 0.01 over one step reads as 3.
constexpr float Tick = 1.0f / 300.0f;

// Game time set by hand, the same for the tasks and the components.
class HandClock final : public GameClock {
public:
    // Returns only what a test wrote into `now`. With no frame length and no pausing, game time
    // moves only when a case sets it.
    float currentTime() const override { return now; }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    float now = 0.0f;
};

// Single stages on purpose in this file, where a case reads the motor's
// force or turn, or the strokes' push: these fish are out of any water, where
// their brain's first tick leaves the routine, stopping the motor and adding
// the swim's own push, so the part runs alone, with a bare solver step where
// its force is read back.
class Fish : public PhysicsFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        world()->SetGravity(b2Vec2(0.0f, -9.81f));
        // The task manager goes onto the test's clock before the game clock is installed. TearDown
        // undoes both in the reverse order.
        startTaskClock(tasks(), 64);
        GameClock::install(&hand);
        // Actions left from an earlier case are killed and flushed, so none of them acts in this
        // one.
        actions()->killAll();
        actions()->update();
    }
    void TearDown() override
    {
        // Actions go first, while the clock they may read is still installed.
        actions()->killAll();
        GameClock::install(nullptr);
        stopTaskClock(tasks());
        PhysicsFixture::TearDown();
    }
    // Game time moves on to `time`; the tasks due run.
    void runTasksAt(float time)
    {
        // The task clock and the game clock get the same value, so tasks and components agree on
        // the time. The update then runs every task due by `time`.
        TaskClock::clock() = time;
        hand.now = time;
        tasks()->update();
    }
    // A static unit box at the position (an obstacle).
    Node* stone(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_staticBody);
        // A half-extent of 0.5 makes the box one unit wide.
        addBox(node, glm::vec2(0.5f));
        build(node);
        loaded(node);
        return node;
    }
    // A static sensor box at the position: a creature's sensing area.
    Node* area(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_staticBody);
        // A half-extent of 2 gives a 4 by 4 sensor, large enough to overlap a fish placed at the
        // same spot.
        addBox(node, glm::vec2(2.0f), "sensor=\"true\"");
        build(node);
        loaded(node);
        return node;
    }
    // The body's first touching contact, after a bare solver step: the
    // contact is handed to the fish by hand, no part of it acts meanwhile.
    static b2Contact* touching(Node* node)
    {
        // Box2D creates and updates contacts only during a step, so a fresh body has no contact
        // until this step.
        world()->Step(Tick, 8, 3);
        for (b2ContactEdge* e = physicsBody(node)->GetContactList(); e; e = e->next)
            if (e->contact->IsTouching())
                return e->contact;
        // Null when nothing touches; callers assert on it before using the contact.
        return nullptr;
    }
    HandClock hand;
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }
    // Sends the level-started init with no argument, which the fish parts need before they begin
    // their routine.
    static void started(Node* node) { node->callInit(nullptr, INIT_LEVEL_STARTED); }

    // A body of its own with a unit box, in no water.
    Node* fishNode(const char* name, glm::vec2 at = glm::vec2(0.0f))
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node);
        addBox(node, glm::vec2(0.5f), "density=\"1\"");
        // The mass is reset so it follows the box's density. The node is neither built nor loaded
        // here: callers add their parts first, then build and load.
        node->getComponent<Box2dBody>()->resetMassData();
        return node;
    }
    static b2Body* physicsBody(Node* node) { return node->getComponent<Box2dBody>()->body(); }
};

// --- Orientation ---

class Orientation : public Fish {
protected:
    OrientToVelocity* orienter(const std::string& attributes)
    {
        // Each call makes a fresh node named "fish" and replaces `node`.
        node = fishNode("fish");
        auto* o = addXml<OrientToVelocity>(node, ("<OrientToVelocity " + attributes + "/>").c_str());
        build(node);
        loaded(node);
        return o;
    }
    b2Body* physicsBody() const { return Fish::physicsBody(node); }
    // Moves the body at v without gravity for one tick; returns the angle the
    // torque aims at, read back from the angular velocity it gave.
    float aimAt(OrientToVelocity* o, glm::vec2 v)
    {
        physicsBody()->SetLinearVelocity(b2Vec2(v.x, v.y));
        // Angular velocity and angle are zeroed first, so the velocity read back comes from this
        // one tick, and the aimed angle equals the whole error from 0.
        physicsBody()->SetAngularVelocity(0.0f);
        physicsBody()->SetTransform(physicsBody()->GetPosition(), 0.0f);
        // The orienter is the fish's only part here: the tick turns it alone.
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        TestSupport::engineTick();
        // The torque's angular velocity is divided by the posture factor times one step, which
        // recovers the angle it aims at.
        return physicsBody()->GetAngularVelocity() / (o->settings().postureFactor * Tick);
    }
    Node* node = nullptr;
};

TEST_F(Orientation, FlipsWithHysteresisAndSetsTheScaleToExactlyOne)
{
    // The threshold is 2 here.
    OrientToVelocity* o = orienter(R"(autoFlip="true" flipThreshold="2")");
    // A non-unit scale shows that the flip writes exactly ±1 instead of negating the old value.
    node->setScale(glm::vec2(2.0f, 1.0f));
    struct Case {
        float vx;
        bool flipped;
    };
    // The cases run in order, each starting from the flip state the previous one left. -1.9 stays
    // unflipped and -2.1 flips. Then 1.9 keeps the flip, since it is under the threshold. Finally
    // 2.0 unflips, so a speed equal to the threshold counts.
    const Case cases[] = {{-1.9f, false}, {-2.1f, true}, {1.9f, true}, {2.0f, false}};
    for (const Case& c : cases) {
        aimAt(o, glm::vec2(c.vx, 0.0f));
        EXPECT_EQ(o->isFlipped(), c.flipped) << "vx " << c.vx;
        EXPECT_EQ(node->scale().x, c.flipped ? -1.0f : 1.0f) << "vx " << c.vx;
    }
    // The setters write the current and the saved copy; the getter reads
    // the current one.
    o->getProperty("flipThreshold")->setString(o, "5");
    EXPECT_EQ(o->flipThreshold(), 5.0f);
    EXPECT_EQ(o->settings().flipThreshold, 5.0f);
}

TEST_F(Orientation, TheThresholdSpeedIsProcessedAndAStillCreatureFacesItsMirror)
{
    // Speeds below 3 leave the fish alone.
    OrientToVelocity* o = orienter(R"(speedThreshold="3")");
    node->setScale(glm::vec2(2.0f, 1.0f));
    // Straight up at 2.9 is below the threshold, so the scale keeps its 2.
    aimAt(o, glm::vec2(0.0f, 2.9f));
    EXPECT_EQ(node->scale().x, 2.0f) << "below the threshold nothing changes";
    // At exactly 3, straight up, the aim is π/2 and the scale becomes 1.
    EXPECT_NEAR(aimAt(o, glm::vec2(0.0f, 3.0f)), Pi / 2.0f, 1e-3f) << "speed equal to the threshold is processed";
    EXPECT_EQ(node->scale().x, 1.0f);

    o->getProperty("speedThreshold")->setString(o, "0");
    // With a zero threshold a still fish is still processed, and an unflipped one aims at 0.
    EXPECT_NEAR(aimAt(o, glm::vec2(0.0f)), 0.0f, 1e-4f);
    o->setFlipped(true);
    // The sign of ±π is left open, hence fabs.
    EXPECT_NEAR(std::fabs(aimAt(o, glm::vec2(0.0f))), Pi, 1e-3f) << "a mirrored one turns to 180 degrees";
}

TEST_F(Orientation, LimitedAnglesHalveBelowARightAngleAndGrowBeyondIt)
{
    struct Case {
        float degrees;
        float expected;
    };
    // Below a right angle the aim halves: 60 gives 30. Beyond it the aim halves the distance left
    // to 180: 100 is 80 short of 180, half of that is 40, so 140; -120 is 60 short of -180, so
    // -150. Exactly 90 stays 90.
    const Case cases[] = {{60.0f, 30.0f}, {100.0f, 140.0f}, {90.0f, 90.0f}, {-60.0f, -30.0f}, {-120.0f, -150.0f}};
    OrientToVelocity* o = orienter(R"(limitAngle="true")");
    for (const Case& c : cases) {
        const float r = c.degrees * Pi / 180.0f;
        // The velocity has speed 4 in the given direction.
        EXPECT_NEAR(aimAt(o, glm::vec2(std::cos(r), std::sin(r)) * 4.0f) * 180.0f / Pi, c.expected, 0.05f)
            << c.degrees;
    }
    // A direction a hair off the axis keeps acos in range.
    EXPECT_FALSE(std::isnan(OrientToVelocity::signedAngle({1.0f, 0.0f}, {1.0000001f, 0.0f})));
}

// --- Fish movement ---

// Counts the node's "forceTurnAround".
struct TurnCounter {
    int count = 0;
    // Connected to the node's forceTurnAround event, so each emission adds one.
    void heard(void*) { ++count; }
};

class Motor : public Fish {
protected:
    // Pilot, brain, buoyancy and motor on a fish at the position; started
    // out of any water unless told.
    FishMovement* motor(const std::string& attributes, glm::vec2 at = glm::vec2(0.0f), bool withPilot = true,
                        const char* name = "fish", bool roams = false)
    {
        // `node` is replaced on each call. The roamer, when asked for, is added after the motor.
        node = fishNode(name, at);
        if (withPilot)
            pilot = addXml<Pilot>(node, "<Pilot/>");
        brain = addXml<CreatureBrain>(node, "<CreatureBrain/>");
        addXml<Buoyancy>(node, "<Buoyancy/>");
        auto* m = addXml<FishMovement>(node, ("<FishMovement " + attributes + "/>").c_str());
        if (roams)
            roamer = addXml<SwimBackAndForth>(node, "<SwimBackAndForth/>");
        build(node);
        loaded(node);
        started(node);
        // The event is looked up by the node's name, so each fish needs its own name to have its
        // own counter. The counter is connected only after start, so earlier emissions are not
        // counted.
        Singleton<EventManager>::instance()->getEvent(name, CreatureEvents::forceTurnAround)
            ->connectMethod<TurnCounter, &TurnCounter::heard>(&turns);
        return m;
    }
    // The velocity change one tick of the motor gives a still body, per second.
    glm::vec2 pull(FishMovement* m)
    {
        // The velocity is zeroed and gravity switched off, so the change after one motor update
        // and one step is the motor's alone.
        physicsBody(node)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        m->update(UPDATE_4);
        world()->Step(Tick, 8, 3);
        const b2Vec2 v = physicsBody(node)->GetLinearVelocity();
        return glm::vec2(v.x, v.y) / Tick;
    }
    Node* node = nullptr;
    Pilot* pilot = nullptr;
    CreatureBrain* brain = nullptr;
    SwimBackAndForth* roamer = nullptr;
    TurnCounter turns;
};

TEST_F(Motor, TheBandRaisesATurnOnEveryTickTheFishIsOutsideAndHeadsOn)
{
    struct Case {
        const char* limits;
        float x;
        glm::vec2 direction;
        int events;
    };
    // A fresh fish starts at x = 100 in each case, is moved to x and headed along direction, and
    // then runs three motor updates. Three events mean a turn was raised on every tick. With
    // limits 0 10, a fish at 99.9 raises turns heading left, up or down, and none heading right.
    // At 110.5 it raises them heading right, not left. Limits -1 -1 raise none, even at -500.
    const Case cases[] = {
        {"-1 -1", -500.0f, {-1.0f, 0.0f}, 0},
        {"0 10", 99.9f, {-1.0f, 0.0f}, 3},
        {"0 10", 99.9f, {0.0f, 1.0f}, 3},
        {"0 10", 99.9f, {0.0f, -1.0f}, 3},
        {"0 10", 99.9f, {1.0f, 0.0f}, 0},
        {"0 10", 110.5f, {1.0f, 0.0f}, 3},
        {"0 10", 110.5f, {-1.0f, 0.0f}, 0},
        {"5 -3", 97.5f, {1.0f, 0.0f}, 3},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limits) + " at " + std::to_string(c.x));
        const std::string name = "fish" + std::to_string(index++);
        FishMovement* m = motor(std::string("horizontalLimits=\"") + c.limits + "\"", {100.0f, 0.0f}, true,
                                name.c_str());
        // The start is taken from the node's position at load, before it is moved.
        EXPECT_EQ(m->startX(), 100.0f);
        node->setPosition({c.x, 0.0f});
        pilot->setDirection(c.direction);
        for (int i = 0; i < 3; ++i)
            m->update(UPDATE_4);
        EXPECT_EQ(turns.count, c.events);
        // The counter is shared across cases, so it is reset.
        turns.count = 0;
    }
}

TEST_F(Motor, TheSpeedBlendsWithTheSlopeAndGrowsWithTheDirection)
{
    FishMovement* m = motor("");
    struct Case {
        glm::vec2 direction;
        glm::vec2 velocity;
    };
    // Observed motor outputs. Straight up gives 1 per second and straight down gives -10. A
    // horizontal direction of length 2 gives 11, more than a unit direction would.
    const Case cases[] = {{{0.0f, 1.0f}, {0.0f, 1.0f}}, {{0.0f, -1.0f}, {0.0f, -10.0f}}, {{2.0f, 0.0f}, {11.0f, 0.0f}}};
    for (const Case& c : cases) {
        pilot->setDirection(c.direction);
        const glm::vec2 v = pull(m);
        EXPECT_NEAR(v.x, c.velocity.x, 0.01f);
        EXPECT_NEAR(v.y, c.velocity.y, 0.01f);
    }
}

TEST_F(Motor, ATinyDirectionGivesNoStrokeButTheRhythmGoesOn)
{
    FishMovement* m = motor("");
    pilot->setDirection({1e-7f, 0.0f});
    world()->SetGravity(b2Vec2(0.0f, 0.0f));
    physicsBody(node)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // The pending stroke is cancelled, so calling fin by hand does not leave two of them
    // scheduled.
    tasks()->cancel(m->finTask(), false);
    m->fin();
    // A direction of length 1e-7 gives no push at all.
    EXPECT_EQ(physicsBody(node)->GetLinearVelocity().x, 0.0f);
    EXPECT_TRUE(tasks()->isPending(m->finTask()));
    // fin still schedules the next stroke, due 2 to 6 s later.
    const float delay = tasks()->timeUntilCompletion(m->finTask());
    EXPECT_GE(delay, 2.0f);
    EXPECT_LE(delay, 6.0f);

    pilot->setDirection({1.0f, 0.0f});
    m->fin();
    // An impulse of at least 30 changes velocity by 30 divided by the mass. The margin allows for
    // rounding.
    EXPECT_GE(physicsBody(node)->GetLinearVelocity().x, 30.0f / physicsBody(node)->GetMass() - 1e-3f);
}

TEST_F(Motor, OutOfTheWaterTheMotorStopsAndTheSavedDampingReturns)
{
    FishMovement* m = motor("");
    auto* body = node->getComponent<Box2dBody>();
    // The property setters store the saved values, 0.5 and 0.8, which the motor restores on
    // leaving the water.
    body->getProperty("linearDamping")->setString(body, "0.5");
    body->getProperty("gravityScale")->setString(body, "0.8");
    // What buoyancy does under water: the live values only.
    physicsBody(node)->SetLinearDamping(3.0f);
    physicsBody(node)->SetGravityScale(0.2f);
    EXPECT_STREQ(brain->currentStateName(), "routine");
    // One engine tick lets the brain find no water and move to inAir.
    TestSupport::engineTick();
    EXPECT_STREQ(brain->currentStateName(), "inAir") << "no water here";
    EXPECT_FALSE(m->active());
    EXPECT_FLOAT_EQ(physicsBody(node)->GetLinearDamping(), 0.5f);
    EXPECT_FLOAT_EQ(physicsBody(node)->GetGravityScale(), 0.8f);
    // Stopping the motor does not cancel its stroke task.
    EXPECT_TRUE(tasks()->isPending(m->finTask())) << "the strokes go on";
}

TEST_F(Motor, WithoutAPilotItReadsAZeroDirectionAndSaysSoOnce)
{
    LogCapture log;
    FishMovement* m = motor("", {0.0f, 0.0f}, false);
    // The missing Pilot is reported during setup.
    EXPECT_TRUE(log.contains("no Pilot")) << log.text();
    physicsBody(node)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(pull(m), glm::vec2(0.0f)) << "a still fish stays still";
    // The first and last occurrence being the same shows the warning was logged only once.
    EXPECT_EQ(log.text().find("no Pilot"), log.text().rfind("no Pilot"));
}

TEST_F(Motor, WithoutABrainItStaysInert)
{
    LogCapture log;
    // Built by hand without a CreatureBrain, which the motor needs in order to act.
    node = fishNode("fish");
    pilot = addXml<Pilot>(node, "<Pilot/>");
    auto* m = addXml<FishMovement>(node, "<FishMovement/>");
    build(node);
    loaded(node);
    started(node);
    pilot->setDirection({1.0f, 0.0f});
    EXPECT_EQ(pull(m), glm::vec2(0.0f));
    // No stroke task is ever scheduled.
    EXPECT_FALSE(tasks()->isPending(m->finTask()));
    EXPECT_TRUE(log.contains("inert")) << log.text();
}

// --- Swimming ---

class Swimming : public Fish {
protected:
    Swim* swimmer(const std::string& attributes = "", bool grabable = false)
    {
        node = fishNode("fish");
        // Grabable is only added for the cases where something holds the fish.
        if (grabable)
            addXml<Grabable>(node, "<Grabable/>");
        brain = addXml<CreatureBrain>(node, "<CreatureBrain/>");
        addXml<Buoyancy>(node, "<Buoyancy/>");
        swim = addXml<Swim>(node, ("<Swim " + attributes + "/>").c_str());
        orienter = addXml<OrientToVelocity>(node, R"(<OrientToVelocity autoFlip="true"/>)");
        build(node);
        loaded(node);
        started(node);
        return swim;
    }
    // The event goes to the name "fish", so it reaches only nodes built by swimmer.
    void hit(b2Contact* contact) { Singleton<EventManager>::instance()->emitEvent("fish", ContactEvents::collision, contact); }
    // One engine tick, in which the brain and the parts run.
    static void think() { TestSupport::engineTick(); }
    Node* node = nullptr;
    CreatureBrain* brain = nullptr;
    Swim* swim = nullptr;
    OrientToVelocity* orienter = nullptr;
};

TEST_F(Swimming, WithoutADiveSpeedGrabsAreIgnoredAndItNeverUpdates)
{
    swimmer(R"(diveSpeed="0")");
    // With no dive speed the zigZag state is never created, while inAir still is.
    EXPECT_EQ(brain->getState("zigZag"), nullptr);
    EXPECT_NE(brain->getState("inAir"), nullptr);
    Singleton<EventManager>::instance()->emitEvent("fish", "onFishGrabbed", nullptr);
    // The grab event is followed by one state machine update, so any transition it asked for would
    // have happened.
    brain->stateMachine()->update();
    EXPECT_STRNE(brain->currentStateName(), "alarm");
    EXPECT_FALSE(swim->active());
}

TEST_F(Swimming, TheFirstRoutineHeadsLeftAndDownAboveItsDepthWithStrokesUnderWay)
{
    swimmer();
    EXPECT_STREQ(brain->currentStateName(), "routine");
    // No water counts as above its depth, so the first heading is left and not up.
    EXPECT_LT(swim->direction().x, 0.0f);
    EXPECT_LE(swim->direction().y, 0.0f) << "no water: above its depth";
    // Heading left, the auto-flipping orienter mirrors the fish.
    EXPECT_EQ(node->scale().x, -1.0f);
    EXPECT_FALSE(swim->active());
    EXPECT_FALSE(orienter->active()) << "held upright while roaming";
    EXPECT_TRUE(physicsBody(node)->IsFixedRotation());
    // Three things are under way in the routine: the timed turn, the stroke event and the running
    // stroke action.
    EXPECT_TRUE(tasks()->isPending(swim->turnAroundTask()));
    EXPECT_TRUE(tasks()->isPending(swim->finEventTask()));
    EXPECT_TRUE(actions()->contains(swim->finAction()));
}

TEST_F(Swimming, TwoHitsWithinHalfASecondTurnOnceAndATimedTurnLeavesTheLock)
{
    swimmer();
    stone("stone", {0.0f, 0.8f});
    b2Contact* contact = touching(node);
    ASSERT_NE(contact, nullptr);
    // Time jumps to when the timed turn is due, which turns the fish right.
    runTasksAt(tasks()->timeUntilCompletion(swim->turnAroundTask()));
    ASSERT_GT(swim->direction().x, 0.0f) << "the timed turn";
    const float at = hand.now;
    // A hit at the moment of the timed turn still turns the fish, so the timed turn set no lock.
    hit(contact);
    EXPECT_LT(swim->direction().x, 0.0f) << "no lock from the timed turn";
    EXPECT_EQ(swim->lastTurnTime(), at);
    // 0.4 s after the collision turn, a second hit is ignored.
    runTasksAt(at + 0.4f);
    hit(contact);
    EXPECT_LT(swim->direction().x, 0.0f);
    // At 0.6 s the lock is over and the hit turns it back.
    runTasksAt(at + 0.6f);
    hit(contact);
    EXPECT_GT(swim->direction().x, 0.0f);
}

TEST_F(Swimming, GrabbedWhileRisingItDivesStraightAndClimbsToTheRight)
{
    swimmer();
    stone("stone", {0.0f, 0.8f});
    b2Contact* contact = touching(node);
    ASSERT_NE(contact, nullptr);
    // The states are set by hand to check what each one gives. accomplished swims straight up with
    // the force on.
    brain->setCurrentStateName("accomplished");
    EXPECT_EQ(swim->direction(), glm::vec2(0.0f, 1.0f));
    EXPECT_TRUE(swim->active());
    brain->setCurrentStateName("inAir");
    EXPECT_TRUE(swim->active()) << "rising out of the water keeps its force";
    EXPECT_TRUE(orienter->active());
    brain->setCurrentStateName("alarm");
    // The alarm aims straight down.
    EXPECT_EQ(swim->targetDirection(), glm::vec2(0.0f, -1.0f));
    // One tick moves the direction toward the target without jumping to it, with no horizontal
    // part.
    think();
    EXPECT_EQ(swim->direction().x, 0.0f);
    EXPECT_LT(swim->direction().y, 1.0f) << "turning toward the dive";
    // Time is moved past the alarm's start before the ground hit is sent.
    runTasksAt(1.0f);
    hit(contact);
    EXPECT_TRUE(swim->hitGround());
    brain->stateMachine()->update();
    EXPECT_STREQ(brain->currentStateName(), "zigZagUp");
    // The horizontal part was 0, which resolves as a climb to the right.
    EXPECT_GT(swim->direction().x, 0.0f) << "a horizontal part of 0 climbs to the right";
    EXPECT_EQ(node->scale().x, 1.0f);
    // The update consumes the ground flag and turns the force off.
    EXPECT_FALSE(swim->hitGround());
    EXPECT_FALSE(swim->active());
}

TEST_F(Swimming, TheHoldersOwnPartsAreNoLakeBedButAStoneIs)
{
    swimmer("", true);
    // The holder's grabber sits on its root; its foot is a body two levels
    // below it, touching the fish.
    Node* bird = make("bird");
    // The foot is reparented by hand under the leg, which sits under the bird, and stays in touch
    // with the fish.
    Node* leg = make("leg", bird);
    Node* foot = stone("foot", {0.0f, 0.8f});
    leg->addChild(foot->handle);
    foot->setParent(leg);
    b2Contact* footContact = touching(node);
    ASSERT_NE(footContact, nullptr);
    // The bird, the root above the foot, becomes the holder.
    node->getComponent<Grabable>()->onGrab(bird);
    brain->setCurrentStateName("alarm");
    runTasksAt(1.0f);
    hit(footContact);
    EXPECT_FALSE(swim->hitGround()) << "the holder's foot taken for the lake bed";
    // The foot is moved far away, so the next step's first touching contact is the bed's.
    physicsBody(foot)->SetTransform(b2Vec2(50.0f, 50.0f), 0.0f);
    stone("bed", {0.0f, -0.8f});
    b2Contact* bedContact = touching(node);
    ASSERT_NE(bedContact, nullptr);
    hit(bedContact);
    EXPECT_TRUE(swim->hitGround());
}

TEST_F(Swimming, ASensingAreaIsNeitherAnObstacleNorTheLakeBed)
{
    swimmer();
    area("area", {0.0f, 0.0f});
    b2Contact* contact = touching(node);
    ASSERT_NE(contact, nullptr);
    // The contact is a sensor contact, which is the point of this case.
    ASSERT_TRUE(contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor());
    runTasksAt(1.0f);
    const glm::vec2 heading = swim->direction();
    hit(contact);
    // Roaming, the fish keeps its heading after the hit.
    EXPECT_EQ(swim->direction(), heading) << "roaming, it turned at a sensing area";
    brain->setCurrentStateName("alarm");
    runTasksAt(2.0f);
    hit(contact);
    EXPECT_FALSE(swim->hitGround()) << "grabbed, it took a sensing area for the lake bed";
}

// The climb's end is still scheduled after its state has been left.
TEST_F(Swimming, ALateClimbEndIsIgnored)
{
    swimmer();
    // Both states are set at time 0, so the climb's end belongs to the left climb.
    brain->setCurrentStateName("zigZagUp");
    brain->setCurrentStateName("alarm");
    runTasksAt(3.5f); // the climb's end arrives now
    brain->stateMachine()->update();
    // When it arrives during the alarm, the machine stays in alarm.
    EXPECT_STREQ(brain->currentStateName(), "alarm");
    // The climb entered again at 3.5 has ended by 7.0 and leads on to zigZag.
    brain->setCurrentStateName("zigZagUp");
    runTasksAt(7.0f);
    brain->stateMachine()->update();
    EXPECT_STREQ(brain->currentStateName(), "zigZag") << "in time it leads on";
    EXPECT_LT(swim->direction().y, 0.0f) << "zig-zag legs head down";
}

TEST_F(Swimming, UprightTurnsTheBodyItselfSoThePoseStays)
{
    swimmer();
    brain->setCurrentStateName("alarm");
    // During the alarm the body is turned to 1 radian, and then the fish is sent back to the
    // routine.
    physicsBody(node)->SetTransform(physicsBody(node)->GetPosition(), 1.0f);
    brain->setCurrentStateName("routine");
    world()->SetGravity(b2Vec2(0.0f, 0.0f));
    for (int i = 1; i <= 20; ++i) {
        // Twenty frames of 0.02 s each, with gravity off, let the upright action run.
        hand.now = i * 0.02f;
        actions()->update();
        tick();
    }
    EXPECT_NEAR(physicsBody(node)->GetAngle(), 0.0f, 1e-4f);
    // The body itself ends at 0, and the node's rotation follows it.
    EXPECT_NEAR(node->rotation(), 0.0f, 1e-4f) << "the node follows its body";
}

TEST_F(Swimming, AStrokeRunningWhenTheFishGoesIsRemoved)
{
    swimmer();
    ASSERT_TRUE(actions()->contains(swim->finAction()));
    const ActionHandle stroke = swim->finAction();
    // Destruction happens on the manager's update, which must also remove the stroke action.
    Singleton<NodeManager>::instance()->destroy(node, true);
    Singleton<NodeManager>::instance()->update();
    EXPECT_FALSE(actions()->contains(stroke));
    hand.now = 0.05f;
    actions()->update(); // would push a freed body
}

TEST_F(Swimming, StrokesOverlapFadeOutAndTheLastStopsWhenGrabbed)
{
    // Strokes of 1/4 s every 1/8 s: each begins while the one before still
    // pushes. No water, no gravity: what moves the fish is its strokes.
    swimmer(R"(finImpulse="100" finDuration="0.25 0.25" finPause="0.125 0.125" turnAroundPause="50 50")");
    world()->SetGravity(b2Vec2(0.0f, 0.0f));
    const glm::vec2 along = swim->direction();
    // The acceleration the strokes give in the frame ending at `time`.
    auto frameAt = [&](float time) {
        // Each frame starts from rest, so the reading is that frame's push alone.
        physicsBody(node)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        hand.now = time;
        actions()->update();
        world()->Step(Tick, 8, 3);
        const b2Vec2 v = physicsBody(node)->GetLinearVelocity();
        return glm::vec2(v.x, v.y) / Tick;
    };
    // What the strokes begun at `starts` push then: each 100, falling
    // linearly to 0 over its 1/4 s.
    std::vector<float> starts{0.0f};
    // The push of a stroke counts only after its start and up to its end. E.g. at 0.1875 the
    // stroke begun at 0 gives 100 × (1 − 0.75) = 25 and the one begun at 0.125 gives 75, summing
    // to 100.
    auto expected = [&starts](float time) {
        float sum = 0.0f;
        for (float start : starts)
            if (time > start && time - start <= 0.25f)
                sum += 100.0f * (1.0f - (time - start) / 0.25f);
        return sum;
    };
    // Frames of 1/16 s; the next stroke is due every second frame.
    for (int frame = 1; frame <= 12; ++frame) {
        const float time = frame * 0.0625f;
        // From the third frame on, every odd frame first starts the stroke due one frame earlier,
        // at 0.125, 0.25 and so on up to 0.625.
        if (frame % 2 == 1 && frame > 1) {
            runTasksAt(time - 0.0625f);
            starts.push_back(time - 0.0625f);
        }
        const glm::vec2 a = frameAt(time);
        EXPECT_NEAR(glm::dot(a, along), expected(time), 0.05f) << "at " << time;
        // The cross product with the course is zero, so there is no sideways push.
        EXPECT_NEAR(along.x * a.y - along.y * a.x, 0.0f, 0.05f) << "along its course, at " << time;
    }
    // Grabbed as a stroke begins: that stroke never pushes, the one before
    // fades on.
    runTasksAt(0.75f);
    brain->setCurrentStateName("alarm");
    swim->setActive(false); // the steady dive aside
    EXPECT_GT(expected(0.8125f), 0.0f);
    // At 0.8125 only the stroke begun at 0.625 remains: 100 × (1 − 0.1875/0.25) = 25.
    EXPECT_NEAR(glm::dot(frameAt(0.8125f), along), expected(0.8125f), 0.05f);
    // By 1.25 the last stroke, which ended at 0.875, is long over.
    EXPECT_NEAR(glm::length(frameAt(1.25f)), 0.0f, 0.05f) << "every stroke ended";
}

// --- Swimming back and forth ---

using BackAndForth = Motor;

TEST_F(BackAndForth, TheFirstRoutineHeadsLeftAndOnlyCollisionTurnsLockFurtherOnes)
{
    // No water: above its buoyancy depth, so it heads down.
    motor("", {0.0f, 0.0f}, true, "fish", true);
    EXPECT_LT(pilot->direction().x, 0.0f) << "the pilot's default heads right, so the first turn heads left";
    EXPECT_LE(pilot->direction().y, 0.0f);
    EXPECT_NEAR(glm::length(pilot->direction()), 1.0f, 1e-5f);
    // The roamer has its own timed turn, scheduled from the start.
    EXPECT_TRUE(tasks()->isPending(roamer->turnAroundTask()));

    stone("stone", {0.0f, 0.8f});
    b2Contact* contact = touching(node);
    ASSERT_NE(contact, nullptr);
    // A timed turn leaves the lock alone.
    runTasksAt(tasks()->timeUntilCompletion(roamer->turnAroundTask()));
    EXPECT_GT(pilot->direction().x, 0.0f);
    const float turnedAt = hand.now;
    // The timed turn comes over half a second in.
    EXPECT_GT(turnedAt, 0.5f);
    Singleton<EventManager>::instance()->emitEvent("fish", ContactEvents::collision, contact);
    EXPECT_LT(pilot->direction().x, 0.0f) << "the timed turn started no lock";
    // 0.3 s after the collision turn the lock still holds; at 0.6 s it is over.
    runTasksAt(turnedAt + 0.3f);
    Singleton<EventManager>::instance()->emitEvent("fish", ContactEvents::collision, contact);
    EXPECT_LT(pilot->direction().x, 0.0f) << "a second hit within 0.5 s turns nothing";
    runTasksAt(turnedAt + 0.6f);
    Singleton<EventManager>::instance()->emitEvent("fish", ContactEvents::collision, contact);
    EXPECT_GT(pilot->direction().x, 0.0f);
}

TEST_F(BackAndForth, OneForcedTurnBeyondTheLimitTurnsItInwardOnce)
{
    FishMovement* m = motor(R"(horizontalLimits="0 10")", {100.0f, 0.0f}, true, "fish", true);
    // The fish starts at 100 and is moved to 99, outside the band, still heading left.
    node->setPosition({99.0f, 0.0f});
    ASSERT_LT(pilot->direction().x, 0.0f);
    for (int i = 0; i < 5; ++i)
        m->update(UPDATE_4);
    // Unlike a fixed pilot direction, which raised a turn on every tick, the roamer turns the
    // pilot on the first event, so later updates find it heading in and raise nothing.
    EXPECT_EQ(turns.count, 1);
    EXPECT_GT(pilot->direction().x, 0.0f);
}

TEST_F(BackAndForth, OutsideRoutineContactsNeverReachItButAForcedTurnRearmsTheTimer)
{
    motor("", {0.0f, 0.0f}, true, "fish", true);
    stone("stone", {0.0f, 0.8f});
    b2Contact* contact = touching(node);
    ASSERT_NE(contact, nullptr);
    runTasksAt(1.0f);
    brain->setCurrentStateName("alarm");
    // Leaving the routine cancels the timed turn.
    EXPECT_FALSE(tasks()->isPending(roamer->turnAroundTask()));
    const glm::vec2 held = pilot->direction();
    Singleton<EventManager>::instance()->emitEvent("fish", ContactEvents::collision, contact);
    EXPECT_EQ(pilot->direction(), held) << "grabbed, no contact turns it";

    // A forced turn, sent directly, still turns the fish in alarm and reschedules the timed turn.
    Singleton<EventManager>::instance()->emitEvent("fish", CreatureEvents::forceTurnAround, nullptr);
    EXPECT_LT(pilot->direction().x * held.x, 0.0f) << "turned";
    EXPECT_TRUE(tasks()->isPending(roamer->turnAroundTask()));
}

} // namespace
