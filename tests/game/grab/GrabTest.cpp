// Grabbing on real bodies: the grabber's search inside its trigger, its
// joints (made and destroyed after the world step), one holder per object,
// the beacon on its stone, the sucker, shards and the pedestal.
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "grab/BeaconSucker.h"
#include "grab/GrabEvents.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/ResetPosition.h"
#include "grab/Shard.h"
#include "grab/ShardDropZone.h"
#include "hud/ShardProgressCircle.h"

#include "components/box2d/PhysicsFixture.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/logic/Trigger.h"
#include "components/box2d/Box2dDistanceJoint.h"
#include "core/NodeManager.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"
#include "components/spatial/AnimationStateMachine.h"
#include "core/TemplateManager.h"
#include "core/tasks/TaskManager.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

// Shared by the task manager (through readClock) and by the fixture's game clock. step() advances
// both together.
float s_time = 0.0f;
float readClock() { return s_time; }

// Journals the payloads of named events.
struct Heard {
    // Pairs of event name and payload, in the order they fired.
    std::vector<std::pair<std::string, void*>> entries;
    struct Entry {
        Heard* owner;
        std::string name;
        void fired(void* payload) { owner->entries.emplace_back(name, payload); }
    };
    // Each Entry is held through unique_ptr, so the address given to connectMethod stays valid
    // when the vector grows.
    std::vector<std::unique_ptr<Entry>> listeners;
    void listen(const char* name)
    {
        listeners.push_back(std::make_unique<Entry>(Entry{this, name}));
        Singleton<EventManager>::instance()->getEvent(name)->connectMethod<Entry, &Entry::fired>(listeners.back().get());
    }
    // Disconnects every entry so that no signal calls into a freed Heard after the test. getEvent
    // may return null, and that case is skipped.
    ~Heard()
    {
        for (const auto& entry : listeners)
            if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(entry->name.c_str()))
                signal->disconnect(entry.get());
    }
    std::size_t count(const std::string& name) const
    {
        std::size_t n = 0;
        for (const auto& e : entries)
            n += e.first == name;
        return n;
    }
};

// Each test gets 256 task entries, a zero clock and a fresh session. TearDown resets the session
// again and clears templates, so returned shards and parsed templates never carry into the next
// test.
class GrabTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        tasks()->init(256);
        tasks()->setTimeSource(&readClock);
        s_time = 0.0f;
        Singleton<SessionManager>::instance()->init();
    }
    void TearDown() override
    {
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        Singleton<TemplateManager>::instance()->clear();
        Singleton<SessionManager>::instance()->init();
        PhysicsFixture::TearDown();
    }
    // The engine's single task manager, used by step() and by the set-up.
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    // What the components read as "now", in step with the tasks' time.
    ManualGameClock clock;
    // Emits the event by its full name with an optional payload. Listeners run during this call.
    static void send(const std::string& name, void* payload = nullptr)
    {
        Singleton<EventManager>::instance()->emitEvent(name.c_str(), payload);
    }

    // One simulation tick in the engine's order, the game clock with it.
    void step(int ticks = 1)
    {
        // Each tick is 1/300 s, so 300 steps make one second. The tasks are updated before the
        // engine tick, so tasks that fall due run ahead of that tick's physics.
        for (int i = 0; i < ticks; ++i) {
            s_time += 1.0f / 300.0f;
            clock.gameTime = s_time;
            tasks()->update();
            TestSupport::engineTick();
        }
    }
    // Every root goes through build, then loaded, then the level-started init, one phase for all
    // roots at a time. This way a component that looks up another node (a joint's bodyA, the
    // pedestal's shards) finds it already past the earlier phase.
    static void start(const std::vector<Node*>& roots)
    {
        for (Node* root : roots)
            build(root);
        for (Node* root : roots)
            loaded(root);
        for (Node* root : roots)
            root->callInit(nullptr, INIT_LEVEL_STARTED);
    }

    // A bird-like holder: a kinematic body, the grabber's sensor "grabberRadius"
    // of radius 3 under the trigger "grabberTrigger", the joint "grabberJoint"
    // and its child "grabAnchor".
    Node* holder(const char* name, glm::vec2 at, const std::string& grabber = "<Grabber/>")
    {
        // The body is kinematic, so contacts never push the holder. Its grab anchor is 0.5 units
        // below its centre.
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_kinematicBody);
        addCircle(node, 0.5f);
        addCircle(node, 3.0f, true, R"(name="grabberRadius")");
        addXml<Trigger>(node, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
        addXml<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
        make("grabAnchor", node)->setPosition(glm::vec2(0.0f, -0.5f));
        addXml<Grabber>(node, grabber.c_str());
        return node;
    }
    // A free dynamic object with its Grabable raising "onAttach"/"onDetach".
    Node* object(const char* name, glm::vec2 at, const char* kind = "Grabable", bool shard = false)
    {
        // A circle of radius 0.25. "Beacon" picks the Beacon component and any other kind picks
        // Grabable, with the attach and detach events set on the node. shard adds a Shard
        // component.
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.25f);
        // For example "Beacon" gives <Beacon attachEvent="onAttach" detachEvent="onDetach"/>.
        const std::string xml = std::string("<") + kind + R"( attachEvent="onAttach" detachEvent="onDetach"/>)";
        if (std::string(kind) == "Beacon")
            addXml<Beacon>(node, xml.c_str());
        else
            addXml<Grabable>(node, xml.c_str());
        if (shard)
            addXml<Shard>(node, "<Shard/>");
        return node;
    }
    static Grabber* grabberOf(Node* node) { return node->getComponent<Grabber>(); }
    // Looks up by implementation rather than exact type, so a Beacon is returned as well as a
    // plain Grabable.
    static Grabable* grabableOf(Node* node) { return node->getComponentThatImplements<Grabable>(); }
    // Null both when the node has no revolute joint component and when the component has no live
    // joint.
    static b2Joint* jointOf(Node* node)
    {
        auto* joint = node->getComponent<Box2dRevoluteJoint>();
        return joint ? joint->joint() : nullptr;
    }
};

TEST_F(GrabTest, TheNearestObjectInsideTheTriggerIsTakenAndLetGo)
{
    // Seen from the bird at the origin, "near" at 0.9 is closer than "far" at 1.2, and "outside"
    // at 10 is well beyond the sensor radius of 3.
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* far = object("far", glm::vec2(1.2f, 0.0f));
    Node* near = object("near", glm::vec2(-0.9f, 0.0f));
    Node* outside = object("outside", glm::vec2(10.0f, 0.0f));
    start({bird, far, near, outside});
    Heard heard;
    heard.listen("near.onAttach");
    heard.listen("near.onDetach");
    heard.listen("bird.targetGrabbed");

    step(3);
    EXPECT_FALSE(grabberOf(bird)->hasTarget()) << "no search before the grab state";
    EXPECT_FALSE(grabberOf(bird)->canDragTarget());
    // Entering the grab state switches the search on. Before it, even objects inside the trigger
    // are ignored.
    send("bird.enterGrab");
    // The trigger switched on finds its contacts in the next steps.
    for (int i = 0; i < 10 && !grabberOf(bird)->hasTarget(); ++i)
        step(1);
    // Of the two objects in reach, the one at 0.9 is taken.
    ASSERT_TRUE(grabberOf(bird)->hasTarget());
    EXPECT_EQ(grabableOf(near)->holder(), bird);
    EXPECT_FALSE(grabableOf(far)->isGrabbed());
    EXPECT_TRUE(grabableOf(near)->getProperty("isGrabbed") != nullptr);
    ASSERT_NE(jointOf(bird), nullptr);
    // The joint's body A is the object; the holder is the other side.
    EXPECT_EQ(jointOf(bird)->GetBodyA(), near->getComponent<Box2dBody>()->body());
    ASSERT_EQ(heard.count("near.onAttach"), 1u);
    EXPECT_EQ(heard.entries[0].second, bird) << "the attach event carries the holder";

    // The release takes effect during the emit. The joint is gone and the detach event has fired
    // before any step.
    send("bird.onGrabReleased");
    EXPECT_FALSE(grabberOf(bird)->hasTarget());
    EXPECT_FALSE(grabableOf(near)->isGrabbed());
    EXPECT_EQ(jointOf(bird), nullptr);
    ASSERT_EQ(heard.count("near.onDetach"), 1u);
    EXPECT_EQ(heard.entries.back().second, bird) << "the detach event carries the former holder";
    EXPECT_TRUE(grabberOf(bird)->canDragTarget()) << "true once anything was grabbed";

    // Released just now: the same object is not taken again at once.
    step(2);
    // Two ticks after the release the bird has not taken the same object back.
    EXPECT_NE(grabableOf(near)->holder(), bird);
}

TEST_F(GrabTest, ASecondGrabberTakesItOverAndTheFirstLosesIt)
{
    // The second holder is 3 units to the right, so the object at 1.5 is within both radii.
    Node* first = holder("first", glm::vec2(0.0f, 0.0f));
    Node* second = holder("second", glm::vec2(3.0f, 0.0f));
    Node* thing = object("thing", glm::vec2(1.5f, 0.0f));
    start({first, second, thing});
    grabberOf(first)->grabTarget(grabableOf(thing), glm::vec2(1.5f, 0.0f), true);
    ASSERT_EQ(grabableOf(thing)->holder(), first);
    // A grab on an object that already has a holder takes it over. The first holder is left with
    // no target and no joint.
    grabberOf(second)->grabTarget(grabableOf(thing), glm::vec2(1.5f, 0.0f), true);
    EXPECT_EQ(grabableOf(thing)->holder(), second);
    EXPECT_FALSE(grabberOf(first)->hasTarget());
    EXPECT_EQ(jointOf(first), nullptr);
    EXPECT_NE(jointOf(second), nullptr);
    // After the steps the world holds only the second holder's joint.
    step(2);
    EXPECT_EQ(world()->GetJointCount(), 1);

    // "die" on the held object drops it.
    send("thing.die");
    // The holder lets go during the emit.
    EXPECT_FALSE(grabberOf(second)->hasTarget());
    EXPECT_FALSE(grabableOf(thing)->isGrabbed());
    // The held state ends at once, but the world's joint count falls only after a step.
    step(1);
    EXPECT_EQ(world()->GetJointCount(), 0);
}

// Grabs from inside a contact callback, while the world is locked.
struct ContactGrab {
    // The grab is made from the callback. wasLocked shows the world was inside its step, and
    // jointDuringStep shows whether a joint existed right after the call. It starts true so that a
    // callback that never ran cannot pass as having made no joint.
    Grabber* grabber = nullptr;
    Grabable* target = nullptr;
    bool wasLocked = false;
    bool jointDuringStep = true;
    void fired(void*)
    {
        // Only the first contact grabs; later contacts in the same or later steps return here.
        if (grabber->hasTarget())
            return;
        wasLocked = VRN::Singleton<Box2dManager>::instance()->world()->IsLocked();
        grabber->grabTarget(target, glm::vec2(0.0f), false);
        jointDuringStep = grabber->owner->getComponent<Box2dRevoluteJoint>()->joint() != nullptr;
    }
};

TEST_F(GrabTest, AGrabAskedInsideAContactCallbackTakesEffectAfterTheStep)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* ball = make("ball");
    ball->setPosition(glm::vec2(0.6f, 0.0f));
    addBody(ball, b2_dynamicBody);
    // Centred at 0.6 with radius 0.25, the ball overlaps the bird's solid circle of radius 0.5, so
    // the contact and its begin event fire in the first step.
    addCircle(ball, 0.25f, false, R"(useBeginContactEvent="true")");
    addXml<Grabable>(ball, "<Grabable/>");
    start({bird, ball});
    ContactGrab probe{grabberOf(bird), grabableOf(ball)};
    // Connected by method pointer to the probe on the stack. The probe outlives every step of this
    // test.
    Singleton<EventManager>::instance()->getEvent("ball.onBeginContact")->connectMethod<ContactGrab, &ContactGrab::fired>(
        &probe);
    step(1);
    ASSERT_TRUE(probe.wasLocked) << "the callback ran inside the step";
    // Inside the locked step no joint has been made yet.
    EXPECT_FALSE(probe.jointDuringStep);
    EXPECT_TRUE(grabberOf(bird)->hasTarget());
    EXPECT_NE(jointOf(bird), nullptr) << "made once the step was over";
    // Exactly one joint in the world after the step, the grab's.
    EXPECT_EQ(world()->GetJointCount(), 1);
}

TEST_F(GrabTest, TheBeaconHangsOnItsStoneUntilABirdTakesItAndTheSuckerDropsIt)
{
    // A static holder with no trigger. Its grab anchor at (0,-1) lies at (0,4) in the world.
    Node* stone = make("torchSpawnStone");
    stone->setPosition(glm::vec2(0.0f, 5.0f));
    addBody(stone, b2_staticBody);
    addCircle(stone, 0.5f);
    addXml<Box2dRevoluteJoint>(stone, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
    make("grabAnchor", stone)->setPosition(glm::vec2(0.0f, -1.0f));
    // staticOneTimeGrabber marks a holder that stops after its first release; the checks after the
    // bird's grab show this.
    addXml<Grabber>(stone, R"(<Grabber staticOneTimeGrabber="true"/>)");
    // The beacon starts at (8,0), far from the stone. The check below shows it already at the
    // stone's anchor once started.
    Node* beacon = object("beacon", glm::vec2(8.0f, 0.0f), "Beacon");
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    addXml<BeaconSucker>(bird, "<BeaconSucker/>");
    start({stone, beacon, bird});

    // Beacon::get() returns the one beacon in the scene, the component on this node.
    Beacon* b = Beacon::get();
    ASSERT_EQ(b, beacon->getComponent<Beacon>());
    ASSERT_EQ(b->holder(), stone) << "held by its stone from the start";
    EXPECT_TRUE(b->attachedToStone());
    EXPECT_NEAR(beacon->getComponent<Box2dBody>()->position().y, 4.0f, 1e-3f) << "at the stone's anchor";
    step(2);
    EXPECT_TRUE(b->attachedToStone());

    // A direct grab needs no reach: the bird takes the beacon from 4 units away.
    grabberOf(bird)->grabTarget(b, glm::vec2(0.0f), false);
    EXPECT_EQ(b->holder(), bird);
    EXPECT_FALSE(b->attachedToStone()) << "a bird is no stone";
    EXPECT_FALSE(grabberOf(stone)->hasTarget());
    // Once its beacon has been taken, the one-time stone's grab radius is 0 and it is switched
    // off.
    EXPECT_EQ(grabberOf(stone)->grabRadius(), 0.0f) << "a one-time grabber stops after its release";
    EXPECT_FALSE(grabberOf(stone)->active());

    // The BeaconSucker on the bird answers a grab press by letting the beacon go.
    send("bird.onGrabPressed");
    EXPECT_FALSE(b->isGrabbed()) << "the sucker lets the beacon go on a grab press";
    EXPECT_FALSE(grabberOf(bird)->hasTarget());
}

TEST_F(GrabTest, ADroppedObjectGoesBackToItsStartAfterItsTimeoutUnlessGrabbedAgain)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* flail = object("flail", glm::vec2(1.0f, 0.0f));
    // A one-second timeout, that is 300 steps.
    auto* reset = addXml<ResetPosition>(flail, R"(<ResetPosition timeout="1"/>)");
    start({bird, flail});
    Heard heard;
    heard.listen("flail.onReset");
    EXPECT_FLOAT_EQ(reset->timeLeft(), 1.0f) << "the timeout while nothing is pending";

    grabberOf(bird)->grabTarget(grabableOf(flail), glm::vec2(1.0f, 0.0f), true);
    // Moved while held, so that a later return to (1,0) can be told apart from staying where it
    // was dropped.
    flail->getComponent<Box2dBody>()->setPosition(glm::vec2(4.0f, 3.0f));
    send("bird.onGrabReleased");
    // 150 steps are half a second of the one-second countdown.
    step(150);
    EXPECT_TRUE(heard.entries.empty()) << "half the timeout";
    // A grab during the countdown stops it. The next 450 steps (1.5 s) would have passed the
    // timeout twice over.
    grabberOf(bird)->grabTarget(grabableOf(flail), glm::vec2(4.0f, 3.0f), true);
    step(450);
    EXPECT_TRUE(heard.entries.empty()) << "grabbed again: the countdown stopped";

    send("bird.onGrabReleased");
    flail->getComponent<Box2dBody>()->setPosition(glm::vec2(-6.0f, 2.0f));
    // 310 steps are just over one second after this release, so the reset has fired once and put
    // the body back at its start of (1,0).
    step(310);
    EXPECT_EQ(heard.count("flail.onReset"), 1u);
    EXPECT_NEAR(flail->getComponent<Box2dBody>()->position().x, 1.0f, 0.05f);
    EXPECT_NEAR(flail->getComponent<Box2dBody>()->position().y, 0.0f, 0.05f);
}

// Parsed as a global template in SetUp. triangleState reads the state machine in each slot's
// "animation" child, whose states include "full".
constexpr const char* kTriangle = R"(<templates>
    <node templateName="progressTriangle">
        <node name="animation">
            <AnimationStateMachine useDynamicStates="true" allStates="empty, full, merge, charge, final"/>
        </node>
    </node>
</templates>)";

// A pedestal at the origin as the levels build it: the attraction area
// "attractTo" (radius 20) with the ring (radius 3) under it, the wider
// "cameraControl" and an empty "dropMarker". No gravity: shards rest where
// they are put.
class PedestalTest : public GrabTest {
protected:
    // Each pedestal test starts with the triangle template parsed, the four pedestal events heard
    // from the first tick, and the "bird" collision category loaded into the physics configuration
    // for markBird.
    void SetUp() override
    {
        GrabTest::SetUp();
        TiXmlDocument document;
        document.Parse(kTriangle);
        // The template element is parsed in the "global" scope.
        Singleton<TemplateManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "global");
        for (const char* name : {GrabEvents::pedestalActive, GrabEvents::pedestalInactive, GrabEvents::pedestalFull, GrabEvents::shardReturned})
            heard.listen(name);
        configure(R"(<config><collisionCategories><bird value="10"/></collisionCategories></config>)");
        // The physics only knows the "bird" category after this reload.
        physics()->loadConfiguration();
    }
    // The default is enabled with timeToFinish 0.5. A test that leaves out enabled gets a disabled
    // pedestal.
    Node* pedestal(const std::string& attributes = R"(enabled="true" timeToFinish="0.5")")
    {
        Node* node = make("pedestal");
        addXml<ShardDropZone>(node, ("<ShardDropZone " + attributes + "/>").c_str());
        Node* area = make("attractTo", node);
        addBody(area, b2_staticBody);
        addCircle(area, 20.0f, true);
        addXml<Trigger>(area, "<Trigger/>");
        // The ring's slots are the children of this node; slot() indexes them.
        addXml<ShardProgressCircle>(make("progressCircle", area), "<ShardProgressCircle radius=\"3\"/>");
        Node* control = make("cameraControl", node);
        addBody(control, b2_staticBody);
        // The camera area is masked to the "bird" category, so only fixtures marked by markBird
        // are seen by it.
        addCircle(control, 30.0f, true, R"(collisionMask="bird")");
        addXml<Trigger>(control, "<Trigger/>");
        make("dropMarker", node);
        return node;
    }
    // The camera area sees birds only: the holder's fixtures, once built.
    static void markBird(Node* bird)
    {
        // The fixtures must be built, since fixture() returns the live b2Fixture whose filter is
        // rewritten. Only the category bits change; the mask stays.
        std::vector<Component*> fixtures;
        bird->getComponents(&fixtures, Box2dFixture::_info.id);
        for (Component* each : fixtures) {
            b2Fixture* fixture = static_cast<Box2dFixture*>(each)->fixture();
            b2Filter filter = fixture->GetFilterData();
            filter.categoryBits = physics()->collisionCategory("bird");
            fixture->SetFilterData(filter);
        }
    }
    static ShardDropZone* zoneOf(Node* pedestal) { return pedestal->getComponent<ShardDropZone>(); }
    static Node* slot(Node* pedestal, std::size_t i)
    {
        // i must be below the ring's child count; nothing here checks it.
        return pedestal->getChildByPath("attractTo.progressCircle")->children()[i];
    }
    static const char* triangleState(Node* pedestal, std::size_t i)
    {
        // Looks only among the slot's direct children.
        Node* anim = slot(pedestal, i)->getChildBySymbol(Symbolize("animation"), false);
        const char* name = anim->getComponent<AnimationStateMachine>()->currentStateName();
        // No state is returned as "", so EXPECT_STREQ never receives null.
        return name ? name : "";
    }
    static float damping(Node* node) { return node->getComponent<Box2dBody>()->body()->GetLinearDamping(); }
    // Steps until the condition holds, at most the given seconds; false if it never did.
    template <class Condition>
    bool stepUntil(Condition done, float seconds)
    {
        // The condition is checked before each step. For example 20 seconds allow at most 6000
        // steps, and the loop stops early once the condition holds.
        for (int i = 0; i < int(seconds * 300.0f) && !done(); ++i)
            step();
        // Checked once more, so a condition that became true on the last step counts.
        return done();
    }
    // Declared in the fixture so that SetUp can connect it before any test body runs.
    Heard heard;
};

// What a returned shard looked like at the moment it was returned.
struct ReturnProbe {
    // speed and distance start at -1, so a probe whose event never fired fails the EXPECT_GE on
    // speed.
    Node* shard = nullptr;
    Node* target = nullptr;
    float speed = -1.0f;
    float distance = -1.0f;
    // Reads the shard's speed and its distance to the slot at the moment the shard's own
    // shardReturned event fires.
    void fired(void*)
    {
        speed = shard->getComponent<Box2dBody>()->velocityLength();
        distance = glm::length(target->worldPosition() - shard->worldPosition());
    }
};

TEST_F(PedestalTest, ALetGoShardIsDrawnInDocksIntoTheFirstSlotAndIsReturnedAtRest)
{
    configure(R"(<config><shardsInArea value="2"/></config>)");
    Node* zone = pedestal();
    // At 12 units the shard lies inside the attraction radius of 20, so the trigger reports it in
    // the first ticks.
    Node* one = object("one", glm::vec2(12.0f, 0.0f), "Grabable", true);
    start({zone, one});
    EXPECT_EQ(zoneOf(zone)->shardsInArea(), 2u);
    // The configured count also ends up in the session.
    EXPECT_EQ(Singleton<SessionManager>::instance()->shardsInArea, 2u) << "the pedestal writes the area's count";
    heard.listen("one.shardReturned");
    ReturnProbe probe{one, slot(zone, 0)};
    // The shard node's own shardReturned event, as opposed to the global one that heard already
    // listens to.
    Singleton<EventManager>::instance()->getEvent("one", GrabEvents::shardReturned)
        ->connectMethod<ReturnProbe, &ReturnProbe::fired>(&probe);

    step(2);
    EXPECT_EQ(heard.count(GrabEvents::pedestalActive), 1u);
    EXPECT_TRUE(zoneOf(zone)->pedestalBusy());
    ASSERT_EQ(zoneOf(zone)->droppedShards().size(), 1u);
    EXPECT_GT(glm::length(one->getComponent<Box2dBody>()->velocity()), 0.0f) << "pulled toward the centre";
    // The shard starts at +12 on x and the centre is at the origin, so its pull gives a negative x
    // velocity.
    EXPECT_LT(one->getComponent<Box2dBody>()->velocity().x, 0.0f);

    ASSERT_TRUE(stepUntil([&] { return !one->active(); }, 20.0f)) << "returned in the end";
    EXPECT_LT(probe.speed, 0.5f) << "returned only nearly at rest";
    EXPECT_LT(probe.distance, 5.0f) << "near its slot";
    EXPECT_GE(probe.speed, 0.0f);
    EXPECT_EQ(heard.count(GrabEvents::shardReturned), 1u);
    EXPECT_EQ(heard.count("one.shardReturned"), 1u) << "on the shard as well";
    // At least the pedestal's activation and the shard's return are recorded.
    EXPECT_GE(heard.entries.size(), 2u);
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 1u);
    // The first return fills slot 0 and leaves slot 1 as it was.
    EXPECT_STREQ(triangleState(zone, 0), "full");
    EXPECT_STRNE(triangleState(zone, 1), "full");
    EXPECT_FALSE(zoneOf(zone)->pedestalBusy());
    step(3);
    // A returned shard is switched off, and its leave reaches the zone within three ticks.
    EXPECT_TRUE(zoneOf(zone)->droppedShards().empty()) << "the trigger reported its leave";
    // With no shard listed, the zone stops its own update.
    EXPECT_FALSE(zoneOf(zone)->active()) << "nothing to do, no update";
    EXPECT_EQ(heard.count(GrabEvents::pedestalFull), 0u);
}

TEST_F(PedestalTest, ThresholdsDecideWhenAShardDocksAndDampingFollowsTheDistance)
{
    configure(R"(<config><shardsInArea value="3"/></config>)");
    Node* zone = pedestal();
    // Starting at 40, outside the area's radius of 20, the shard has no record until a row below
    // puts it inside.
    Node* probe = object("probe", glm::vec2(40.0f, 0.0f), "Grabable", true);
    start({zone, probe});
    auto* body = probe->getComponent<Box2dBody>();

    // Damping: dampingRange.x (1) at 15 or more, .y (5) at 3 or less, halfway at 9.
    const struct {
        // Worked example for 9: it lies halfway from 15 to 3, so the damping is 1 + 0.5 × (5 − 1)
        // = 3. Beyond 15 the value stays 1, and under 3 it stays 5.
        float distance;
        float damping;
    } pulls[] = {{20.0f, 1.0f}, {15.0f, 1.0f}, {9.0f, 3.0f}, {3.0f, 5.0f}, {1.0f, 5.0f}};
    for (const auto& row : pulls) {
        // The target is placed the row's distance away along x. The call returns that distance and
        // sets the body's damping from it.
        const float dist = zoneOf(zone)->moveShardTo(body, probe->worldPosition() + glm::vec2(row.distance, 0.0f), 10.0f);
        EXPECT_NEAR(dist, row.distance, 1e-4f);
        EXPECT_NEAR(damping(probe), row.damping, 1e-4f) << "at " << row.distance;
    }
    // Nothing at all at the target itself.
    const float before = damping(probe);
    // When the target is the body's own position the result is 0 and the damping is left as it
    // was.
    EXPECT_EQ(zoneOf(zone)->moveShardTo(body, probe->worldPosition(), 10.0f), 0.0f);
    EXPECT_EQ(damping(probe), before);

    // Docking starts under 5 units from the centre and under 2 units/s.
    const struct {
        // Case by case: 4 units away at rest docks; at 1.5 units/s it still docks; at 3 units/s it
        // is too fast; 6 units away is too far, even at rest.
        glm::vec2 at;
        glm::vec2 velocity;
        bool docks;
    } starts[] = {
        {{4.0f, 0.0f}, {0.0f, 0.0f}, true},
        {{4.0f, 0.0f}, {0.0f, 1.5f}, true},
        {{4.0f, 0.0f}, {0.0f, 3.0f}, false},
        {{6.0f, 0.0f}, {0.0f, 0.0f}, false},
    };
    for (const auto& row : starts) {
        // Placed and given its velocity by hand. Two steps let the trigger report it before the
        // state is read.
        body->setModelPosition(row.at);
        body->setVelocity(row.velocity);
        step(2); // in the area
        ASSERT_EQ(zoneOf(zone)->droppedShards().size(), 1u);
        EXPECT_EQ(zoneOf(zone)->droppedShards()[0].state == ShardDropZone::Docking, row.docks)
            << "at " << row.at.x << " moving " << row.velocity.y;
        // Moving back to 40 takes it out of the area, which removes its record within two steps.
        body->setModelPosition(glm::vec2(40.0f, 0.0f)); // out again
        body->setVelocity(glm::vec2(0.0f));
        step(2);
        ASSERT_TRUE(zoneOf(zone)->droppedShards().empty());
    }
    // On leaving, the body gets back the damping it had before the pull.
    EXPECT_EQ(damping(probe), body->savedLinearDamping()) << "its own damping back on leaving";
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 0u);
}

TEST_F(PedestalTest, AHeldShardIsPulledButNotDockedAndTakenOutMakesThePedestalIdleAtOnce)
{
    configure(R"(<config><shardsInArea value="2"/></config>)");
    Node* zone = pedestal();
    Node* two = object("two", glm::vec2(60.0f, 0.0f), "Grabable", true);
    // The holder is 1.5 above the shard at x = 60, beyond both the attraction radius and the
    // camera radius.
    Node* bird = holder("bird", glm::vec2(60.0f, 1.5f));
    start({zone, two, bird});
    // A direct grab, with the shard still far away.
    grabberOf(bird)->grabTarget(grabableOf(two), glm::vec2(0.0f), false);
    step(2);
    ASSERT_TRUE(grabableOf(two)->isGrabbed());

    // Carried in and hovering at the centre: pulled, never docked.
    bird->getComponent<Box2dBody>()->setModelPosition(glm::vec2(0.0f, 1.5f));
    // One second carried at the centre: the shard is attracted the whole time but never starts
    // docking while held.
    step(300);
    EXPECT_EQ(heard.count(GrabEvents::pedestalActive), 1u);
    ASSERT_EQ(zoneOf(zone)->droppedShards().size(), 1u);
    EXPECT_EQ(zoneOf(zone)->droppedShards()[0].state, uint32_t(ShardDropZone::Attracted));
    EXPECT_TRUE(two->active());
    // Near the centre the pull's damping is close to its maximum of 5.
    EXPECT_GT(damping(two), 4.0f) << "pulled near the centre";

    // Taken out again: idle at once, nothing returned.
    bird->getComponent<Box2dBody>()->setModelPosition(glm::vec2(60.0f, 1.5f));
    // Carried out to x = 60, the shard leaves the area. The zone goes idle at once, without
    // waiting for any timer.
    step(3);
    EXPECT_EQ(heard.count(GrabEvents::pedestalInactive), 1u);
    EXPECT_FALSE(zoneOf(zone)->pedestalBusy());
    EXPECT_EQ(heard.count(GrabEvents::shardReturned), 0u);
    // The pull's damping is replaced by the body's own.
    EXPECT_LT(damping(two), 1.0f) << "the pull's damping is gone";

    // In again and let go: it docks and comes home.
    bird->getComponent<Box2dBody>()->setModelPosition(glm::vec2(0.0f, 1.5f));
    // Three steps inside, then the release. Moving the holder away afterwards leaves the loose
    // shard near the centre to dock on its own.
    step(3);
    send("bird.onGrabReleased");
    bird->getComponent<Box2dBody>()->setModelPosition(glm::vec2(60.0f, 1.5f));
    EXPECT_TRUE(stepUntil([&] { return !two->active(); }, 20.0f));
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 1u);
}

TEST_F(PedestalTest, ADisabledPedestalListsAndAnnouncesButDoesNotPull)
{
    configure(R"(<config><shardsInArea value="2"/></config>)");
    // No enabled attribute: the zone lists the shard and announces itself but does not pull.
    Node* zone = pedestal(R"(timeToFinish="0.5")");
    Node* one = object("one", glm::vec2(10.0f, 0.0f), "Grabable", true);
    start({zone, one});
    // A whole second with no pull.
    step(300);
    EXPECT_EQ(heard.count(GrabEvents::pedestalActive), 1u);
    EXPECT_EQ(zoneOf(zone)->droppedShards().size(), 1u);
    EXPECT_FALSE(zoneOf(zone)->active());
    EXPECT_NEAR(one->worldPosition().x, 10.0f, 1e-3f) << "not pulled";
    EXPECT_TRUE(one->active());
    // Enabling it does not start the update by itself; the next shard does.
    zoneOf(zone)->setEnabled(true);
    // After setEnabled(true), 30 ticks pass and the shard has still not moved.
    step(30);
    EXPECT_NEAR(one->worldPosition().x, 10.0f, 1e-3f);
    Node* other = object("other", glm::vec2(-10.0f, 0.0f), "Grabable", true);
    // The new shard's entry starts the zone's update, which then pulls and returns both shards.
    start({other});
    EXPECT_TRUE(stepUntil([&] { return !one->active() && !other->active(); }, 30.0f));
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 2u);
}

TEST_F(PedestalTest, TwoShardsDockingTogetherTakeTheNextFreeSlotsAndTheLastReturnOnlyFills)
{
    configure(R"(<config><shardsInArea value="3"/></config>)");
    // timeToInactivate is 0.5 s, or 150 steps.
    Node* zone = pedestal(R"(enabled="true" timeToFinish="0.5" timeToInactivate="0.5")");
    // At rest 4 units from the centre, the shard is within both docking limits from its first
    // tick.
    Node* first = object("first", glm::vec2(4.0f, 0.0f), "Grabable", true);
    start({zone, first});
    ASSERT_TRUE(stepUntil([&] { return !first->active(); }, 20.0f));
    // Without a day-time node the wait is timeToInactivate alone.
    EXPECT_EQ(heard.count(GrabEvents::pedestalInactive), 0u);
    // Counted from the return, 140 steps are about 0.47 s, still under the wait. The 20 more make
    // about 0.53 s, past it.
    step(140);
    EXPECT_EQ(heard.count(GrabEvents::pedestalInactive), 0u) << "not before the wait";
    step(20);
    EXPECT_EQ(heard.count(GrabEvents::pedestalInactive), 1u);

    // Two at rest near the centre start docking in the same tick: slots 1 and 2.
    Node* a = object("a", glm::vec2(0.0f, 4.0f), "Grabable", true);
    // Both shards are at rest 4 units from the centre, so they meet the docking limits in the same
    // tick.
    Node* b = object("b", glm::vec2(0.0f, -4.0f), "Grabable", true);
    start({a, b});
    // Allows two seconds for both records to reach the docking state together.
    ASSERT_TRUE(stepUntil(
        [&] {
            const auto& list = zoneOf(zone)->droppedShards();
            return list.size() == 2 && list[0].state == ShardDropZone::Docking && list[1].state == ShardDropZone::Docking;
        },
        2.0f));
    // Slot 0 is already full, so the two take slots 1 and 2 in either order. Sorting makes the
    // comparison independent of that order.
    std::vector<uint32_t> slots{zoneOf(zone)->droppedShards()[0].slotIndex, zoneOf(zone)->droppedShards()[1].slotIndex};
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<uint32_t>{1u, 2u}));
    // On failure the message prints both shards' and both slots' positions and the shards' speeds.
    ASSERT_TRUE(stepUntil([&] { return !a->active() && !b->active(); }, 30.0f))
        << a->worldPosition().x << " " << a->worldPosition().y << " " << b->worldPosition().x << " "
        << b->worldPosition().y << " " << slot(zone, 1)->worldPosition().x << " " << slot(zone, 1)->worldPosition().y
        << " " << slot(zone, 2)->worldPosition().x << " " << slot(zone, 2)->worldPosition().y << " "
        << a->getComponent<Box2dBody>()->velocityLength() << " " << b->getComponent<Box2dBody>()->velocityLength()
;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(triangleState(zone, i), "full") << i;
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 3u);

    // The return that fills it: "pedestalFull" after timeToFinish, no idle.
    const std::size_t idle = heard.count(GrabEvents::pedestalInactive);
    // The third return fills the ring of three, but the full event waits for timeToFinish.
    EXPECT_EQ(heard.count(GrabEvents::pedestalFull), 0u);
    // 170 steps are about 0.57 s, past the 0.5 s timeToFinish.
    step(170);
    EXPECT_EQ(heard.count(GrabEvents::pedestalFull), 1u);
    EXPECT_EQ(heard.count(GrabEvents::pedestalInactive), idle) << idle;
    EXPECT_TRUE(zoneOf(zone)->pedestalBusy()) << "a full pedestal stays busy";
}

TEST_F(PedestalTest, OtherBodiesAndRepeatedEntriesMakeNoRecordsAndAFullRingRefuses)
{
    // A ring of one slot.
    configure(R"(<config><shardsInArea value="1"/></config>)");
    Node* zone = pedestal();
    Node* plain = make("plain");
    plain->setPosition(glm::vec2(5.0f, 0.0f));
    addBody(plain, b2_dynamicBody);
    Box2dFixture* plainFixture = addCircle(plain, 0.5f);
    // Neither "plain" nor "crate" carries a Shard component, so neither gets a record.
    Node* crate = object("crate", glm::vec2(-5.0f, 0.0f)); // a Grabable, no Shard
    start({zone, plain, crate});
    step(5);
    EXPECT_TRUE(zoneOf(zone)->droppedShards().empty()) << "neither is a shard";
    EXPECT_EQ(heard.count(GrabEvents::pedestalActive), 0u);
    // A direct entry report for a body that is not a shard is ignored as well.
    zoneOf(zone)->onEnter(plainFixture);
    EXPECT_TRUE(zoneOf(zone)->droppedShards().empty());

    // One record per body, however often it is reported.
    Node* one = object("one", glm::vec2(0.0f, 3.0f), "Grabable", true);
    // Both shards are 3 units from the centre, inside the area.
    Node* two = object("two", glm::vec2(0.0f, -3.0f), "Grabable", true);
    start({one, two});
    step(1);
    ASSERT_EQ(zoneOf(zone)->droppedShards().size(), 2u);
    // A second entry for a shard already listed keeps its single record.
    zoneOf(zone)->onEnter(one->getComponent<Box2dFixture>());
    EXPECT_EQ(zoneOf(zone)->droppedShards().size(), 2u);

    // A ring of one slot takes one shard; the other is refused, said once.
    LogCapture log;
    // The capture starts before the first return, so the refusal of the second shard is logged
    // within it.
    EXPECT_TRUE(stepUntil([&] { return !one->active() || !two->active(); }, 20.0f));
    // Two more seconds give the refused shard time to be refused more than once if that could
    // happen.
    step(600);
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 1u);
    EXPECT_TRUE(one->active() != two->active()) << "only one came home";
    EXPECT_TRUE(log.contains("no free slot")) << log.text();
    const std::string said = log.text();
    // The first and last match are at the same position, so the line was logged once.
    EXPECT_EQ(said.find("no free slot"), said.rfind("no free slot")) << "once";
}

TEST_F(PedestalTest, WithoutAConfiguredCountTheRingsSlotsAreTheAreasShards)
{
    // With shardsInArea not configured, the ring keeps its own default of three slots and the
    // session keeps its own count.
    Node* zone = pedestal();
    start({zone});
    EXPECT_EQ(zoneOf(zone)->shardsInArea(), 3u) << "the ring's default of three";
    EXPECT_EQ(Singleton<SessionManager>::instance()->shardsInArea, 15u) << "the session keeps its own";
    // debugMerge fakes a full pedestal at once.
    zoneOf(zone)->debugMerge();
    // debugMerge raises pedestalFull straight away, without any steps.
    EXPECT_EQ(heard.count(GrabEvents::pedestalFull), 1u);
}

// The area's count sizes the room the pedestal makes for its shards and the
// ring's triangles: one beyond what a ring shows is read as that most.
TEST_F(PedestalTest, AnAreaOfBillionsOfShardsIsReadAsTheRingsMostWithOneLine)
{
    // A scene of 512 here, where the ring below makes 64 slot nodes.
    Singleton<NodeManager>::instance()->initScene(512);
    // 4000000000 is above the ring's maximum and is read as that maximum, 64.
    configure(R"(<config><shardsInArea value="4000000000"/></config>)");
    LogCapture log;
    Node* zone = pedestal();
    start({zone});
    EXPECT_EQ(zoneOf(zone)->shardsInArea(), ShardProgressCircle::MaxTriangles);
    EXPECT_EQ(Singleton<SessionManager>::instance()->shardsInArea, ShardProgressCircle::MaxTriangles);
    // The ring makes one slot node per shard, so 64 children.
    EXPECT_EQ(zone->getChildByPath("attractTo.progressCircle")->children().size(), 64u);
    const std::string line = "Configuration: \"shardsInArea\" (level) 4000000000 is above its maximum 64; 64 is used";
    // The exact warning must appear, and must appear only once.
    const std::size_t first = log.text().find(line);
    EXPECT_NE(first, std::string::npos) << log.text();
    EXPECT_EQ(log.text().find(line, first + 1), std::string::npos) << "the pedestal and its ring read it once";
}

TEST_F(PedestalTest, ABirdNearShowsTheAttractionAreaWhichABusyPedestalKeeps)
{
    configure(R"(<config><shardsInArea value="2"/></config>)");
    Node* zone = pedestal();
    // Bird and shard start 100 units away, outside the camera radius of 30.
    Node* bird = holder("bird", glm::vec2(100.0f, 0.0f));
    Node* shard = object("shard", glm::vec2(100.0f, -1.0f), "Grabable", true);
    start({zone, bird, shard});
    // Marked after start, when the fixtures exist, so that the camera area's mask sees the bird.
    markBird(bird);
    // A flying bird: static sensors see dynamic bodies only.
    bird->getComponent<Box2dBody>()->setBodyType(b2_dynamicBody);
    // The attraction area's node. Its active flag shows whether it is on.
    Node* area = zone->getChildByPath("attractTo");
    // Moves the bird along y = 0 and gives the triggers three ticks to report.
    auto fly = [&](float x) {
        bird->getComponent<Box2dBody>()->setModelPosition(glm::vec2(x, 0.0f));
        step(3);
    };
    // At 25 the bird is inside the camera radius of 30 but outside the attraction radius of 20,
    // which is enough to switch the area on.
    fly(25.0f);
    EXPECT_TRUE(area->active());
    fly(100.0f);
    EXPECT_FALSE(area->active()) << "no bird near";
    EXPECT_TRUE(heard.entries.empty()) << "the shard is no bird";
    fly(25.0f);
    EXPECT_TRUE(area->active());
    // A shard inside makes the pedestal busy: the bird's leave changes nothing.
    shard->getComponent<Box2dBody>()->setModelPosition(glm::vec2(10.0f, 0.0f));
    // At 10 the shard is inside the attraction area, which makes the zone busy.
    step(3);
    EXPECT_TRUE(zoneOf(zone)->pedestalBusy());
    fly(100.0f);
    // While the zone is busy, the bird leaving does not switch the area off.
    EXPECT_TRUE(area->active());
    ASSERT_TRUE(stepUntil([&] { return !shard->active(); }, 20.0f));
    EXPECT_FALSE(zoneOf(zone)->pedestalBusy());
}

TEST_F(PedestalTest, AReturnedShardIsSwitchedOffWhenItsLevelIsEnteredAgain)
{
    configure(R"(<config><shardsInArea value="2"/></config>)");
    Node* zone = pedestal();
    // At 0.5 from the centre and at rest, the shard docks almost at once.
    Node* one = object("one", glm::vec2(0.5f, 0.0f), "Grabable", true);
    start({zone, one});
    ASSERT_TRUE(stepUntil([&] { return !one->active(); }, 20.0f));
    ASSERT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 1u);
    // The level again: a fresh scene, the session kept.
    clearScene();
    // The scene, the component pools and the Box2D world are made anew while the session is kept.
    // The fresh world has gravity again, so it is set back to zero.
    Singleton<ComponentManager>::instance()->recreatePools();
    Singleton<NodeManager>::instance()->initScene(64);
    Singleton<Box2dManager>::instance()->shutdown();
    Singleton<Box2dManager>::instance()->init();
    world()->SetGravity(b2Vec2(0.0f, 0.0f));

    zone = pedestal();
    // A shard with the returned one's name, placed far out at 40, comes up switched off because
    // the session keeps it as returned.
    one = object("one", glm::vec2(40.0f, 0.0f), "Grabable", true);
    Node* other = object("other", glm::vec2(3.0f, 0.0f), "Grabable", true);
    start({zone, one, other});
    EXPECT_FALSE(one->active()) << "the session keeps it";
    EXPECT_TRUE(other->active());
    step(1);
    // One step after start, slot 0 is lit again from the session.
    EXPECT_STREQ(triangleState(zone, 0), "full") << "the ring comes back lit";
    ASSERT_TRUE(stepUntil([&] { return !other->active(); }, 20.0f));
    // The shard returned in this scene takes slot 1, the next free one.
    EXPECT_STREQ(triangleState(zone, 1), "full") << "the next one takes the next slot";
}

// ---- Grabable: what a grab and a release do to the object's body ----------------------

class GrabableBody : public GrabTest {
protected:
    // A dynamic crate of two fixtures (densities 1 and 2) with configured damping.
    Node* crate(const char* name, glm::vec2 at, const std::string& grabable = "<Grabable/>",
                const char* bodyType = "dynamic")
    {
        // The body comes from XML with linear damping 0.7 and angular damping 0.4 and is
        // initialised by hand. Its fixtures are a box with half sides 0.5 at density 1 and a
        // circle of radius 0.4 at density 2.
        Node* node = make(name);
        node->setPosition(at);
        const std::string body = std::string(R"(<Box2dBody linearDamping="0.7" angularDamping="0.4" bodyType=")")
                                 + bodyType + "\"/>";
        TestSupport::addFromXml<Box2dBody>(node, body.c_str())->init(nullptr, INIT_TREE_BUILT);
        addBox(node, glm::vec2(0.5f, 0.5f), R"(density="1")");
        addCircle(node, 0.4f, false, R"(density="2")");
        addXml<Grabable>(node, grabable.c_str());
        return node;
    }
    static std::vector<float> densities(Node* node)
    {
        std::vector<float> out;
        for (Component* c : node->components())
            if (c->info == &Box2dFixture::_info)
                out.push_back(static_cast<Box2dFixture*>(c)->density());
        return out;
    }
    static b2Body* bodyOf(Node* node) { return node->getComponent<Box2dBody>()->body(); }
};

TEST_F(GrabableBody, HeldItIsLightAndDampedByTheHolderSpeedAndReleasedItIsRestored)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* box = crate("box", glm::vec2(1.0f, 0.0f));
    start({bird, box});
    // The unheld mass, for comparing after the grab and after the release.
    const float mass = bodyOf(box)->GetMass();
    grabberOf(bird)->grabTarget(grabableOf(box), glm::vec2(1.0f, 0.0f), true);
    ASSERT_TRUE(grabableOf(box)->active());
    const std::vector<float> held = densities(box);
    ASSERT_EQ(held.size(), 2u);
    // With the default densityFactor of 0.01, the densities become 1 × 0.01 and 2 × 0.01.
    EXPECT_NEAR(held[0], 0.01f, 1e-6f);
    EXPECT_NEAR(held[1], 0.02f, 1e-6f);
    // All densities are scaled by the same factor, so the mass falls by that factor too.
    EXPECT_NEAR(bodyOf(box)->GetMass(), mass * 0.01f, mass * 1e-4f) << "the mass follows the densities";

    // Damping by the holder's speed: x at rest, y from maxDampingAtVelocity on.
    const struct {
        // Worked example at 25: halfway from 0 to the maximum at 50, so the damping is 0.1 + 0.5 ×
        // (3 − 0.1) = 1.55. At 80 the value stays at 3.
        float speed;
        float damping;
    } cases[] = {{0.0f, 0.1f}, {25.0f, 1.55f}, {50.0f, 3.0f}, {80.0f, 3.0f}};
    for (const auto& c : cases) {
        // The holder's velocity is set directly. One step lets the held body's damping follow it,
        // both linear and angular.
        bodyOf(bird)->SetLinearVelocity(b2Vec2(0.0f, c.speed));
        step(1);
        EXPECT_NEAR(bodyOf(box)->GetLinearDamping(), c.damping, 1e-4f) << "holder at " << c.speed;
        EXPECT_NEAR(bodyOf(box)->GetAngularDamping(), c.damping, 1e-4f) << "holder at " << c.speed;
    }
    // The holder is stopped again before the release.
    bodyOf(bird)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));

    send("bird.onGrabReleased");
    const std::vector<float> after = densities(box);
    // The release brings back the configured densities, and with them the mass and the damping.
    EXPECT_NEAR(after[0], 1.0f, 1e-5f);
    EXPECT_NEAR(after[1], 2.0f, 1e-5f);
    EXPECT_NEAR(bodyOf(box)->GetMass(), mass, mass * 1e-4f);
    EXPECT_FLOAT_EQ(bodyOf(box)->GetLinearDamping(), 0.7f) << "the configured damping comes back";
    EXPECT_FLOAT_EQ(bodyOf(box)->GetAngularDamping(), 0.4f);
    EXPECT_FALSE(grabableOf(box)->active());
}

TEST_F(GrabableBody, TheReleaseCapsTheSpeedAlongItsLineAndLeavesAStaticBodyAlone)
{
    // The cap is 200 units/s along the velocity's own direction. For example (180,240) has speed
    // 300 and is scaled by 2/3 to (120,160). A kinematic body is capped too, and a static one is
    // not touched.
    const struct {
        const char* bodyType;
        glm::vec2 velocity;
        glm::vec2 expected;
    } cases[] = {
        {"dynamic", {180.0f, 240.0f}, {120.0f, 160.0f}}, // 300 becomes 200 on the same line
        {"dynamic", {120.0f, 160.0f}, {120.0f, 160.0f}}, // 200 unchanged
        {"dynamic", {-3.0f, 0.0f}, {-3.0f, 0.0f}},
        {"kinematic", {300.0f, 0.0f}, {200.0f, 0.0f}},
        {"static", {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "thing" + std::to_string(n);
        const std::string birdName = "bird" + std::to_string(n++);
        // n has already been incremented here, so each pair sits 20 units above the last, out of
        // every other holder's radius of 3.
        Node* bird = holder(birdName.c_str(), glm::vec2(0.0f, 20.0f * static_cast<float>(n)));
        Node* thing = crate(name.c_str(), glm::vec2(1.0f, 20.0f * static_cast<float>(n)), "<Grabable/>", c.bodyType);
        start({bird, thing});
        grabberOf(bird)->grabTarget(grabableOf(thing), glm::vec2(0.0f), false);
        // The velocity is set while the object is held, just before the release.
        bodyOf(thing)->SetLinearVelocity(b2Vec2(c.velocity.x, c.velocity.y));
        send(birdName + ".onGrabReleased");
        const b2Vec2 v = bodyOf(thing)->GetLinearVelocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.bodyType << " " << c.velocity.x << "," << c.velocity.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.bodyType << " " << c.velocity.x << "," << c.velocity.y;
    }
}

TEST_F(GrabableBody, ARipOffHandleOnlyRecordsItsHolderButItsSpeedIsStillCapped)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    // A handle named "ripOff": the grab records its holder but leaves the body's densities and
    // damping alone.
    Node* handle = crate("handle", glm::vec2(1.0f, 0.0f),
                         R"(<Grabable name="ripOff" attachEvent="onAttach" detachEvent="onDetach"/>)");
    start({bird, handle});
    Heard heard;
    heard.listen("handle.onAttach");
    heard.listen("handle.onDetach");
    grabberOf(bird)->grabTarget(grabableOf(handle), glm::vec2(0.0f), false);
    EXPECT_EQ(grabableOf(handle)->holder(), bird);
    EXPECT_EQ(densities(handle), (std::vector<float>{1.0f, 2.0f}));
    // The holder moves at 50, the speed at which an ordinary Grabable's damping reaches its
    // maximum.
    bodyOf(bird)->SetLinearVelocity(b2Vec2(50.0f, 0.0f));
    step(1);
    EXPECT_FLOAT_EQ(bodyOf(handle)->GetLinearDamping(), 0.7f) << "no damping while held";
    // 500 units/s along y; the release brings it down to 200.
    bodyOf(handle)->SetLinearVelocity(b2Vec2(0.0f, 500.0f));
    send("bird.onGrabReleased");
    EXPECT_FALSE(grabableOf(handle)->isGrabbed());
    EXPECT_NEAR(bodyOf(handle)->GetLinearVelocity().y, 200.0f, 1e-3f);
    EXPECT_EQ(densities(handle), (std::vector<float>{1.0f, 2.0f}));
    // No attach or detach event for a handle.
    EXPECT_TRUE(heard.entries.empty()) << "a handle announces nothing";
}

TEST_F(GrabableBody, PartsBelowGoAlongButABeaconBelowIsNoPart)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* cart = crate("cart", glm::vec2(1.0f, 0.0f));
    Node* part = make("part", cart);
    // A child Grabable follows its parent's grab and release.
    addXml<Grabable>(part, "<Grabable/>");
    Node* lamp = make("lamp", cart);
    // A Beacon child does not follow the parent's grab.
    addXml<Beacon>(lamp, "<Beacon/>");
    start({bird, cart});
    grabberOf(bird)->grabTarget(grabableOf(cart), glm::vec2(0.0f), false);
    EXPECT_EQ(part->getComponent<Grabable>()->holder(), bird);
    EXPECT_EQ(lamp->getComponent<Beacon>()->holder(), nullptr);
    send("bird.onGrabReleased");
    EXPECT_FALSE(part->getComponent<Grabable>()->isGrabbed());
}

TEST_F(GrabableBody, ADensityFactorOfZeroIsRefusedWithALogLine)
{
    LogCapture log;
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    // A densityFactor of 0 is not taken: the default of 0.01 remains and a log line names the
    // attribute.
    Node* box = crate("box", glm::vec2(1.0f, 0.0f), R"(<Grabable densityFactor="0"/>)");
    start({bird, box});
    EXPECT_FLOAT_EQ(grabableOf(box)->densityFactor(), 0.01f) << "the default stays";
    EXPECT_TRUE(log.contains("densityFactor")) << log.text();
    grabberOf(bird)->grabTarget(grabableOf(box), glm::vec2(0.0f), false);
    send("bird.onGrabReleased");
    const std::vector<float> after = densities(box);
    // After the grab and release, each density is finite and back at its configured value.
    for (float d : after)
        EXPECT_TRUE(std::isfinite(d));
    EXPECT_NEAR(after[0], 1.0f, 1e-5f);
}

TEST_F(GrabableBody, EventNamesFollowAParentNamedAfterItsChildrenLoaded)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* parent = make("unnamedYet");
    Node* part = make("part", parent);
    part->setPosition(glm::vec2(1.0f, 0.0f));
    addBody(part);
    addCircle(part, 0.25f);
    addXml<Grabable>(part, R"(<Grabable attachEvent="onAttach"/>)");
    // The parent's own name is applied after its children's components.
    parent->setName("crate");
    start({bird, parent});
    Heard heard;
    heard.listen("crate.part.onAttach");
    heard.listen("unnamedYet.part.onAttach");
    grabberOf(bird)->grabTarget(part->getComponent<Grabable>(), glm::vec2(0.0f), false);
    EXPECT_EQ(heard.count("crate.part.onAttach"), 1u);
    EXPECT_EQ(heard.count("unnamedYet.part.onAttach"), 0u);
}

// ---- Grabber: which object it takes -----------------------------------------------------

TEST_F(GrabTest, ReachIsStrictlyInsideTheRadiusAndACircleCountsByItsCentre)
{
    // The grab radius is 3 and the test is on the object's centre. At exactly 3 nothing is taken;
    // at 2.99 the ball is taken; a circle of radius 1 at 3.5 has its rim at 2.5, inside the
    // radius, but its centre outside.
    const struct {
        float x;
        float radius;
        bool taken;
    } cases[] = {
        {3.0f, 0.25f, false},  // at the radius
        {2.99f, 0.25f, true},  // just inside
        {3.5f, 1.0f, false},   // its rim inside, its centre not
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string birdName = "bird" + std::to_string(n);
        const std::string name = "ball" + std::to_string(n);
        // Each pair sits 30 units from the last, so no holder reaches another pair's ball.
        const float y = 30.0f * static_cast<float>(n++);
        Node* bird = holder(birdName.c_str(), glm::vec2(0.0f, y));
        Node* ball = make(name.c_str());
        ball->setPosition(glm::vec2(c.x, y));
        addBody(ball);
        addCircle(ball, c.radius);
        addXml<Grabable>(ball, "<Grabable/>");
        start({bird, ball});
        send(birdName + ".enterGrab");
        // 400 steps, about 1.33 s, let the radius grow to its full 3 before the check.
        step(400); // the radius has grown to its full size
        EXPECT_FLOAT_EQ(grabberOf(bird)->grabRadius(), 3.0f);
        EXPECT_EQ(grabableOf(ball)->isGrabbed(), c.taken) << c.x << " radius " << c.radius;
    }
}

TEST_F(GrabTest, ATieGoesToTheTriggersFirstNodeAndAShardGoesBeforeANearerCrate)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* left = object("left", glm::vec2(-1.0f, 0.0f));
    Node* right = object("right", glm::vec2(1.0f, 0.0f));
    // "left" and "right" are each exactly 1 unit from the bird.
    start({bird, left, right});
    // Seen by the trigger before the search starts, both are met in one tick.
    bird->getComponent<Trigger>()->setActive(true);
    // The trigger is on before the search, so both objects are already inside when the search
    // first runs.
    step(2);
    std::vector<Node*> inside;
    bird->getComponent<Trigger>()->nodesInside(inside);
    ASSERT_EQ(inside.size(), 2u);
    send("bird.enterGrab");
    step(1);
    // With equal distances, the first node in the trigger's list wins.
    EXPECT_EQ(grabableOf(inside[0])->holder(), bird) << "equal distances: the trigger's first";
    EXPECT_FALSE(grabableOf(inside[1])->isGrabbed());

    Node* bird2 = holder("bird2", glm::vec2(0.0f, 40.0f));
    Node* crateNear = object("crateNear", glm::vec2(0.6f, 40.0f));
    // The shard is 1.2 away and the crate 0.6, yet the shard is taken.
    Node* shard = object("shard", glm::vec2(-1.2f, 40.0f), "Grabable", true);
    start({bird2, crateNear, shard});
    send("bird2.enterGrab");
    // Up to one second for the search.
    for (int i = 0; i < 300 && !grabberOf(bird2)->hasTarget(); ++i)
        step(1);
    EXPECT_EQ(grabableOf(shard)->holder(), bird2);
    EXPECT_FALSE(grabableOf(crateNear)->isGrabbed());
}

TEST_F(GrabTest, AHoldingGrabberNeitherRetakesItsObjectNorJoinsASecondOne)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* first = object("first", glm::vec2(1.0f, 0.0f));
    Node* second = object("second", glm::vec2(0.0f, 1.5f));
    start({bird, first, second});
    Heard heard;
    heard.listen("bird.targetGrabbed");
    heard.listen("bird.targetReleased");
    send("bird.enterGrab");
    step(3);
    ASSERT_EQ(grabableOf(first)->holder(), bird);
    // 600 steps are two seconds, four times the Grabable's default time-out of 0.5 s.
    step(600); // two seconds, four time-outs
    EXPECT_EQ(heard.count("bird.targetGrabbed"), 1u);
    EXPECT_EQ(heard.count("bird.targetReleased"), 0u);
    EXPECT_EQ(grabableOf(first)->holder(), bird);
    EXPECT_FALSE(grabableOf(second)->isGrabbed());
    // One joint throughout: no second joint was added and the first was not remade.
    EXPECT_EQ(world()->GetJointCount(), 1);
}

TEST_F(GrabTest, TheTimeOutHoldsOnlyForTheGrabberThatLetGo)
{
    Node* first = holder("first", glm::vec2(0.0f, 0.0f));
    // The second holder is 1.5 below the first, so the moved object is in both radii.
    Node* second = holder("second", glm::vec2(0.0f, -1.5f));
    Node* thing = object("thing", glm::vec2(1.0f, 0.0f));
    start({first, second, thing});
    send("first.enterGrab");
    step(3);
    ASSERT_EQ(grabableOf(thing)->holder(), first);
    send("first.onGrabReleased");
    // Half a unit lower, still in reach: the trigger meets it again, as it
    // would a bird flying on.
    b2Body* hanging = thing->getComponent<Box2dBody>()->body();
    // Moved half a unit down and woken, so the triggers report it again.
    hanging->SetTransform(hanging->GetPosition() + b2Vec2(0.0f, -0.5f), 0.0f);
    hanging->SetAwake(true);
    // 30 steps, 0.1 s, within the first holder's time-out.
    step(30); // 0.1 s
    EXPECT_FALSE(grabableOf(thing)->isGrabbed()) << "the one that let go waits";
    send("second.enterGrab");
    for (int i = 0; i < 10 && !grabableOf(thing)->isGrabbed(); ++i)
        step(1);
    // The second holder has no time-out for this object and takes it within a few steps.
    EXPECT_EQ(grabableOf(thing)->holder(), second) << "another grabber takes it at once";
    send("second.onGrabReleased");
    send("second.exitGrab");
    // The second leaves the grab state. The first never left it, and after 150 steps (0.5 s) its
    // time-out has passed and it takes the object back.
    step(150); // past the first one's time-out
    EXPECT_EQ(grabableOf(thing)->holder(), first) << thing->worldPosition().x << " " << thing->worldPosition().y;
}

// Records the order in which events arrive.
struct Journal {
    // Only names are kept, in the order they fired; payloads are not. Entries are owned through
    // unique_ptr as in Heard, so their addresses stay valid.
    std::vector<std::string> order;
    struct Entry {
        Journal* journal;
        std::string name;
        void fired(void*) { journal->order.push_back(name); }
    };
    std::vector<std::unique_ptr<Entry>> entries;
    void listen(const char* name)
    {
        entries.push_back(std::make_unique<Entry>(Entry{this, name}));
        Singleton<EventManager>::instance()->getEvent(name)->connectMethod<Entry, &Entry::fired>(entries.back().get());
    }
    // Disconnects each entry whose event still exists, so no signal reaches a destroyed Journal.
    ~Journal()
    {
        for (const auto& entry : entries)
            if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(entry->name.c_str()))
                signal->disconnect(entry.get());
    }
};

TEST_F(GrabTest, TakingOverLetsTheOtherGrabberReleaseFirst)
{
    Node* first = holder("first", glm::vec2(0.0f, 0.0f));
    Node* second = holder("second", glm::vec2(3.0f, 0.0f));
    Node* thing = object("thing", glm::vec2(1.5f, 0.0f));
    start({first, second, thing});
    grabberOf(first)->grabTarget(grabableOf(thing), glm::vec2(1.5f, 0.0f), true);
    Journal journal;
    // Listeners are connected after the first grab, so only events from the take-over are
    // recorded.
    for (const char* name : {"first.targetReleased", "thing.onDetach", "thing.onAttach", "second.targetGrabbed"})
        journal.listen(name);
    grabberOf(second)->grabTarget(grabableOf(thing), glm::vec2(1.5f, 0.0f), true);
    // The object's detach and the old holder's release both come before the new attach and grab.
    EXPECT_EQ(journal.order,
              (std::vector<std::string>{"thing.onDetach", "first.targetReleased", "thing.onAttach",
                                        "second.targetGrabbed"}));
}

TEST_F(GrabTest, TheCountFallsOnlyWithSomethingLetGo)
{
    // maxGrabbed="1" limits the grabber to one object at a time.
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f), R"(<Grabber maxGrabbed="1"/>)");
    Node* one = object("one", glm::vec2(1.0f, 0.0f));
    Node* two = object("two", glm::vec2(-1.0f, 0.0f));
    start({bird, one, two});
    Grabber* g = grabberOf(bird);
    // Three releases with nothing held must not push the count below zero.
    for (int i = 0; i < 3; ++i)
        send("bird.onGrabReleased");
    EXPECT_EQ(g->settings().curGrabbed, 0) << "nothing held, nothing counted off";
    g->grabTarget(grabableOf(one), glm::vec2(0.0f), false);
    EXPECT_EQ(g->settings().curGrabbed, 1);
    // At the limit, a second grab is refused and the first object stays held.
    g->grabTarget(grabableOf(two), glm::vec2(0.0f), false);
    EXPECT_FALSE(grabableOf(two)->isGrabbed()) << "the limit is reached";
    EXPECT_EQ(grabableOf(one)->holder(), bird);
    send("bird.onGrabReleased");
    // Two releases: the first lets go and counts down; the second finds nothing and leaves the
    // count at 0.
    send("bird.onGrabReleased");
    EXPECT_EQ(g->settings().curGrabbed, 0);
    g->grabTarget(grabableOf(two), glm::vec2(0.0f), false);
    EXPECT_EQ(grabableOf(two)->holder(), bird);
}

// ---- Grabber: joints and the rope ---------------------------------------------------------

TEST_F(GrabTest, TwoGrabJointsTakeTheObjectAtPointsFourTenthsApart)
{
    Node* bird = make("bird");
    addBody(bird, b2_kinematicBody);
    addCircle(bird, 0.5f);
    // Each claw is a kinematic child body with its own revolute "grabberJoint". grabJointNodes
    // names both claws.
    for (const char* claw : {"clawA", "clawB"}) {
        Node* child = make(claw, bird);
        addBody(child, b2_kinematicBody);
        addCircle(child, 0.2f);
        addXml<Box2dRevoluteJoint>(child, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
    }
    addXml<Grabber>(bird, R"(<Grabber grabJointNodes="clawA, clawB"/>)");
    Node* thing = object("thing", glm::vec2(1.0f, 0.0f));
    // Rotated by 1 radian, so the object's own x axis is not the world's.
    thing->setRotation(1.0f);
    start({bird, thing});
    ASSERT_EQ(grabberOf(bird)->grabJoints().size(), 2u);
    grabberOf(bird)->grabTarget(grabableOf(thing), glm::vec2(0.1f, 0.2f), false);
    auto* a = bird->getChildByPath("clawA")->getComponent<Box2dRevoluteJoint>();
    auto* b = bird->getChildByPath("clawB")->getComponent<Box2dRevoluteJoint>();
    // The first joint's anchor on the object is the grab point as given, (0.1, 0.2).
    EXPECT_NEAR(a->anchorA().x, 0.1f, 1e-5f);
    EXPECT_NEAR(a->anchorA().y, 0.2f, 1e-5f);
    EXPECT_NEAR(b->anchorA().x, 0.5f, 1e-5f) << "0.4 further along the object's own x axis";
    EXPECT_NEAR(b->anchorA().y, 0.2f, 1e-5f);
    EXPECT_NE(a->joint(), nullptr);
    EXPECT_NE(b->joint(), nullptr);
    send("bird.onGrabReleased");
    EXPECT_EQ(a->joint(), nullptr);
    EXPECT_EQ(b->joint(), nullptr);
    // The release destroys the joints but not the components.
    EXPECT_NE(bird->getChildByPath("clawA")->getComponent<Box2dRevoluteJoint>(), nullptr) << "the components stay";
}

TEST_F(GrabTest, TheRopeSpansBothChainsFromTheirRootsAndGoesWithTheRelease)
{
    // A crane (root) with its claw on a child; the claw hangs at its pivot.
    Node* crane = make("crane");
    // In world terms: the crane at (0,10), the claw at (0,6), its pivot at (0,9) and its grab
    // anchor at (0,5).
    crane->setPosition(glm::vec2(0.0f, 10.0f));
    addBody(crane, b2_staticBody);
    addBox(crane, glm::vec2(1.0f, 0.5f));
    Node* claw = make("claw", crane);
    claw->setPosition(glm::vec2(0.0f, -4.0f));
    addBody(claw, b2_kinematicBody);
    addCircle(claw, 0.3f);
    make("pivot", claw)->setPosition(glm::vec2(0.0f, 3.0f));
    make("grabAnchor", claw)->setPosition(glm::vec2(0.0f, -1.0f));
    addXml<Box2dRevoluteJoint>(claw, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
    addXml<Box2dRopeJoint>(claw, "<Box2dRopeJoint/>");
    // The Grabber sits on the crane root and uses the claw's joint.
    addXml<Grabber>(crane, R"(<Grabber grabJointNodes="claw" staticOneTimeGrabber="false"/>)");
    // The load is held at a hook below its root; the hook hangs at its pivot.
    Node* load = make("load");
    // In world terms: the load at (0,2), the hook at (0,3.5), the hook's pivot at (0,3) and its
    // grabbed anchor at (0,4).
    load->setPosition(glm::vec2(0.0f, 2.0f));
    addBody(load);
    addBox(load, glm::vec2(1.0f, 1.0f));
    // jointNode names the hook, so the revolute joint takes the hook's body rather than the
    // load's.
    addXml<Grabable>(load, R"(<Grabable jointNode="load.hook"/>)");
    Node* hook = make("hook", load);
    hook->setPosition(glm::vec2(0.0f, 1.5f));
    addBody(hook);
    addCircle(hook, 0.2f);
    make("pivot", hook)->setPosition(glm::vec2(0.0f, -0.5f));
    make("grabbedAnchor", hook)->setPosition(glm::vec2(0.0f, 0.5f));
    start({crane, load});

    grabberOf(crane)->grabTarget(grabableOf(load), glm::vec2(0.0f), false);
    auto* rope = claw->getComponent<Box2dRopeJoint>();
    ASSERT_NE(rope->joint(), nullptr);
    // The claw's side: grab anchor (0, 5) to its pivot (0, 9): 4; the load's
    // side: its grabbed anchor (0, 4) to the hook's pivot (0, 3): 1.
    EXPECT_NEAR(rope->maxLength(), 5.0f, 1e-4f);
    // Each rope end is the root of its chain: body B is the crane and body A the load.
    EXPECT_EQ(rope->joint()->GetBodyB(), crane->getComponent<Box2dBody>()->body());
    EXPECT_EQ(rope->joint()->GetBodyA(), load->getComponent<Box2dBody>()->body());
    EXPECT_NEAR(rope->anchorB().y, -1.0f, 1e-4f) << "the claw's pivot in the crane's frame";
    EXPECT_NEAR(rope->anchorA().y, 1.0f, 1e-4f) << "the hook's pivot in the load's frame";
    // The claw's revolute joint holds the hook body named by jointNode.
    EXPECT_EQ(claw->getComponent<Box2dRevoluteJoint>()->joint()->GetBodyA(), hook->getComponent<Box2dBody>()->body());

    send("crane.onGrabReleased");
    // The release removes both the rope's joint and the revolute joint. The rope component itself
    // stays.
    EXPECT_EQ(rope->joint(), nullptr);
    EXPECT_EQ(claw->getComponent<Box2dRevoluteJoint>()->joint(), nullptr);
    EXPECT_NE(claw->getComponent<Box2dRopeJoint>(), nullptr);
}

TEST_F(GrabTest, ABeaconIsTakenOnlyByItsHandleWhileSomeoneElseHoldsIt)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* other = holder("other", glm::vec2(2.5f, 0.0f));
    Node* beacon = make("beacon");
    beacon->setPosition(glm::vec2(1.0f, 0.0f));
    addBody(beacon);
    addCircle(beacon, 0.25f);
    addXml<Beacon>(beacon, "<Beacon/>");
    // The same node carries a Beacon and a "ripOff" handle Grabable.
    addXml<Grabable>(beacon, R"(<Grabable name="ripOff"/>)");
    start({bird, other, beacon});
    auto* handle = beacon->getComponent<Grabable>();
    auto* lamp = beacon->getComponent<Beacon>();
    send("bird.enterGrab");
    // 0.2 s in the grab state with the free beacon in reach, and the handle is not taken.
    step(60);
    EXPECT_FALSE(handle->isGrabbed()) << "a free beacon is left to the sucker";
    send("bird.exitGrab");
    // Another holder now holds the beacon itself.
    grabberOf(other)->grabTarget(lamp, glm::vec2(0.0f), false);
    ASSERT_EQ(lamp->holder(), other);
    send("bird.enterGrab");
    // Up to ten steps for the bird to take the handle.
    for (int i = 0; i < 10 && !handle->isGrabbed(); ++i)
        step(1);
    EXPECT_EQ(handle->holder(), bird) << "held by another: its handle is taken";
}

// ---- Shards ---------------------------------------------------------------------------------

TEST_F(GrabTest, EachShardAnnouncesItselfOnceBetweenAHundredthAndHalfASecond)
{
    std::vector<Node*> shards;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "shard" + std::to_string(i);
        // Ten units apart, so no shard touches another.
        shards.push_back(object(name.c_str(), glm::vec2(10.0f * static_cast<float>(i), 0.0f), "Grabable", true));
    }
    start(shards);
    Heard heard;
    std::vector<float> when(shards.size(), -1.0f);
    for (int i = 0; i < 6; ++i)
        heard.listen(("shard" + std::to_string(i) + ".shardCreated").c_str());
    // Delays are measured from here.
    const float t0 = s_time;
    // One second of steps. The time of each new entry is stored under its shard's index.
    for (int t = 0; t < 300; ++t) {
        const std::size_t before = heard.entries.size();
        step(1);
        for (std::size_t k = before; k < heard.entries.size(); ++k) {
            const std::string& name = heard.entries[k].first;
            // In "shardN" the digit is at index 5. There are fewer than ten shards, so it is a
            // single digit.
            when[static_cast<std::size_t>(name[5] - '0')] = s_time - t0;
        }
    }
    EXPECT_EQ(heard.entries.size(), shards.size()) << "once each";
    float first = 1.0f, last = 0.0f;
    for (std::size_t i = 0; i < shards.size(); ++i) {
        EXPECT_GE(when[i], 0.01f - 1e-4f) << i;
        // The upper bound allows one tick of 1/300 s, since a notice is seen only at the end of
        // the tick in which it fired.
        EXPECT_LE(when[i], 0.5f + 1.0f / 300.0f) << i;
        first = std::min(first, when[i]);
        last = std::max(last, when[i]);
    }
    EXPECT_GT(last, first) << "each draws its own delay";
    // Each payload is its shard's own Shard component. The first six characters of the event name
    // are the node's name.
    for (const auto& entry : heard.entries)
        EXPECT_EQ(entry.second, Node::find(entry.first.substr(0, 6).c_str())->getComponent<Shard>()) << entry.first;
}

TEST_F(GrabTest, AShardDestroyedBeforeItsNoticeLeavesNoNoticeBehind)
{
    Node* shard = object("lost", glm::vec2(0.0f, 0.0f), "Grabable", true);
    start({shard});
    // The shard is destroyed before its notice could fire.
    Singleton<NodeManager>::instance()->destroy(shard, true);
    // Another shard takes the slot, the component's place and the path.
    Node* again = object("lost", glm::vec2(0.0f, 0.0f), "Grabable", true);
    start({again});
    Heard heard;
    heard.listen("lost.shardCreated");
    // 200 steps, about 0.67 s, are longer than the longest delay of 0.5 s.
    step(200);
    EXPECT_EQ(heard.entries.size(), 1u) << "only the new shard's own notice";
}

TEST_F(GrabTest, ACreatureTakingAShardAnnouncesNothing)
{
    Node* fox = holder("fox", glm::vec2(0.0f, 0.0f));
    Node* shard = object("shard", glm::vec2(1.0f, 0.0f), "Grabable", true);
    start({fox, shard});
    Heard heard;
    heard.listen("shard.shardTaken");
    heard.listen("shard.shardReleased");
    // A direct grab and release by this holder raise neither shardTaken nor shardReturned... nor
    // shardReleased on the shard.
    grabberOf(fox)->grabTarget(grabableOf(shard), glm::vec2(0.0f), false);
    ASSERT_EQ(grabableOf(shard)->holder(), fox);
    send("fox.onGrabReleased");
    EXPECT_TRUE(heard.entries.empty());
}

TEST_F(GrabTest, AReturnedShardIsOffSilentAndNeverGrabbed)
{
    Node* shard = object("kept", glm::vec2(1.0f, 0.0f), "Grabable", true);
    // Built and loaded, but not yet given the level-started init.
    build(shard);
    loaded(shard);
    Shard* s = shard->getComponent<Shard>();
    s->setSourceLevelName("Campaign.elsewhere");
    // Recorded in the session as already returned from another level before its level-started
    // init.
    Singleton<SessionManager>::instance()->addReturnedShard(*s);
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    start({bird});
    // With the shard recorded as returned, the init leaves it switched off.
    shard->callInit(nullptr, INIT_LEVEL_STARTED);
    Heard heard;
    heard.listen("kept.shardCreated");
    EXPECT_FALSE(shard->active());
    send("bird.enterGrab");
    // 200 steps: the shard is never grabbed and never sends its created notice.
    step(200);
    EXPECT_FALSE(grabableOf(shard)->isGrabbed());
    EXPECT_TRUE(heard.entries.empty());
}

TEST_F(GrabTest, ABodyWithShardCollisionHearsEveryShardHitButNoSensorAndNoOtherBody)
{
    Node* perch = make("perch");
    TestSupport::addFromXml<Box2dBody>(perch, R"(<Box2dBody bodyType="static" usePostSolveEvent="true"/>)")
        ->init(nullptr, INIT_TREE_BUILT);
    // The box has half height 0.5, so its top is at 0.5. A shard of radius 0.25 at 0.74 overlaps
    // it by 0.01 and is in contact from the first step.
    addBox(perch, glm::vec2(2.0f, 0.5f));
    addXml<ShardCollision>(perch, "<ShardCollision/>");
    Node* ghost = make("ghost");
    ghost->setPosition(glm::vec2(10.0f, 0.0f));
    TestSupport::addFromXml<Box2dBody>(ghost, R"(<Box2dBody bodyType="static" usePostSolveEvent="true"/>)")
        ->init(nullptr, INIT_TREE_BUILT);
    // A sensor with the same set-up. shard2 at 0.6 overlaps it, but a sensor solves no contact.
    addBox(ghost, glm::vec2(2.0f, 0.5f), R"(sensor="true")");
    addXml<ShardCollision>(ghost, "<ShardCollision/>");
    Node* shard = object("shard", glm::vec2(0.0f, 0.74f), "Grabable", true);
    Node* shard2 = object("shard2", glm::vec2(10.0f, 0.6f), "Grabable", true);
    // A Grabable without a Shard, resting on the same perch.
    Node* stone = object("stone", glm::vec2(-1.5f, 0.74f));
    // Gravity keeps the shard pressed onto the perch, so the contact is solved step after step.
    world()->SetGravity(b2Vec2(0.0f, -10.0f));
    start({perch, ghost, shard, shard2, stone});
    Heard heard;
    heard.listen("perch.shardCollision");
    heard.listen("ghost.shardCollision");
    step(30);
    // 30 steps, with at least 20 events from the resting shard.
    EXPECT_GE(heard.count("perch.shardCollision"), 20u) << "every step the resting contact is solved";
    EXPECT_EQ(heard.count("ghost.shardCollision"), 0u) << "a sensor solves no contact";
    ASSERT_FALSE(heard.entries.empty());
    EXPECT_EQ(heard.entries[0].second, perch->getComponent<ShardCollision>()) << "the payload is the component";
}

TEST_F(GrabTest, AShardCollisionGoneWithItsNodeHearsNothingOfTheNodeThatTakesItsPath)
{
    Node* perch = make("perch");
    TestSupport::addFromXml<Box2dBody>(perch, R"(<Box2dBody bodyType="static" usePostSolveEvent="true"/>)")
        ->init(nullptr, INIT_TREE_BUILT);
    addBox(perch, glm::vec2(2.0f, 0.5f));
    addXml<ShardCollision>(perch, "<ShardCollision/>");
    start({perch});
    // The perch and its ShardCollision are destroyed.
    Singleton<NodeManager>::instance()->destroy(perch, true);
    // Another node's ShardCollision takes the component's place; a plain
    // body takes the path, a shard resting on it.
    Node* other = make("other");
    // Far from the shard, at x = 50, so nothing touches "other".
    other->setPosition(glm::vec2(50.0f, 0.0f));
    addBody(other, b2_staticBody);
    addBox(other, glm::vec2(1.0f, 0.5f));
    addXml<ShardCollision>(other, "<ShardCollision/>");
    // A new node with the same path "perch", with a post-solve body but no ShardCollision.
    Node* again = make("perch");
    TestSupport::addFromXml<Box2dBody>(again, R"(<Box2dBody bodyType="static" usePostSolveEvent="true"/>)")
        ->init(nullptr, INIT_TREE_BUILT);
    addBox(again, glm::vec2(2.0f, 0.5f));
    // The shard rests on the new perch, as on the old one.
    Node* shard = object("shard", glm::vec2(0.0f, 0.74f), "Grabable", true);
    world()->SetGravity(b2Vec2(0.0f, -10.0f));
    start({other, again, shard});
    Heard heard;
    heard.listen("perch.shardCollision");
    heard.listen("other.shardCollision");
    step(30);
    EXPECT_TRUE(heard.entries.empty()) << "nothing hit \"other\" and \"perch\" has no ShardCollision now";
}

} // namespace
