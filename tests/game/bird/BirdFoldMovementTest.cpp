// The bird's fold movement: its posture target, the nosedive's pull toward
// a target speed, the sky dive, and the switching against the flying
// movement that the state machine's events drive.
#include "game/bird/FlightFixture.h"

#include "bird/BirdEvents.h"
#include "bird/SteeringAngle.h"
#include "grab/Beacon.h"
#include "grab/Grabber.h"
#include "graphics/animation/Animation.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VRN;
using VarnelGames::SteeringAngle::kPi;
namespace BirdEvents = VarnelGames::BirdEvents;

namespace {

class BirdFoldMovementTest : public FlightFixture {
protected:
    // A grabber brings the grab states, the sky grab among them.
    void addExtra(const std::string& xml) override
    {
        add<VarnelGames::Grabber>(bird, xml.c_str());
    }

    // Folding in a nosedive, with the fold movement running.
    void dive()
    {
        pilot->setIsFolding(true);
        machine->stateMachine()->changeState(stateNamed("nosedive"));
        ASSERT_STREQ(state(), "nosedive");
        ASSERT_TRUE(fold->active());
    }
};

TEST_F(BirdFoldMovementTest, ThePostureTargetIsTheSignedAngleOfTheFlight)
{
    buildBird("<BirdFlyingMovement/>", R"(<BirdFoldMovement postureFactor="1"/>)");
    dive();
    body->body()->SetGravityScale(0.0f);
    const struct {
        glm::vec2 velocity;
        float target;
    } cases[] = {
        {{0.0f, 0.0f}, -kPi / 2.0f}, // at rest it takes (0, -1)
        {{10.0f, 0.0f}, 0.0f},
        {{0.0f, -10.0f}, -kPi / 2.0f},
        {{0.0f, 10.0f}, kPi / 2.0f},
        {{-10.0f, 0.0f}, kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << ", " << c.velocity.y);
        setVelocity(c.velocity);
        // The fold's stage alone, on purpose: its force in one step, the state held.
        fold->update(UPDATE_2);
        EXPECT_EQ(animator->mode(), NodeAnimator::RemoteControlled);
        EXPECT_NEAR(animator->blendingKeyframe().target(), c.target, 1e-4f);
        EXPECT_FALSE(animator->flipAngles());
    }
}

// A bird turned round to fly left (its rig mirrored along its length, the
// body half round) whose animator kept its remote control from the flight
// with its mirroring on again, as leaving the flight leaves it, dives down
// and to the left with its body along its fall: the fold's angles are the
// world's and are not mirrored, as they are not for a bird facing right.
TEST_F(BirdFoldMovementTest, ATurnedRoundBirdDivesWithItsBodyAlongItsFall)
{
    buildBird("<BirdFlyingMovement/>", R"(<BirdFoldMovement postureFactor="1"/>)");
    Animation hold;
    hold.type = Animation::Physics;
    ASSERT_TRUE(hold.addKeyframeAt(0, 0));
    hold.keyframes[0].physics.maxMotorTorque = 600.0f;
    animator->playAnimation(&hold);
    bird->setScale({1.0f, -1.0f});
    body->setAngle(kPi);
    animator->setRemoteControlled(true, false)->setTarget(kPi);
    animator->setFlipAngles(true);
    body->body()->SetGravityScale(0.0f);
    dive();
    for (int i = 0; i < 300; ++i) {
        setVelocity({-10.0f, -10.0f});
        tick();
    }
    EXPECT_NEAR(std::cos(body->angle()), -std::sqrt(0.5f), 0.1f) << "at " << body->angle();
    EXPECT_NEAR(std::sin(body->angle()), -std::sqrt(0.5f), 0.1f) << "at " << body->angle();
}

TEST_F(BirdFoldMovementTest, TheNosediveTargetSpeedAndTheSticksSidewaysPull)
{
    buildBird();
    const glm::vec2 g(0.0f, -9.81f);
    float speed = 0.0f;
    // Straight down with the defaults: F = (0, -11.772), below "maxSpeed".
    glm::vec2 t = fold->nosediveTarget({0.0f, -30.0f}, g, &speed);
    EXPECT_NEAR(speed, 108.228f, 1e-3f);
    EXPECT_NEAR(t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.y, -108.228f, 1e-3f);

    // The stick steers the dive sideways, "maxSideSpeed" to its side, only
    // while the bird flies actively.
    pilot->setDirection({-1.0f, 0.0f});
    for (bool active : {true, false}) {
        pilot->setIsActivelyFlying(active);
        t = fold->nosediveTarget({0.0f, -30.0f}, g, &speed);
        EXPECT_NEAR(t.x / -t.y, active ? -5.0f / 11.772f : 0.0f, 1e-4f) << (active ? "flying" : "not flying");
    }

    // A pull longer than "maxSpeed" gives exactly "maxSpeed".
    ASSERT_TRUE(fold->owner->setProperty("BirdFoldMovement", "maxSpeed", 10.0f));
    t = fold->nosediveTarget({0.0f, -30.0f}, g, &speed);
    EXPECT_FLOAT_EQ(speed, 10.0f);
    EXPECT_NEAR(glm::length(t), 10.0f, 1e-5f);

    // "maxSpeed" 0: the target is rest, the pull only brakes.
    ASSERT_TRUE(fold->owner->setProperty("BirdFoldMovement", "maxSpeed", 0.0f));
    t = fold->nosediveTarget({4.0f, -30.0f}, g, &speed);
    EXPECT_EQ(t, glm::vec2(0.0f, 0.0f));
}

TEST_F(BirdFoldMovementTest, ANosediveDrivesAFallTowardTheTargetSpeedAndMaxSpeedZeroOnlyBrakes)
{
    buildBird();
    dive();
    body->body()->SetGravityScale(0.0f);
    setVelocity({0.0f, -30.0f});
    tick();
    EXPECT_NEAR(velocity().y, -30.0f + (-108.228f + 30.0f) * massRatio() / 300.0f, 1e-3f);

    restart();
    buildBird("<BirdFlyingMovement/>", R"(<BirdFoldMovement maxSpeed="0"/>)");
    dive();
    body->body()->SetGravityScale(0.0f);
    setVelocity({6.0f, -30.0f});
    tick();
    EXPECT_NEAR(velocity().x, 6.0f - 6.0f * massRatio() / 300.0f, 1e-4f);
    EXPECT_NEAR(velocity().y, -30.0f + 30.0f * massRatio() / 300.0f, 1e-4f);
}

TEST_F(BirdFoldMovementTest, OnlyTheBirdHoldingTheBeaconDivesSlower)
{
    // Straight down at 30 with the defaults: the target speed is 108.228,
    // or 86.5824 (times "torchSlowdownFactor") while this bird holds it.
    enum Holder { Nobody, TheBird, AnotherNode, NoBeacon };
    const struct {
        const char* name;
        Holder holder;
        float target;
    } cases[] = {
        {"held by the bird", TheBird, -86.5824f},
        {"free", Nobody, -108.228f},
        {"held by another node", AnotherNode, -108.228f},
        {"a level without a beacon", NoBeacon, -108.228f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        VarnelGames::Beacon* beacon = nullptr;
        if (c.holder != NoBeacon) {
            // The level's beacon, without its chain, loaded before the bird.
            VRN::Node* node = make("beacon");
            beacon = add<VarnelGames::Beacon>(node, R"(<Beacon linkCount="0" extensionCount="0"/>)");
            node->callInit(nullptr, VRN::INIT_TREE_BUILT);
            node->callInit(nullptr, VRN::INIT_LEVEL_LOADED);
        }
        buildBird();
        if (c.holder == TheBird)
            beacon->onGrab(bird);
        else if (c.holder == AnotherNode)
            beacon->onGrab(make("torchSpawnStone"));
        EXPECT_EQ(fold->holdsBeacon(), c.holder == TheBird);
        dive();
        body->body()->SetGravityScale(0.0f);
        setVelocity({0.0f, -30.0f});
        tick();
        EXPECT_NEAR(velocity().y, -30.0f + (c.target + 30.0f) * massRatio() / 300.0f, 1e-3f);
    }
}

TEST_F(BirdFoldMovementTest, ASkyDivePullsAlongGravity)
{
    buildBird();
    fold->setAboveClouds(true);
    machine->stateMachine()->changeState(stateNamed("skydive"));
    ASSERT_TRUE(fold->active());
    body->body()->SetGravityScale(0.0f);
    tick();
    EXPECT_NEAR(velocity().y, -9.81f * 0.2f * massRatio() / 300.0f, 1e-5f);
}

TEST_F(BirdFoldMovementTest, FoldAndFlightSwitchAgainstEachOther)
{
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<Grabber/>");
    ASSERT_NE(stateNamed("skygrab"), nullptr);
    EXPECT_FALSE(fold->active()) << "off from level load";
    pilot->setDirection({1.0f, 1.0f});
    send(BirdEvents::enterNosedive, stateNamed("fly"));
    EXPECT_FALSE(fold->active()) << "not folding and not above the clouds";
    EXPECT_FALSE(flying->active()) << "the flying movement goes off all the same";
    EXPECT_EQ(pilot->direction(), glm::vec2(0.0f, -1.0f));

    pilot->setIsFolding(true);
    send(BirdEvents::enterNosedive, stateNamed("fly"));
    EXPECT_TRUE(fold->active());
    send(BirdEvents::exitNosedive, stateNamed("fly"));
    EXPECT_FALSE(fold->active());
    EXPECT_TRUE(flying->active());
    EXPECT_EQ(animator->mode(), NodeAnimator::RemoteControlled);

    // The sky grab keeps the sky dive running and writes nothing.
    fold->setAboveClouds(true);
    send(BirdEvents::enterSkydive, stateNamed("fly"));
    ASSERT_TRUE(fold->active());
    pilot->setDirection({0.5f, 0.5f});
    send(BirdEvents::exitSkydive, stateNamed("skygrab"));
    send(BirdEvents::enterSkydive, stateNamed("skygrab"));
    EXPECT_TRUE(fold->active());
    EXPECT_FALSE(flying->active());
    EXPECT_EQ(pilot->direction(), glm::vec2(0.5f, 0.5f));

    send(BirdEvents::enterDead, stateNamed("fly"));
    EXPECT_FALSE(fold->isAboveClouds());
    EXPECT_TRUE(fold->active()) << "death leaves the activity alone";
}

TEST_F(BirdFoldMovementTest, WithoutFlyingMovementTheSwitchIsSkippedWithOneLine)
{
    LogCapture log;
    buildBird("", "<BirdFoldMovement/>");
    pilot->setIsFolding(true);
    send(BirdEvents::enterNosedive, stateNamed("fly"));
    send(BirdEvents::exitNosedive, stateNamed("fly"));
    EXPECT_FALSE(fold->active());
    const std::string needle = "BirdFoldMovement on \"hoopoe\": no BirdFlyingMovement";
    const std::size_t first = log.text().find(needle);
    ASSERT_NE(first, std::string::npos) << log.text();
    EXPECT_EQ(log.text().find(needle, first + 1), std::string::npos) << "once";
}

} // namespace
