// The bird in its test level ("Campaign.test_flight", level=23), run by the
// engine's frame on the fake clock: the template's rig in its idle-air
// pose, and, with the player the campaign level seats, keys reaching its
// pilot and walking its state machine.
#include "support/LevelHarness.h"

#include "bird/BirdStateMachine.h"
#include "components/box2d/Box2dBody.h"
#include "core/stateMachine/StateMachine.h"
#include "bird/Pilot.h"
#include "bird/PlayerInput.h"
#include "components/rendering/SpriteRenderer.h"
#include "frame/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>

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
    EXPECT_TRUE(pilot->isActivelyFlying);
}

TEST_F(BirdFlightLevel, SeatedKeysReachThePilotAndWalkTheMachineFromIdleAirThroughFlyIntoNosedive)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    session->participants[0] = 0;
    session->stats[0].playerId = 0;

    hold(Key::Right, 0.1);
    EXPECT_TRUE(pilot->isActivelyFlying);
    EXPECT_EQ(pilot->direction, glm::vec2(1.0f, 0.0f));
    // Flying below its top speed, it beats its wings: fly or a flap state.
    EXPECT_TRUE(machine->stateMachine()->isInState(Symbolize("activeFlight"), true)) << machine->currentStateName();

    hold(Key::A, 0.1);
    EXPECT_TRUE(pilot->isFolding);
    EXPECT_STREQ(machine->currentStateName(), "nosedive");
    auto* wing = LevelHarness::node("hoopoe.wingFront")->getComponent<SpriteRenderer>();
    EXPECT_EQ(wing->frame(), 7u) << "the folded wing of the dive";

    hold(Key::Space, 0.05);
    EXPECT_TRUE(pilot->isFlapping);
    run.keyUp(Key::Space);
    run.keyUp(Key::A);
    run.keyUp(Key::Right);
    for (int i = 0; i < 6; ++i)
        run.frame();
    EXPECT_FALSE(pilot->isFlapping);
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
        pilot->isActivelyFlying = false;
        pilot->direction = glm::vec2(0.0001f, 0.0f);
        run.mouseDown(unsigned(cursor.x), unsigned(cursor.y), Mouse::Left);
        run.frame();
        if (q <= 0.75f) {
            EXPECT_FALSE(pilot->isActivelyFlying) << "within the dead pixel";
        } else {
            const glm::vec2 expected = d / std::sqrt(q) * std::min(1.0f, q / 50.0f);
            EXPECT_EQ(pilot->isActivelyFlying, glm::length(expected) >= 0.3f);
            EXPECT_NEAR(pilot->direction.x, expected.x, 1e-4f);
            EXPECT_NEAR(pilot->direction.y, expected.y, 1e-4f);
        }
        run.mouseUp(unsigned(cursor.x), unsigned(cursor.y), Mouse::Left);
        run.frame();
    }
    // Released, the mouse steers nothing.
    EXPECT_FALSE(pilot->isActivelyFlying);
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
        if (line.find("test_flight.resources.xml") == std::string::npos)
            text += line + "\n";
    EXPECT_EQ(text, "LevelState: entering level \"Campaign.test_flight\" (index 23)\n"
                    "loading binary force grid " + std::string(getenv("VARNEL_DATA_DIR")) +
                        "/Skylume/forcegrids/test_flight.bfg\n");
}

} // namespace
