// The bird in its test level ("Campaign.test_flight", level=23), run by the
// engine's frame on the fake clock: the template's rig in its idle-air
// pose, and, with the player the campaign level seats, keys reaching its
// pilot and walking its state machine.
#include "support/LevelHarness.h"

#include "bird/BirdStateMachine.h"
#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/ParticleSystem.h"
#include "core/stateMachine/StateMachine.h"
#include "bird/Pilot.h"
#include "bird/PlayerInput.h"
#include "components/rendering/SpriteRenderer.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class BirdFlightLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(23u));
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr) << "level=23 is test_flight with its bird";
        pilot = bird->getComponent<Pilot>();
        machine = bird->getComponent<BirdStateMachine>();
        ASSERT_NE(pilot, nullptr);
        ASSERT_NE(machine, nullptr);
        run.frame();
    }
    void hold(Key::Code key, double seconds)
    {
        run.keyDown(key);
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i)
            run.frame();
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Pilot* pilot = nullptr;
    BirdStateMachine* machine = nullptr;
};

TEST_F(BirdFlightLevel, TheRigShowsItsIdleAirPoseAndTheCampaignSeatsItsPlayer)
{
    EXPECT_STREQ(machine->currentStateName(), "idleAir");
    for (const char* bone : {"hoopoe.head", "hoopoe.neck", "hoopoe.legBack", "hoopoe.legFront", "hoopoe.wingBack",
                             "hoopoe.wingFront"})
        EXPECT_EQ(run.facesOf(bone).size(), 1u) << bone;
    auto* wing = LevelHarness::node("hoopoe.wingFront")->getComponent<SpriteRenderer>();
    ASSERT_NE(wing, nullptr);
    for (int i = 0; i < 30; ++i)
        run.frame();
    EXPECT_EQ(wing->frame(), 5u) << "the spread wing of idle air";
    // The joints hold every bone at its place on the bird.
    for (const char* bone : {"hoopoe.head", "hoopoe.neck", "hoopoe.legBack", "hoopoe.legFront", "hoopoe.wingBack",
                             "hoopoe.wingFront"})
        EXPECT_LT(glm::length(LevelHarness::node(bone)->worldPosition() - bird->worldPosition()), 7.0f) << bone;
    EXPECT_LT(glm::length(bird->worldPosition() - glm::vec2(-60.0f, 0.0f)), 1.0f) << "it hangs at its start";

    // The campaign level seats character 0 with player 0: keys reach its
    // pilot without any seating by hand.
    hold(Key::Right, 0.2);
    EXPECT_TRUE(pilot->isActivelyFlying());
}

TEST_F(BirdFlightLevel, SeatedKeysReachThePilotAndWalkTheMachineFromIdleAirThroughFlyIntoNosedive)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    session->participants[0] = 0;
    session->stats[0].playerId = 0;

    hold(Key::Right, 0.1);
    EXPECT_TRUE(pilot->isActivelyFlying());
    EXPECT_EQ(pilot->direction(), glm::vec2(1.0f, 0.0f));
    // Flying below its top speed, it beats its wings: fly or a flap state.
    EXPECT_TRUE(machine->stateMachine()->isInState(Symbolize("activeFlight"), true)) << machine->currentStateName();

    hold(Key::A, 0.1);
    EXPECT_TRUE(pilot->isFolding());
    EXPECT_STREQ(machine->currentStateName(), "nosedive");
    auto* wing = LevelHarness::node("hoopoe.wingFront")->getComponent<SpriteRenderer>();
    EXPECT_EQ(wing->frame(), 7u) << "the folded wing of the dive";

    hold(Key::Space, 0.05);
    EXPECT_TRUE(pilot->isFlapping());
    run.keyUp(Key::Space);
    run.keyUp(Key::A);
    run.keyUp(Key::Right);
    for (int i = 0; i < 6; ++i)
        run.frame();
    EXPECT_FALSE(pilot->isFlapping());
    EXPECT_STREQ(machine->currentStateName(), "idleAir");
}

// With the left mouse button held, the way from the bird on screen to the
// cursor steers: nothing within sqrt(0.75) pixels, then the unit way times
// min(1, q / 50) for q the squared pixel distance (half strength at 5, full
// from about 7.07 on).
TEST_F(BirdFlightLevel, TheMouseSteersByItsDistanceFromTheBirdOnScreen)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    session->participants[0] = 0;
    session->stats[0].playerId = 0;
    Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
    ASSERT_NE(camera, nullptr);
    // Held in place: the way to the cursor is measured from where it stays.
    bird->getComponent<Box2dBody>()->body()->SetType(b2_staticBody);
    const glm::vec2 at = camera->worldToScreen(bird->worldPosition(), true);
    const glm::ivec2 base(int(std::lround(at.x)), int(std::lround(at.y)));
    for (const glm::ivec2 offset : {glm::ivec2(0, 0), glm::ivec2(-3, 4), glm::ivec2(5, 5), glm::ivec2(-30, 0)}) {
        SCOPED_TRACE(testing::Message() << offset.x << " " << offset.y);
        const glm::ivec2 cursor = base + offset;
        const glm::vec2 d = glm::vec2(cursor) - at;
        const float q = glm::dot(d, d);
        pilot->setIsActivelyFlying(false);
        pilot->setDirection(glm::vec2(0.0001f, 0.0f));
        run.mouseDown(unsigned(cursor.x), unsigned(cursor.y), Mouse::Left);
        run.frame();
        if (q <= 0.75f) {
            EXPECT_FALSE(pilot->isActivelyFlying()) << "within the dead pixel";
        } else {
            const glm::vec2 expected = d / std::sqrt(q) * std::min(1.0f, q / 50.0f);
            EXPECT_EQ(pilot->isActivelyFlying(), glm::length(expected) >= 0.3f);
            EXPECT_NEAR(pilot->direction().x, expected.x, 1e-4f);
            EXPECT_NEAR(pilot->direction().y, expected.y, 1e-4f);
        }
        run.mouseUp(unsigned(cursor.x), unsigned(cursor.y), Mouse::Left);
        run.frame();
    }
    // Released, the mouse steers nothing.
    EXPECT_FALSE(pilot->isActivelyFlying());
}

// The updraft's leaves: its wind launches them off the valley floor, steers
// them up along it and grows them where it blows hard (low over its middle);
// none strays out of it.
TEST_F(BirdFlightLevel, TheUpdraftsLeavesRideItUpAndGrowWhereItBlowsHard)
{
    Node* node = LevelHarness::node("leaves");
    ASSERT_NE(node, nullptr);
    auto* leaves = node->getComponent<ParticleSystem>();
    ASSERT_NE(leaves, nullptr);
    const float floor = node->worldPosition().y;
    for (int i = 0; i < 240; ++i)
        run.frame();
    ASSERT_GT(leaves->particleCount(), 10u);
    float highest = -1e9f, lowScale = 0.0f, highScale = 0.0f;
    int low = 0, high = 0;
    for (uint32_t i = 0; i < leaves->particleCount(); ++i) {
        const Particle& p = leaves->particles()[i];
        if (p.age >= p.lifetime)
            continue; // removed this frame
        SCOPED_TRACE(testing::Message() << "leaf " << i << " at " << p.position.x << " " << p.position.y);
        EXPECT_GT(p.position.x, -90.0f) << "inside the updraft";
        EXPECT_LT(p.position.x, -20.0f);
        if (p.age > 0.2f) {
            EXPECT_GT(p.velocity.y, 0.0f) << "carried upward";
        }
        EXPECT_GE(p.color.a, 0.0f);
        EXPECT_LE(p.color.a, 1.0f);
        highest = std::max(highest, p.position.y);
        if (p.position.y < floor + 8.0f && std::abs(p.position.x + 55.0f) < 10.0f) {
            lowScale += p.scale.x;
            ++low;
        } else if (p.position.y > floor + 30.0f) {
            highScale += p.scale.x;
            ++high;
        }
    }
    EXPECT_GT(highest, floor + 30.0f) << "risen well above the valley floor";
    ASSERT_GT(low, 0);
    ASSERT_GT(high, 0);
    EXPECT_GT(lowScale / float(low), highScale / float(high)) << "larger where the wind blows harder";
    run.frame();
    EXPECT_FALSE(run.facesOf("leaves").empty()) << "drawn";
}

// The contrails fade in at the wing tip and out along their tails: each
// point's alpha is the bird's current speed alpha times its fade, rising over
// its first 0.05 s and falling over the last 0.45 s of the 0.6 s lifetime.
TEST_F(BirdFlightLevel, TheContrailsFadeInAtTheTipAndOutAlongTheTail)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    session->participants[0] = 0;
    session->stats[0].playerId = 0;
    hold(Key::Right, 1.0);
    auto* contrail = LevelHarness::node("hoopoe.wingFront.contrail")->getComponent<ParticleSystem>();
    ASSERT_NE(contrail, nullptr);
    const float a = contrail->settings().color.a;
    ASSERT_GT(a, 0.05f) << "flying fast enough to show";
    float oldest = 0.0f;
    for (uint32_t i = 0; i < contrail->particleCount(); ++i) {
        const Particle& p = contrail->particles()[i];
        const float fade = p.age <= 0.05f ? p.age / 0.05f : std::min(1.0f, (0.6f - p.age) / 0.45f);
        // The speed, and so the system's alpha, moves a little within a frame.
        EXPECT_NEAR(p.color.a, fade * a, 0.05f * a) << "age " << p.age;
        oldest = std::max(oldest, p.age);
    }
    EXPECT_GT(oldest, 0.45f) << "a tail that has faded";
}

} // namespace

namespace {

// The level and the bird's template load with no complaint beyond the
// machine's parts that later work brings (and the level's own resources
// file, which the registered levels do not have yet).
TEST(BirdFlightLevelFiles, LoadWithoutAComplaint)
{
    LogCapture log;
    {
        TestSupport::LevelHarness run(TestSupport::LevelHarness::Backend::Recording);
        ASSERT_TRUE(run.loadLevel(23u));
        for (int i = 0; i < 10; ++i)
            run.frame();
    }
    std::string text;
    std::istringstream lines(log.text());
    for (std::string line; std::getline(lines, line);)
        // A level without a beacon: the bird's sucker says once that it stays inert.
        if (line.find("test_flight.resources.xml") == std::string::npos
            && line.find("BeaconSucker on node hoopoe: the level has no beacon hook") == std::string::npos)
            text += line + "\n";
    EXPECT_EQ(text, "LevelState: entering level \"Campaign.test_flight\" (index 23)\n"
                    "loading binary force grid " + std::string(getenv("VARNEL_DATA_DIR")) +
                        "/Skylume/forcegrids/test_flight.bfg\n");
}

} // namespace
