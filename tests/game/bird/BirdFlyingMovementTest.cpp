// The bird's flying movement in a small physics world: its top acceleration,
// the flap road (duration, build-up, impulse), wind, take-off, the gravity
// scales of its states and steering under water.
#include "game/bird/FlightFixture.h"

#include "bird/BirdEvents.h"
#include "bird/SteeringAngle.h"
#include "environment/Buoyancy.h"
#include "environment/EnvironmentEvents.h"
#include "environment/Water.h"
#include "life/LifeEvents.h"
#include "support/LogCapture.h"
#include "wind/CarriedByWind.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VRN;
using VarnelGames::BirdFlyingMovement;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace EnvironmentEvents = VarnelGames::EnvironmentEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

// Attaches the optional components by searching the XML string that buildBird passes through: a
// string that names both gets both. Buoyancy is always built from a bare "<Buoyancy/>", so
// attributes in the passed XML do not reach it.
class BirdFlyingMovementTest : public FlightFixture {
protected:
    void addExtra(const std::string& xml) override
    {
        if (xml.find("CarriedByWind") != std::string::npos)
            wind = add<VarnelGames::CarriedByWind>(bird, xml.c_str());
        if (xml.find("Buoyancy") != std::string::npos)
            buoyancy = add<VarnelGames::Buoyancy>(bird, "<Buoyancy/>");
    }

    // From idle air into fly, steering along the direction.
    void takeOff(glm::vec2 direction)
    {
        // Direction and active flying are set before the single stage-4 update, so that update is
        // what carries the machine from idle air into fly.
        pilot->setDirection(direction);
        pilot->setIsActivelyFlying(true);
        // Single stages on purpose in this file: the machine's transition is
        // read before a step changes the velocity.
        machine->update(UPDATE_4);
        ASSERT_STREQ(state(), "fly");
    }

    // Both stay null unless addExtra saw the component's name, so only tests that build with that
    // XML may use them.
    VarnelGames::CarriedByWind* wind = nullptr;
    VarnelGames::Buoyancy* buoyancy = nullptr;
};

// Each configuration gets a fresh node, and restart() runs between cases so one case's properties
// cannot leak into the next. Both accessors are checked, so they must agree.
TEST_F(BirdFlyingMovementTest, TheTopAccelerationFollowsTopSpeedAndTimeToFullSpeed)
{
    const struct {
        const char* xml;
        float expected;
    } cases[] = {
        {"<BirdFlyingMovement/>", 35.4166667f},
        {R"(<BirdFlyingMovement timeToFullspeed="5"/>)", 21.25f},
        {R"(<BirdFlyingMovement maxVelocity="40" timeToFullspeed="2"/>)", 25.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Node* node = make("sparrow");
        auto* movement = add<BirdFlyingMovement>(node, c.xml);
        EXPECT_NEAR(movement->maxAcceleration(), c.expected, 1e-4f);
        EXPECT_NEAR(movement->getMaxAcceleration(), c.expected, 1e-4f);
        restart();
    }
}

TEST_F(BirdFlyingMovementTest, APressedFlapTakesItsDurationFromTheGlideSpeedAndBuildsUp)
{
    buildBird();
    int* buildups = count(BirdEvents::buildupFlap);
    // Read across the cases, the duration starts at 0.3 at rest, rises by 0.25 for each 30 of
    // speed, and stops at 0.8, so 90 gives the same as 60.
    const struct {
        float speed;
        float duration;
    } cases[] = {{0.0f, 0.3f}, {30.0f, 0.55f}, {60.0f, 0.8f}, {90.0f, 0.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        setVelocity({c.speed, 0.0f});
        // The count is taken before each press, so every case checks that exactly one new build-up
        // event was raised.
        const int before = *buildups;
        // The press raises the build-up event. The release right after shows that pressedFlap
        // keeps its value once the key is up.
        pilot->setIsFlapping(true);
        pilot->setIsFlapping(false);
        EXPECT_NEAR(flying->flapDuration(), c.duration, 1e-5f);
        EXPECT_TRUE(flying->pressedFlap());
        EXPECT_EQ(*buildups, before + 1);
    }

    // Above the clouds a press raises no build-up event at all.
    fold->setAboveClouds(true);
    const int before = *buildups;
    pilot->setIsFlapping(true);
    EXPECT_EQ(*buildups, before) << "no build-up above the clouds";
}

TEST_F(BirdFlyingMovementTest, AnIdleAirFlapGivesHalfTheImpulseAndHoldsItsFlagUntilFly)
{
    buildBird();
    ASSERT_STREQ(state(), "idleAir");
    // Read before any flap, while the machine is still in idle air.
    EXPECT_NEAR(gravityScale(), 0.2f, 1e-6f) << "idle air hangs on reduced gravity";
    pilot->setIsFlapping(true);
    EXPECT_TRUE(flying->isIdleAirFlap());
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "buildupFlap");
    const glm::vec2 before = velocity();
    // No animator runs the build-up here, so the test sends the finished event itself before the
    // next update moves on to doTheFlap.
    send(BirdEvents::buildupFlapFinished); // the animator's word that the build-up has run
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "doTheFlap");
    const glm::vec2 gain = velocity() - before;
    EXPECT_NEAR(gain.x, 35.0f * massRatio(), 1e-3f) << "half of 70 along the heading (1, 0)";
    EXPECT_NEAR(gain.y, 0.0f, 1e-4f);
    EXPECT_TRUE(flying->isIdleAirFlap()) << "held through the flap";

    // The flag survives every state up to finishFlap and is cleared only by the fly entry.
    send(BirdEvents::enterFly, stateNamed("finishFlap"));
    EXPECT_FALSE(flying->isIdleAirFlap()) << "cleared on entering fly";
}

TEST_F(BirdFlyingMovementTest, GravityScalesOfIdleAirFlightAndTheWaterGrab)
{
    buildBird("<BirdFlyingMovement idleAirGravityScale=\"0.35\"/>", "<BirdFoldMovement/>", "<Buoyancy/>");
    // This saved scale is what a grab exit into fly restores; the 0.7 expected later comes from
    // here.
    body->setSavedGravityScale(0.7f);
    const struct {
        const char* event;
        const char* payload;
        float expected;
    } steps[] = {
        {BirdEvents::enterIdleAir, nullptr, 0.35f},
        {BirdEvents::exitIdleAir, "fly", 1.0f},
        {BirdEvents::enterGrab, "underWater", 0.0f},
        {BirdEvents::exitGrab, "fly", 0.7f},
        {BirdEvents::enterGrab, "fly", 0.7f},      // an ordinary grab keeps gravity
        {BirdEvents::enterGrab, "skydive", 0.7f},  // and so does a sky grab
        {BirdEvents::exitGrab, "nosedive", 0.7f},  // only idleAir and fly restore
    };
    // The steps run in order on one bird, so each expectation depends on the one before: once the
    // grab exit restores 0.7, the later grabs and the nosedive exit leave it there.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.event) + " " + (step.payload ? step.payload : ""));
        send(step.event, step.payload ? stateNamed(step.payload) : nullptr);
        EXPECT_NEAR(gravityScale(), step.expected, 1e-6f);
    }
}

TEST_F(BirdFlyingMovementTest, FlyingBelowTopSpeedBeatsTheWingsAndAcceleratesTowardTheArrows)
{
    buildBird();
    // The heading is straight up, so the checks below can tell heading from the body's facing.
    takeOff({0.0f, 1.0f});
    int* buildups = count(BirdEvents::buildupFlap);
    // One tick at rest gives an automatic beat with the 0.3 duration of the slowest pressed flap,
    // but pressedFlap stays false.
    tick();
    EXPECT_EQ(*buildups, 1) << "an automatic wing beat";
    EXPECT_FALSE(flying->pressedFlap());
    EXPECT_NEAR(flying->flapDuration(), 0.3f, 1e-3f);
    EXPECT_EQ(flying->heading(), glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(animator->mode(), NodeAnimator::RemoteControlled);
    EXPECT_NEAR(animator->blendingKeyframe().target(), VarnelGames::SteeringAngle::kPi / 2.0f, 1e-4f)
        << "turned toward the heading";
    EXPECT_TRUE(flying->takingOff());
    EXPECT_GT(velocity().y, 0.0f) << "taking off follows the heading, not the body's facing";
}

// A take-off from idle air opens a window of about half a second. Here the second entry at 0.4 s
// restarts it: 0.8 s in, only 0.4 s has passed since the restart, and 0.11 s later it has closed.
TEST_F(BirdFlyingMovementTest, ASecondTakeOffRestartsTheHalfSecondWindow)
{
    buildBird();
    send(BirdEvents::enterFly, stateNamed("idleAir"));
    EXPECT_TRUE(flying->takingOff());
    advance(0.4f);
    send(BirdEvents::enterFly, stateNamed("idleAir"));
    advance(0.4f);
    EXPECT_TRUE(flying->takingOff()) << "0.8 s after the first, 0.4 s after the second";
    advance(0.11f);
    EXPECT_FALSE(flying->takingOff());
    // Entering fly from any other state, here buildupFlap, does not open the window.
    send(BirdEvents::enterFly, stateNamed("buildupFlap"));
    EXPECT_FALSE(flying->takingOff()) << "only leaving idle air takes off";
}

TEST_F(BirdFlyingMovementTest, NoSteeringOnTheGroundOrWhileSpringLocked)
{
    for (const char* name : {"idleGround", "springLocked"}) {
        SCOPED_TRACE(name);
        buildBird();
        // Each state gets a freshly built bird. Gravity is zeroed after the state change so no
        // entry action can reset it, and then any change to (5, 2) can only come from steering.
        machine->stateMachine()->changeState(stateNamed(name));
        ASSERT_STREQ(state(), name);
        body->body()->SetGravityScale(0.0f);
        setVelocity({5.0f, 2.0f});
        pilot->setIsActivelyFlying(true);
        pilot->setDirection({-1.0f, 0.0f});
        tick();
        EXPECT_NEAR(velocity().x, 5.0f, 1e-5f);
        EXPECT_NEAR(velocity().y, 2.0f, 1e-5f);
        restart();
    }
}

TEST_F(BirdFlyingMovementTest, AHeadwindTurnsNothingAndPushesWithTheCounterFactorASideWindTurns)
{
    const struct {
        glm::vec2 wind;
        float expectedPushX;
        float expectedPushY;
        bool turns;
    } cases[] = {
        {{-6.0f, 0.0f}, -6.0f * 2.5f, 0.0f, false}, // straight against: the full counter factor
        {{6.0f, 0.0f}, 6.0f, 0.0f, false},          // from behind: factor 1
        {{0.0f, 6.0f}, 0.0f, 6.0f + 1.0f, true},    // from the side: factor 1 and the turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wind.x << ", " << c.wind.y);
        camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 12.0f, 12.0f));
        // All four values are equal, and the assert below checks that the applied force is exactly
        // that one wind.
        addResource("wind", {c.wind, c.wind, c.wind, c.wind});
        addForceGrid("resourceName=\"wind\"");
        buildBird(R"(<BirdFlyingMovement counterWindFactor="2.5" trajectory="0"/>)", "<BirdFoldMovement/>",
                  "<CarriedByWind/>");
        machine->stateMachine()->changeState(stateNamed("springLocked")); // no steering, no beats
        body->body()->SetGravityScale(0.0f);
        tick();
        ASSERT_EQ(wind->appliedForce(), c.wind);
        // Multiplying by 300 and dividing by massRatio() turns the one tick's velocity back into
        // the wind's units. The headwind of -6 then reads -15 with the factor 2.5, the tailwind
        // reads 6, and the side wind reads 6 plus a turning share of 1.
        const glm::vec2 dv = velocity() * 300.0f / massRatio();
        // The side wind's turning share is w / 6 more along the wind.
        EXPECT_NEAR(dv.x, c.expectedPushX, 1e-2f);
        EXPECT_NEAR(dv.y, c.expectedPushY, 1e-2f);
        // Only the side wind leaves any angular velocity behind.
        EXPECT_EQ(std::fabs(body->angularVelocity()) > 1e-4f, c.turns);
        restart();
    }
}

TEST_F(BirdFlyingMovementTest, UnderWaterSteeringRampsWithTheSinkingSpeedAndIsWeakerInAWaterfall)
{
    const struct {
        float sinking;
        bool waterfall;
        // The cases are linear: sinking up to 6 gives nothing, each further 6.99 adds 50/300 up to
        // the cap of 100/300, and a waterfall gives 0.3 of the plain value (15 for 50, 30 for
        // 100).
        float expectedGain; // sideways speed gained in one tick, per unit of model mass
    } cases[] = {
        {0.0f, false, 0.0f},
        {6.0f, false, 0.0f},
        {12.99f, false, 50.0f / 300.0f},
        {19.98f, false, 100.0f / 300.0f},
        {40.0f, false, 100.0f / 300.0f},
        {12.99f, true, 15.0f / 300.0f},
        {40.0f, true, 30.0f / 300.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sinking << (c.waterfall ? " in a waterfall" : ""));
        buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<Buoyancy/>");
        // A waterfall that pushes nothing: only its share of the steering shows.
        buoyancy->onWaterEntered(add<VarnelGames::Water>(
            make("lake"), c.waterfall ? R"(<Water isWaterfall="true" waterfallForce="0 0"/>)" : "<Water/>"));
        // A single update is enough, after the water entry, to put the machine under water.
        machine->update(UPDATE_4);
        ASSERT_TRUE(machine->stateMachine()->isInState(Symbolize("underWater"), true)) << state();
        // Steering alone: no water damping, no gravity.
        body->body()->SetLinearDamping(0.0f);
        body->body()->SetGravityScale(0.0f);
        setVelocity({0.0f, -c.sinking});
        pilot->setIsActivelyFlying(true);
        pilot->setDirection({1.0f, 0.0f});
        tick();
        EXPECT_NEAR(velocity().x, c.expectedGain * massRatio(), 2e-3f);
        restart();
    }
}

TEST_F(BirdFlyingMovementTest, WithoutBodyTheMovementIsInertWithOneLine)
{
    LogCapture log;
    // The last argument leaves the body out, as the logged "no Box2dBody" line shows. The calls
    // after it touch the flap, tick and water-flap paths, and all of them must stay quiet after
    // that first line.
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "", false);
    pilot->setIsFlapping(true);
    tick();
    send(BirdEvents::enterDoTheFlap);
    send(BirdEvents::enterWaterflap);
    const std::string needle = "BirdFlyingMovement on \"hoopoe\": no Box2dBody";
    const std::size_t first = log.text().find(needle);
    ASSERT_NE(first, std::string::npos) << log.text();
    // Searching again from just past the first hit finds any repeat of the line.
    EXPECT_EQ(log.text().find(needle, first + 1), std::string::npos) << "once";
}

// A bird's buoyancy follows its state: lift only under water and not while
// hurt there, a waterfall pushing all the same; one water flap per entry.
TEST_F(BirdFlyingMovementTest, ABirdIsLiftedOnlyInItsUnderWaterStatesAndFlapsOncePerEntry)
{
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<Buoyancy/>");
    auto* lake = add<VarnelGames::Water>(make("lake"), "<Water/>");
    auto* fall = add<VarnelGames::Water>(make("fall"), R"(<Water isWaterfall="true" waterfallForce="0 -100"/>)");
    // The surface sits 15 above the body, which gives the depth of 15 checked below.
    lake->setSurface(body->body()->GetPosition().y + 15.0f);
    // The vertical change of one step of the bird's own stage 4 and physics,
    // with gravity and damping held at 0.
    auto rise = [&] {
        body->body()->SetGravityScale(0.0f);
        body->body()->SetLinearDamping(0.0f);
        setVelocity({0.0f, 0.0f});
        tick();
        return velocity().y * 300.0f;
    };
    send(LifeEvents::waterEntered, lake);
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "underWater");
    EXPECT_NEAR(rise(), 50.0f, 0.1f) << "full lift 15 below the surface";
    EXPECT_FLOAT_EQ(buoyancy->currentDepth(), 15.0f);

    send(BirdEvents::stun);
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "waterDamage");
    // Raising the surface while hurt changes neither the lift nor the stored depth, so depth is
    // not measured again in waterDamage.
    lake->setSurface(lake->surface() + 5.0f);
    EXPECT_NEAR(rise(), 0.0f, 1e-3f) << "no lift while hurt";
    EXPECT_FLOAT_EQ(buoyancy->currentDepth(), 15.0f) << "nor a new depth";
    send(EnvironmentEvents::waterfallEntered, fall);
    // The waterfall's -100 still arrives with the lift off, scaled by massRatio().
    EXPECT_NEAR(rise(), -100.0f * massRatio(), 0.1f) << "the waterfall pushes all the same";
    send(EnvironmentEvents::waterfallLeft, fall);

    EXPECT_TRUE(buoyancy->canFlap());
    // One water flap uses up the permission until the bird enters water again.
    send(BirdEvents::enterWaterflap, stateNamed("waterflap"));
    EXPECT_FALSE(buoyancy->canFlap());
    // Entries are counted: after two entries one leave still counts as inside, and only the second
    // leave gets the bird out.
    send(LifeEvents::waterEntered, lake);
    send(LifeEvents::waterLeft, lake);
    EXPECT_FALSE(buoyancy->canFlap()) << "still inside one volume";
    send(LifeEvents::waterLeft, lake);
    EXPECT_FALSE(buoyancy->isInsideWater());
    // A fresh entry from outside restores the flap.
    send(LifeEvents::waterEntered, lake);
    EXPECT_TRUE(buoyancy->canFlap()) << "entering again";
}

} // namespace
