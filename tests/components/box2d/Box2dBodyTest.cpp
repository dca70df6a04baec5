// The body and fixture components in a real world: creation with the user
// data pointers, destruction in either order, placement from the node tree,
// the pose hand-over and the refusal while the world steps.
#include "components/box2d/PhysicsFixture.h"

#include "components/spatial/AnimationController.h"
#include "components/spatial/TickInterpolator.h"
#include "core/NodeUtils.h"
#include "graphics/Camera2D.h"
#include "support/LogCapture.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world_callbacks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

using namespace VRN;
using VRN::NodeManager;

namespace {

using PhysicsComponents = PhysicsFixture;

TEST_F(PhysicsComponents, BodyAndFixtureCarryTheirComponentsAndGoWithThem)
{
    // The node is placed before the body is added, so the body's starting position can be checked
    // against it.
    Node* node = make("ball");
    node->setPosition(glm::vec2(2.0f, 3.0f));
    Box2dBody* body = addBody(node);
    ASSERT_NE(body->body(), nullptr);
    EXPECT_EQ(world()->GetBodyCount(), 1);
    // The b2Body's user data pointer holds the owning component, which lets code that only has the
    // b2Body find the Box2dBody again.
    EXPECT_EQ(reinterpret_cast<Box2dBody*>(body->body()->GetUserData().pointer), body);
    EXPECT_EQ(body->body()->GetType(), b2_dynamicBody);
    // The new body takes its starting position from the node: (2, 3) here.
    EXPECT_EQ(body->position(), glm::vec2(2.0f, 3.0f));

    // Added after the body, the circle fixture attaches to that body straight away, and its radius
    // of 0.5 is passed through to the Box2D shape.
    Box2dFixture* fixture = addCircle(node, 0.5f);
    ASSERT_NE(fixture->fixture(), nullptr);
    EXPECT_EQ(fixture->fixture()->GetBody(), body->body());
    EXPECT_EQ(reinterpret_cast<Box2dFixture*>(fixture->fixture()->GetUserData().pointer), fixture);
    EXPECT_EQ(fixture->fixture()->GetShape()->m_radius, 0.5f);
    // The fixture component records the body component it attached to.
    EXPECT_EQ(fixture->body(), body);

    // The body goes first and takes the fixture with it; the fixture
    // component forgets it and frees without touching Box2D again.
    node->removeComponent(body, true);
    // Removing the body component destroyed the b2Body and, with it, every fixture Box2D had on
    // it, so the fixture component's pointer was cleared.
    EXPECT_EQ(world()->GetBodyCount(), 0);
    EXPECT_EQ(fixture->fixture(), nullptr);
    node->removeComponent(fixture, true);
}

TEST_F(PhysicsComponents, FixtureFreedFirstLeavesTheBodyWithoutIt)
{
    // One body with two fixture components, so removing one of them must leave the other attached.
    Node* node = make("crate");
    Box2dBody* body = addBody(node);
    // The expected mass of 2 by 1 for this box means the vector gives half-extents.
    Box2dFixture* box = addBox(node, glm::vec2(1.0f, 0.5f));
    Box2dFixture* sensor = addCircle(node, 2.0f, true);
    ASSERT_NE(box->fixture(), nullptr);
    ASSERT_NE(sensor->fixture(), nullptr);
    EXPECT_FALSE(box->fixture()->IsSensor());
    EXPECT_TRUE(sensor->fixture()->IsSensor());
    // Density 0.1: a box of 2 by 1 and a sensor circle of radius 2 (Box2D
    // gives sensors mass too).
    const float pi = std::numbers::pi_v<float>;
    // At that density the mass works out to 0.1 × 2 + 0.1 × π × 4 ≈ 0.2 + 1.2566 = 1.4566.
    EXPECT_NEAR(body->body()->GetMass(), 0.1f * 2.0f + 0.1f * pi * 4.0f, 1e-4f);

    // Only the box's b2Fixture should leave the body; the body and the sensor stay.
    node->removeComponent(box, true);
    ASSERT_NE(body->body()->GetFixtureList(), nullptr);
    // With the box gone, the body's fixture list holds exactly one entry, and it is the sensor.
    EXPECT_EQ(body->body()->GetFixtureList()->GetNext(), nullptr);
    EXPECT_EQ(body->body()->GetFixtureList(), sensor->fixture());
}

TEST_F(PhysicsComponents, BadShapesMakeNoFixtureAndSayWhy)
{
    // Each case gives an outline, the fixture record to apply, and a piece of text that must show
    // up in the log.
    struct Case {
        const char* outline; // the node's Path, none when null
        const char* xml;
        const char* log;
    };
    // Cases: a circle with no radius, a collinear outline, an outline too short to be convex, a
    // node with no Path, and a pathName that names no node.
    const Case cases[] = {
        {"1 1", R"(<Box2dFixture shapeType="circle"/>)", "circle radius 0 is not positive"},
        {"0 0, 1 0, 2 0, 3 0", "<Box2dFixture/>", "the outline's first piece is unusable"},
        {"0 0, 1 0", "<Box2dFixture/>", "the outline gives no convex piece"},
        {nullptr, "<Box2dFixture/>", "node odd3 has no Path; no fixture is made"},
        {UnitBox, R"(<Box2dFixture pathName="nowhere"/>)", "no node \"nowhere\" below the node"},
    };
    // The counter gives each node its own name: odd0, odd1 and so on. That is why the fourth case,
    // index 3, expects "node odd3" in its message.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        // Every case gets a fresh node, so what one case leaves behind cannot affect the next.
        Node* node = make(("odd" + std::to_string(n++)).c_str());
        addBody(node);
        // Only the case with a null outline skips this, and that case tests the missing-Path
        // message.
        if (c.outline)
            addOutline(node, c.outline);
        // The capture starts before the fixture is added, so it catches the message logged while
        // the fixture is being built.
        LogCapture log;
        Box2dFixture* fixture = addFixture(node, c.xml);
        EXPECT_EQ(fixture->fixture(), nullptr);
        // When building a fixture fails, the component does not take up the body either.
        EXPECT_EQ(fixture->body(), nullptr) << "no fixture, no body";
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
    {
        // No label names another shape: only code can ask for one.
        Node* node = make("odd");
        addBody(node);
        addOutline(node, UnitBox);
        LogCapture log;
        Box2dFixture* fixture = addFixture(node, "<Box2dFixture/>");
        // The property is set to the raw integer 1. resetFixtures then rebuilds from it, which
        // logs the unknown type and builds nothing.
        ASSERT_TRUE(node->setProperty("Box2dFixture", "shapeType", int32_t(1)));
        fixture->resetFixtures();
        EXPECT_EQ(fixture->fixture(), nullptr);
        EXPECT_TRUE(log.contains("unknown shape type 1")) << log.text();
        // Without fixtures the filter, mirroring and point tests concern nothing.
        fixture->overrideCollisionMask(0);
        fixture->flip(true);
        EXPECT_FALSE(fixture->isInside(glm::vec2(0.0f)));
    }
    // Last case: a fixture on a node that never got a Box2dBody.
    LogCapture log;
    Node* bare = make("bare");
    // addCircle still returns a component, but its fixture pointer is null.
    EXPECT_EQ(addCircle(bare, 1.0f)->fixture(), nullptr);
    EXPECT_TRUE(log.contains("Box2dFixture on node bare: the node has no physics body")) << log.text();
}

// The node tree is built: a child body leaves its parent's transform keeping
// its world pose, and node edits move the body and its children's bodies.
TEST_F(PhysicsComponents, BodiesFollowTheNodeTree)
{
    // The child is made under the root, so its node position is local to the root until its body
    // detaches it.
    Node* root = make("root");
    Node* child = make("arm", root);
    root->setPosition(glm::vec2(10.0f, 0.0f));
    // A quarter turn on the root turns the child's local (1, 0) into (0, 1) in the world.
    root->setRotation(std::numbers::pi_v<float> / 2.0f);
    child->setPosition(glm::vec2(1.0f, 0.0f));
    Box2dBody* rootBody = addBody(root);
    // Giving the child its own body turns off its use of the parent transform.
    Box2dBody* childBody = addBody(child);

    EXPECT_FALSE(child->useParentTransform());
    // World pose of the child: (10, 0) + (0, 1) = (10, 1), with the root's angle of π/2 carried
    // over.
    EXPECT_NEAR(childBody->position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(childBody->position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(childBody->angle(), std::numbers::pi_v<float> / 2.0f, 1e-5f);
    EXPECT_NEAR(rootBody->angle(), std::numbers::pi_v<float> / 2.0f, 1e-5f);

    // The NodeUtils calls below pick the body by type id. This check makes sure they reach
    // Box2dBody.
    ASSERT_EQ(NodeUtils::bodyTypeId(), Box2dBody::_info.id);
    // Moving the root node moves the root's body to the same place.
    NodeUtils::setNodePosition(root, glm::vec2(-4.0f, 2.0f), false);
    EXPECT_EQ(rootBody->position(), glm::vec2(-4.0f, 2.0f));
    // The detached child keeps its own world pose; it is re-placed from it.
    EXPECT_NEAR(childBody->position().x, 10.0f, 1e-5f);

    // An angle set through NodeUtils comes back wrapped on the body: 4 − 2π ≈ −2.283.
    NodeUtils::setNodeRotation(child, 4.0f, false);
    EXPECT_NEAR(childBody->angle(), 4.0f - 2.0f * std::numbers::pi_v<float>, 1e-5f) << "wrapped";
}

TEST_F(PhysicsComponents, UpdateHandsThePoseToTheNode)
{
    Node* node = make("faller");
    node->setPosition(glm::vec2(0.0f, 5.0f));
    // The body starts at the node's (0, 5).
    Box2dBody* body = addBody(node);
    // Box2D 2.4 leaves a dynamic body without fixtures massless and still.
    addCircle(node, 0.5f);
    // The angle is set on the b2Body directly, so the node knows nothing of it until update runs.
    body->body()->SetTransform(body->body()->GetPosition(), 3.5f);
    // Thirty direct steps of 1/300 s let gravity pull the body down. Nothing here writes the node.
    for (int i = 0; i < 30; ++i)
        world()->Step(1.0f / 300.0f, 10, 10);
    // update is the call that copies the body's pose onto the node.
    body->update(UPDATE_8);
    EXPECT_LT(node->position().y, 5.0f);
    EXPECT_FLOAT_EQ(node->position().y, body->position().y);
    // The node gets the wrapped angle: 3.5 − 2π ≈ −2.783.
    EXPECT_NEAR(node->rotation(), 3.5f - 2.0f * std::numbers::pi_v<float>, 1e-5f);
}


// ---- The record and its order -----------------------------------------------------------

TEST_F(PhysicsComponents, ANewBodyIgnoresVelocityAndAwakeFromItsRecord)
{
    // Each case gives a body record, the velocity expected after build, and whether the body
    // should be awake.
    struct Case {
        const char* xml;
        glm::vec2 velocity;
        bool awake;
    };
    // In the records, velocity and angular velocity are ignored for a new body. awake="false" is
    // ignored for a dynamic body and honoured only for the static one.
    const Case cases[] = {
        {R"(<Box2dBody velocity="3 0" angularVelocity="2"/>)", {0, 0}, true},
        {R"(<Box2dBody awake="false"/>)", {0, 0}, true},
        {R"(<Box2dBody awake="false" bodyType="static"/>)", {0, 0}, false},
        {R"(<Box2dBody velocity="3 0" bodyType="kinematic"/>)", {0, 0}, true},
    };
    for (const Case& c : cases) {
        Node* node = make("body");
        Box2dBody* body = addXml<Box2dBody>(node, c.xml);
        // The body is only created when the node is built.
        build(node);
        ASSERT_NE(body->body(), nullptr) << c.xml;
        EXPECT_EQ(body->velocity(), c.velocity) << c.xml;
        EXPECT_EQ(body->angularVelocity(), 0.0f) << c.xml;
        EXPECT_EQ(body->awake(), c.awake) << c.xml;
        // Destroying the node removes its body, so every case starts from an empty world, as the
        // final count confirms.
        Singleton<NodeManager>::instance()->destroy(node, true);
    }
    EXPECT_EQ(world()->GetBodyCount(), 0);
}

TEST_F(PhysicsComponents, TheBodyIsBuiltWithTheTreeWhateverTheComponentOrder)
{
    Node* node = make("box");
    node->setPosition(glm::vec2(2.0f, 1.0f));
    // The outline and fixture are added before the body. The fixture therefore has no body to
    // attach to when it is added.
    addOutline(node, UnitBox);
    Box2dFixture* fixture = addXml<Box2dFixture>(node, R"(<Box2dFixture density="2"/>)");
    Box2dBody* body = addXml<Box2dBody>(node, R"(<Box2dBody bodyType="kinematic"/>)");
    // Applying the record only sets the stage. It creates no b2Body.
    EXPECT_EQ(body->initStage, INIT_DEF_APPLIED) << "a record applied with the init flag is stage 1";
    EXPECT_EQ(body->body(), nullptr) << "no body before the tree is built";
    EXPECT_EQ(world()->GetBodyCount(), 0);
    // Building the tree creates the body and then lets the fixture that was waiting attach to it.
    build(node);
    ASSERT_NE(body->body(), nullptr);
    EXPECT_EQ(body->body()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body->position(), glm::vec2(2.0f, 1.0f));
    ASSERT_NE(fixture->fixture(), nullptr) << "the fixture listed first asked for the body";
    // The fixture attached to the body that build created, and that is the only body in the world.
    EXPECT_EQ(fixture->fixture()->GetBody(), body->body());
    EXPECT_EQ(world()->GetBodyCount(), 1);
}

TEST_F(PhysicsComponents, ARecordAppliedToARunningBodyTakesEffectInOrder)
{
    Node* node = make("body");
    node->setPosition(glm::vec2(1.0f, 2.0f));
    // The record asks for (50, 50) at angle 1, while the node sits at (1, 2).
    Box2dBody* body = addXml<Box2dBody>(node, R"(<Box2dBody position="50 50" angle="1"/>)");
    build(node);
    // At build the node's pose replaces the record's pose.
    EXPECT_EQ(body->position(), glm::vec2(1.0f, 2.0f)) << "the tree's pose wins over the record's";
    EXPECT_EQ(body->angle(), 0.0f);

    Box2dBody::Def def;
    def.position = glm::vec2(4.0f, 5.0f);
    def.angle = 0.5f;
    def.velocity = glm::vec2(3.0f, 0.0f);
    def.linearDamping = 0.25f;
    def.gravityScale = 0.5f;
    def.fixedRotation = true;
    def.usePostSolveEvent = true;
    // The second argument of false applies the record to the body that already exists, rather than
    // as a creation record.
    body->fromDef(&def, false);
    EXPECT_EQ(body->position(), glm::vec2(4.0f, 5.0f));
    EXPECT_FLOAT_EQ(body->angle(), 0.5f);
    // Unlike at creation, the velocity is taken, because the body already exists and is dynamic.
    EXPECT_EQ(body->velocity(), glm::vec2(3.0f, 0.0f)) << "the body is dynamic already";
    EXPECT_EQ(body->linearDamping(), 0.25f);
    // The damping lands in both the live value and the saved value.
    EXPECT_EQ(body->savedLinearDamping(), 0.25f);
    EXPECT_EQ(body->gravityScale(), 0.5f);
    EXPECT_TRUE(body->fixedRotation());
    EXPECT_TRUE(body->usePostSolveEvent());
    EXPECT_FALSE(body->usePreSolveEvent());

    Box2dBody::Def back;
    // toDef reads the running body back into a record with the same fields.
    body->toDef(&back);
    EXPECT_EQ(back.position, def.position);
    EXPECT_EQ(back.velocity, def.velocity);
    EXPECT_EQ(back.gravityScale, 0.5f);
    EXPECT_TRUE(back.usePostSolveEvent);
    // Box2D's enum gives b2_dynamicBody the value 2.
    EXPECT_EQ(back.bodyType, 2);

    LogCapture log;
    // 7 is none of Box2D's body types. The call logs this and leaves the type at 2.
    body->setBodyType(7);
    EXPECT_TRUE(log.contains("Box2dBody on node body: unknown body type 7; the type is kept")) << log.text();
    EXPECT_EQ(body->bodyType(), 2);
}

TEST_F(PhysicsComponents, AStaticBodyHandsItsPoseEveryTick)
{
    Node* node = make("ground");
    node->setPosition(glm::vec2(0.0f, -3.0f));
    // The static body is created at (0, −3).
    addXml<Box2dBody>(node, R"(<Box2dBody bodyType="static"/>)");
    build(node);
    node->setPosition(glm::vec2(9.0f, 9.0f)); // moved without the body
    // Each tick copies the static body's pose back onto the node, which undoes the move made by
    // hand.
    tick();
    EXPECT_EQ(node->position(), glm::vec2(0.0f, -3.0f));
}

// A resting body's pose is handed over without touching its node; a node
// moved by hand meanwhile still goes back to its body.
TEST_F(PhysicsComponents, ASleepingBodyStillTakesBackItsNodeMovedByHand)
{
    Node* node = make("sleeper");
    node->setPosition(glm::vec2(2.0f, 3.0f));
    Box2dBody* body = addBody(node);
    addCircle(node, 0.5f);
    // Without gravity nothing wakes the body, so it can stay asleep across ticks.
    physics()->setGravity(glm::vec2(0.0f));
    // The body is put to sleep on the b2Body directly, behind the component's back.
    body->body()->SetAwake(false);
    // The first tick, while asleep, leaves the node where it was: (2, 3).
    tick();
    EXPECT_EQ(node->position(), glm::vec2(2.0f, 3.0f));
    node->setPosition(glm::vec2(9.0f, 9.0f));
    // The node is moved and turned by hand, but the body is not told.
    node->setRotation(1.0f);
    tick();
    // The hand move does not wake the body.
    EXPECT_FALSE(body->body()->IsAwake());
    EXPECT_EQ(node->position(), glm::vec2(2.0f, 3.0f));
    // The tick put both the position and the angle back to the sleeping body's pose.
    EXPECT_EQ(node->rotation(), 0.0f);
}

// A body asleep at the pose it handed over takes a cheaper hand-over; whatever
// moves it, wakes it or spoils it meanwhile shows at the very next tick, as
// when every body was handed over in full.
TEST_F(PhysicsComponents, ASleepingBodyMovedOrWokenIsHandedOverTheSameTick)
{
    // Each case pairs a way of disturbing the sleeper with what must hold once the ticks have run.
    struct Case {
        const char* what;
        // Receives the sleeper and a second body that some cases use to push or pull it.
        std::function<void(Box2dBody* sleeper, Box2dBody* other)> disturb;
        // Ticks to run after the disturbance; the node must show its body's
        // pose after each.
        int ticks;
        // Runs after the ticks, on the sleeper alone.
        std::function<void(Box2dBody* sleeper)> expect;
    };
    // The sleeper's starting point. The contact and joint cases measure how far it moved from
    // here.
    const b2Vec2 start(2.0f, 3.0f);
    const Case cases[] = {
        {"setPosition", [](Box2dBody* s, Box2dBody*) { s->setPosition(glm::vec2(5.0f, 1.0f)); }, 1,
         [](Box2dBody* s) { EXPECT_EQ(s->position(), glm::vec2(5.0f, 1.0f)); }},
        {"setAngle, which does not wake", [](Box2dBody* s, Box2dBody*) { s->setAngle(0.75f); }, 1,
         [](Box2dBody* s) {
             EXPECT_FALSE(s->awake());
             EXPECT_EQ(s->owner->rotation(), 0.75f);
         }},
        {"Box2D placing it without waking it",
         [](Box2dBody* s, Box2dBody*) { s->body()->SetTransform(b2Vec2(-1.0f, 4.0f), 0.5f); }, 1,
         [](Box2dBody* s) { EXPECT_EQ(s->owner->position(), glm::vec2(-1.0f, 4.0f)); }},
        {"a node edit", [](Box2dBody* s, Box2dBody*) { NodeUtils::setNodePosition(s->owner, glm::vec2(7.0f, 7.0f), false); },
         1, [](Box2dBody* s) { EXPECT_EQ(s->position(), glm::vec2(7.0f, 7.0f)) << "the edit moved the body"; }},
        {"a contact",
         [](Box2dBody*, Box2dBody* o) {
             // The other body is placed 2 units to the right of the sleeper. With two radii of 0.5
             // that leaves a gap of 1, and it is sent towards the sleeper at 30 units per second.
             o->body()->SetTransform(b2Vec2(4.0f, 3.0f), 0.0f);
             o->setVelocity(glm::vec2(-30.0f, 0.0f));
         },
         60, [start](Box2dBody* s) { EXPECT_LT(s->position().x, start.x) << "knocked away"; }},
        {"a joint",
         [](Box2dBody* s, Box2dBody* o) {
             b2DistanceJointDef def;
             // A distance joint anchored at both centres ties the sleeper to the other body, which
             // is then sent upward.
             def.Initialize(s->body(), o->body(), s->body()->GetPosition(), o->body()->GetPosition());
             s->body()->GetWorld()->CreateJoint(&def);
             // The sleeper should be dragged above its start within the 30 ticks.
             o->setVelocity(glm::vec2(0.0f, 20.0f));
         },
         30, [start](Box2dBody* s) { EXPECT_GT(s->position().y, start.y) << "pulled along"; }},
        {"a velocity without a number behind its back",
         [](Box2dBody* s, Box2dBody*) { s->body()->SetLinearVelocity(b2Vec2(NAN, 0.0f)); }, 1,
         [](Box2dBody* s) { EXPECT_EQ(s->velocity(), glm::vec2(0.0f)) << "back at rest"; }},
        {"its last fixture removed", [](Box2dBody* s, Box2dBody*) {
             // Removing the only fixture leaves the body with no fixtures. Its mass must read 1
             // straight away.
             s->owner->removeComponent(s->owner->getComponent<Box2dFixture>(), true);
         },
         1, [](Box2dBody* s) { EXPECT_FLOAT_EQ(s->mass(), 1.0f) << "weighs one at once, as when awake"; }},
    };
    for (const Case& c : cases) {
        // Gravity is cleared at the start of every case, so neither body is woken by falling.
        physics()->setGravity(glm::vec2(0.0f));
        Node* node = make("sleeper");
        node->setPosition(glm::vec2(start.x, start.y));
        Box2dBody* sleeper = addBody(node);
        addCircle(node, 0.5f);
        Node* otherNode = make("other");
        // The other body starts far away, at (20, 20), so it touches the sleeper only in cases
        // that move it.
        otherNode->setPosition(glm::vec2(20.0f, 20.0f));
        Box2dBody* other = addBody(otherNode);
        addCircle(otherNode, 0.5f);
        // Both bodies are put to sleep on Box2D directly before any tick.
        sleeper->body()->SetAwake(false);
        other->body()->SetAwake(false);
        // Three ticks let the sleeper's pose be handed over while it is asleep.
        for (int i = 0; i < 3; ++i)
            tick();
        ASSERT_FALSE(sleeper->awake()) << c.what;

        LogCapture log;
        // The log capture is started before the disturbance, so the disturbance runs while it is
        // capturing.
        c.disturb(sleeper, other);
        for (int i = 0; i < c.ticks; ++i) {
            tick();
            // The node keeps a wrapped angle, so the body's angle goes through wrapAngle before
            // the two are compared.
            const bool shown = node->position() == sleeper->position()
                               && node->rotation() == Box2dBody::wrapAngle(sleeper->angle());
            EXPECT_TRUE(shown) << c.what << ", tick " << i << ": the node is at (" << node->position().x << ", "
                               << node->position().y << ") " << node->rotation() << ", the body at ("
                               << sleeper->position().x << ", " << sleeper->position().y << ") " << sleeper->angle();
            // After the first tick that fails to show the body, the rest of the ticks are left
            // unchecked.
            if (!shown)
                break;
        }
        c.expect(sleeper);
        // Both nodes are destroyed, leaving no bodies, so every case starts in an empty world.
        Singleton<NodeManager>::instance()->destroy(node, true);
        Singleton<NodeManager>::instance()->destroy(otherNode, true);
        ASSERT_EQ(world()->GetBodyCount(), 0);
    }
}

TEST_F(PhysicsComponents, TheInterpolatorGetsEveryTickAndJumpsWhenThePoseIsWritten)
{
    Node* node = make("ball");
    node->setPosition(glm::vec2(0.0f, 10.0f));
    // The body is created from XML, so it is only made at build time.
    Box2dBody* body = addXml<Box2dBody>(node, "<Box2dBody/>");
    addOutline(node, UnitCircle);
    addXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle"/>)");
    auto* interpolator = addXml<TickInterpolator>(node, "<TickInterpolator/>");
    build(node);
    // loaded runs after build. The assert below shows that by then the body has found the
    // interpolator.
    loaded(node);
    ASSERT_EQ(body->interpolator(), interpolator);
    tick();
    // The y position after the first tick becomes the interpolator's previous point once the
    // second tick is done.
    const float y1 = body->position().y;
    tick();
    EXPECT_FLOAT_EQ(interpolator->previousPosition().y, y1);
    EXPECT_FLOAT_EQ(interpolator->currentPosition().y, body->position().y);
    // Ticks only feed the interpolator, so the node stays at its starting (0, 10).
    EXPECT_EQ(node->position(), glm::vec2(0.0f, 10.0f)) << "the interpolator writes the node, once per frame";

    body->setPosition(glm::vec2(3.0f, 3.0f));
    // Writing the node transform after setPosition sets both points of the interpolator to the new
    // pose. Nothing is then interpolated across the jump.
    body->updateNodeTransformation();
    EXPECT_EQ(interpolator->previousPosition(), glm::vec2(3.0f, 3.0f));
    EXPECT_EQ(interpolator->currentPosition(), glm::vec2(3.0f, 3.0f));

    // An interpolator removed later is no longer fed.
    node->removeComponent(interpolator, true);
    // Removing the interpolator component clears the body's pointer to it.
    EXPECT_EQ(body->interpolator(), nullptr);
    tick();
    // Without the interpolator, each tick again writes the body's position to the node directly.
    EXPECT_FLOAT_EQ(node->position().y, body->position().y);
}

// ---- Model mass and forces --------------------------------------------------------------

class ModelMass : public PhysicsComponents {
protected:
    // A unit box of the given density has that mass.
    Box2dBody* massive(Node* node, const char* density)
    {
        // A gravity scale of 0 keeps these bodies still except for the forces a test applies.
        const std::string body = R"(<Box2dBody gravityScale="0"/>)";
        Box2dBody* component = addXml<Box2dBody>(node, body.c_str());
        // The density goes in as text, so each call can give a box its own mass.
        const std::string fixture = std::string(R"(<Box2dFixture density=")") + density + R"("/>)";
        addOutline(node, UnitBox);
        addXml<Box2dFixture>(node, fixture.c_str());
        return component;
    }
};

TEST_F(ModelMass, CountsTheBodyAndItsDirectChildren)
{
    // Densities used below: root 2, left 1, right 1 and grandchild 5, each on a unit box.
    Node* root = make("root");
    Node* left = make("left", root);
    Node* right = make("right", root);
    Node* grandchild = make("claw", left);
    // Apart, so that no contact takes part.
    left->setPosition(glm::vec2(5.0f, 0.0f));
    right->setPosition(glm::vec2(-5.0f, 0.0f));
    grandchild->setPosition(glm::vec2(0.0f, 5.0f));
    // The root has two direct children, left and right. The grandchild is one level further down.
    Box2dBody* rootBody = massive(root, "2");
    Box2dBody* leftBody = massive(left, "1");
    massive(right, "1");
    massive(grandchild, "5");
    build(root);
    loaded(root);
    // Root model mass = 2 + 1 + 1 = 4. The grandchild's 5 is not counted, because only direct
    // children are.
    EXPECT_FLOAT_EQ(rootBody->modelMass(), 4.0f);
    // Left model mass = 1 + 5 = 6, from left and its one child.
    EXPECT_FLOAT_EQ(leftBody->modelMass(), 6.0f);

    // (0, 10) scaled by the model mass is (0, 40) on a body of mass 2.
    rootBody->applyForceAtCenter(glm::vec2(0.0f, 10.0f), true);
    world()->Step(1.0f / 300.0f, 10, 10);
    // Velocity after one step: force / mass × dt = 40 / 2 / 300.
    EXPECT_NEAR(rootBody->velocity().y, 40.0f / 2.0f / 300.0f, 1e-5f);

    // A later density change counts only after resetMassData.
    left->getComponent<Box2dFixture>()->setDensity(3.0f);
    EXPECT_FLOAT_EQ(rootBody->modelMass(), 4.0f);
    leftBody->resetMassData();
    // resetMassData on the child body recomputes the root's model mass: 2 + 3 + 1 = 6.
    EXPECT_FLOAT_EQ(rootBody->modelMass(), 6.0f);
}

TEST_F(ModelMass, ForcesAndLinearImpulsesScaleWithTheModelMassWhenAsked)
{
    // Own mass 2, model mass 4: a scale by the own mass or none shows.
    Node* root = make("root");
    Node* left = make("left", root);
    Node* right = make("right", root);
    left->setPosition(glm::vec2(5.0f, 0.0f));
    right->setPosition(glm::vec2(-5.0f, 0.0f));
    Box2dBody* body = massive(root, "2");
    massive(left, "1");
    massive(right, "1");
    build(root);
    loaded(root);
    // The root's own mass is 2 and its model mass is 4, so a scale of 4 and a scale of 2 give
    // different velocities.
    ASSERT_FLOAT_EQ(body->modelMass(), 4.0f);

    // Some calls push off the centre. The linear velocity change depends only on the push, so one
    // expected value fits every case.
    const glm::vec2 push(3.0f, -6.0f);
    const glm::vec2 offCentre(0.0f, 0.25f);
    struct Case {
        const char* name;
        std::function<void(Box2dBody*, bool)> apply;
        // An impulse acts at once. A force acts over the next step.
        bool impulse; // acts at once; a force over the next step
    };
    const Case cases[] = {
        {"applyForceAtCenter", [&](Box2dBody* b, bool scale) { b->applyForceAtCenter(push, scale); }, false},
        {"applyForceAtLocalPosition",
         [&](Box2dBody* b, bool scale) { b->applyForceAtLocalPosition(push, offCentre, scale); }, false},
        {"applyForce", [&](Box2dBody* b, bool scale) { b->applyForce(push, b->position() + offCentre, scale); },
         false},
        {"applyImpulseAtCenter", [&](Box2dBody* b, bool scale) { b->applyImpulseAtCenter(push, scale); }, true},
        {"applyImpulseAtLocalPosition",
         [&](Box2dBody* b, bool scale) { b->applyImpulseAtLocalPosition(push, offCentre, scale); }, true},
    };
    for (const Case& c : cases) {
        for (bool scale : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (scale ? " scaled" : " unscaled"));
            // Every case starts from rest and asleep.
            body->setVelocity(glm::vec2(0.0f));
            // setAnglularVelocity is the component's own spelling.
            body->setAnglularVelocity(0.0f);
            body->setAwake(false);
            c.apply(body, scale);
            EXPECT_TRUE(body->awake()) << "a push wakes a sleeping body";
            if (!c.impulse)
                world()->Step(1.0f / 300.0f, 10, 10);
            // The push divided by the own mass of 2, times 4 when scaled, times 1/300 for a force.
            // For x: 3/2/300 = 0.005 unscaled and 0.02 scaled as a force; 6 scaled as an impulse.
            const glm::vec2 expected = push * (scale ? 4.0f : 1.0f) / 2.0f / (c.impulse ? 1.0f : 300.0f);
            EXPECT_NEAR(body->velocity().x, expected.x, 1e-5f);
            EXPECT_NEAR(body->velocity().y, expected.y, 1e-5f);
        }
    }
}

// What the body's properties store is kept apart from what the running body
// is given for a while: the bird restores its gravity and damping from them.
TEST_F(ModelMass, SavedGravityScaleAndDampingOutliveTheirCurrentValues)
{
    Node* node = make("kite");
    Box2dBody* body = addXml<Box2dBody>(node, R"(<Box2dBody gravityScale="0.5" linearDamping="0.25"/>)");
    build(node);
    ASSERT_NE(body->body(), nullptr);
    EXPECT_EQ(body->body()->GetGravityScale(), 0.5f);
    // The live values are changed on the b2Body directly. This leaves the saved values alone.
    body->body()->SetGravityScale(0.2f);
    body->body()->SetLinearDamping(100.0f);
    // The saved values still show what the record gave: 0.5 and 0.25.
    EXPECT_EQ(body->savedGravityScale(), 0.5f);
    EXPECT_EQ(body->savedLinearDamping(), 0.25f);
    // Setting the saved gravity scale writes the live b2Body value too.
    body->setSavedGravityScale(0.7f);
    EXPECT_EQ(body->savedGravityScale(), 0.7f);
    EXPECT_EQ(body->body()->GetGravityScale(), 0.7f) << "the property sets both";
    body->setSavedLinearDamping(0.5f);
    EXPECT_EQ(body->body()->GetLinearDamping(), 0.5f) << "and so does the damping's";
    EXPECT_EQ(body->savedLinearDamping(), 0.5f);
}

TEST_F(ModelMass, TorquesScaleWithTheInertiaAboutTheOrigin)
{
    struct Case {
        float centreX;
        float torque;
        float angularVelocity; // after one tick
    };
    // Mass 2 and 0.5 about the centre: 0.5 + 2 * 0.25 = 1 about the origin
    // at distance 0.5, 2.5 at distance 1.
    const Case cases[] = {{0.5f, 1.0f, 1.0f * 1.0f / 0.5f / 300.0f}, {1.0f, 1.0f, 2.5f / 0.5f / 300.0f}};
    for (const Case& c : cases) {
        Node* node = make("wheel");
        Box2dBody* body = massive(node, "1");
        build(node);
        // The mass data is replaced by hand, which puts the centre of mass away from the body
        // origin.
        b2MassData data;
        data.mass = 2.0f;
        data.center = b2Vec2(c.centreX, 0.0f);
        data.I = 0.5f + 2.0f * c.centreX * c.centreX;
        body->body()->SetMassData(&data);
        // true asks for scaling, here by the inertia about the origin, as the expected values
        // show.
        body->applyTorque(c.torque, true);
        world()->Step(1.0f / 300.0f, 10, 10);
        EXPECT_NEAR(body->angularVelocity(), c.angularVelocity, 1e-5f) << c.centreX;
        // Each case uses a new node, so the mass data from one case does not carry over.
        Singleton<NodeManager>::instance()->destroy(node, true);
    }
}

TEST_F(ModelMass, AFixturelessDynamicBodyWeighsOneAndFalls)
{
    Node* node = make("ghost");
    node->setPosition(glm::vec2(0.0f, 5.0f));
    Box2dBody* body = addXml<Box2dBody>(node, "<Box2dBody/>");
    build(node);
    loaded(node);
    // A dynamic body with no fixture reports a mass of 1, and its model mass is 1 as well.
    EXPECT_FLOAT_EQ(body->mass(), 1.0f);
    EXPECT_FLOAT_EQ(body->modelMass(), 1.0f);
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_LT(node->position().y, 5.0f);
    // After 30 ticks the body has dropped below 5 and is still moving.
    EXPECT_TRUE(body->isFalling());
    EXPECT_GT(body->velocityLength(), 0.0f);

    // Its only fixture removed, it keeps weighing one.
    addOutline(node, UnitBox);
    // This fixture is added to a body that is already running.
    Box2dFixture* fixture = addXml<Box2dFixture>(node, R"(<Box2dFixture density="3"/>)");
    // initComponent builds the fixture on the running body straight away, with no tree build.
    node->initComponent(fixture);
    // A unit box at density 3 weighs 3.
    EXPECT_FLOAT_EQ(body->mass(), 3.0f);
    node->removeComponent(fixture, true);
    tick();
    // Once its only fixture is removed, the body goes back to a mass of 1.
    EXPECT_FLOAT_EQ(body->mass(), 1.0f);
}

TEST_F(ModelMass, ResetMassDataWithoutABodyAtTheRootSaysSo)
{
    Node* root = make("rig");
    // The arm has a body, but the root rig has none.
    Node* arm = make("arm", root);
    Box2dBody* body = massive(arm, "1");
    build(root);
    LogCapture log;
    body->resetMassData();
    // The message names the node by its dotted path, rig.arm.
    EXPECT_TRUE(log.contains("Box2dBody on node rig.arm: the root node of its tree has no body")) << log.text();
}

// ---- Moving models ----------------------------------------------------------------------

TEST_F(ModelMass, SetModelPositionMovesTheWholeModelOnlyFromItsRoot)
{
    Node* root = make("bird");
    Node* wing = make("wing", root);
    // The wing sits 1 to the right of the root.
    wing->setPosition(glm::vec2(1.0f, 0.0f));
    Box2dBody* rootBody = massive(root, "1");
    Box2dBody* wingBody = massive(wing, "1");
    build(root);
    loaded(root);

    // Called on a child body, this moves neither the child nor the root.
    wingBody->setModelPosition(glm::vec2(50.0f, 50.0f));
    EXPECT_EQ(rootBody->position(), glm::vec2(0.0f, 0.0f)) << "a child body moves nothing";
    EXPECT_EQ(wingBody->position(), glm::vec2(1.0f, 0.0f));

    // The step count is recorded so the test can see whether setModelPosition stepped the world.
    const unsigned steps = physics()->stepCount();
    rootBody->setModelPosition(glm::vec2(10.0f, 5.0f));
    EXPECT_EQ(physics()->stepCount(), steps) << "no step without a flipped controller";
    EXPECT_EQ(rootBody->position(), glm::vec2(10.0f, 5.0f));
    // The wing keeps its offset from the root: (10, 5) + (1, 0) = (11, 5).
    EXPECT_NEAR(wingBody->position().x, 11.0f, 1e-5f);
    EXPECT_NEAR(wingBody->position().y, 5.0f, 1e-5f);
    // The child node has its own world pose again instead of following its parent's transform.
    EXPECT_FALSE(wing->useParentTransform()) << "detached again";
    EXPECT_NEAR(wing->position().x, 11.0f, 1e-5f);
}

TEST_F(ModelMass, SetModelPositionUnflipsAFlippedModelAndStepsOnce)
{
    Node* root = make("bird");
    Box2dBody* body = massive(root, "1");
    // The controller starts flipped, which mirrors the root node on x.
    auto* controller = addXml<AnimationController>(root, R"(<AnimationController flip="true"/>)");
    build(root);
    loaded(root);
    ASSERT_TRUE(controller->isFlipped());
    EXPECT_EQ(root->scale().x, -1.0f);

    const unsigned steps = physics()->stepCount();
    body->setModelPosition(glm::vec2(-3.0f, 2.0f));
    EXPECT_FALSE(controller->isFlipped());
    EXPECT_EQ(root->scale().x, 1.0f);
    // Unflipping costs exactly one world step.
    EXPECT_EQ(physics()->stepCount(), steps + 1);
    EXPECT_EQ(body->position(), glm::vec2(-3.0f, 2.0f));

    // Setting the flip to the value it already has must leave the scale unchanged.
    controller->setFlip(false);
    EXPECT_EQ(root->scale().x, 1.0f) << "the same value mirrors nothing";
}

TEST_F(ModelMass, UnWrapBringsTheModelsAnglesIntoRange)
{
    Node* root = make("rig");
    Node* arm = make("arm", root);
    Box2dBody* rootBody = massive(root, "1");
    Box2dBody* armBody = massive(arm, "1");
    build(root);
    // Both angles are set outside the range first.
    rootBody->setAngle(7.0f);
    armBody->setAngle(-4.0f);
    // Called on the root, unWrap also reaches the child arm.
    rootBody->unWrap();
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    EXPECT_NEAR(rootBody->angle(), 7.0f - twoPi, 1e-5f);
    // Results: 7 − 2π ≈ 0.717 and −4 + 2π ≈ 2.283.
    EXPECT_NEAR(armBody->angle(), -4.0f + twoPi, 1e-5f);
}

TEST_F(ModelMass, DontCollideSilencesTheNodesFixturesAndRestoresTheirFilter)
{
    // Configured values: category environment 1, category player 2, group team 3.
    configure(R"(<config>
        <collisionCategories><environment value="1"/><player value="2"/></collisionCategories>
        <collisionGroups><team value="3"/></collisionGroups></config>)");
    // The names are loaded into the manager before any fixture uses them.
    physics()->loadConfiguration();
    Node* node = make("player");
    Box2dBody* body = addXml<Box2dBody>(node, "<Box2dBody/>");
    addOutline(node, UnitBox);
    auto* named = addXml<Box2dFixture>(
        node, R"(<Box2dFixture collisionCategory="player" collisionMask="environment player" collisionGroup="team"/>)");
    // A second outline is added and named in the record, so the circle fixture reads that one
    // rather than the box.
    const std::string circle = R"(<Box2dFixture shapeType="circle")" + pathAttribute(addOutline(node, UnitCircle)) + "/>";
    auto* plain = addXml<Box2dFixture>(node, circle.c_str());
    build(node);
    ASSERT_NE(named->fixture(), nullptr);
    // The mask is environment | player = 1 | 2 = 3.
    EXPECT_EQ(named->fixture()->GetFilterData().maskBits, 0x0003);

    // Turning on dontCollide zeroes the mask and group of every fixture on the node.
    body->setDontCollide(true);
    for (Box2dFixture* f : {named, plain}) {
        EXPECT_EQ(f->fixture()->GetFilterData().maskBits, 0);
        EXPECT_EQ(f->fixture()->GetFilterData().groupIndex, 0);
    }
    body->setDontCollide(false);
    // The category, mask and group come back from the configured names: 2, 3 and 3.
    EXPECT_EQ(named->fixture()->GetFilterData().categoryBits, 0x0002);
    EXPECT_EQ(named->fixture()->GetFilterData().maskBits, 0x0003);
    EXPECT_EQ(named->fixture()->GetFilterData().groupIndex, 3);
    // Without names the configured filter is Box2D's default, the current
    // one 0: the reset mask brings the current category 0 along.
    EXPECT_EQ(plain->fixture()->GetFilterData().categoryBits, 0);
    EXPECT_EQ(plain->fixture()->GetFilterData().maskBits, 0xFFFF);
    // The mask string lists names in the order their symbols compare, so the expected text follows
    // that order.
    EXPECT_EQ(std::string(named->collisionMask()), FixedSymbolize("environment") < FixedSymbolize("player")
                                                       ? "environment player"
                                                       : "player environment");
}

// ---- The locked world -------------------------------------------------------------------

// Runs the given work from inside the first begin-contact event of node "a".
struct InsideTheStep {
    // The work to run the first time the event fires.
    std::function<void()> work;
    // Set on the first event, so a contact reported again later does not run the work twice.
    bool ran = false;
    void hear(void*)
    {
        // Further events are ignored once the work has run.
        if (ran)
            return;
        ran = true;
        // The work must run while the world is locked, that is, inside the step.
        EXPECT_TRUE(Singleton<Box2dManager>::instance()->isLocked());
        work();
    }
};

TEST_F(PhysicsComponents, WorkOnBodiesFromInsideTheStepIsDoneRightAfterIt)
{
    struct Case {
        const char* name;
        std::function<void(Box2dBody* a, Box2dBody* b)> work;
        std::function<void(Box2dBody* a, Box2dBody* b)> check;
    };
    // Filled in by the add-body case and checked afterwards, so it is captured by reference.
    Node* late = nullptr;
    const Case cases[] = {
        {"setBodyType", [](Box2dBody* a, Box2dBody*) { a->setBodyType(b2_staticBody); },
         [](Box2dBody* a, Box2dBody*) { EXPECT_EQ(a->body()->GetType(), b2_staticBody); }},
        {"setPosition", [](Box2dBody* a, Box2dBody*) { a->setPosition(glm::vec2(20.0f, 0.0f)); },
         [](Box2dBody* a, Box2dBody*) { EXPECT_EQ(a->position(), glm::vec2(20.0f, 0.0f)); }},
        {"setActive", [](Box2dBody* a, Box2dBody*) { a->setActive(false); },
         [](Box2dBody* a, Box2dBody*) {
             EXPECT_FALSE(a->body()->IsEnabled());
             EXPECT_FALSE(a->active());
         }},
        {"setModelPosition", [](Box2dBody* a, Box2dBody*) { a->setModelPosition(glm::vec2(-20.0f, 1.0f)); },
         [](Box2dBody* a, Box2dBody*) { EXPECT_EQ(a->position(), glm::vec2(-20.0f, 1.0f)); }},
        {"flip fixtures", [](Box2dBody* a, Box2dBody*) { a->owner->getComponent<Box2dFixture>()->flip(true); },
         [](Box2dBody* a, Box2dBody*) {
             const std::vector<b2Fixture*>& fixtures = a->owner->getComponent<Box2dFixture>()->fixtures();
             ASSERT_EQ(fixtures.size(), 1u);
             EXPECT_EQ(a->body()->GetFixtureList(), fixtures[0]);
             EXPECT_EQ(a->body()->GetFixtureList()->GetNext(), nullptr) << "the old fixture went";
         }},
        {"reset fixtures", [](Box2dBody* a, Box2dBody*) {
             Box2dFixture* fixture = a->owner->getComponent<Box2dFixture>();
             fixture->overrideCollisionGroup(-1);
             fixture->resetFixtures(true);
         },
         [](Box2dBody* a, Box2dBody*) {
             const std::vector<b2Fixture*>& fixtures = a->owner->getComponent<Box2dFixture>()->fixtures();
             ASSERT_EQ(fixtures.size(), 1u);
             EXPECT_EQ(fixtures[0]->GetFilterData().groupIndex, -1);
             EXPECT_EQ(a->body()->GetFixtureList()->GetNext(), nullptr);
         }},
        {"remove body", [](Box2dBody*, Box2dBody* b) { b->owner->removeComponent(b, true); },
         [](Box2dBody*, Box2dBody*) { EXPECT_EQ(world()->GetBodyCount(), 1); }},
        {"add body", [&late](Box2dBody* a, Box2dBody*) {
             // The node is made and built from inside the contact callback. Its body has to wait
             // until the step ends.
             late = make("late");
             late->setPosition(glm::vec2(30.0f, 0.0f));
             addXml<Box2dBody>(late, "<Box2dBody/>");
             addOutline(late, UnitCircle);
             addXml<Box2dFixture>(late, R"(<Box2dFixture shapeType="circle"/>)");
             build(late);
             (void)a;
         },
         [&late](Box2dBody*, Box2dBody*) {
             ASSERT_NE(late, nullptr);
             Box2dBody* body = late->getComponent<Box2dBody>();
             ASSERT_NE(body->body(), nullptr);
             EXPECT_EQ(body->position(), glm::vec2(30.0f, 0.0f));
             EXPECT_NE(late->getComponent<Box2dFixture>()->fixture(), nullptr) << "its fixture is made with it";
             // Three bodies: a, b and the one added late.
             EXPECT_EQ(world()->GetBodyCount(), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from two fresh nodes, a and b.
        Node* a = make("a");
        Node* b = make("b");
        // b is placed close to a, so the first tick reports a begin contact, which the ran check
        // requires.
        b->setPosition(glm::vec2(0.5f, 0.0f));
        Box2dBody* bodies[2];
        for (int i = 0; i < 2; ++i) {
            Node* node = i == 0 ? a : b;
            // With gravity off, the bodies do not move apart before the contact.
            bodies[i] = addXml<Box2dBody>(node, R"(<Box2dBody gravityScale="0"/>)");
            addOutline(node, UnitCircle);
            // Only with useBeginContactEvent set is onBeginContact raised for a's fixture.
            addXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle" useBeginContactEvent="true"/>)");
            build(node);
        }
        // The probe runs the case's work from inside a's first begin-contact event.
        InsideTheStep probe{[&] { c.work(bodies[0], bodies[1]); }};
        Singleton<EventManager>::instance()->getEvent("a", "onBeginContact")->connectMethod<InsideTheStep,
            &InsideTheStep::hear>(&probe);
        // The work is queued during this tick and carried out after the step.
        tick();
        ASSERT_TRUE(probe.ran);
        EXPECT_FALSE(physics()->isLocked());
        // No work may be left waiting once the tick returns.
        EXPECT_EQ(physics()->pendingWork(), 0u);
        c.check(bodies[0], bodies[1]);
        // Consistent afterwards: every body carries a live component, and
        // the world steps on.
        for (b2Body* body = world()->GetBodyList(); body; body = body->GetNext()) {
            // The user data of every remaining b2Body must lead back to a component that points to
            // that same body.
            auto* component = reinterpret_cast<Box2dBody*>(body->GetUserData().pointer);
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->body(), body);
        }
        // A second tick checks that the world can still step after the queued work has run.
        tick();
        // All nodes and event connections are cleared, so the probe of one case cannot fire in the
        // next.
        Singleton<NodeManager>::instance()->deleteAll();
        Singleton<EventManager>::instance()->clear();
        EXPECT_EQ(world()->GetBodyCount(), 0);
    }
}

} // namespace

// The body type installs the reader cameras take a tracked node's velocity
// from: the listener a camera places moves with the tracked body.
TEST_F(PhysicsComponents, CamerasReadTheTrackedBodysVelocityThroughTheInstalledReader)
{
    // The reader exists only if the body type installed it.
    ASSERT_NE(Camera2D::bodyVelocityReader(), nullptr);
    Node* flyer = make("flyer");
    Box2dBody* body = addBody(flyer);
    addCircle(flyer, 0.5f);
    // The velocity is set on the b2Body directly. The camera has to read it from there.
    body->body()->SetLinearVelocity(b2Vec2(3.0f, -4.0f));
    Node* still = make("still");

    // Static so the captureless lambda below can reach it.
    static glm::vec2 heard;
    heard = glm::vec2(-1.0f);
    // The engine's sink is kept so it can be put back at the end.
    const Camera2D::ListenerSink engineSink = Camera2D::listenerSink();
    Camera2D::setListenerSink([](const glm::vec2&, const glm::vec2& velocity) { heard = velocity; });
    Camera2D camera("camera1");
    camera.setTrackNodeHandle(flyer->handle);
    camera.update();
    // The velocity heard matches the b2Body's (3, −4).
    EXPECT_EQ(heard, glm::vec2(3.0f, -4.0f));

    camera.setTrackNodeHandle(still->handle); // no body: no velocity
    camera.update();
    // A node without a body reports a velocity of zero.
    EXPECT_EQ(heard, glm::vec2(0.0f));
    // The engine's sink is put back, so later tests use it again.
    Camera2D::setListenerSink(engineSink);
}
