// The karst lake ("Campaign.sp_karst_waterfalls", level=9), run by the
// engine's frame on the fake clock with the seated player's keys: a dive
// into the lake splashes and muffles the mix, surfacing opens it again, and
// the reed bed brakes a fast pass.
#include "support/LevelHarness.h"

#include "audio/SoundManager.h"
#include "bird/BirdStateMachine.h"
#include "components/box2d/Box2dBody.h"
#include "environment/Buoyancy.h"
#include "environment/SlowDownIntruder.h"
#include "environment/Water.h"
#include "environment/WindSound.h"
#include "session/SessionManager.h"
#include "platform/sound/Audio.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <cmath>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class WaterLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(9u));
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr) << "level=9 is sp_karst_waterfalls with its bird";
        body = bird->getComponent<Box2dBody>();
        buoyancy = bird->getComponent<Buoyancy>();
        wind = bird->getComponent<WindSound>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(buoyancy, nullptr);
        ASSERT_NE(wind, nullptr);
        Node* lakeNode = LevelHarness::node("lake");
        ASSERT_NE(lakeNode, nullptr);
        lake = lakeNode->getComponent<Water>();
        ASSERT_NE(lake, nullptr);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
    }
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // The bird's whole rig moved to a place with that velocity.
    void place(glm::vec2 at, glm::vec2 velocity = {0.0f, 0.0f})
    {
        body->setModelPosition(at);
        body->body()->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    }
    float flightVolume() const
    {
        float volume = -1.0f;
        EXPECT_TRUE(bird->getPropertyValue("WindSound", "flightVolume", &volume));
        return volume;
    }
    static SoundManager* sounds() { return Singleton<SoundManager>::instance(); }
    static bool lowpassOn() { return !sounds()->effect(SoundManager::LOWPASS)->bypass(); }
    bool inWater() const
    {
        bool inside = false;
        EXPECT_TRUE(bird->getPropertyValue("Buoyancy", "isInsideWater", &inside));
        return inside;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Box2dBody* body = nullptr;
    Buoyancy* buoyancy = nullptr;
    WindSound* wind = nullptr;
    Water* lake = nullptr;
};

TEST_F(WaterLevel, ADiveSplashesMufflesTheMixAndSurfacingOpensIt)
{
    ASSERT_FLOAT_EQ(lake->surface(), -22.0f);
    // Dropped 30 above the lake, folded into a dive.
    place({10.0f, lake->surface() + 30.0f});
    run.keyDown(Key::A);
    int frames = 0;
    while (!inWater() && frames++ < 240)
        run.frame();
    ASSERT_TRUE(inWater()) << "the dive reaches the lake";
    EXPECT_TRUE(lowpassOn());
    EXPECT_EQ(flightVolume(), 0.0f) << "the wind falls silent at once";
    seconds(0.25);
    EXPECT_NEAR(sounds()->getLowpassCutoff(), 500.0f, 1.0f) << "muffled 0.25 s after entry";
    seconds(0.5);
    EXPECT_TRUE(inWater());
    EXPECT_EQ(flightVolume(), 0.0f);

    // Released, it rises.
    run.keyUp(Key::A);
    const float deepest = bird->worldPosition().y;
    seconds(1.0);
    EXPECT_GT(bird->worldPosition().y, deepest) << "buoyancy lifts it";

    // Up and flaps until out of the water.
    run.keyDown(Key::Up);
    frames = 0;
    while (inWater() && frames < 600) {
        run.keyDown(Key::Space);
        run.frame();
        run.keyUp(Key::Space);
        for (int i = 0; i < 9 && inWater(); ++i, ++frames)
            run.frame();
    }
    ASSERT_FALSE(inWater()) << "it surfaces";
    EXPECT_TRUE(lowpassOn());
    const float rising = flightVolume();
    seconds(0.25);
    EXPECT_TRUE(lowpassOn()) << "opening over half a second";
    EXPECT_GT(sounds()->getLowpassCutoff(), 20000.0f);
    seconds(0.3);
    EXPECT_FALSE(lowpassOn()) << "open and off";
    // A dive longer than the bird's breath (3 s) had begun to drown it: the
    // drowning's own fade-out, one second long, writes the cutoff last.
    seconds(0.5);
    // The engine's ease follows its curve frame by frame: near the top.
    EXPECT_GT(sounds()->getLowpassCutoff(), 42000.0f);
    EXPECT_GT(flightVolume(), rising) << "the rush swells again";
    run.keyUp(Key::Up);
}

TEST_F(WaterLevel, AFastPassThroughTheReedsLeavesSlowerThanWithoutThem)
{
    Node* reeds = LevelHarness::node("reeds");
    ASSERT_NE(reeds, nullptr);
    SlowDownIntruder* brake = reeds->getComponent<SlowDownIntruder>();
    ASSERT_NE(brake, nullptr);
    // A dash's speed straight through the bed, left to right, out at x -60.
    auto pass = [&](bool braking) {
        brake->setActive(braking);
        place({-112.0f, -12.0f}, {90.0f, 0.0f});
        run.keyDown(Key::Right);
        int frames = 0;
        while (bird->worldPosition().x < -60.0f && frames++ < 240)
            run.frame();
        run.keyUp(Key::Right);
        EXPECT_GE(bird->worldPosition().x, -60.0f);
        const b2Vec2 v = body->body()->GetLinearVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y);
    };
    const float free = pass(false);
    seconds(1.0);
    const float braked = pass(true);
    EXPECT_LT(braked, free * 0.8f) << "free " << free << ", braked " << braked;
}

TEST_F(WaterLevel, TheLogsFloatLevelAndTheWaterfallPushesDown)
{
    seconds(8.0);
    for (const char* name : {"log1", "log2", "log3"}) {
        SCOPED_TRACE(name);
        Node* log = LevelHarness::node(name);
        ASSERT_NE(log, nullptr);
        const b2Body* b = log->getComponent<Box2dBody>()->body();
        EXPECT_TRUE(log->getComponent<Buoyancy>()->isInsideWater());
        EXPECT_NEAR(b->GetPosition().y, lake->surface(), 4.0f) << "afloat at the surface";
        const float tilt = std::remainder(b->GetAngle(), 2.0f * 3.14159265f);
        EXPECT_NEAR(tilt, 0.0f, 0.1f) << "turned level";
    }

    // The same drop beside the waterfall and into it.
    auto drop = [&](float x) {
        place({x, 12.0f});
        seconds(0.2);
        return body->body()->GetLinearVelocity().y;
    };
    const float beside = drop(60.0f);
    const float under = drop(81.0f);
    EXPECT_TRUE(buoyancy->isInWaterfall());
    EXPECT_LT(under, beside - 10.0f) << "beside " << beside << ", under " << under;
}

} // namespace

namespace {

// Under water a bird that sinks faster than its cap (70) is braked toward
// it: in a tenth of a second from 200 to below 140 (the water's damping
// alone leaves it near 180), yet not below the cap; one below the cap is
// left to the damping and the lift.
TEST_F(WaterLevel, ABirdSinkingFasterThanItsCapIsBrakedTowardIt)
{
    auto* machine = bird->getComponent<BirdStateMachine>();
    ASSERT_NE(machine, nullptr);
    float cap = 0.0f;
    ASSERT_TRUE(bird->getPropertyValue("BirdFlyingMovement", "maxWaterVelocity", &cap));
    ASSERT_EQ(cap, 70.0f);
    const struct {
        float sinking;
        float lowest, highest; // the speed 0.1 s later
    } cases[] = {{200.0f, 70.0f, 140.0f}, {50.0f, 35.0f, 50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sinking);
        // At rest well inside the lake, until the bird knows it is under water.
        place({10.0f, -30.0f});
        for (int i = 0; i < 60 && !(inWater() && machine->stateMachine()->isInState(Symbolize("underWater"), true));
             ++i) {
            place({10.0f, -30.0f});
            run.frame();
        }
        ASSERT_TRUE(machine->stateMachine()->isInState(Symbolize("underWater"), true)) << machine->currentStateName();
        body->body()->SetLinearVelocity(b2Vec2(0.0f, -c.sinking));
        run.ticks(30);
        const b2Vec2 v = body->body()->GetLinearVelocity();
        const float speed = std::sqrt(v.x * v.x + v.y * v.y);
        ASSERT_GT(bird->worldPosition().y, lake->surface() - 40.0f) << "the case's premise: clear of the lake's floor";
        EXPECT_GE(speed, c.lowest);
        EXPECT_LE(speed, c.highest);
        EXPECT_LT(v.y, 0.0f) << "still sinking";
    }
}

} // namespace
