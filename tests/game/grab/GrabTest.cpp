// Grabbing on real bodies: the grabber's search inside its trigger, its
// joints (made and destroyed after the world step), one holder per object,
// the beacon on its stone, the sucker, shards and the pedestal.
#include "frame/SessionManager.h"
#include "grab/Beacon.h"
#include "grab/BeaconSucker.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/ResetPosition.h"
#include "grab/Shard.h"
#include "grab/ShardDropZone.h"
#include "hud/ShardProgressCircle.h"

#include "components/box2d/PhysicsFixture.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/logic/Trigger.h"
#include "components/spatial/AnimationStateMachine.h"
#include "core/TemplateManager.h"
#include "core/tasks/TaskManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

float s_time = 0.0f;
float readClock() { return s_time; }

// Journals the payloads of named events.
struct Heard {
    std::vector<std::pair<std::string, void*>> entries;
    struct Entry {
        Heard* owner;
        std::string name;
        void fired(void* payload) { owner->entries.emplace_back(name, payload); }
    };
    std::vector<std::unique_ptr<Entry>> listeners;
    void listen(const char* name)
    {
        listeners.push_back(std::make_unique<Entry>(Entry{this, name}));
        Singleton<EventManager>::instance()->getEvent(name)->connectMethod<Entry, &Entry::fired>(listeners.back().get());
    }
    std::size_t count(const std::string& name) const
    {
        std::size_t n = 0;
        for (const auto& e : entries)
            n += e.first == name;
        return n;
    }
};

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
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    static void send(const std::string& name, void* payload = nullptr)
    {
        Singleton<EventManager>::instance()->emitEvent(name.c_str(), payload);
    }

    // One simulation tick in the engine's order, the game clock with it.
    static void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            s_time += 1.0f / 300.0f;
            tasks()->update();
            ComponentManager* components = Singleton<ComponentManager>::instance();
            components->updateComponents(UPDATE_2);
            components->updateComponents(UPDATE_4);
            physics()->update(1.0f / 300.0f);
            components->updateComponents(UPDATE_8);
        }
    }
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
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.25f);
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
    static Grabable* grabableOf(Node* node) { return node->getComponentThatImplements<Grabable>(); }
    static b2Joint* jointOf(Node* node)
    {
        auto* joint = node->getComponent<Box2dRevoluteJoint>();
        return joint ? joint->joint() : nullptr;
    }
};

TEST_F(GrabTest, TheNearestObjectInsideTheTriggerIsTakenAndLetGo)
{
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
    send("bird.enterGrab");
    // The trigger switched on finds its contacts in the next steps.
    for (int i = 0; i < 10 && !grabberOf(bird)->hasTarget(); ++i)
        step(1);
    ASSERT_TRUE(grabberOf(bird)->hasTarget());
    EXPECT_EQ(grabableOf(near)->holder(), bird);
    EXPECT_FALSE(grabableOf(far)->isGrabbed());
    EXPECT_TRUE(grabableOf(near)->getProperty("isGrabbed") != nullptr);
    ASSERT_NE(jointOf(bird), nullptr);
    EXPECT_EQ(jointOf(bird)->GetBodyA(), near->getComponent<Box2dBody>()->body());
    ASSERT_EQ(heard.count("near.onAttach"), 1u);
    EXPECT_EQ(heard.entries[0].second, bird) << "the attach event carries the holder";

    send("bird.onGrabReleased");
    EXPECT_FALSE(grabberOf(bird)->hasTarget());
    EXPECT_FALSE(grabableOf(near)->isGrabbed());
    EXPECT_EQ(jointOf(bird), nullptr);
    ASSERT_EQ(heard.count("near.onDetach"), 1u);
    EXPECT_EQ(heard.entries.back().second, bird) << "the detach event carries the former holder";
    EXPECT_TRUE(grabberOf(bird)->canDragTarget()) << "true once anything was grabbed";

    // Released just now: the same object is not taken again at once.
    step(2);
    EXPECT_NE(grabableOf(near)->holder(), bird);
}

TEST_F(GrabTest, ASecondGrabberTakesItOverAndTheFirstLosesIt)
{
    Node* first = holder("first", glm::vec2(0.0f, 0.0f));
    Node* second = holder("second", glm::vec2(3.0f, 0.0f));
    Node* thing = object("thing", glm::vec2(1.5f, 0.0f));
    start({first, second, thing});
    grabberOf(first)->grabTarget(grabableOf(thing), glm::vec2(1.5f, 0.0f), true);
    ASSERT_EQ(grabableOf(thing)->holder(), first);
    grabberOf(second)->grabTarget(grabableOf(thing), glm::vec2(1.5f, 0.0f), true);
    EXPECT_EQ(grabableOf(thing)->holder(), second);
    EXPECT_FALSE(grabberOf(first)->hasTarget());
    EXPECT_EQ(jointOf(first), nullptr);
    EXPECT_NE(jointOf(second), nullptr);
    step(2);
    EXPECT_EQ(world()->GetJointCount(), 1);

    // "die" on the held object drops it.
    send("thing.die");
    EXPECT_FALSE(grabberOf(second)->hasTarget());
    EXPECT_FALSE(grabableOf(thing)->isGrabbed());
    step(1);
    EXPECT_EQ(world()->GetJointCount(), 0);
}

// Grabs from inside a contact callback, while the world is locked.
struct ContactGrab {
    Grabber* grabber = nullptr;
    Grabable* target = nullptr;
    bool wasLocked = false;
    bool jointDuringStep = true;
    void fired(void*)
    {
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
    addCircle(ball, 0.25f, false, R"(useBeginContactEvent="true")");
    addXml<Grabable>(ball, "<Grabable/>");
    start({bird, ball});
    ContactGrab probe{grabberOf(bird), grabableOf(ball)};
    Singleton<EventManager>::instance()->getEvent("ball.onBeginContact")->connectMethod<ContactGrab, &ContactGrab::fired>(
        &probe);
    step(1);
    ASSERT_TRUE(probe.wasLocked) << "the callback ran inside the step";
    EXPECT_FALSE(probe.jointDuringStep);
    EXPECT_TRUE(grabberOf(bird)->hasTarget());
    EXPECT_NE(jointOf(bird), nullptr) << "made once the step was over";
    EXPECT_EQ(world()->GetJointCount(), 1);
}

TEST_F(GrabTest, TheBeaconHangsOnItsStoneUntilABirdTakesItAndTheSuckerDropsIt)
{
    Node* stone = make("torchSpawnStone");
    stone->setPosition(glm::vec2(0.0f, 5.0f));
    addBody(stone, b2_staticBody);
    addCircle(stone, 0.5f);
    addXml<Box2dRevoluteJoint>(stone, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
    make("grabAnchor", stone)->setPosition(glm::vec2(0.0f, -1.0f));
    addXml<Grabber>(stone, R"(<Grabber staticOneTimeGrabber="true"/>)");
    Node* beacon = object("beacon", glm::vec2(8.0f, 0.0f), "Beacon");
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    addXml<BeaconSucker>(bird, "<BeaconSucker/>");
    start({stone, beacon, bird});

    Beacon* b = Beacon::get();
    ASSERT_EQ(b, beacon->getComponent<Beacon>());
    ASSERT_EQ(b->holder(), stone) << "held by its stone from the start";
    EXPECT_TRUE(b->attachedToStone());
    EXPECT_NEAR(beacon->getComponent<Box2dBody>()->position().y, 4.0f, 1e-3f) << "at the stone's anchor";
    step(2);
    EXPECT_TRUE(b->attachedToStone());

    grabberOf(bird)->grabTarget(b, glm::vec2(0.0f), false);
    EXPECT_EQ(b->holder(), bird);
    EXPECT_FALSE(b->attachedToStone()) << "a bird is no stone";
    EXPECT_FALSE(grabberOf(stone)->hasTarget());
    EXPECT_EQ(grabberOf(stone)->grabRadius(), 0.0f) << "a one-time grabber stops after its release";
    EXPECT_FALSE(grabberOf(stone)->active());

    send("bird.onGrabPressed");
    EXPECT_FALSE(b->isGrabbed()) << "the sucker lets the beacon go on a grab press";
    EXPECT_FALSE(grabberOf(bird)->hasTarget());
}

TEST_F(GrabTest, ADroppedObjectGoesBackToItsStartAfterItsTimeoutUnlessGrabbedAgain)
{
    Node* bird = holder("bird", glm::vec2(0.0f, 0.0f));
    Node* flail = object("flail", glm::vec2(1.0f, 0.0f));
    auto* reset = addXml<ResetPosition>(flail, R"(<ResetPosition timeout="1"/>)");
    start({bird, flail});
    Heard heard;
    heard.listen("flail.onReset");
    EXPECT_FLOAT_EQ(reset->timeLeft(), 1.0f) << "the timeout while nothing is pending";

    grabberOf(bird)->grabTarget(grabableOf(flail), glm::vec2(1.0f, 0.0f), true);
    flail->getComponent<Box2dBody>()->setPosition(glm::vec2(4.0f, 3.0f));
    send("bird.onGrabReleased");
    step(150);
    EXPECT_TRUE(heard.entries.empty()) << "half the timeout";
    grabberOf(bird)->grabTarget(grabableOf(flail), glm::vec2(4.0f, 3.0f), true);
    step(450);
    EXPECT_TRUE(heard.entries.empty()) << "grabbed again: the countdown stopped";

    send("bird.onGrabReleased");
    flail->getComponent<Box2dBody>()->setPosition(glm::vec2(-6.0f, 2.0f));
    step(310);
    EXPECT_EQ(heard.count("flail.onReset"), 1u);
    EXPECT_NEAR(flail->getComponent<Box2dBody>()->position().x, 1.0f, 0.05f);
    EXPECT_NEAR(flail->getComponent<Box2dBody>()->position().y, 0.0f, 0.05f);
}

constexpr const char* kTriangle = R"(<templates>
    <node templateName="progressTriangle">
        <node name="animation">
            <AnimationStateMachine useDynamicStates="true" allStates="empty, full, merge, charge, final"/>
        </node>
    </node>
</templates>)";

class PedestalTest : public GrabTest {
protected:
    void SetUp() override
    {
        GrabTest::SetUp();
        TiXmlDocument document;
        document.Parse(kTriangle);
        Singleton<TemplateManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "global");
        configure(R"(<config><shardsInArea value="2"/></config>)");
        for (const char* name : {"pedestalActive", "pedestalInactive", "pedestalFull", "shardReturned"})
            heard.listen(name);
    }
    Node* pedestal(bool enabled = true)
    {
        Node* node = make("pedestal");
        addBody(node, b2_staticBody);
        addCircle(node, 2.0f, true);
        addXml<Trigger>(node, "<Trigger/>");
        addXml<ShardDropZone>(node, enabled ? R"(<ShardDropZone enabled="true" timeToFinish="0.5"/>)"
                                            : R"(<ShardDropZone timeToFinish="0.5"/>)");
        Node* marker = make("dropMarker", node);
        addXml<ShardProgressCircle>(make("progressCircle", marker), "<ShardProgressCircle radius=\"3\"/>");
        return node;
    }
    static const char* triangleState(Node* pedestal, std::size_t i)
    {
        Node* ring = pedestal->getChildByPath("dropMarker.progressCircle");
        Node* anim = ring->children()[i]->getChildBySymbol(Symbolize("animation"), false);
        const char* name = anim->getComponent<AnimationStateMachine>()->currentStateName();
        return name ? name : "";
    }
    Heard heard;
};

TEST_F(PedestalTest, FreeShardsInsideAreDockedCountedOnceAndFillTheRing)
{
    Node* zone = pedestal();
    Node* one = object("one", glm::vec2(0.5f, 0.0f), "Grabable", true);
    Node* two = object("two", glm::vec2(9.0f, 0.0f), "Grabable", true);
    start({zone, one, two});
    EXPECT_EQ(Singleton<SessionManager>::instance()->shardsInArea, 2u) << "the pedestal writes the area's count";
    step(3);
    EXPECT_EQ(heard.count("pedestalActive"), 1u);
    EXPECT_FALSE(one->active()) << "docked shards are switched off";
    EXPECT_NEAR(one->getComponent<Box2dBody>()->position().x, 0.0f, 1e-3f) << "at the pedestal's centre";
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 1u);
    EXPECT_STREQ(triangleState(zone, 0), "full");
    EXPECT_STRNE(triangleState(zone, 1), "full");
    EXPECT_EQ(heard.count("shardReturned"), 1u);

    // The same shard delivered again counts once and fills nothing new.
    one->setActive(true);
    step(3);
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 1u);
    EXPECT_STRNE(triangleState(zone, 1), "full");
    EXPECT_EQ(heard.count("pedestalFull"), 0u);

    // A held shard is not taken; let go inside, it is.
    Node* bird = holder("bird", glm::vec2(0.0f, 1.5f));
    start({bird});
    two->getComponent<Box2dBody>()->setModelPosition(glm::vec2(0.0f, 1.0f));
    grabberOf(bird)->grabTarget(grabableOf(two), glm::vec2(0.0f), false);
    step(3);
    EXPECT_TRUE(two->active()) << "held: not docked";
    send("bird.onGrabReleased");
    step(3);
    EXPECT_FALSE(two->active());
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 2u);
    EXPECT_STREQ(triangleState(zone, 1), "full");
    step(200);
    EXPECT_EQ(heard.count("pedestalFull"), 1u) << "once, when it holds the area's shards";
    one->setActive(true);
    step(200);
    EXPECT_EQ(heard.count("pedestalFull"), 1u);
}

TEST_F(PedestalTest, ADisabledPedestalTakesNothing)
{
    Node* zone = pedestal(false);
    Node* one = object("one", glm::vec2(0.5f, 0.0f), "Grabable", true);
    start({zone, one});
    step(5);
    EXPECT_TRUE(one->active());
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 0u);
    zone->getComponent<ShardDropZone>()->setEnabled(true);
    step(3);
    EXPECT_FALSE(one->active()) << "enabled, it docks the shard inside";
}

TEST_F(PedestalTest, AReturnedShardIsSwitchedOffWhenItsLevelIsEnteredAgain)
{
    Node* zone = pedestal();
    Node* one = object("one", glm::vec2(0.5f, 0.0f), "Grabable", true);
    start({zone, one});
    step(3);
    ASSERT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 1u);
    // The level again: a fresh scene, the session kept.
    clearScene();
    Singleton<ComponentManager>::instance()->recreatePools();
    Singleton<NodeManager>::instance()->initScene(64);
    Singleton<Box2dManager>::instance()->shutdown();
    Singleton<Box2dManager>::instance()->init();
    world()->SetGravity(b2Vec2(0.0f, 0.0f));

    zone = pedestal();
    one = object("one", glm::vec2(20.0f, 0.0f), "Grabable", true);
    Node* other = object("other", glm::vec2(25.0f, 0.0f), "Grabable", true);
    start({zone, one, other});
    EXPECT_FALSE(one->active()) << "the session keeps it";
    EXPECT_TRUE(other->active());
    step(1);
    EXPECT_STREQ(triangleState(zone, 0), "full") << "the ring comes back lit";
}

} // namespace
