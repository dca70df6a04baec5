// The contact helpers over real Box2D contacts: the other side's body and
// fixture components, one's own fixture, and the shape overlap test.
#include "components/box2d/Box2dUtils.h"

#include "components/box2d/PhysicsFixture.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <gtest/gtest.h>

#include <vector>

using namespace VRN;

namespace {

// A contact Box2D never makes: both fixtures on one body.
struct SameBodyContact : b2Contact {
    SameBodyContact(b2Fixture* a, b2Fixture* b)
        : b2Contact(a, 0, b, 0)
    {
    }
    void Evaluate(b2Manifold*, const b2Transform&, const b2Transform&) override {}
};

class ContactHelpers : public PhysicsFixture {
protected:
    std::vector<b2Contact*> contacts()
    {
        std::vector<b2Contact*> out;
        for (b2Contact* c = world()->GetContactList(); c; c = c->GetNext())
            out.push_back(c);
        return out;
    }

    void step() { world()->Step(1.0f / 300.0f, 10, 10); }
};

TEST_F(ContactHelpers, EachBodySeesTheOtherSideOfARealContact)
{
    Node* left = make("left");
    Node* right = make("right");
    right->setPosition(glm::vec2(1.5f, 0.0f));
    Box2dBody* leftBody = addBody(left);
    Box2dBody* rightBody = addBody(right);
    Box2dFixture* leftFixture = addCircle(left, 1.0f);
    Box2dFixture* rightFixture = addBox(right, glm::vec2(1.0f, 1.0f));
    ASSERT_NE(leftFixture->fixture(), nullptr);
    ASSERT_NE(rightFixture->fixture(), nullptr);

    step();
    std::vector<b2Contact*> found = contacts();
    ASSERT_EQ(found.size(), 1u);
    b2Contact* contact = found[0];
    EXPECT_TRUE(contact->IsTouching());

    struct Side {
        Box2dBody* me;
        Box2dFixture* mine;
        Box2dBody* other;
        Box2dFixture* theirs;
    };
    // Both directions, so whichever body Box2D put on side A is covered.
    for (const Side& side : {Side{leftBody, leftFixture, rightBody, rightFixture},
                             Side{rightBody, rightFixture, leftBody, leftFixture}}) {
        SCOPED_TRACE(side.me->owner->pathName());
        EXPECT_EQ(Box2dUtils::otherBody(side.me, contact), side.other);
        EXPECT_EQ(Box2dUtils::otherFixture(side.me, contact), side.theirs);
        EXPECT_EQ(Box2dUtils::myFixture(side.me, contact), side.mine);
        EXPECT_EQ(Box2dUtils::otherFixture(side.me->body(), contact), side.theirs->fixture());
        EXPECT_EQ(side.theirs->body(), side.other);
    }
    EXPECT_NE(contact->GetFixtureA()->GetBody(), contact->GetFixtureB()->GetBody());
    EXPECT_TRUE(Box2dUtils::overlap(contact));
}

// A sensor against a solid body: the contact exists, the helpers answer the
// same, and a foreign fixture without a component reads back as null.
TEST_F(ContactHelpers, SensorContactsAndForeignFixtures)
{
    Node* sensorNode = make("sensor");
    Node* solidNode = make("solid");
    solidNode->setPosition(glm::vec2(0.5f, 0.0f));
    Box2dBody* sensorBody = addBody(sensorNode, b2_staticBody);
    Box2dBody* solidBody = addBody(solidNode);
    Box2dFixture* sensor = addCircle(sensorNode, 1.0f, true);
    ASSERT_TRUE(sensor->fixture()->IsSensor());
    // A fixture made straight on the body, with no component behind it.
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    b2Fixture* bare = solidBody->body()->CreateFixture(&shape, 1.0f);

    step();
    std::vector<b2Contact*> found = contacts();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Box2dUtils::otherBody(sensorBody, found[0]), solidBody);
    EXPECT_EQ(Box2dUtils::otherFixture(sensorBody, found[0]), nullptr);
    EXPECT_EQ(Box2dUtils::otherFixture(sensorBody->body(), found[0]), bare);
    EXPECT_EQ(Box2dUtils::myFixture(solidBody, found[0]), nullptr);
    EXPECT_EQ(Box2dUtils::otherFixture(solidBody, found[0]), sensor);
}

// Boxes of the broad phase overlap but the circles do not; moving one body
// makes them overlap without a step: the test reads the current transforms.
TEST_F(ContactHelpers, OverlapFollowsTheShapesAtTheBodiesCurrentTransforms)
{
    Node* a = make("a");
    Node* b = make("b");
    b->setPosition(glm::vec2(1.8f, 1.8f));
    addBody(a);
    Box2dBody* bodyB = addBody(b);
    addCircle(a, 1.0f);
    addCircle(b, 1.0f);

    step();
    std::vector<b2Contact*> found = contacts();
    ASSERT_EQ(found.size(), 1u) << "the inflated boxes overlap";
    EXPECT_FALSE(found[0]->IsTouching());
    EXPECT_FALSE(Box2dUtils::overlap(found[0]));

    bodyB->setPosition(glm::vec2(1.0f, 1.0f));
    EXPECT_TRUE(Box2dUtils::overlap(found[0]));
}

TEST_F(ContactHelpers, BothFixturesOnTheAskingBodyGiveSideBAsOtherAndSideAAsMine)
{
    Node* node = make("twin");
    Box2dBody* body = addBody(node);
    Box2dFixture* first = addCircle(node, 1.0f);
    Box2dFixture* second = addBox(node, glm::vec2(0.5f, 0.5f));
    SameBodyContact contact(first->fixture(), second->fixture());

    EXPECT_EQ(Box2dUtils::otherBody(body, &contact), body);
    EXPECT_EQ(Box2dUtils::otherFixture(body, &contact), second);
    EXPECT_EQ(Box2dUtils::myFixture(body, &contact), first);
    EXPECT_EQ(Box2dUtils::otherFixture(body->body(), &contact), second->fixture());
    EXPECT_TRUE(Box2dUtils::overlap(&contact));
}

} // namespace
