// The fish on small physics scenes configured from XML: turning toward the
// velocity, the pilot-driven motor, self-steering swimming and roaming back
// and forth.
#include "components/box2d/PhysicsFixture.h"

#include "core/properties/PropertyBase.h"
#include "creatures/fish/OrientToVelocity.h"

#include <box2d/b2_world.h>

#include <cmath>
#include <string>

using namespace VRN;
using namespace VarnelGames;

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Tick = 1.0f / 300.0f;

class Fish : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        world()->SetGravity(b2Vec2(0.0f, -9.81f));
    }

    // A body of its own with a unit box, in no water.
    Node* fishNode(const char* name, const std::string& components)
    {
        Node* node = make(name);
        addBody(node);
        addBox(node, glm::vec2(0.5f));
        (void)components;
        return node;
    }
};

// --- Orientation ---

class Orientation : public Fish {
protected:
    OrientToVelocity* orienter(const std::string& attributes)
    {
        node = fishNode("fish", "");
        auto* o = addXml<OrientToVelocity>(node, ("<OrientToVelocity " + attributes + "/>").c_str());
        build(node);
        loaded(node);
        return o;
    }
    b2Body* physicsBody() const { return node->getComponent<Box2dBody>()->body(); }
    // Moves the body at v without gravity for one tick; returns the angle the
    // torque aims at, read back from the angular velocity it gave.
    float aimAt(OrientToVelocity* o, glm::vec2 v)
    {
        physicsBody()->SetLinearVelocity(b2Vec2(v.x, v.y));
        physicsBody()->SetAngularVelocity(0.0f);
        physicsBody()->SetTransform(physicsBody()->GetPosition(), 0.0f);
        o->update(UPDATE_4);
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        world()->Step(Tick, 8, 3);
        return physicsBody()->GetAngularVelocity() / (o->m_postureFactor * Tick);
    }
    Node* node = nullptr;
};

TEST_F(Orientation, FlipsWithHysteresisAndSetsTheScaleToExactlyOne)
{
    OrientToVelocity* o = orienter(R"(autoFlip="true" flipThreshold="2")");
    node->setScale(glm::vec2(2.0f, 1.0f));
    struct Case {
        float vx;
        bool flipped;
    };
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
    EXPECT_EQ(o->m_savedFlipThreshold, 5.0f);
}

TEST_F(Orientation, TheThresholdSpeedIsProcessedAndAStillCreatureFacesItsMirror)
{
    OrientToVelocity* o = orienter(R"(speedThreshold="3")");
    node->setScale(glm::vec2(2.0f, 1.0f));
    aimAt(o, glm::vec2(0.0f, 2.9f));
    EXPECT_EQ(node->scale().x, 2.0f) << "below the threshold nothing changes";
    EXPECT_NEAR(aimAt(o, glm::vec2(0.0f, 3.0f)), Pi / 2.0f, 1e-3f) << "speed equal to the threshold is processed";
    EXPECT_EQ(node->scale().x, 1.0f);

    o->m_speedThreshold = 0.0f;
    EXPECT_NEAR(aimAt(o, glm::vec2(0.0f)), 0.0f, 1e-4f);
    o->m_flipped = true;
    EXPECT_NEAR(std::fabs(aimAt(o, glm::vec2(0.0f))), Pi, 1e-3f) << "a mirrored one turns to 180 degrees";
}

TEST_F(Orientation, LimitedAnglesHalveBelowARightAngleAndGrowBeyondIt)
{
    struct Case {
        float degrees;
        float expected;
    };
    const Case cases[] = {{60.0f, 30.0f}, {100.0f, 140.0f}, {90.0f, 90.0f}, {-60.0f, -30.0f}, {-120.0f, -150.0f}};
    OrientToVelocity* o = orienter(R"(limitAngle="true")");
    for (const Case& c : cases) {
        const float r = c.degrees * Pi / 180.0f;
        EXPECT_NEAR(aimAt(o, glm::vec2(std::cos(r), std::sin(r)) * 4.0f) * 180.0f / Pi, c.expected, 0.05f)
            << c.degrees;
    }
    // A direction a hair off the axis keeps acos in range.
    EXPECT_FALSE(std::isnan(OrientToVelocity::signedAngle({1.0f, 0.0f}, {1.0000001f, 0.0f})));
}

} // namespace
