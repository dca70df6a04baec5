// The helpers of carried objects on real bodies: the position reset after a
// drop (and the petrifier's exception), the object that sticks to what bumps
// into it, and the flail hanging at its hooks.
#include "bird/Pilot.h"
#include "grab/AttachOnCollision.h"
#include "grab/Flail.h"
#include "grab/GrabEvents.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/ResetPosition.h"
#include "life/Ruridur.h"
#include "support/LogCapture.h"

#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/logic/Trigger.h"
#include "core/NodeManager.h"
#include "core/tasks/TaskManager.h"
#include "support/EngineTick.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

// The game clock that the task manager reads through readCarriedClock. SetUp zeroes it and step
// advances it, so every countdown in these tests follows ticks rather than wall time.
float s_carriedTime = 0.0f;
float readCarriedClock() { return s_carriedTime; }

// Each test builds its nodes with the helpers below, passes them to start, and then drives time
// only through step or seconds. The clock and the physics step therefore advance together.
class CarriedHelpersTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // With zero gravity a placed body stays where it is put. Positions checked after seconds
        // of ticks move only by velocities the tests set themselves, such as the 1.2 in the reset
        // test.
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        // Solid parts name their categories, as in the levels: attaching
        // overrides and resets their filter.
        configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
            <object value="3"/></collisionCategories></config>)");
        // The categories are loaded before any node is built, so the collisionCategory and
        // collisionMask names in the fixtures' XML (player, object, environment) can be resolved.
        physics()->loadConfiguration();
        tasks()->init(256);
        // Countdowns scheduled through the task manager read s_carriedTime from here on. TearDown
        // detaches the source again.
        tasks()->setTimeSource(&readCarriedClock);
        s_carriedTime = 0.0f;
        // A fixed seed makes any use of std::rand repeat from run to run, so timing expectations
        // such as a flail's return between 5 and 10 s stay stable.
        std::srand(7);
    }
    void TearDown() override
    {
        // Pending tasks are killed first, while the time source and the physics world still exist.
        // The clock is detached next, and the physics fixture is torn down last.
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        PhysicsFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    // Emits a named event through the global event manager. The payload defaults to null, which
    // the round-start tests rely on.
    static void send(const std::string& name, void* payload = nullptr)
    {
        Singleton<EventManager>::instance()->emitEvent(name.c_str(), payload);
    }

    // Ticks in the engine's order, the game clock with them.
    static void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            // The clock moves by 1/300 s before the tasks run, so a task due at the new time fires
            // in this same tick. seconds(s) steps round(s*300) ticks: 5.9 s gives 1770 ticks and
            // 0.2 s gives 60, and the +0.5 keeps 1769.99 from truncating to 1769.
            s_carriedTime += 1.0f / 300.0f;
            tasks()->update();
            TestSupport::engineTick();
        }
    }
    // Whole seconds of ticks.
    static void seconds(float s) { step(static_cast<int>(s * 300.0f + 0.5f)); }
    // Every root finishes one phase before any root enters the next: all are built, then all are
    // loaded, then all get the level-started init. A component that looks for another node while
    // loading or initialising therefore finds nodes listed after it.
    static void start(const std::vector<Node*>& roots)
    {
        for (Node* root : roots)
            build(root);
        for (Node* root : roots)
            loaded(root);
        for (Node* root : roots)
            root->callInit(nullptr, INIT_LEVEL_STARTED);
    }

    // A bird-like holder: a dynamic body, the grabber's sensor under its
    // trigger, its joint and "grabAnchor", a pilot; `extra` XML on the root.
    Node* bird(const char* name, glm::vec2 at, const std::string& extra = "", bool anchor = true, bool grabber = true)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        // The solid body has radius 0.5 and category player. Its mask includes object, so a sticky
        // circle of radius 0.3 placed 0.7 below it overlaps by 0.1 (0.5 + 0.3 = 0.8) and makes
        // contact on the first tick.
        addCircle(node, 0.5f, false, R"(density="1" collisionCategory="player" collisionMask="environment player object")");
        // A sensor of radius 3, named so that the trigger on the next line reacts to this fixture
        // alone.
        addCircle(node, 3.0f, true, R"(name="grabberRadius")");
        addXml<Trigger>(node, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
        addXml<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
        // The grab anchor sits 0.5 below the body's centre. The attach tests expect the sticky
        // object's joint anchor A to become (0, -0.5) when this child exists.
        if (anchor)
            make("grabAnchor", node)->setPosition(glm::vec2(0.0f, -0.5f));
        addXml<Pilot>(node, "<Pilot/>");
        if (grabber)
            addXml<Grabber>(node, "<Grabber/>");
        // The extra XML is wrapped in one element so that several sibling components can be given.
        // Each child's element name is used as the component type and the child is then loaded
        // into that component.
        if (!extra.empty()) {
            TiXmlDocument document;
            document.Parse(("<extra>" + extra + "</extra>").c_str());
            for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
                node->addComponent(e->Value(), nullptr)->loadFromXml(e);
        }
        return node;
    }
    // A carried object with its Grabable raising "onAttach"/"onDetach".
    Node* object(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        // This circle names no collision category, so it takes no part in the category set up in
        // SetUp.
        addCircle(node, 0.25f, false, R"(density="1")");
        addXml<Grabable>(node, R"(<Grabable attachEvent="onAttach" detachEvent="onDetach"/>)");
        return node;
    }
    // The sticky object: unnamed fixtures raising the contact event, its
    // joint (anchor A configured) and the component with the given XML.
    Node* sticky(const char* name, glm::vec2 at, const std::string& attach, bool joint = true)
    {
        // The sticky object's circle has radius 0.3 and raises the begin-contact event. Callers
        // place it 0.6 or 0.7 below a holder of radius 0.5 so that the two overlap at once.
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.3f, false,
                  R"(density="1" useBeginContactEvent="true" collisionCategory="object" collisionMask="environment player object")");
        // Anchor A is configured as (0.3, 0.2). The tests expect this value to remain only when
        // the holder has no grabAnchor child. Passing joint = false builds the node that the
        // refusal tests expect to be rejected at load.
        if (joint)
            addXml<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint anchorA="0.3 0.2"/>)");
        addXml<Grabable>(node, R"(<Grabable attachEvent="onAttach" detachEvent="onDetach"/>)");
        addXml<AttachOnCollision>(node, attach.c_str());
        return node;
    }
    static Grabber* grabberOf(Node* node) { return node->getComponent<Grabber>(); }
    static Grabable* grabableOf(Node* node) { return node->getComponentThatImplements<Grabable>(); }
    static Box2dBody* bodyOf(Node* node) { return node->getComponent<Box2dBody>(); }
    static AttachOnCollision* stickOf(Node* node) { return node->getComponent<AttachOnCollision>(); }
    static void place(Node* node, glm::vec2 at)
    {
        // Setting the position and zeroing the velocity together keeps a moved body from carrying
        // old motion into the next checks.
        bodyOf(node)->setPosition(at);
        bodyOf(node)->setVelocity({0.0f, 0.0f});
    }
    void grab(Node* holder, Node* target)
    {
        // The grab aims at the target's current position. One tick follows so the attachment has
        // taken effect before the caller checks it.
        grabberOf(holder)->grabTarget(grabableOf(target), bodyOf(target)->position(), true);
        step();
    }
    void drop(Node* holder)
    {
        // One tick after the release lets the drop's effects, such as a reset countdown starting,
        // be observed right away.
        grabberOf(holder)->releaseTarget();
        step();
    }
};

// ---- Position reset -------------------------------------------------------

TEST_F(CarriedHelpersTest, ADroppedObjectIsPutBackWithItsVelocityKept)
{
    // Timeline: drop at about 0 s, 4 s passes, the shard is moved, 5.9 s more passes (9.9 s since
    // the drop), its velocity is set, then 0.2 s more passes. The reset falls at 10.0 s and leaves
    // 0.1 s of motion after it.
    Node* b = bird("bird", {0.0f, 0.0f});
    Node* shard = object("shard", {1.0f, 0.0f});
    auto* reset = addXml<ResetPosition>(shard, "<ResetPosition/>");
    start({b, shard});
    int resets = 0;
    // A local listener that counts emissions of "shard.onReset" through a pointer to the test's
    // counter.
    struct Count {
        int* n;
        void fired(void*) { ++*n; }
    } count{&resets};
    Singleton<EventManager>::instance()->getEvent("shard.onReset")->connectMethod<Count, &Count::fired>(&count);

    grab(b, shard);
    drop(b);
    // One tick (about 0.003 s) has passed since the drop, well inside the 0.05 tolerance of the 10
    // s default.
    EXPECT_NEAR(reset->timeLeft(), 10.0f, 0.05f);
    seconds(4.0f);
    EXPECT_NEAR(reset->timeLeft(), 6.0f, 0.05f) << "counts down";
    place(shard, {7.0f, 5.0f});
    seconds(5.9f);
    // This velocity is set 0.1 s before the reset is due. The checks below expect the reset to
    // move the shard without clearing it.
    bodyOf(shard)->setVelocity({2.0f, 0.0f});
    seconds(0.2f);
    EXPECT_EQ(resets, 1);
    // Moving on from its start for the 0.1 s since.
    EXPECT_NEAR(bodyOf(shard)->position().x, 1.2f, 0.05f);
    EXPECT_NEAR(bodyOf(shard)->position().y, 0.0f, 0.05f);
    EXPECT_GT(bodyOf(shard)->velocity().x, 1.0f) << "its velocity kept";
    EXPECT_FLOAT_EQ(reset->timeLeft(), 10.0f) << "nothing pending";
}

// The petrifier may carry the object but not keep it from its place.
TEST_F(CarriedHelpersTest, ThePetrifierNeitherStartsNorStopsTheCountdown)
{
    Node* b = bird("bird", {0.0f, 0.0f});
    // The petrifier bird is placed 8 units above the first bird, farther than its grabber radius
    // of 3 from the shard, so it takes the shard only through the explicit grabs below.
    Node* ice = bird("icebird", {0.0f, 8.0f}, R"(<Ruridur isPetrifier="true"/>)");
    Node* shard = object("shard", {1.0f, 0.0f});
    auto* reset = addXml<ResetPosition>(shard, "<ResetPosition/>");
    start({b, ice, shard});

    grab(b, shard);
    drop(b);
    seconds(4.0f);
    // The petrifier takes the shard 4 s into the countdown. The 6 s still left shows the grab
    // neither stopped nor restarted the countdown.
    grab(ice, shard);
    EXPECT_NEAR(reset->timeLeft(), 6.0f, 0.05f) << "still counting while the petrifier holds it";
    seconds(5.9f);
    EXPECT_TRUE(grabableOf(shard)->isGrabbed());
    // 4 + 5.9 + 0.2 = 10.1 s since the drop, just past the 10 s reset.
    seconds(0.2f);
    EXPECT_FALSE(grabableOf(shard)->isGrabbed()) << "the petrifier lets go at the reset";
    EXPECT_FALSE(grabberOf(ice)->hasTarget());
    EXPECT_NEAR(bodyOf(shard)->position().x, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(reset->timeLeft(), 10.0f) << "its drop schedules nothing";

    // Picked up by the petrifier with nothing pending: never reset while carried.
    grab(ice, shard);
    // 15 s is longer than the 10 s timeout. The shard is expected to stay held because the
    // petrifier's pickup started no countdown.
    seconds(15.0f);
    EXPECT_TRUE(grabableOf(shard)->isGrabbed());
    drop(ice);
    EXPECT_FLOAT_EQ(reset->timeLeft(), 10.0f);
}

// With a 2 s timeout, the test expects the reset callback to fire once at once. The holder's
// forced release then counts as a drop, so a second reset follows after 2.1 s and no third one
// after 5 s more.
TEST_F(CarriedHelpersTest, TheResetCallbackOnAHeldObjectResetsTwice)
{
    Node* b = bird("bird", {0.0f, 0.0f});
    Node* shard = object("shard", {1.0f, 0.0f});
    addXml<ResetPosition>(shard, R"(<ResetPosition timeout="2"/>)");
    start({b, shard});
    int resets = 0;
    struct Count {
        int* n;
        void fired(void*) { ++*n; }
    } count{&resets};
    Singleton<EventManager>::instance()->getEvent("shard.onReset")->connectMethod<Count, &Count::fired>(&count);

    grab(b, shard);
    // The callback is triggered by component and property name. It returns true when the component
    // has such a callback.
    EXPECT_TRUE(shard->triggerPropertyCallback("ResetPosition", "reset"));
    step();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(grabberOf(b)->hasTarget()) << "the holder lets go";
    seconds(2.1f);
    EXPECT_EQ(resets, 2) << "the holder's drop counted down once more";
    seconds(5.0f);
    EXPECT_EQ(resets, 2);
}

TEST_F(CarriedHelpersTest, NoCountdownWhileInactive)
{
    Node* b = bird("bird", {0.0f, 0.0f});
    Node* shard = object("shard", {1.0f, 0.0f});
    auto* reset = addXml<ResetPosition>(shard, R"(<ResetPosition timeout="1"/>)");
    start({b, shard});
    grab(b, shard);
    // Deactivated while still held, so the drop that follows is the first event the inactive
    // component sees.
    reset->setActive(false);
    drop(b);
    // The configured timeout of 1 s is still reported untouched, meaning no countdown began.
    EXPECT_FLOAT_EQ(reset->timeLeft(), 1.0f);
    place(shard, {5.0f, 5.0f});
    // 2 s is twice the timeout, yet the shard is expected to stay at x = 5 where it was placed.
    seconds(2.0f);
    EXPECT_NEAR(bodyOf(shard)->position().x, 5.0f, 0.05f);
}

// ---- Attach on collision --------------------------------------------------

constexpr const char* StickyToGrabbers =
    R"(<AttachOnCollision attachConditionComponent="Grabber" attachConditionProperty="canGrab"/>)";

// The first tick's contact only records the bird as pending. The second tick creates the joint, so
// attachment lags the contact by exactly one tick.
TEST_F(CarriedHelpersTest, ASolidQualifyingNodeIsPinnedAtItsGrabAnchorAtTheNextTick)
{
    Node* b = bird("bird", {0.0f, 0.0f});
    Node* flail = sticky("flail", {0.0f, -0.7f}, StickyToGrabbers);
    start({b, flail});
    step();
    EXPECT_EQ(stickOf(flail)->pendingNode(), b) << "the contact names the bird";
    EXPECT_EQ(stickOf(flail)->attachedNode(), nullptr) << "pinned at the next tick";
    step();
    EXPECT_EQ(stickOf(flail)->attachedNode(), b);
    auto* joint = flail->getComponent<Box2dRevoluteJoint>();
    ASSERT_NE(joint->joint(), nullptr);
    EXPECT_EQ(joint->joint()->GetBodyA(), bodyOf(b)->body());
    // The grab anchor's offset (0, -0.5) replaces the configured (0.3, 0.2).
    EXPECT_NEAR(joint->anchorA().x, 0.0f, 1e-3f) << "at the grab anchor";
    EXPECT_NEAR(joint->anchorA().y, -0.5f, 1e-3f);
    EXPECT_TRUE(grabableOf(flail)->isGrabbed());
    EXPECT_EQ(grabableOf(flail)->holder(), b);

    // Detaching is expected to remove the joint at once and release the grab, with no extra tick.
    EXPECT_TRUE(flail->triggerPropertyCallback("AttachOnCollision", "detach"));
    EXPECT_EQ(joint->joint(), nullptr);
    EXPECT_FALSE(grabableOf(flail)->isGrabbed());
}

TEST_F(CarriedHelpersTest, WithoutGrabAnchorTheConfiguredAnchorStays)
{
    // The fourth argument false builds the bird without its grabAnchor child.
    Node* b = bird("bird", {0.0f, 0.0f}, "", false);
    Node* flail = sticky("flail", {0.0f, -0.7f}, StickyToGrabbers);
    start({b, flail});
    step(2);
    ASSERT_EQ(stickOf(flail)->attachedNode(), b);
    auto* joint = flail->getComponent<Box2dRevoluteJoint>();
    EXPECT_NEAR(joint->anchorA().x, 0.3f, 1e-4f);
    EXPECT_NEAR(joint->anchorA().y, 0.2f, 1e-4f);
}

// Two negative cases are built together. "a" touches only a sensor, and "c" touches a solid bird
// whose canGrab is false. The three ticks are more than the two an attachment needs.
TEST_F(CarriedHelpersTest, SensorsAndNodesFailingTheConditionAreNotTaken)
{
    // A sensor only, and a solid node whose condition is false.
    Node* ghost = make("ghost");
    ghost->setPosition({0.0f, 0.0f});
    addBody(ghost, b2_dynamicBody);
    addCircle(ghost, 0.5f, true);
    addXml<Grabber>(ghost, "<Grabber/>");
    Node* tired = bird("tired", {10.0f, 0.0f});
    // setProperty returns whether the property was found. Asserting it keeps the test from passing
    // because of a misspelt property.
    ASSERT_TRUE(tired->setProperty("Grabber", "canGrab", false));
    Node* a = sticky("a", {0.0f, -0.6f}, StickyToGrabbers);
    Node* c = sticky("c", {10.0f, -0.7f}, StickyToGrabbers);
    start({ghost, tired, a, c});
    step(3);
    EXPECT_EQ(stickOf(a)->attachedNode(), nullptr) << "a sensor never attaches";
    EXPECT_EQ(stickOf(c)->attachedNode(), nullptr) << "the condition is false";
}

// The condition must name a bool: anything else is refused at load, named
// in the log, and never read into a bool.
TEST_F(CarriedHelpersTest, AConditionThatIsNoBoolIsRefusedAtLoad)
{
    struct Case {
        const char* component;
        const char* property;
    };
    // Each pair names a property the test expects refused: either one that is not a bool, or a
    // property or component that does not exist.
    const Case cases[] = {{"Box2dBody", "gravityScale"}, {"Grabber", "maxGrabbed"}, {"Box2dBody", "position"},
                          {"Grabber", "noSuchProperty"}, {"NoSuchType", "canGrab"}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.property);
        const std::string n = std::to_string(++i);
        // Each case sits 20 units further along x, beyond the 3-unit grabber sensors, so the pairs
        // never touch each other.
        const glm::vec2 o(20.0f * float(i), 0.0f);
        Node* b = bird(("bird" + n).c_str(), o);
        // The capture starts before the sticky object is built and loaded, so the refusal logged
        // during start is recorded. It must name the flail's node.
        LogCapture log;
        Node* flail = sticky(("flail" + n).c_str(), o + glm::vec2(0.0f, -0.7f),
                             std::string("<AttachOnCollision attachConditionComponent=\"") + c.component +
                                 "\" attachConditionProperty=\"" + c.property + "\"/>");
        start({b, flail});
        EXPECT_TRUE(log.contains("flail" + n)) << log.text();
        step(3);
        EXPECT_EQ(stickOf(flail)->attachedNode(), nullptr);
    }
}

TEST_F(CarriedHelpersTest, AStickyObjectWithoutItsJointIsRefusedAtLoad)
{
    Node* b = bird("bird", {0.0f, 0.0f});
    LogCapture log;
    // Passing false for the joint leaves the node without the Box2dRevoluteJoint whose absence the
    // log message names.
    Node* flail = sticky("flail", {0.0f, -0.7f}, StickyToGrabbers, false);
    start({b, flail});
    EXPECT_TRUE(log.contains("flail: the node has no Box2dRevoluteJoint")) << log.text();
    EXPECT_FALSE(stickOf(flail)->usable());
    step(3);
    EXPECT_EQ(stickOf(flail)->attachedNode(), nullptr);
}

// A bird holding its grab input shakes the object off the tick after it
// attached; the node let go is not taken again within "timeOut". (The birds
// have no grabber here, which would take the object itself.)
TEST_F(CarriedHelpersTest, GrabbingShakesItOffAndTheTimeOutKeepsItOff)
{
    struct Case {
        float timeOut;
        float backAfter;
        bool taken;
    };
    // Each case gives a timeout and a return delay after the shake-off. A return at 0.1 s with no
    // timeout, or at 1.2 s after a 1 s timeout, is taken again; a return at 0.5 s within a 1 s
    // timeout is not.
    const Case cases[] = {{0.0f, 0.1f, true}, {1.0f, 0.5f, false}, {1.0f, 1.2f, true}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeOut) + " / " + std::to_string(c.backAfter));
        const std::string n = std::to_string(++i);
        const glm::vec2 o(20.0f * float(i), 0.0f);
        // The last argument false leaves the bird without a Grabber. The condition therefore reads
        // Box2dBody.allowSleep, which the test expects to let the bird qualify.
        Node* b = bird(("bird" + n).c_str(), o, "", true, false);
        Node* flail = sticky(("flail" + n).c_str(), o + glm::vec2(0.0f, -0.7f),
                             "<AttachOnCollision timeOut=\"" + std::to_string(c.timeOut) +
                                 "\" attachConditionComponent=\"Box2dBody\" attachConditionProperty=\"allowSleep\"/>");
        start({b, flail});
        // Set before the first ticks, so the object attaches on tick two and is shaken off on tick
        // three.
        ASSERT_TRUE(b->setProperty("Pilot", "isGrabbing", true));
        step(2);
        EXPECT_EQ(stickOf(flail)->attachedNode(), b);
        step();
        EXPECT_EQ(stickOf(flail)->attachedNode(), nullptr) << "shaken off the next tick";
        ASSERT_TRUE(b->setProperty("Pilot", "isGrabbing", false));
        // Moving the bird 5 units up separates it from the flail (5 > 0.8), so contact ends.
        place(b, o + glm::vec2(0.0f, 5.0f));
        step(2);
        // Together with the two ticks just stepped, this makes the flail return exactly backAfter
        // seconds after the shake-off.
        seconds(c.backAfter - 2.0f / 300.0f);
        // 4.3 units sits 0.7 below the bird at 5, the same overlap as at the start. The two ticks
        // that follow allow contact and then pinning.
        place(flail, o + glm::vec2(0.0f, 4.3f));
        step(2);
        EXPECT_EQ(stickOf(flail)->attachedNode() == b, c.taken);
    }
}

TEST_F(CarriedHelpersTest, AStickyObjectDestroyedMidLevelLeavesItsContactEvents)
{
    Node* b = bird("bird", {0.0f, 0.0f});
    Node* flail = sticky("flail", {0.0f, -0.7f}, StickyToGrabbers);
    start({b, flail});
    AttachOnCollision* stick = stickOf(flail);
    EventSignal* contact = Singleton<EventManager>::instance()->getEvent("flail.onBeginContact");
    // The sticky component is expected to listen to its node's begin-contact event once the level
    // has started.
    ASSERT_TRUE(contact->isConnected(stick));
    // Destroying the node and then running the node manager's update completes the removal before
    // the event is looked up again.
    Singleton<NodeManager>::instance()->destroy(flail, true);
    Singleton<NodeManager>::instance()->update();
    // The event is fetched again because it may no longer exist. Either a missing event or one no
    // longer connected to the freed component passes.
    contact = Singleton<EventManager>::instance()->getEvent("flail.onBeginContact");
    EXPECT_TRUE(!contact || !contact->isConnected(stick));
}

// ---- Flail ----------------------------------------------------------------

class FlailTest : public CarriedHelpersTest {
protected:
    // A static body carrying a FlailHook. The controller is expected to move the flail to such a
    // node and pin it there.
    Node* hook(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_staticBody);
        addXml<FlailHook>(node, "<FlailHook/>");
        return node;
    }
    // The flail is a sticky object that attaches to grabbers, plus the controller. The default
    // spot (50, 50) is far from every hook and bird.
    Node* flail(glm::vec2 at = {50.0f, 50.0f}, bool joint = true)
    {
        Node* node = sticky("flail", at, StickyToGrabbers, joint);
        addXml<FlailController>(node, "<FlailController/>");
        return node;
    }
    static FlailController* controllerOf(Node* node) { return node->getComponent<FlailController>(); }
    // Follows the joint to its body A and reads that body's user data as the owning Box2dBody.
    // Returns null when no joint exists.
    static Box2dBody* hungFrom(Node* flail)
    {
        b2Joint* joint = flail->getComponent<Box2dRevoluteJoint>()->joint();
        return joint ? reinterpret_cast<Box2dBody*>(joint->GetBodyA()->GetUserData().pointer) : nullptr;
    }
};

TEST_F(FlailTest, HooksAlternateAndASingleHookRepeats)
{
    Node* h1 = hook("hook1", {-20.0f, 10.0f});
    Node* h2 = hook("hook2", {20.0f, 10.0f});
    Node* f = flail();
    start({h1, h2, f});
    // A round start hangs the flail at a hook. The checks below expect both its position and its
    // joint to follow that hook.
    send(GrabEvents::roundStarts);
    Node* last = controllerOf(f)->lastHook();
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(bodyOf(f)->position().x, last->position().x, 1e-3f) << "moved to the hook";
    EXPECT_EQ(hungFrom(f), bodyOf(last)) << "pinned to it";
    // With two hooks, every hang-up is expected to choose the other one, eight times in a row.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(f->triggerPropertyCallback("FlailController", "hangUp"));
        EXPECT_NE(controllerOf(f)->lastHook(), last);
        last = controllerOf(f)->lastHook();
    }

    // After hook2 is removed, the only hook left must be chosen on every round start, even when it
    // repeats.
    Singleton<NodeManager>::instance()->destroy(h2, true);
    Singleton<NodeManager>::instance()->update();
    for (int i = 0; i < 3; ++i) {
        send(GrabEvents::roundStarts);
        EXPECT_EQ(controllerOf(f)->lastHook(), h1) << "one hook: always that one";
    }
}

TEST_F(FlailTest, CarriedForTenSecondsFromTheLastAttachmentThenAwayThenBack)
{
    Node* h1 = hook("hook1", {-20.0f, 10.0f});
    Node* h2 = hook("hook2", {20.0f, 10.0f});
    Node* f = flail();
    Node* a = bird("birdA", {0.0f, -30.0f});
    Node* b = bird("birdB", {0.0f, -60.0f});
    start({h1, h2, f, a, b});
    send(GrabEvents::roundStarts);
    // Three seconds of hanging. The flail must stay active, because the countdown only begins with
    // an attachment.
    seconds(3.0f);
    EXPECT_TRUE(f->active()) << "no countdown while it hangs";
    Node* first = controllerOf(f)->lastHook();

    // Placed 0.7 above the flail, bird A's body overlaps it by 0.1, so two ticks attach it.
    place(a, bodyOf(f)->position() + glm::vec2(0.0f, 0.7f));
    step(2);
    ASSERT_EQ(stickOf(f)->attachedNode(), a);
    seconds(6.0f);
    // Passed to another bird: the countdown starts again.
    place(a, {0.0f, -30.0f});
    place(b, bodyOf(f)->position() + glm::vec2(0.0f, 0.7f));
    step(2);
    ASSERT_EQ(stickOf(f)->attachedNode(), b);
    seconds(9.9f);
    EXPECT_TRUE(f->active());
    // 9.9 + 0.2 = 10.1 s after B attached, past the 10 s limit.
    seconds(0.2f);
    EXPECT_FALSE(f->active()) << "taken away 10 s after the last attachment";
    EXPECT_EQ(stickOf(f)->attachedNode(), nullptr) << "and let go";
    // 4.8 s more is about 4.9 s after removal, still under the 5 s minimum. 5.3 s more is about
    // 10.2 s after removal, past the 10 s maximum.
    seconds(4.8f);
    EXPECT_FALSE(f->active());
    seconds(5.3f);
    EXPECT_TRUE(f->active()) << "back within 5 to 10 s";
    EXPECT_NE(controllerOf(f)->lastHook(), first) << "at the other hook";
}

TEST_F(FlailTest, ARoundStartHangsItUpFromAnyState)
{
    Node* h1 = hook("hook1", {-20.0f, 10.0f});
    Node* h2 = hook("hook2", {20.0f, 10.0f});
    Node* f = flail();
    Node* a = bird("birdA", {0.0f, -30.0f});
    start({h1, h2, f, a});
    send(GrabEvents::roundStarts);
    // Hanging up and then disabling leaves the flail away with a hang-up pending, the state the
    // next round start is expected to cancel.
    f->triggerPropertyCallback("FlailController", "hangUp");
    controllerOf(f)->disable();
    ASSERT_FALSE(f->active());
    send(GrabEvents::roundStarts);
    EXPECT_TRUE(f->active()) << "away: hung up at once";
    Node* hung = controllerOf(f)->lastHook();
    // 12 s exceeds the longest delay before a pending hang-up would fire, so an unchanged lastHook
    // shows it was cancelled.
    seconds(12.0f);
    EXPECT_EQ(controllerOf(f)->lastHook(), hung) << "the pending hang-up was cancelled";

    place(a, bodyOf(f)->position() + glm::vec2(0.0f, 0.7f));
    step(2);
    ASSERT_EQ(stickOf(f)->attachedNode(), a);
    place(a, {0.0f, -30.0f});
    // Bird A has moved away, so only the round start can re-pin the flail. The checks expect the
    // stick to still report A as attached.
    send(GrabEvents::roundStarts);
    EXPECT_EQ(hungFrom(f), bodyOf(controllerOf(f)->lastHook())) << "carried: re-pinned at a hook";
    EXPECT_EQ(stickOf(f)->attachedNode(), a) << "still counted as attached";
    // 12 s is longer than the 10 s carry limit, so a surviving countdown would have taken the
    // flail away.
    seconds(12.0f);
    EXPECT_TRUE(f->active()) << "no countdown: the round start cancelled it";
}

TEST_F(FlailTest, WithoutHooksHangingUpDoesNothingAndSaysSoOnce)
{
    Node* f = flail({3.0f, 4.0f});
    start({f});
    LogCapture log;
    // Two round starts and one hang-up, all without hooks. The log must mention the missing hook
    // exactly once, and the flail must stay at x = 3.
    send(GrabEvents::roundStarts);
    send(GrabEvents::roundStarts);
    f->triggerPropertyCallback("FlailController", "hangUp");
    EXPECT_NEAR(bodyOf(f)->position().x, 3.0f, 1e-4f);
    const std::string text = log.text();
    EXPECT_NE(text.find("no FlailHook"), std::string::npos) << text;
    // The first and last occurrences coincide only when the text appears once.
    EXPECT_EQ(text.find("no FlailHook"), text.rfind("no FlailHook")) << "one line";
}

TEST_F(FlailTest, AFlailWithoutJointIsRefusedAndADestroyedOneLeavesTheRoundStart)
{
    Node* h1 = hook("hook1", {-20.0f, 10.0f});
    LogCapture log;
    // A flail without its joint. The refusal is expected at load, and a round start must not move
    // it from x = 3.
    Node* broken = flail({3.0f, 4.0f}, false);
    start({h1, broken});
    EXPECT_TRUE(log.contains("flail: the node has no Box2dRevoluteJoint")) << log.text();
    send(GrabEvents::roundStarts);
    EXPECT_NEAR(bodyOf(broken)->position().x, 3.0f, 1e-4f);
    Singleton<NodeManager>::instance()->destroy(broken, true);
    Singleton<NodeManager>::instance()->update();

    Node* f = flail();
    start({f});
    FlailController* controller = controllerOf(f);
    EventSignal* round = Singleton<EventManager>::instance()->getEvent(GrabEvents::roundStarts);
    // A working flail listens to the round start. After its destruction it must no longer be
    // connected.
    ASSERT_TRUE(round->isConnected(controller));
    send(GrabEvents::roundStarts);
    controller->disable(); // a hang-up pending
    // Counted after the disable so the pending hang-up is included. Destruction must free at least
    // two live tasks.
    const unsigned tasksBefore = tasks()->liveCount();
    Singleton<NodeManager>::instance()->destroy(f, true);
    Singleton<NodeManager>::instance()->update();
    EXPECT_FALSE(round->isConnected(controller));
    EXPECT_LE(tasks()->liveCount() + 2, tasksBefore) << "both tasks freed";
    // Runs past the 10 s limits after the controller is gone, so any task left behind would come
    // due during these ticks.
    seconds(11.0f);
}

} // namespace
