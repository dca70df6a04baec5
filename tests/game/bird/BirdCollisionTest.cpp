// The bird's ground probe and crash bursts in a small Box2D world: what
// counts as ground, what never hides it, the head-first tests, and bursts
// that are not restarted while they still emit.
#include "bird/BirdCollision.h"

#include "bird/Pilot.h"
#include "components/box2d/ContactEvents.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/particlesystems/ParticleSystem.h"
#include "core/properties/PropertyBase.h"
#include "support/EngineTick.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_world_callbacks.h>

#include <glm/trigonometric.hpp>

#include <string>

using namespace VRN;
using VarnelGames::BirdCollision;
using VarnelGames::Pilot;

namespace {

// Fixture with a Box2D world where environment is category 1 and player is category 2, and gravity
// is off, so the bird and the slabs stay exactly where they are placed.
class BirdCollisionTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/></collisionCategories>
            </config>)");
        physics()->loadConfiguration();
        physics()->setGravity({0.0f, 0.0f});
    }

    // A weightless bird at the origin with its pilot and collision (with the
    // attributes given), crash emitters below it; stages 2 and 3 run.
    BirdCollision* bird(const std::string& attributes = "")
    {
        birdNode = make("bird");
        pilot = TestSupport::addFromXml<Pilot>(birdNode, "<Pilot/>");
        addBody(birdNode);
        // A circle of radius 0.25 in the player category. Its density of 1 gives the body a mass,
        // which crash multiplies by.
        addCircle(birdNode, 0.25f, false, "collisionCategory=\"player\" density=\"1\"");
        // The feather and dust bursts are named children of the bird node, and each lasts 0.5 s.
        feathers = TestSupport::addFromXml<ParticleSystem>(make("crashFeather", birdNode),
                                                           R"(<ParticleSystem duration="0.5" needsCamera="false"/>)");
        dust = TestSupport::addFromXml<ParticleSystem>(make("crashDust", birdNode),
                                                       R"(<ParticleSystem duration="0.5" needsCamera="false"/>)");
        // The attributes are spliced into the tag, so an empty string gives a BirdCollision with
        // default settings.
        auto* collision = TestSupport::addFromXml<BirdCollision>(birdNode, ("<BirdCollision " + attributes + "/>").c_str());
        build(birdNode);
        loaded(birdNode);
        return collision;
    }

    // A 10-wide slab whose top lies `depth` below the origin, turned by
    // `angle` radians about its own centre.
    Node* slab(const char* name, float depth, const char* bodyType = "static",
               const std::string& fixture = "collisionCategory=\"environment\"", float angle = 0.0f)
    {
        Node* node = make(name);
        // The box's half-height is 0.5, so its centre sits at -depth - 0.5 and its top at -depth.
        // For example, depth 3 puts the centre at -3.5 and the top at -3.
        node->setPosition({0.0f, -depth - 0.5f});
        node->setRotation(angle);
        // "static" maps to 0, "kinematic" to 1, and any other name to 2.
        const int type = std::string(bodyType) == "static" ? 0 : std::string(bodyType) == "kinematic" ? 1 : 2;
        Box2dBody* body = addBody(node, type);
        if (body && body->body())
            body->body()->SetGravityScale(0.0f);
        // Half-extents of 5 by 0.5 give a slab 10 wide and 1 thick.
        addBox(node, {5.0f, 0.5f}, fixture);
        return node;
    }

    // A fresh world and scene for the next case of a table.
    void restart()
    {
        // TearDown followed by SetUp gives each table case a new world and scene.
        TearDown();
        SetUp();
    }

    // A solved contact of the bird with this impulse per unit of its mass.
    void crash(float speed)
    {
        b2ContactImpulse impulse{};
        // The single-point impulse is speed times mass, so the collision sees the given speed per
        // unit of mass.
        impulse.normalImpulses[0] = speed * birdNode->getComponent<Box2dBody>()->mass();
        impulse.count = 1;
        ContactInfo info;
        info.impulse = &impulse;
        // The event is addressed with the same name the bird node was made with.
        Singleton<EventManager>::instance()->emitEvent("bird", ContactEvents::postSolveCollision, &info);
    }

    Node* birdNode = nullptr;
    Pilot* pilot = nullptr;
    ParticleSystem* feathers = nullptr;
    ParticleSystem* dust = nullptr;
};

TEST_F(BirdCollisionTest, GroundIsFoundOnlyStrictlyWithinTheProbe)
{
    struct Case {
        float depth;
        const char* attributes;
        bool ground;
    };
    // With the default probe, a top 2.9 below the bird counts as ground, but 3.0 and 3.1 do not. A
    // probe length of 0 or -1 finds nothing, even at 0.5.
    const Case cases[] = {
        {2.9f, "", true},
        {3.0f, "", false}, // exactly at the probe's length
        {3.1f, "", false},
        {0.5f, "groundCollisionDistance=\"0\"", false},  // no probe at all: Box2D refuses a ray of no length
        {0.5f, "groundCollisionDistance=\"-1\"", false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.depth) + " " + c.attributes;
        BirdCollision* collision = bird(c.attributes);
        ASSERT_NE(collision, nullptr);
        slab("ground", c.depth);
        TestSupport::engineTick();
        EXPECT_EQ(collision->hasGroundCollision(), c.ground) << what;
        if (c.ground) {
            // A flat slab's normal points straight up.
            EXPECT_NEAR(collision->groundCollisionNormal().y, 1.0f, 1e-5f) << what;
        }
        restart();
    }
}

TEST_F(BirdCollisionTest, ASlopeAsSteepAsTheInclinationIsNoGround)
{
    BirdCollision* collision = bird("groundInclination=\"0\"");
    // The slope is turned 0.9 rad, so its normal's y is cos 0.9 ≈ 0.622.
    slab("slope", 1.0f, "static", "collisionCategory=\"environment\"", 0.9f);
    TestSupport::engineTick();
    ASSERT_TRUE(collision->hasGroundCollision());
    const glm::vec2 normal = collision->groundCollisionNormal();
    EXPECT_NEAR(normal.y, std::cos(0.9f), 1e-4f);

    // The inclination is changed at run time through the property system, and set to exactly that
    // normal's y.
    ASSERT_TRUE(collision->owner->setProperty("BirdCollision", "groundInclination", normal.y));
    TestSupport::engineTick();
    EXPECT_FALSE(collision->hasGroundCollision()) << "the normal's y must exceed the inclination";
    EXPECT_EQ(collision->groundCollisionNormal(), normal) << "the last ground normal is kept";

    // Just below the normal's y, the slope counts as ground again.
    ASSERT_TRUE(collision->owner->setProperty("BirdCollision", "groundInclination", normal.y - 1e-4f));
    TestSupport::engineTick();
    EXPECT_TRUE(collision->hasGroundCollision());
}

TEST_F(BirdCollisionTest, OnlyStaticSolidEnvironmentIsGroundAndNothingElseHidesIt)
{
    struct Case {
        const char* what;
        const char* bodyType;
        const char* fixture;
    };
    const Case cases[] = {
        {"dynamic", "dynamic", "collisionCategory=\"environment\""},
        {"kinematic", "kinematic", "collisionCategory=\"environment\""},
        {"sensor", "static", "collisionCategory=\"environment\" sensor=\"true\""},
        {"not environment", "static", "collisionCategory=\"player\""},
    };
    for (const Case& c : cases) {
        BirdCollision* collision = bird();
        ASSERT_NE(collision, nullptr);
        // The near slab at 0.5 is not valid ground. The far slab added at 2.0 must still be found
        // through it.
        slab("near", 0.5f, c.bodyType, c.fixture);
        TestSupport::engineTick();
        EXPECT_FALSE(collision->hasGroundCollision()) << c.what << " alone";

        slab("far", 2.0f);
        TestSupport::engineTick();
        EXPECT_TRUE(collision->hasGroundCollision()) << c.what << " in front of ground";
        restart();
    }
}

TEST_F(BirdCollisionTest, HeadFirstNeedsGroundAndSteeringIntoIt)
{
    struct Case {
        glm::vec2 direction;
        bool ground;
        bool hardHeaded;
        bool towards;
    };
    // Directions are normalised before comparison. (1, -0.5) lies about 117 degrees from the up
    // normal: it counts as towards the ground, but not as hard-headed.
    const Case cases[] = {
        {{0.0f, 0.0f}, true, false, false}, // no steering
        {{0.0f, -1.0f}, true, true, true},
        {{0.0f, -3.0f}, true, true, true},  // normalised first
        {{1.0f, -0.5f}, true, false, true}, // about 117 degrees from the normal
        {{0.0f, 1.0f}, true, false, false},
        {{0.0f, -1.0f}, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.direction.x) + "," + std::to_string(c.direction.y)
                                 + (c.ground ? " over ground" : " in the air");
        BirdCollision* collision = bird();
        ASSERT_NE(collision, nullptr);
        if (c.ground)
            slab("ground", 1.0f);
        TestSupport::engineTick();
        pilot->setDirection(c.direction);
        EXPECT_EQ(collision->isHardHeaded(), c.hardHeaded) << what;
        EXPECT_EQ(collision->isFlyingTowardsGround(), c.towards) << what;
        // read starts at the opposite of the expected value, so the check fails if getValue writes
        // nothing.
        bool read = !c.hardHeaded;
        collision->getProperty("isHardHeaded")->getValue(collision, &read);
        EXPECT_EQ(read, c.hardHeaded) << what << ": through the property the state machine reads";
        restart();
    }
}

TEST_F(BirdCollisionTest, ACrashStartsOnlyIdleBurstsWithFeathersTurnedInDegrees)
{
    BirdCollision* collision = bird();
    ASSERT_NE(collision, nullptr);
    EXPECT_FALSE(feathers->enabled()) << "both bursts wait for a crash";
    EXPECT_FALSE(dust->enabled());

    // Speed 9 starts no burst, while 11 starts both.
    crash(9.0f); // below "crashThreshold"
    EXPECT_FALSE(feathers->enabled());
    EXPECT_FALSE(dust->enabled());

    // A body angle of 0.5 rad should turn the feathers by -degrees(0.5) ≈ -28.65.
    birdNode->getComponent<Box2dBody>()->setAngle(0.5f);
    crash(11.0f);
    EXPECT_TRUE(feathers->isEmitting());
    EXPECT_TRUE(dust->isEmitting());
    EXPECT_NEAR(feathers->settings().angle, -glm::degrees(0.5f), 1e-3f);

    dust->setEnabled(false); // the dust has settled, the feathers still fly
    birdNode->getComponent<Box2dBody>()->setAngle(-1.0f);
    crash(50.0f);
    EXPECT_NEAR(feathers->settings().angle, -glm::degrees(0.5f), 1e-3f) << "a burst still emitting is not restarted";
    EXPECT_TRUE(feathers->isEmitting());
    EXPECT_TRUE(dust->isEmitting()) << "the idle burst starts";

    // A contact impulse with zero points, after the dust has been stopped again.
    b2ContactImpulse none{};
    ContactInfo info;
    info.impulse = &none;
    dust->setEnabled(false);
    Singleton<EventManager>::instance()->emitEvent("bird", ContactEvents::postSolveCollision, &info);
    EXPECT_FALSE(dust->enabled()) << "a contact without points is no crash";
}

} // namespace
