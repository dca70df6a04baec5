// The body and fixture components in a real world: creation with the user
// data pointers, destruction in either order, placement from the node tree,
// the pose hand-over and the refusal while the world steps.
#include "components/box2d/PhysicsFixture.h"

#include "core/NodeUtils.h"
#include "support/LogCapture.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world_callbacks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace VRN;

namespace {

using PhysicsComponents = PhysicsFixture;

TEST_F(PhysicsComponents, BodyAndFixtureCarryTheirComponentsAndGoWithThem)
{
    Node* node = make("ball");
    node->setPosition(glm::vec2(2.0f, 3.0f));
    Box2dBody* body = addBody(node);
    ASSERT_NE(body->body(), nullptr);
    EXPECT_EQ(world()->GetBodyCount(), 1);
    EXPECT_EQ(reinterpret_cast<Box2dBody*>(body->body()->GetUserData().pointer), body);
    EXPECT_EQ(body->body()->GetType(), b2_dynamicBody);
    EXPECT_EQ(body->position(), glm::vec2(2.0f, 3.0f));

    Box2dFixture* fixture = addCircle(node, 0.5f);
    ASSERT_NE(fixture->fixture(), nullptr);
    EXPECT_EQ(fixture->fixture()->GetBody(), body->body());
    EXPECT_EQ(reinterpret_cast<Box2dFixture*>(fixture->fixture()->GetUserData().pointer), fixture);
    EXPECT_EQ(fixture->fixture()->GetShape()->m_radius, 0.5f);
    EXPECT_EQ(fixture->body(), body);

    // The body goes first and takes the fixture with it; the fixture
    // component forgets it and frees without touching Box2D again.
    node->removeComponent(body, true);
    EXPECT_EQ(world()->GetBodyCount(), 0);
    EXPECT_EQ(fixture->fixture(), nullptr);
    node->removeComponent(fixture, true);
}

TEST_F(PhysicsComponents, FixtureFreedFirstLeavesTheBodyWithoutIt)
{
    Node* node = make("crate");
    Box2dBody* body = addBody(node);
    Box2dFixture* box = addBox(node, glm::vec2(1.0f, 0.5f));
    Box2dFixture* sensor = addCircle(node, 2.0f, true);
    EXPECT_FALSE(box->fixture()->IsSensor());
    EXPECT_TRUE(sensor->fixture()->IsSensor());
    // Density 0.1: a box of 2 by 1 and a sensor circle of radius 2 (Box2D
    // gives sensors mass too).
    const float pi = std::numbers::pi_v<float>;
    EXPECT_NEAR(body->body()->GetMass(), 0.1f * 2.0f + 0.1f * pi * 4.0f, 1e-4f);

    node->removeComponent(box, true);
    ASSERT_NE(body->body()->GetFixtureList(), nullptr);
    EXPECT_EQ(body->body()->GetFixtureList()->GetNext(), nullptr);
    EXPECT_EQ(body->body()->GetFixtureList(), sensor->fixture());
}

TEST_F(PhysicsComponents, BadShapesMakeNoFixtureAndSayWhy)
{
    struct Case {
        const char* xml;
        const char* log;
    };
    const Case cases[] = {
        {R"(<Box2dFixture shapeType="circle" radius="0"/>)", "radius 0 is not positive"},
        {R"(<Box2dFixture shapeType="polygon" halfSize="0 1"/>)", "is too small"},
    };
    Node* node = make("odd");
    addBody(node);
    for (const Case& c : cases) {
        LogCapture log;
        Box2dFixture* fixture = addFixture(node, c.xml);
        EXPECT_EQ(fixture->fixture(), nullptr) << c.log;
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
    {
        // No label names another shape: only code can ask for one.
        LogCapture log;
        Box2dFixture* fixture = addFixture(node, "<Box2dFixture/>");
        fixture->m_shapeType = 1;
        fixture->resetFixtures();
        EXPECT_EQ(fixture->fixture(), nullptr);
        EXPECT_TRUE(log.contains("unknown shape type 1")) << log.text();
    }
    LogCapture log;
    Node* bare = make("bare");
    EXPECT_EQ(addCircle(bare, 1.0f)->fixture(), nullptr);
    EXPECT_TRUE(log.contains("Box2dFixture \"\" on node bare: the node has no physics body")) << log.text();
}

// The node tree is built: a child body leaves its parent's transform keeping
// its world pose, and node edits move the body and its children's bodies.
TEST_F(PhysicsComponents, BodiesFollowTheNodeTree)
{
    Node* root = make("root");
    Node* child = make("arm", root);
    root->setPosition(glm::vec2(10.0f, 0.0f));
    root->setRotation(std::numbers::pi_v<float> / 2.0f);
    child->setPosition(glm::vec2(1.0f, 0.0f));
    Box2dBody* rootBody = addBody(root);
    Box2dBody* childBody = addBody(child);

    EXPECT_FALSE(child->useParentTransform());
    EXPECT_NEAR(childBody->position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(childBody->position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(childBody->angle(), std::numbers::pi_v<float> / 2.0f, 1e-5f);
    EXPECT_NEAR(rootBody->angle(), std::numbers::pi_v<float> / 2.0f, 1e-5f);

    ASSERT_EQ(NodeUtils::bodyTypeId(), Box2dBody::_info.id);
    NodeUtils::setNodePosition(root, glm::vec2(-4.0f, 2.0f), false);
    EXPECT_EQ(rootBody->position(), glm::vec2(-4.0f, 2.0f));
    // The detached child keeps its own world pose; it is re-placed from it.
    EXPECT_NEAR(childBody->position().x, 10.0f, 1e-5f);

    NodeUtils::setNodeRotation(child, 4.0f, false);
    EXPECT_NEAR(childBody->angle(), 4.0f - 2.0f * std::numbers::pi_v<float>, 1e-5f) << "wrapped";
}

TEST_F(PhysicsComponents, UpdateHandsThePoseToTheNode)
{
    Node* node = make("faller");
    node->setPosition(glm::vec2(0.0f, 5.0f));
    Box2dBody* body = addBody(node);
    // Box2D 2.4 leaves a dynamic body without fixtures massless and still.
    addCircle(node, 0.5f);
    body->body()->SetTransform(body->body()->GetPosition(), 3.5f);
    for (int i = 0; i < 30; ++i)
        world()->Step(1.0f / 300.0f, 10, 10);
    body->update(UPDATE_8);
    EXPECT_LT(node->position().y, 5.0f);
    EXPECT_FLOAT_EQ(node->position().y, body->position().y);
    EXPECT_NEAR(node->rotation(), 3.5f - 2.0f * std::numbers::pi_v<float>, 1e-5f);
}

// Creating or destroying inside the step is refused with a log line; the
// refused body loses its back pointer so no helper reads a freed component.
class LockedWorldProbe : public b2ContactListener {
public:
    Node* node = nullptr;
    Box2dBody* doomed = nullptr;
    Box2dBody* created = nullptr;
    b2Body* doomedBox2d = nullptr;
    bool ran = false;
    void BeginContact(b2Contact*) override
    {
        if (ran)
            return;
        ran = true;
        created = static_cast<Box2dBody*>(node->addComponent(Box2dBody::_info.id, nullptr));
        doomedBox2d = doomed->body();
        doomed->owner->removeComponent(doomed, true);
    }
};

TEST_F(PhysicsComponents, NothingIsCreatedOrDestroyedWhileTheWorldSteps)
{
    Node* a = make("a");
    Node* b = make("b");
    Node* late = make("late");
    b->setPosition(glm::vec2(0.5f, 0.0f));
    addBody(a);
    Box2dBody* bodyB = addBody(b);
    addCircle(a, 1.0f);
    addCircle(b, 1.0f);
    LockedWorldProbe probe;
    probe.node = late;
    probe.doomed = bodyB;
    world()->SetContactListener(&probe);

    LogCapture log;
    world()->Step(1.0f / 300.0f, 10, 10);
    world()->SetContactListener(nullptr);
    ASSERT_TRUE(probe.ran);
    ASSERT_NE(probe.created, nullptr);
    EXPECT_EQ(probe.created->body(), nullptr);
    EXPECT_TRUE(log.contains("Box2dBody \"\" on node late: the physics world is stepping; no body is created"))
        << log.text();
    EXPECT_TRUE(log.contains("Box2dBody \"\" on node b: the physics world is stepping; the body is not destroyed"))
        << log.text();
    EXPECT_EQ(world()->GetBodyCount(), 2);
    EXPECT_EQ(probe.doomedBox2d->GetUserData().pointer, 0u);
    EXPECT_EQ(probe.doomedBox2d->GetFixtureList()->GetUserData().pointer, 0u);
}

} // namespace
