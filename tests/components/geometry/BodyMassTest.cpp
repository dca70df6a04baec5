// Box2D's mass computation for bodies whose pieces lie far from the body's
// origin: the inertia about the centre rounds to zero and the library would
// abort; the checks hold such a body at fixed rotation instead.
#include "components/geometry/BodyMass.h"

#include "support/LogCapture.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

using namespace VRN;

namespace {

b2PolygonShape square(float halfSide, b2Vec2 at)
{
    b2PolygonShape shape;
    shape.SetAsBox(halfSide, halfSide, at, 0.0f);
    return shape;
}

} // namespace

class BodyMassTest : public ::testing::Test {
protected:
    b2World world{b2Vec2(0.0f, -10.0f)};

    b2Body* body(b2BodyType type = b2_dynamicBody)
    {
        b2BodyDef def;
        def.type = type;
        return world.CreateBody(&def);
    }
};

TEST_F(BodyMassTest, PiecesSmallForTheirDistanceFailTheCheck)
{
    struct Case {
        float halfSide;
        float distance;
        bool keeps;
    };
    // Float rounding of "inertia about the origin less mass times distance
    // squared": a unit square 1000 away still has some inertia left (if
    // wrong), a 0.2 square there has none.
    const Case cases[] = {{0.5f, 0.0f, true}, {0.5f, 100.0f, true}, {0.5f, 1000.0f, true}, {0.1f, 1000.0f, false},
                          {0.05f, 100.0f, false}, {0.5f, 6000.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "half side " << c.halfSide << " at " << c.distance);
        b2Body* b = body();
        const b2PolygonShape shape = square(c.halfSide, b2Vec2(c.distance, c.distance));
        EXPECT_EQ(KeepsPositiveInertia(*b, &shape, 1.0f), c.keeps);
        // Zero density takes no part in the mass.
        EXPECT_TRUE(KeepsPositiveInertia(*b, &shape, 0.0f));
    }
}

TEST_F(BodyMassTest, AFailingPieceHoldsTheBodyAtFixedRotationAndIsAdded)
{
    LogCapture log;
    b2Body* b = body();
    const b2PolygonShape shape = square(0.1f, b2Vec2(1000.0f, 1000.0f));
    EXPECT_TRUE(HoldRotationIfInertiaFails(b, &shape, 1.0f));
    EXPECT_TRUE(b->IsFixedRotation());
    EXPECT_TRUE(log.contains("held at fixed rotation"));
    b2FixtureDef def;
    def.shape = &shape;
    def.density = 1.0f;
    b->CreateFixture(&def); // would abort in Box2D without the hold
    EXPECT_GT(b->GetMass(), 0.0f);
}

TEST_F(BodyMassTest, OnlyRotatingDynamicBodiesAreHeld)
{
    const b2PolygonShape far = square(0.1f, b2Vec2(1000.0f, 1000.0f));
    const b2PolygonShape near = square(0.5f, b2Vec2(0.0f, 0.0f));
    b2Body* fine = body();
    EXPECT_FALSE(HoldRotationIfInertiaFails(fine, &near, 1.0f));
    EXPECT_FALSE(fine->IsFixedRotation());

    b2Body* still = body(b2_staticBody);
    EXPECT_FALSE(HoldRotationIfInertiaFails(still, &far, 1.0f));
    b2FixtureDef def;
    def.shape = &far;
    def.density = 1.0f;
    still->CreateFixture(&def);
    // Turning it dynamic is the change that needs the inertia.
    EXPECT_TRUE(HoldRotationIfInertiaFails(still, nullptr, 0.0f, nullptr, true));
    still->SetType(b2_dynamicBody);
    EXPECT_TRUE(still->IsFixedRotation());
}

TEST_F(BodyMassTest, RemovingThePieceThatCarriesTheInertiaIsCaught)
{
    b2Body* b = body();
    const b2PolygonShape big = square(2.0f, b2Vec2(1000.0f, 1000.0f));
    const b2PolygonShape small = square(0.1f, b2Vec2(1000.0f, 1000.0f));
    b2FixtureDef def;
    def.density = 1.0f;
    def.shape = &big;
    b2Fixture* bigFixture = b->CreateFixture(&def);
    def.shape = &small;
    ASSERT_TRUE(KeepsPositiveInertia(*b, &small, 1.0f));
    b->CreateFixture(&def);
    EXPECT_FALSE(KeepsPositiveInertia(*b, nullptr, 0.0f, bigFixture));
    EXPECT_TRUE(HoldRotationIfInertiaFails(b, nullptr, 0.0f, bigFixture));
    b->DestroyFixture(bigFixture);
    EXPECT_TRUE(b->IsFixedRotation());
}
