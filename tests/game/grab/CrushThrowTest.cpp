// Objects a creature acts on, on real bodies: the crushable rock that locks
// the grabbable objects inside it until a ram breaks it, the shard thrower
// that turns its body and flings what it holds, and the fish a grabber
// cannot drag.
#include "creatures/fish/DiveOnGrabbed.h"
#include "components/box2d/ContactEvents.h"
#include "creatures/mammal/Ram.h"
#include "creatures/mammal/Crushable.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/ShardThrower.h"

#include "components/box2d/Box2dManager.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/logic/Trigger.h"
#include "components/spatial/NodeAnimator.h"
#include "core/tasks/TaskManager.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"
#include "support/EngineTick.h"

#include <box2d/box2d.h>
#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace VRN;
using namespace VarnelGames;

namespace {

class EdgeObjects : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // Without gravity every body stays where it is placed, so overlaps set up by position hold
        // until a test moves something.
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        tasks()->init(256);
        // The clock is installed after the fixture's own set-up, and only step() moves its
        // gameTime.
        GameClock::install(&clock);
    }
    void TearDown() override
    {
        // Tasks are killed before the physics fixture goes down. The loops that call TearDown and
        // then SetUp between cases get a fresh world and task list this way.
        tasks()->killAll();
        PhysicsFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }

    // One simulation tick in the engine's order.
    void step(int ticks = 1)
    {
        // Each tick adds 1/300 s of game time, then runs the tasks, then the engine tick, so
        // step(300) is one second.
        for (int i = 0; i < ticks; ++i) {
            clock.gameTime += 1.0f / 300.0f;
            tasks()->update();
            TestSupport::engineTick();
        }
    }
    // All roots are built before any is loaded, and all are loaded before any gets the
    // level-started init, so no init runs before every root is built and loaded.
    static void start(const std::vector<Node*>& roots)
    {
        for (Node* root : roots)
            build(root);
        for (Node* root : roots)
            loaded(root);
        for (Node* root : roots)
            root->callInit(nullptr, INIT_LEVEL_STARTED);
    }
    static Box2dBody* bodyOf(Node* node) { return node->getComponent<Box2dBody>(); }

    // A free grabbable ball of radius 0.25.
    Node* shard(const char* name, glm::vec2 at, const char* extra = "")
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        // Density 10 on radius 0.25 gives a mass of π·0.0625·10 ≈ 1.96, which divides the expected
        // push in the crush tests.
        addCircle(node, 0.25f, false, "density=\"10\"");
        addXml<Grabable>(node, "<Grabable/>");
        // An empty extra adds no DiveOnGrabbed; a non-empty one is that component's XML.
        if (*extra)
            addXml<DiveOnGrabbed>(node, extra);
        return node;
    }

    // Installed in SetUp; it advances only when step() adds to gameTime.
    ManualGameClock clock;
};

// ---- Crushable ----------------------------------------------------------------------------

class CrushableTest : public EdgeObjects {
protected:
    // A static rock at the origin sending post-solve events: an older box of
    // half size 3, then the newest fixture, a circle of radius 0.5, which
    // Box2D lists first.
    Node* rock(const std::string& attributes = "minImpact=\"10\" impactMultiplyer=\"5\"")
    {
        Node* node = make("rock");
        addBody(node, b2_staticBody);
        // Post-solve events are switched on before any fixture is added; hit() raises the same
        // event by hand.
        EXPECT_TRUE(node->setProperty("Box2dBody", "usePostSolveEvent", true));
        addBox(node, glm::vec2(3.0f));
        addCircle(node, 0.5f);
        addXml<Crushable>(node, ("<Crushable " + attributes + "/>").c_str());
        return node;
    }
    // A ball of radius 0.5 (with a Ram when asked), touching the rock.
    Node* hitter(const char* name, bool ram, float density = 1.0f, glm::vec2 at = {-3.5f, 0.0f})
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        // Density 1 on radius 0.5 gives a mass of about 0.785, so a strength of 20 becomes a
        // normal impulse of about 15.7 in hit().
        addCircle(node, 0.5f, false, "density=\"" + std::to_string(density) + "\"");
        if (ram)
            addXml<Ram>(node, "<Ram/>");
        return node;
    }
    // Matches the two bodies in either fixture order; returns null when the world has not yet made
    // a contact between them.
    static b2Contact* contactOf(Node* a, Node* b)
    {
        b2Body* ba = bodyOf(a)->body();
        b2Body* bb = bodyOf(b)->body();
        for (b2Contact* c = world()->GetContactList(); c; c = c->GetNext())
            if ((c->GetFixtureA()->GetBody() == ba && c->GetFixtureB()->GetBody() == bb)
                || (c->GetFixtureA()->GetBody() == bb && c->GetFixtureB()->GetBody() == ba))
                return c;
        return nullptr;
    }
    // The rock's post-solve event for the hitter's contact: a speed change
    // of `strength` for the hitter, which the solver left at velocity vx.
    static void hit(Node* rockNode, Node* by, float strength, float vx)
    {
        b2Contact* contact = contactOf(rockNode, by);
        // A step() must have run first so the world holds the contact.
        ASSERT_NE(contact, nullptr);
        b2Body* body = bodyOf(by)->body();
        // The hitter moves at vx only while the event is emitted, so whatever handles it sees that
        // velocity. It is zeroed afterwards so the next step does not carry it anywhere.
        body->SetLinearVelocity(b2Vec2(vx, 0.0f));
        b2ContactImpulse impulse{};
        impulse.count = 1;
        const float mass = body->GetMass();
        // Impulse is strength times mass, so dividing by mass gives the speed change back; a body
        // with no mass counts as mass 1.
        impulse.normalImpulses[0] = strength * (mass > 0.0f ? mass : 1.0f);
        ContactInfo info;
        info.contact = contact;
        info.impulse = &impulse;
        Singleton<EventManager>::instance()->emitEvent(rockNode->pathName(), ContactEvents::postSolveCollision, &info);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
};

// inside at (0.2, 0) spans -0.05 to 0.45, within the radius-0.5 circle and the box. inBoxOnly at
// (2, 0) is only within the box of half size 3. outside at (8, 0) is beyond both.
TEST_F(CrushableTest, OnlyAnOverlapOfBothFirstFixturesLocksAGrabbable)
{
    Node* r = rock();
    Node* inside = shard("inside", glm::vec2(0.2f, 0.0f));
    Node* inBoxOnly = shard("inBoxOnly", glm::vec2(2.0f, 0.0f));
    Node* outside = shard("outside", glm::vec2(8.0f, 0.0f));
    Node* plain = make("plain"); // a grabbable without a body is skipped
    plain->setPosition(glm::vec2(0.0f));
    addXml<Grabable>(plain, "<Grabable/>");
    start({r, inside, inBoxOnly, outside, plain});

    const auto& locked = r->getComponent<Crushable>()->lockedNodes();
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_EQ(locked[0], inside->handle);
    EXPECT_EQ(bodyOf(inside)->body()->GetType(), b2_staticBody);
    EXPECT_EQ(bodyOf(inBoxOnly)->body()->GetType(), b2_dynamicBody) << "the rock's older fixture does not lock";
    EXPECT_EQ(bodyOf(outside)->body()->GetType(), b2_dynamicBody);
    EXPECT_FALSE(r->getComponent<Crushable>()->active()) << "idle until a breaking hit";
}

struct HitCase {
    const char* what;
    glm::vec2 at; // of the first hitter
    bool ram;
    float density;     // of the first hitter
    float first;       // speed change of the first hit
    float firstVx;     // the hitter's x velocity at the first hit
    float second;      // a later hard hit by a real ram, 0 for none
    float expectImpact; // 0: not broken
};

// The table expects the impact's sign to follow the side the ram came from, not its velocity at
// the hit: from the right it is -20 whether stopped or rebounding, and from the left or from above
// it is positive.
TEST_F(CrushableTest, ARamHitHardEnoughBreaksItOnceAndPushesAlongTheRamsDirection)
{
    const glm::vec2 left(-3.5f, 0.0f), right(3.5f, 0.0f), top(0.0f, 3.5f);
    // Strengths 10 and 9 straddle minImpact 10: exactly 10 breaks it, while 9 leaves it whole and
    // the ram's later 50 changes nothing. A non-ram hit of 1000 is ignored, and the ram's 20
    // afterwards breaks it.
    const HitCase cases[] = {
        {"ram moving left, stopped by the hit", right, true, 1.0f, 20.0f, 0.0f, 0.0f, -20.0f},
        {"ram moving left, rebounding right", right, true, 1.0f, 20.0f, 4.0f, 0.0f, -20.0f},
        {"ram moving right, stopped by the hit", left, true, 1.0f, 20.0f, 0.0f, 0.0f, 20.0f},
        {"ram moving right, rebounding left", left, true, 1.0f, 20.0f, -4.0f, 0.0f, 20.0f},
        {"ram not moving sideways, dropped on top", top, true, 1.0f, 20.0f, 0.0f, 0.0f, 20.0f},
        {"exactly the smallest impact", left, true, 1.0f, 10.0f, 0.0f, 0.0f, 10.0f},
        {"a weak first ram hit deafens it for good", left, true, 1.0f, 9.0f, 0.0f, 50.0f, 0.0f},
        {"a hard hit by a body without Ram, then a ram", left, false, 1.0f, 1000.0f, 0.0f, 20.0f, 20.0f},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* r = rock();
        // Both shards, at y = ±0.1, lie inside the rock's circle, so start() locks them.
        Node* a = shard("a", glm::vec2(0.0f, 0.1f));
        Node* b = shard("b", glm::vec2(0.0f, -0.1f));
        Node* first = hitter("first", c.ram, c.density, c.at);
        // The later hit comes from below, not sideways.
        Node* ram = hitter("ram", true, 1.0f, glm::vec2(0.0f, -3.5f));
        start({r, a, b, first, ram});
        // Touching at rest is a hit of strength 0, which would deafen it:
        // the contacts are made without post-solve events.
        EXPECT_TRUE(r->setProperty("Box2dBody", "usePostSolveEvent", false));
        step();
        EXPECT_TRUE(r->setProperty("Box2dBody", "usePostSolveEvent", true));
        Crushable* crushable = r->getComponent<Crushable>();
        ASSERT_EQ(crushable->lockedNodes().size(), 2u);

        hit(r, first, c.first, c.firstVx);
        // The second hit always comes from the ram below, at vx 1.
        if (c.second > 0.0f)
            hit(r, ram, c.second, 1.0f);
        step();
        if (c.expectImpact == 0.0f) {
            // Unbroken means the rock stays enabled and the shard inside stays static, still
            // locked.
            EXPECT_TRUE(bodyOf(r)->body()->IsEnabled());
            EXPECT_EQ(bodyOf(a)->body()->GetType(), b2_staticBody);
        } else {
            EXPECT_FLOAT_EQ(crushable->impact(), c.expectImpact);
            EXPECT_FALSE(bodyOf(r)->body()->IsEnabled()) << "the broken rock collides no more";
            // k is the impact times impactMultiplyer 5. For impact 20, k = 100, so each shard of
            // mass ≈1.96 should move at about 51 on both axes, within 0.1.
            const float k = c.expectImpact * 5.0f;
            for (Node* n : {a, b}) {
                b2Body* body = bodyOf(n)->body();
                ASSERT_EQ(body->GetType(), b2_dynamicBody);
                const b2Vec2 v = body->GetLinearVelocity();
                EXPECT_NEAR(v.x, k / body->GetMass(), std::fabs(k) * 1e-3f);
                EXPECT_NEAR(v.y, k / body->GetMass(), std::fabs(k) * 1e-3f);
            }
            // Further hits and ticks push nothing again.
            const b2Vec2 before = bodyOf(a)->body()->GetLinearVelocity();
            // Inactive again after breaking, just as it was before any hit.
            EXPECT_FALSE(crushable->active());
            step(3);
            const b2Vec2 after = bodyOf(a)->body()->GetLinearVelocity();
            EXPECT_FLOAT_EQ(after.x, before.x);
            EXPECT_FLOAT_EQ(after.y, before.y);
        }
        // Each case runs on a freshly set-up fixture; gtest still calls TearDown once after the
        // loop.
        TearDown();
        SetUp();
    }
}

TEST_F(CrushableTest, ARamChargingIntoItInTheWorldStepBreaksItAndSendsTheShardsItsWay)
{
    Node* r = rock();
    Node* a = shard("a", glm::vec2(0.0f, 0.0f));
    Node* ram = hitter("ram", true);
    ram->setPosition(glm::vec2(-8.0f, 0.0f));
    start({r, a, ram});
    bodyOf(ram)->body()->SetTransform(b2Vec2(-8.0f, 0.0f), 0.0f);
    // The ram's edge is 4.5 units from the box face at x = -3. At 30 per second that takes about
    // 45 of the 120 ticks, if nothing slows it first.
    bodyOf(ram)->body()->SetLinearVelocity(b2Vec2(30.0f, 0.0f));
    step(120);
    EXPECT_FALSE(bodyOf(r)->body()->IsEnabled());
    EXPECT_EQ(bodyOf(a)->body()->GetType(), b2_dynamicBody);
    EXPECT_GT(bodyOf(a)->body()->GetLinearVelocity().x, 0.0f) << "out along the ram's charge, not its rebound";
    // The ram is launched again after the contact slowed it. In 150 ticks at 30 per second it
    // covers 15 units, enough to pass x = 3 only if the broken rock no longer blocks it.
    bodyOf(ram)->body()->SetLinearVelocity(b2Vec2(30.0f, 0.0f));
    step(150);
    EXPECT_GT(bodyOf(ram)->body()->GetPosition().x, 3.0f) << "the broken rock is in nobody's way";
}

TEST_F(CrushableTest, WithoutABodyOfItsOwnItIsInertWithOneLogLine)
{
    LogCapture log;
    // No addBody here, so the Crushable has no body of its own.
    Node* node = make("bodiless");
    addXml<Crushable>(node, "<Crushable/>");
    Node* a = shard("a", glm::vec2(0.0f));
    start({node, a});
    step(2);
    EXPECT_TRUE(log.contains("bodiless")) << log.text();
    EXPECT_TRUE(node->getComponent<Crushable>()->lockedNodes().empty());
    EXPECT_EQ(bodyOf(a)->body()->GetType(), b2_dynamicBody);
}

// ---- Grabber and diving fish -----------------------------------------------------------

class HolderTest : public EdgeObjects {
protected:
    // A grabbing node: a body, its sensor under "grabberTrigger", the joint
    // "grabberJoint" and its anchor, a NodeAnimator and (when asked) a thrower.
    Node* holder(const char* name, glm::vec2 at, int32_t type, float rotation = 0.0f, bool thrower = false)
    {
        Node* node = make(name);
        node->setPosition(at);
        node->setRotation(rotation);
        // type is a Box2D body type: kinematic for the still bird, dynamic for the thrower, which
        // must turn.
        addBody(node, type);
        addCircle(node, 0.5f, false, "density=\"1\"");
        // A sensor circle of radius 3 named grabberRadius; the Trigger below listens on that
        // fixture alone.
        addCircle(node, 3.0f, true, R"(name="grabberRadius")");
        addXml<Trigger>(node, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
        addXml<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
        // The anchor child sits at (0, -0.5), the bottom edge of the radius-0.5 body when
        // unrotated.
        make("grabAnchor", node)->setPosition(glm::vec2(0.0f, -0.5f));
        addXml<Grabber>(node, "<Grabber/>");
        addXml<NodeAnimator>(node, "<NodeAnimator/>");
        if (thrower)
            addXml<ShardThrower>(node, "<ShardThrower/>");
        return node;
    }
    // Calls grabTarget directly rather than waiting for the sensor, so tests step() once before
    // checking hasTarget.
    static void take(Node* by, Node* what)
    {
        by->getComponent<Grabber>()->grabTarget(what->getComponent<Grabable>(),
                                                what->worldPosition(), true);
    }
};

TEST_F(HolderTest, AFishThatDivesWhenGrabbedCannotBeDraggedHeldOrLastHeld)
{
    // Being kinematic, the bird is not pushed by the fish and the stone, which both overlap at (0,
    // -1).
    Node* bird = holder("bird", glm::vec2(0.0f), b2_kinematicBody);
    Node* fish = shard("fish", glm::vec2(0.0f, -1.0f), "<DiveOnGrabbed/>");
    Node* stone = shard("stone", glm::vec2(0.0f, -1.0f));
    start({bird, fish, stone});
    Grabber* grabber = bird->getComponent<Grabber>();
    EXPECT_FALSE(grabber->canDragTarget()) << "nothing grabbed yet";

    take(bird, fish);
    step();
    ASSERT_TRUE(grabber->hasTarget());
    EXPECT_FALSE(grabber->canDragTarget()) << "held";
    // After release the fish is still the last held object, so dragging stays refused.
    grabber->releaseTarget();
    step();
    EXPECT_FALSE(grabber->canDragTarget()) << "last held";

    take(bird, stone);
    step();
    ASSERT_TRUE(grabber->hasTarget());
    EXPECT_TRUE(grabber->canDragTarget());
    // The property getter must give the same answer as the method.
    bool value = false;
    ASSERT_TRUE(bird->getPropertyValue("Grabber", "canDragTarget", &value));
    EXPECT_TRUE(value) << "the state machine reads the property";
}

// ---- Shard thrower -------------------------------------------------------------------

class ThrowerTest : public HolderTest {
protected:
    Node* thrower = nullptr;
    Node* held = nullptr;
    // Builds a dynamic thrower at the given rotation holding one shard at (0, -1), checked after
    // one step.
    void setUpThrow(float rotation)
    {
        thrower = holder("thrower", glm::vec2(0.0f), b2_dynamicBody, rotation, true);
        held = shard("held", glm::vec2(0.0f, -1.0f));
        start({thrower, held});
        take(thrower, held);
        step();
        ASSERT_TRUE(thrower->getComponent<Grabber>()->hasTarget());
    }
    ShardThrower* component() const { return thrower->getComponent<ShardThrower>(); }
    bool animatorOn() const { return thrower->getComponent<NodeAnimator>()->active(); }
};

TEST_F(ThrowerTest, AtRotationZeroOrHalfPiTheObjectGoesInTheFirstUpdateWithTheThrowVelocity)
{
    // Both starting rotations expect the target -π/2 and a throw without turning first.
    for (float rotation : {0.0f, glm::half_pi<float>()}) {
        SCOPED_TRACE(rotation);
        setUpThrow(rotation);
        EXPECT_TRUE(animatorOn());
        EXPECT_FALSE(component()->active());
        component()->startThrowing(glm::vec2(7.0f, 0.0f));
        EXPECT_NEAR(component()->targetRotation(), -glm::half_pi<float>(), 1e-4f);
        EXPECT_FALSE(animatorOn()) << "the animation does not fight the throw";
        // Stage 2 alone, on purpose: the thrown velocity before a step changes it.
        ComponentManager* components = Singleton<ComponentManager>::instance();
        // Running only stage UPDATE_2 keeps the world from stepping, so the held body's velocity
        // is exactly the one the thrower set, (7, 0).
        components->updateComponents(UPDATE_2);
        EXPECT_FALSE(thrower->getComponent<Grabber>()->hasTarget());
        const b2Vec2 v = bodyOf(held)->body()->GetLinearVelocity();
        EXPECT_FLOAT_EQ(v.x, 7.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
        // Once the object is thrown, the animator is back on and the thrower is idle.
        EXPECT_TRUE(animatorOn());
        EXPECT_FALSE(component()->active());
        EXPECT_FALSE(component()->throwing());
        TearDown();
        SetUp();
    }
}

TEST_F(ThrowerTest, AtMinusHalfPiTheTorqueTurnsTheBodyUntilLessThanTheThrowAngleRemains)
{
    // From -π/2 the target is +π/2, half a turn away, so the release waits for the body to turn.
    setUpThrow(-glm::half_pi<float>());
    component()->startThrowing(glm::vec2(7.0f, 0.0f));
    EXPECT_NEAR(component()->targetRotation(), glm::half_pi<float>(), 1e-4f);
    int ticks = 0;
    // Steps until the grabber lets go, capped at 3000 ticks, which is 10 s of game time.
    while (thrower->getComponent<Grabber>()->hasTarget() && ticks < 3000) {
        step();
        ++ticks;
    }
    ASSERT_LT(ticks, 3000);
    EXPECT_GT(ticks, 2) << "turned first";
    EXPECT_GT(bodyOf(thrower)->body()->GetAngularVelocity(), 0.0f);
    // The body must end within 0.3 of π/2: the 0.2 allowed short of the target plus 0.1 slack.
    EXPECT_GT(thrower->rotation(), glm::half_pi<float>() - 0.2f - 0.1f);
    EXPECT_TRUE(animatorOn());
    EXPECT_FALSE(component()->throwing());
}

TEST_F(ThrowerTest, SwitchingCouplesTheAnimatorAndAZeroVelocityIsRefused)
{
    setUpThrow(0.0f);
    // The animator is switched off first, so any change setActive makes to it shows.
    thrower->getComponent<NodeAnimator>()->setActive(false);
    component()->setActive(true);
    EXPECT_FALSE(component()->active()) << "idle: cannot be switched on";
    EXPECT_FALSE(animatorOn()) << "and the animator is left alone";
    component()->setActive(false);
    EXPECT_TRUE(animatorOn()) << "switched off: the animator runs, also when idle";

    LogCapture log;
    // A zero velocity gives no direction: the call only logs, and two steps later the shard is
    // still held.
    component()->startThrowing(glm::vec2(0.0f));
    EXPECT_TRUE(log.contains("no direction")) << log.text();
    EXPECT_FALSE(component()->throwing());
    EXPECT_FALSE(component()->active());
    step(2);
    EXPECT_TRUE(thrower->getComponent<Grabber>()->hasTarget());
}

} // namespace
