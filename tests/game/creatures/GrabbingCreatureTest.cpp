// Grabbing creatures on small physics scenes: the target grabber's chase,
// grab decision and brain transitions, the rider grabber's timed, burning
// and forced releases and its knock-out, and the flap, drop and fold
// behaviours. The brain's states are changed by name or by its own update,
// as the housing would; grabs are made by the grabber itself.
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdEvents.h"
#include "bird/Pilot.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/logic/Trigger.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/Transition.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/CreatureEvents.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/Drop.h"
#include "creatures/bird/Flap.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/FoldOnAccomplished.h"
#include "creatures/bird/RiderGrabber.h"
#include "creatures/bird/TargetGrabber.h"
#include "environment/EnvironmentEvents.h"
#include "grab/GrabEvents.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "support/EngineTick.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

// Stands in for the game time of the task manager: SetUp hands grabClock to it, runTo advances
// this value in ticks of 1/300 s, and SetUp resets it to 0, so every case's times, and each re-run
// of SetUp in the timed-release table, count from zero.
float s_grabTime = 0.0f;
float grabClock() { return s_grabTime; }

// Counts one node event and keeps its last payload.
struct EventCount {
    // Each call to fired raises this by one; it is never reset, so a listener counts over the
    // whole test.
    int count = 0;
    void* payload = nullptr;
    void fired(void* p)
    {
        ++count;
        payload = p;
    }
    // Connects this object's fired to the node event; nothing here disconnects it, so the object
    // must live as long as the event can still fire, as the stack objects of the flap test do.
    void listen(const char* scope, const char* name)
    {
        Singleton<EventManager>::instance()->getEvent(scope, name)->connectMethod<EventCount, &EventCount::fired>(this);
    }
};

// Its scenes have no gravity and a task clock that advances only through runTo; the engine steps
// only when a case calls TestSupport::engineTick, directly or through decide.
class GrabbingCreature : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // Without gravity a free body stays where it is put, so a prey placed at (1, 0) stays
        // within the radius-3 grab sensor between the ticks a case makes.
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        tasks()->init(256);
        tasks()->setTimeSource(&grabClock);
        // Needed besides the fresh time source: the rider table calls TearDown and SetUp between
        // cases and expects its release times measured from zero again.
        s_grabTime = 0.0f;
        // A fixed seed makes any use of rand repeat from run to run.
        std::srand(7);
    }
    void TearDown() override
    {
        // Tasks are killed before the time source is taken away, the reverse of SetUp's order.
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        PhysicsFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }

    // Runs the task manager up to the time, in ticks.
    void runTo(float time)
    {
        // The 1e-4 margin absorbs the float drift of adding 1/300 repeatedly: from 0, runTo(1.0f /
        // 300.0f) makes one tick to 0.00333 and then stops, because 0.00333 + 0.0001 is not below
        // the target. A time already passed makes no tick.
        while (s_grabTime + 1e-4f < time) {
            s_grabTime += 1.0f / 300.0f;
            // The game clock is kept equal to the task time, so components reading it agree with
            // the tasks.
            clock.gameTime = s_grabTime;
            // Only tasks run here; bodies do not move while runTo advances time.
            tasks()->update();
        }
    }
    // Each phase runs over all roots before the next begins, so nodes started together, such as a
    // prize and its hunter, have all been built before any is loaded, and all loaded before the
    // level-started init.
    static void start(const std::vector<Node*>& roots)
    {
        for (Node* root : roots)
            build(root);
        for (Node* root : roots)
            loaded(root);
        for (Node* root : roots)
            root->callInit(nullptr, INIT_LEVEL_STARTED);
    }

    // A grabbing creature as the raptors' templates put it together: brain,
    // flight, chase, target grabber, the grabber's sensor of radius 3, the
    // rider grabber and what is asked for beyond.
    Node* creature(const char* name, glm::vec2 at, const std::string& targetGrabber,
                   const std::string& rider = "<RiderGrabber/>", bool flying = false)
    {
        // The waiting distance 3 and idle distance 4 given below are the values the alarm tests
        // expect to be zeroed, replaced and then restored.
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.5f);
        addXml<Pilot>(node, "<Pilot/>");
        addXml<CreatureBrain>(node, "<CreatureBrain/>");
        addXml<FlyToPosition>(node, R"(<FlyToPosition waitingDistance="3" idleDistance="4"/>)");
        addXml<CatchTarget>(node, "<CatchTarget/>");
        // An empty string leaves the TargetGrabber out, as for the "other" holders and the hawks
        // that only grab.
        if (!targetGrabber.empty())
            addXml<TargetGrabber>(node, targetGrabber.c_str());
        // The sensor of radius 3 is what fullRadius reports, and half of it becomes the grab
        // radius when a grab begins.
        addCircle(node, 3.0f, true, R"(name="grabberRadius")");
        // Without this trigger on "grabberRadius" the grabber has no reach at all, as the "blind"
        // node shows with fullRadius 0.
        addXml<Trigger>(node, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
        addXml<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
        addXml<Grabber>(node, "<Grabber/>");
        // An empty string leaves the RiderGrabber out; the alarm-scaling test also needs this to
        // isolate the TargetGrabber's effect on the flight.
        if (!rider.empty())
            addXml<RiderGrabber>(node, rider.c_str());
        // Only flying creatures carry a flight movement, which the alarm scaling and the
        // knock-out's stop and restart act on.
        if (flying)
            addXml<BirdFlyingMovement>(node, R"(<BirdFlyingMovement maxVelocity="60" maxGlideVelocity="40"/>)");
        return node;
    }
    // The prey: a free body with its Grabable, under the events the target
    // grabber hears unless other names are given.
    Node* prey(const char* name, glm::vec2 at, const char* attach = GrabEvents::attach, const char* detach = GrabEvents::detach)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.5f);
        // The Grabable raises its attach and detach under these names; a hunter listening for the
        // default names hears nothing when other names are given.
        const std::string xml = std::string("<Grabable attachEvent=\"") + attach + "\" detachEvent=\"" + detach + "\"/>";
        addXml<Grabable>(node, xml.c_str());
        return node;
    }

    static CreatureBrain* brain(Node* n) { return n->getComponent<CreatureBrain>(); }
    static TargetGrabber* hunter(Node* n) { return n->getComponent<TargetGrabber>(); }
    static RiderGrabber* rider(Node* n) { return n->getComponent<RiderGrabber>(); }
    static FlyToPosition* flight(Node* n) { return n->getComponent<FlyToPosition>(); }
    static CatchTarget* aim(Node* n) { return n->getComponent<CatchTarget>(); }
    static Grabber* grabber(Node* n) { return n->getComponent<Grabber>(); }
    static Pilot* pilot(Node* n) { return n->getComponent<Pilot>(); }
    // Single stages on purpose in this file: the brain's, the rider's and the
    // drop's decisions are read before a step moves the hunter or its prey.
    static void think(Node* n) { brain(n)->update(UPDATE_4); }
    // The chase aims in its stage, the hunter decides in its own: a tick.
    static void decide(Node*) { TestSupport::engineTick(); }
    // The brain's state is set by name, not by running its update, so the alarm's enter effects
    // happen at once while the chase itself still waits for a task pass.
    static void alarm(Node* n) { brain(n)->setCurrentStateName("alarm"); }
    // What the bird's state machine does with a grab intent: the grabber
    // searches and takes the prey in reach.
    static void grab(Node* n, Node* target)
    {
        // The grab is asked for at the target's current position with the final flag true; whether
        // it is taken depends on the grabber's reach and its maxGrabbed.
        grabber(n)->grabTarget(target->getComponent<Grabable>(), target->position(), true);
    }
    // A pointer into the brain; cases compare it with EXPECT_STREQ, never by address.
    static const char* stateOf(Node* n) { return brain(n)->currentStateName(); }

    ManualGameClock clock;
};

// --- Target grabber ---

TEST_F(GrabbingCreature, WithNoDelayTheChaseStartsAtTheNextTaskPassAndChargesAFreeTarget)
{
    Node* prize = prey("prize", glm::vec2(20.0f, 0.0f));
    Node* hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize"/>)");
    start({prize, hawk});
    // Before the alarm the hunter has no chase and stays inactive.
    EXPECT_FALSE(hunter(hawk)->active()) << "off until a chase runs";
    alarm(hawk);
    EXPECT_FALSE(hunter(hawk)->isChasing());
    // With no start delay the chase is a task: exactly one task pass, 1/300 s, is enough to start
    // it.
    runTo(1.0f / 300.0f);
    EXPECT_TRUE(hunter(hawk)->isChasing());
    EXPECT_TRUE(hunter(hawk)->active());
    EXPECT_STREQ(aim(hawk)->target(), "prize");
    // Both distances drop to zero while charging a free target, so the flight does not stop short
    // of it.
    EXPECT_EQ(flight(hawk)->waitingDistance(), 0.0f);
    EXPECT_EQ(flight(hawk)->idleDistance(), 0.0f);
    EXPECT_EQ(aim(hawk)->settings().targetReachedDistance, 3.0f) << "reached exactly within grab reach";
}

TEST_F(GrabbingCreature, ARespectfulCreatureHoversAtAnotherHolderAndChargesWhenItDrops)
{
    Node* prize = prey("prize", glm::vec2(1.0f, 0.0f));
    // Both grabber arguments empty: this holder has a Grabber but neither a TargetGrabber nor a
    // RiderGrabber.
    Node* other = creature("other", glm::vec2(2.0f, 0.0f), "", "");
    Node* hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize"/>)");
    start({prize, other, hawk});
    grab(other, prize);
    alarm(hawk);
    runTo(0.01f);
    EXPECT_EQ(flight(hawk)->waitingDistance(), 10.0f) << "the grabber's waiting distance";
    EXPECT_EQ(flight(hawk)->idleDistance(), 4.0f) << "unchanged";
    for (int i = 0; i < 3; ++i) {
        // The flag is set before every tick, so each pass checks that the hunter itself clears it
        // while another creature holds the prize.
        ASSERT_TRUE(hawk->setProperty("Pilot", "isGrabbing", true)); // held, not pressed
        decide(hawk);
        ASSERT_TRUE(aim(hawk)->targetReached());
        EXPECT_FALSE(pilot(hawk)->isGrabbing()) << "never presses grab while another holds it";
    }
    // The hawk hears the detach at once: its distances are zero again before any tick runs.
    grabber(other)->releaseTarget();
    EXPECT_EQ(flight(hawk)->waitingDistance(), 0.0f);
    EXPECT_EQ(flight(hawk)->idleDistance(), 0.0f);
    decide(hawk);
    EXPECT_TRUE(pilot(hawk)->isGrabbing()) << "charges the freed target";
    // A new attach by another holder puts the hover distances back without a task pass.
    grab(other, prize);
    EXPECT_EQ(flight(hawk)->waitingDistance(), 10.0f) << "a new holder is hovered at again";
    EXPECT_EQ(flight(hawk)->idleDistance(), 4.0f);
}

TEST_F(GrabbingCreature, AnAggressiveCreaturePressesGrabAtACarriedTarget)
{
    Node* prize = prey("prize", glm::vec2(1.0f, 0.0f));
    Node* other = creature("other", glm::vec2(2.0f, 0.0f), "", "");
    Node* hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize" aggressive="true"/>)");
    start({prize, other, hawk});
    grab(other, prize);
    alarm(hawk);
    runTo(0.01f);
    EXPECT_EQ(flight(hawk)->waitingDistance(), 0.0f);
    decide(hawk);
    EXPECT_TRUE(pilot(hawk)->isGrabbing());
    // The prize is moved 30 away, far outside the reach of 3, and the next tick drops the grab
    // intent.
    prize->setPosition(glm::vec2(30.0f, 0.0f));
    decide(hawk);
    EXPECT_FALSE(pilot(hawk)->isGrabbing()) << "out of reach it lets the intent go";
}

TEST_F(GrabbingCreature, AGrabAccomplishesAndADropThereReturnsToAlarmWithANewDelay)
{
    Node* prize = prey("prize", glm::vec2(1.0f, 0.0f));
    Node* hawk = creature("hawk", glm::vec2(0.0f),
                          R"(<TargetGrabber targetNodeName="prize" startDelayRange="0.5 0.5"/>)", "", true);
    start({prize, hawk});
    alarm(hawk);
    // The start delay is fixed at 0.5 s by equal bounds, so at 0.6 s the chase has begun.
    runTo(0.6f);
    ASSERT_TRUE(hunter(hawk)->isChasing());
    decide(hawk);
    ASSERT_TRUE(pilot(hawk)->isGrabbing());
    grab(hawk, prize);
    EXPECT_TRUE(hunter(hawk)->hasTarget());
    // One brain update sees the held target and enters "accomplished", which deactivates the
    // hunter and clears the aim while it keeps listening for the loss.
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "accomplished");
    EXPECT_FALSE(hunter(hawk)->active());
    EXPECT_TRUE(hunter(hawk)->isChasing()) << "the loss is still heard";
    EXPECT_EQ(aim(hawk)->target(), nullptr);
    EXPECT_EQ(flight(hawk)->waitingDistance(), 3.0f) << "restored";
    EXPECT_EQ(flight(hawk)->idleDistance(), 4.0f);

    grabber(hawk)->releaseTarget();
    EXPECT_FALSE(hunter(hawk)->isChasing());
    EXPECT_FALSE(pilot(hawk)->isGrabbing());
    // The alarm is entered again at about 0.6 s with a new 0.5 s delay, so the chase is still off
    // at 1.0 s and on again at 1.2 s.
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "alarm");
    runTo(0.6f + 0.4f);
    EXPECT_FALSE(hunter(hawk)->isChasing()) << "a new delay of 0.5 s";
    runTo(1.2f);
    EXPECT_TRUE(hunter(hawk)->isChasing());
}

TEST_F(GrabbingCreature, AnIntruderGrabberWithoutAVisitorStartsNothing)
{
    Node* prize = prey("prize", glm::vec2(1.0f, 0.0f));
    Node* hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize" grabIntruder="true"/>)");
    // A Dweller with no visitor gives the intruder grabber nothing to chase: the configured target
    // name is dropped.
    addXml<Dweller>(hawk, "<Dweller/>");
    start({prize, hawk});
    alarm(hawk);
    runTo(0.1f);
    EXPECT_EQ(hunter(hawk)->targetNodeName(), nullptr) << "the target is cleared";
    EXPECT_FALSE(hunter(hawk)->isChasing());
}

TEST_F(GrabbingCreature, TheAlarmScalesTheFlightAndLeavingItRestoresIt)
{
    Node* hawk = creature("hawk", glm::vec2(0.0f),
                          R"(<TargetGrabber alarmedMaxVelocityFactor="2" alarmedImpulseFactor="1.5"/>)", "", true);
    start({hawk});
    auto* movement = hawk->getComponent<BirdFlyingMovement>();
    const float velocity = movement->maxVelocity();
    const float glide = movement->maxGlideVelocity();
    const float acceleration = movement->maxAcceleration();
    const float impulse = movement->impulse();
    // Velocity, glide velocity and acceleration are all scaled by alarmedMaxVelocityFactor, the
    // impulse by alarmedImpulseFactor; leaving the alarm for "routine" restores all four exactly.
    alarm(hawk);
    EXPECT_FLOAT_EQ(movement->maxVelocity(), 2.0f * velocity);
    EXPECT_FLOAT_EQ(movement->maxGlideVelocity(), 2.0f * glide);
    EXPECT_FLOAT_EQ(movement->maxAcceleration(), 2.0f * acceleration);
    EXPECT_FLOAT_EQ(movement->impulse(), 1.5f * impulse);
    brain(hawk)->setCurrentStateName("routine");
    EXPECT_FLOAT_EQ(movement->maxVelocity(), velocity);
    EXPECT_FLOAT_EQ(movement->maxGlideVelocity(), glide);
    EXPECT_FLOAT_EQ(movement->maxAcceleration(), acceleration);
    EXPECT_FLOAT_EQ(movement->impulse(), impulse);
}

TEST_F(GrabbingCreature, ARespawnEndsTheChase)
{
    Node* prize = prey("prize", glm::vec2(20.0f, 0.0f));
    Node* hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize"/>)");
    start({prize, hawk});
    alarm(hawk);
    runTo(0.01f);
    ASSERT_TRUE(hunter(hawk)->isChasing());
    // The respawn event is emitted without a node scope; the brain's next update leads to
    // "routine" and the chase ends with it.
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::respawnStarted, nullptr);
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "routine");
    EXPECT_FALSE(hunter(hawk)->isChasing());
    EXPECT_EQ(aim(hawk)->target(), nullptr);
}

TEST_F(GrabbingCreature, ATargetWhoseEventsHaveOtherNamesIsNeverHoveredAt)
{
    Node* prize = prey("prize", glm::vec2(1.0f, 0.0f), "grabbed", "dropped");
    Node* other = creature("other", glm::vec2(2.0f, 0.0f), "", "");
    Node* hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize"/>)");
    start({prize, other, hawk});
    alarm(hawk);
    runTo(0.01f);
    // The grab comes after the chase has started, yet the waiting distance stays zero because the
    // prize raises "grabbed", not the attach the hunter hears.
    grab(other, prize);
    EXPECT_EQ(flight(hawk)->waitingDistance(), 0.0f) << "the grab went unheard";
}

TEST_F(GrabbingCreature, ADestroyedTargetEndsTheChaseAndADestroyedCreatureLeavesNothingConnected)
{
    Node* prize = prey("prize", glm::vec2(20.0f, 0.0f));
    Node* hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize" startDelayRange="1 1"/>)");
    start({prize, hawk});
    alarm(hawk);
    runTo(1.1f);
    ASSERT_TRUE(hunter(hawk)->isChasing());
    NodeManager* nodes = Singleton<NodeManager>::instance();
    // Destroying the target during the chase: the next tick ends the chase and leaves the hunter
    // holding nothing.
    nodes->destroy(prize, false);
    decide(hawk);
    EXPECT_FALSE(hunter(hawk)->isChasing());
    EXPECT_FALSE(hunter(hawk)->hasTarget());

    Node* second = prey("second", glm::vec2(20.0f, 0.0f));
    start({second});
    hunter(hawk)->setTargetNodeName("second");
    // The alarm is entered again by name to restart the chase on the new target; with the 1 s
    // delay it begins by 2.2 s.
    brain(hawk)->setCurrentStateName("alarm");
    runTo(2.2f);
    ASSERT_TRUE(hunter(hawk)->isChasing());
    brain(hawk)->setCurrentStateName("alarm");
    // After the hunter is destroyed, no connection may remain on the prize's grab events or on the
    // hawk's brain, KO and ignition events.
    nodes->destroy(hawk, false);
    EventManager* events = Singleton<EventManager>::instance();
    for (const char* name : {GrabEvents::attach, GrabEvents::detach})
        EXPECT_EQ(events->getEvent("second", name)->connectionCount(), 0u) << name;
    for (const char* name : {CreatureEvents::enterAlarm, CreatureEvents::exitAlarm, EnvironmentEvents::enterRoutine, CreatureEvents::enterAccomplished, CreatureEvents::exitAccomplished,
                             CreatureEvents::enterKO, CreatureEvents::exitKO, BirdEvents::ignition})
        EXPECT_EQ(events->getEvent("hawk", name)->connectionCount(), 0u) << name;
    // An attach and a full run of tasks after the hawk is gone; the test only requires these calls
    // to return.
    events->emitEvent("second", GrabEvents::attach, nullptr);
    runTo(5.0f);
}

// --- Rider grabber ---

class RiderGrabbing : public GrabbingCreature {
protected:
    // A hawk holding the prize, its brain in accomplished since `caught`.
    void catchAt(const std::string& riderXml, float caught = 0.0f, bool flying = true)
    {
        prize = prey("prize", glm::vec2(1.0f, 0.0f));
        hawk = creature("hawk", glm::vec2(0.0f), R"(<TargetGrabber targetNodeName="prize"/>)", riderXml, flying);
        start({prize, hawk});
        alarm(hawk);
        // The catch happens at `caught`, the moment a timed release counts from.
        runTo(caught);
        grab(hawk, prize);
        // The brain sees the held prize in one update and enters "accomplished"; every rider case
        // starts from there.
        think(hawk);
        ASSERT_STREQ(stateOf(hawk), "accomplished");
    }
    // Held means the Grabable names the hawk as its holder, not merely that some grabber holds it.
    bool held() const { return prize->getComponent<Grabable>()->holder() == hawk; }

    Node* prize = nullptr;
    Node* hawk = nullptr;
};

TEST_F(RiderGrabbing, TheTimedReleaseAndTheBurningReleases)
{
    struct Case {
        float autoReleaseTime;
        // Time of the hawk's ignition event; a negative value sends no fire.
        float fireAt; // negative: no fire
        float released;
    };
    // Without fire the release comes at autoReleaseTime (6 s in the first row); with fire each row
    // expects the release at `released`, earlier than any timed release, and autoReleaseTime
    // values of -1 and 0 cause no release before the fire does.
    const Case cases[] = {{6.0f, -1.0f, 6.0f}, {6.0f, 1.0f, 3.0f}, {-1.0f, 1.0f, 2.0f}, {0.0f, 2.5f, 3.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("autoReleaseTime " + std::to_string(c.autoReleaseTime) + " fire " + std::to_string(c.fireAt));
        // A fresh scene and a clock back at zero for every row; the fixture's own SetUp and
        // TearDown still run around the whole test.
        TearDown();
        SetUp();
        catchAt("<RiderGrabber autoReleaseTime=\"" + std::to_string(c.autoReleaseTime) + "\"/>");
        if (c.fireAt >= 0.0f) {
            runTo(c.fireAt);
            Singleton<EventManager>::instance()->emitEvent("hawk", BirdEvents::ignition, nullptr);
        }
        // The release is bracketed between 0.02 s before and 0.01 s after the expected time.
        runTo(c.released - 0.02f);
        EXPECT_TRUE(held());
        runTo(c.released + 0.01f);
        EXPECT_FALSE(held());
        // Timed and burning releases both leave the rider knocked out.
        EXPECT_TRUE(rider(hawk)->isKO()) << "a timed release knocks out";
    }
}

TEST_F(RiderGrabbing, TheKnockOutIsEnteredFirstStopsTheFlightSpinsAndEndsInAlarm)
{
    catchAt(R"(<RiderGrabber autoReleaseTime="6"/>)");
    auto* movement = hawk->getComponent<BirdFlyingMovement>();
    // The raw physics body is read so the knock-out's spin can be compared with the impulse it
    // implies.
    b2Body* body = hawk->getComponent<Box2dBody>()->body();
    const float inertia = body->GetInertia();
    runTo(6.01f);
    ASSERT_FALSE(held());
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "KO") << "the knock-out goes before the way back to alarm";
    EXPECT_FALSE(movement->active());
    EXPECT_NEAR(body->GetAngularVelocity(), 30.0f / inertia, 1e-3f) << "an angular impulse of 30";
    // Released at 6 s, the hawk is still knocked out at 10.9 s and recovered by 11.02 s; the brain
    // follows only at its next update.
    runTo(10.9f);
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "KO");
    runTo(11.02f);
    EXPECT_FALSE(rider(hawk)->isKO());
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "alarm");
    EXPECT_TRUE(movement->active());
}

TEST_F(RiderGrabbing, ARespawnInTheKnockOutLeadsToRoutine)
{
    // A one-second timed release puts the hawk in "KO" shortly after 1 s.
    catchAt(R"(<RiderGrabber autoReleaseTime="1"/>)");
    runTo(1.01f);
    think(hawk);
    ASSERT_STREQ(stateOf(hawk), "KO");
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::respawnStarted, nullptr);
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "routine");
    // A respawn during the knock-out restarts the flight as leaving the KO by time does.
    EXPECT_TRUE(hawk->getComponent<BirdFlyingMovement>()->active());
}

TEST_F(RiderGrabbing, ThePullIsFeltStrictlyAboveTheForceFromTheFirstThreeTenthsOn)
{
    catchAt(R"(<RiderGrabber releaseForce="1"/>)");
    // The prize pulled away; the joint's reaction after a step.
    prize->getComponent<Box2dBody>()->body()->SetLinearVelocity(b2Vec2(40.0f, 0.0f));
    TestSupport::engineTick();
    const float pull = glm::length(grabber(hawk)->grabJoints().front()->reactionForce());
    ASSERT_GT(pull, 1.0f);
    // The rider is updated on its own, at time zero, so the force check is seen before 0.3 s
    // without another step changing the pull.
    rider(hawk)->update(UPDATE_2);
    EXPECT_TRUE(held()) << "not before 0.3 s";
    runTo(0.31f);
    // A release force equal to the measured pull must not release: the pull has to exceed it
    // strictly.
    hawk->setProperty("RiderGrabber", "releaseForce", pull);
    rider(hawk)->update(UPDATE_2);
    EXPECT_TRUE(held()) << "a pull equal to the force holds";
    // A force 0.2% below the pull is exceeded and the prize is released.
    hawk->setProperty("RiderGrabber", "releaseForce", pull * 0.998f);
    rider(hawk)->update(UPDATE_2);
    EXPECT_FALSE(held());
    EXPECT_FALSE(rider(hawk)->isKO()) << "a release by force knocks nothing out";
    // A forced release sends the brain back to "alarm", not into the knock-out.
    think(hawk);
    EXPECT_STREQ(stateOf(hawk), "alarm");
}

TEST_F(GrabbingCreature, MissingCompanionsAreNamedOnceAndLeaveTheGrabbersInert)
{
    LogCapture log;
    // A node with no body, pilot, brain or grabber: each of the four components must name itself
    // in the log when it finds its companions missing.
    Node* bare = make("bare");
    addXml<TargetGrabber>(bare, R"(<TargetGrabber grabIntruder="true"/>)");
    addXml<RiderGrabber>(bare, R"(<RiderGrabber autoReleaseTime="1"/>)");
    addXml<Drop>(bare, "<Drop/>");
    addXml<Flap>(bare, "<Flap/>");
    start({bare});
    EXPECT_TRUE(log.contains("TargetGrabber")) << log.text();
    EXPECT_TRUE(log.contains("RiderGrabber")) << log.text();
    EXPECT_TRUE(log.contains("Drop")) << log.text();
    EXPECT_TRUE(log.contains("Flap")) << log.text();
    EventManager* events = Singleton<EventManager>::instance();
    // Events, a tick and tasks reach the inert components; the test only requires these calls to
    // return.
    for (const char* name : {CreatureEvents::enterAlarm, CreatureEvents::enterAccomplished, BirdEvents::ignition, BirdEvents::enterFly})
        events->emitEvent("bare", name, nullptr);
    TestSupport::engineTick();
    runTo(2.0f);
}

// --- What the grabbing creatures use of the grabber and the grabable ---

struct DetachProbe {
    Grabable* grabable = nullptr;
    // Starts as a non-null value so that a probe that never fires fails the check for a cleared
    // holder instead of passing it.
    Node* holderSeen = reinterpret_cast<Node*>(1);
    void* payload = nullptr;
    void fired(void* p)
    {
        // Reads the holder at the moment the detach is raised, showing the order of clearing and
        // raising.
        holderSeen = grabable->holder();
        payload = p;
    }
};

TEST_F(GrabbingCreature, TheGrabbersReachItsGrabAndItsLimit)
{
    Node* prize = prey("prize", glm::vec2(1.0f, 0.0f));
    Node* hawk = creature("hawk", glm::vec2(0.0f), "", "");
    Node* blind = make("blind");
    addBody(blind, b2_dynamicBody);
    addCircle(blind, 0.5f);
    addCircle(blind, 3.0f, true, R"(name="grabberRadius")");
    addXml<Box2dRevoluteJoint>(blind, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
    // This node has the sensor but no "grabberTrigger", and maxGrabbed 0, so it can neither reach
    // nor hold anything.
    addXml<Grabber>(blind, R"(<Grabber maxGrabbed="0"/>)");
    start({prize, hawk, blind});
    EXPECT_EQ(grabber(hawk)->fullRadius(), 3.0f) << "half the width of \"grabberRadius\"";
    EXPECT_EQ(grabber(blind)->fullRadius(), 0.0f) << "no \"grabberTrigger\", no reach";

    EventManager* events = Singleton<EventManager>::instance();
    events->emitEvent("hawk", BirdEvents::enterGrab, nullptr);
    // Entering a grab sets the grab radius to half the full reach: 3 gives 1.5.
    EXPECT_EQ(grabber(hawk)->grabRadius(), 1.5f);
    EXPECT_TRUE(grabber(hawk)->active());
    grab(hawk, prize);
    // Leaving the grab zeroes the radius and deactivates the search but keeps the prize held.
    events->emitEvent("hawk", BirdEvents::exitGrab, nullptr);
    EXPECT_EQ(grabber(hawk)->grabRadius(), 0.0f);
    EXPECT_FALSE(grabber(hawk)->active());
    EXPECT_TRUE(grabber(hawk)->hasTarget()) << "a held target stays held";

    DetachProbe probe{prize->getComponent<Grabable>()};
    events->getEvent("prize", GrabEvents::detach)->connectMethod<DetachProbe, &DetachProbe::fired>(&probe);
    // A new grab starts by releasing the current target; the detach carries the hawk's node as
    // payload.
    events->emitEvent("hawk", BirdEvents::enterGrab, nullptr);
    EXPECT_FALSE(grabber(hawk)->hasTarget()) << "a new search lets go first";
    EXPECT_EQ(probe.holderSeen, nullptr) << "the holder is cleared before the detach is raised";
    EXPECT_EQ(probe.payload, hawk);
    events->getEvent("prize", GrabEvents::detach)->disconnect(&probe);

    grab(blind, prize);
    EXPECT_FALSE(grabber(blind)->hasTarget()) << "refused at maxGrabbed";
    EXPECT_EQ(prize->getComponent<Grabable>()->holder(), nullptr);
}

TEST_F(GrabbingCreature, AnAngularDampingOverrideHoldsWhileCarriedAndIsDroppedOnRelease)
{
    Node* prize = prey("prize", glm::vec2(1.0f, 0.0f));
    Node* hawk = creature("hawk", glm::vec2(0.0f), "", "");
    start({prize, hawk});
    auto* grabable = prize->getComponent<Grabable>();
    b2Body* body = prize->getComponent<Box2dBody>()->body();
    const float before = body->GetAngularDamping();
    grab(hawk, prize);
    TestSupport::engineTick();
    // The damping the prize takes on while carried, read after the tick that applies it.
    const float bound = body->GetAngularDamping();
    grabable->setAngularDampingOverride(7.0f);
    TestSupport::engineTick();
    // The override replaces only the angular damping, and only from the next tick on.
    EXPECT_EQ(body->GetAngularDamping(), 7.0f);
    EXPECT_EQ(body->GetLinearDamping(), bound) << "the linear damping still follows the holder";
    grabable->setAngularDampingOverride(0.0f);
    TestSupport::engineTick();
    EXPECT_EQ(body->GetAngularDamping(), bound) << "0 is no override";
    grabable->setAngularDampingOverride(7.0f);
    // Releasing resets the override to -1 and gives the body back its damping from before the
    // grab, at once.
    grabber(hawk)->releaseTarget();
    EXPECT_EQ(grabable->angularDampingOverride(), -1.0f);
    EXPECT_EQ(body->GetAngularDamping(), before);
}

// --- Flap, drop and fold ---

TEST_F(GrabbingCreature, TheDropFoldsOnlyOnADirectCourseSteeplyBelow)
{
    struct Case {
        const char* what;
        glm::vec2 offset;
        bool direct;
        float maxAngle;
        bool folds;
    };
    // Degrees to radians.
    const float r = 0.0174532925f;
    // Folding needs a direct course, a target more than 5 away (exactly 5 is not enough) and an
    // angle from straight down below maxDropAngle: 19.9 degrees folds and 20.1 does not at a limit
    // of 20, while at 180 any direction that is far enough folds.
    const Case cases[] = {
        {"straight below", {0.0f, -10.0f}, true, 20.0f, true},
        {"19.9 degrees off", {10.0f * std::sin(19.9f * r), -10.0f * std::cos(19.9f * r)}, true, 20.0f, true},
        {"20.1 degrees off", {-10.0f * std::sin(20.1f * r), -10.0f * std::cos(20.1f * r)}, true, 20.0f, false},
        {"above", {0.0f, 10.0f}, true, 20.0f, false},
        {"exactly 5 below", {0.0f, -5.0f}, true, 20.0f, false},
        {"nearer than 5", {0.0f, -2.0f}, true, 180.0f, false},
        {"on a path course", {0.0f, -10.0f}, false, 20.0f, false},
        {"above, at 180", {0.0f, 10.0f}, true, 180.0f, true},
        {"aside, at 180", {-6.0f, 0.0f}, true, 180.0f, true},
    };
    // The hawk has no body: only the pilot, the flight and the drop, whose update is called
    // directly.
    Node* hawk = make("hawk");
    hawk->setPosition(glm::vec2(3.0f, 4.0f));
    addXml<Pilot>(hawk, "<Pilot/>");
    addXml<FlyToPosition>(hawk, "<FlyToPosition/>");
    auto* drop = addXml<Drop>(hawk, "<Drop/>");
    start({hawk});
    for (const Case& c : cases) {
        hawk->setProperty("Drop", "maxDropAngle", c.maxAngle);
        flight(hawk)->setUnplannedCourse(hawk->position() + c.offset, c.direct);
        // The folding flag is preset to the opposite of the expected result, so each case passes
        // only if the drop's update sets it.
        pilot(hawk)->setIsFolding(!c.folds);
        drop->update(UPDATE_8);
        EXPECT_EQ(pilot(hawk)->isFolding(), c.folds) << c.what;
    }
}

TEST_F(GrabbingCreature, FlapPressesOnceAndFoldTurnsAccomplishedIntoOneNosedive)
{
    Node* hawk = creature("hawk", glm::vec2(0.0f), "", "");
    auto* flap = addXml<Flap>(hawk, "<Flap/>");
    auto* fold = addXml<FoldOnAccomplished>(hawk, "<FoldOnAccomplished/>");
    EventCount pressed, released, enter, leave;
    pressed.listen("hawk", BirdEvents::flapPressed);
    released.listen("hawk", BirdEvents::flapReleased);
    enter.listen("hawk", BirdEvents::enterNosedive);
    leave.listen("hawk", BirdEvents::exitNosedive);
    start({hawk});
    EventManager* events = Singleton<EventManager>::instance();
    events->emitEvent("hawk", BirdEvents::enterFly, nullptr);
    // A second entry into flight does not press again while the flapping flag from the first is
    // still set.
    events->emitEvent("hawk", BirdEvents::enterFly, nullptr);
    EXPECT_EQ(pressed.count, 1) << "one press while the flag stays set";
    // Finishing the flap releases it and clears the flag, so a later flight could press again.
    events->emitEvent("hawk", BirdEvents::exitFinishFlap, nullptr);
    EXPECT_EQ(released.count, 1);
    EXPECT_FALSE(pilot(hawk)->isFlapping());

    brain(hawk)->setCurrentStateName("accomplished");
    // Entering "accomplished" raises one nosedive entry and leaving it one exit, each with the
    // fold component as payload.
    brain(hawk)->setCurrentStateName("alarm");
    EXPECT_EQ(enter.count, 1);
    EXPECT_EQ(leave.count, 1);
    EXPECT_EQ(enter.payload, fold);
    EXPECT_EQ(leave.payload, fold);

    // Removed, they hear nothing more.
    ASSERT_TRUE(hawk->setProperty("Pilot", "isFlapping", false));
    hawk->removeComponent(flap, true);
    events->emitEvent("hawk", BirdEvents::enterFly, nullptr);
    EXPECT_EQ(pressed.count, 1);
}

} // namespace
