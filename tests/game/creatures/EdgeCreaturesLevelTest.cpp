// The crows and the ram of "test_life" (level=27), run by the engine's frame
// on the fake clock: the crows keep away from their nest while the beacon
// burns and come back once it is out; the ram, drawn by the bird held low
// beyond the crushable rock, charges and breaks it, and the shards burst out
// its way.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "creatures/bird/FlyToPosition.h"
#include "fire/Torch.h"
#include "session/SessionManager.h"
#include "creatures/mammal/Crushable.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class EdgeCreaturesLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(27u));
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
    static FlyToPosition* steering(int index)
    {
        Node* crow = LevelHarness::node(("crow" + std::to_string(index)).c_str());
        return crow ? crow->getComponent<FlyToPosition>() : nullptr;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(EdgeCreaturesLevel, Crows)
{
    Node* beacon = LevelHarness::node("beacon");
    ASSERT_NE(beacon, nullptr);
    Torch* torch = beacon->getComponent<Torch>();
    ASSERT_NE(torch, nullptr);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(steering(i), nullptr) << "crow" << i;
        EXPECT_EQ(steering(i)->waitingDistance(), 0.0f);
    }
    seconds(2.0);
    torch->setIsBurning(true);
    run.frame();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(steering(i)->waitingDistance(), 30.0f) << "crow" << i << ", from the next tick";
    seconds(3.0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(steering(i)->waitingDistance(), 30.0f) << "crow" << i << ", kept while it burns";
    torch->setIsBurning(false);
    seconds(0.2);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(steering(i)->waitingDistance(), 0.0f) << "crow" << i;
}

TEST_F(EdgeCreaturesLevel, TheRamBreaksTheRockAndTheShardsBurstOutItsWay)
{
    Node* rock = LevelHarness::node("crushableRock");
    ASSERT_NE(rock, nullptr);
    Crushable* crushable = rock->getComponent<Crushable>();
    ASSERT_NE(crushable, nullptr);
    ASSERT_EQ(crushable->lockedNodes().size(), 2u) << "both shards locked inside";
    b2Body* shard = LevelHarness::node("rockShard1")->getComponent<Box2dBody>()->body();
    EXPECT_EQ(shard->GetType(), b2_staticBody);
    EXPECT_TRUE(rock->getComponent<Box2dBody>()->body()->IsEnabled());
    seconds(3.0);
    EXPECT_TRUE(rock->getComponent<Box2dBody>()->body()->IsEnabled()) << "a grazing ram breaks nothing";
    Node* bird = LevelHarness::node("hoopoe");
    ASSERT_NE(bird, nullptr);
    auto* birdBody = bird->getComponent<Box2dBody>();
    // Low beyond the rock, inside the ram's notice area.
    const glm::vec2 spot = rock->position() + glm::vec2(14.0f, 10.0f);
    bool broken = false;
    float vx = 0.0f;
    bool drawnWhole = false;
    for (int i = 0; i < 60 * 6 && !broken; ++i) {
        birdBody->setPosition(spot);
        birdBody->setVelocity(glm::vec2(0.0f));
        drawnWhole = !run.facesOf("crushableRock").empty();
        run.frame();
        broken = !rock->getComponent<Box2dBody>()->body()->IsEnabled();
        vx = shard->GetLinearVelocity().x;
    }
    ASSERT_TRUE(broken) << "the ram's charge breaks it";
    EXPECT_TRUE(drawnWhole) << "in view until the break";
    EXPECT_EQ(shard->GetType(), b2_dynamicBody);
    EXPECT_GT(vx, 0.0f) << "out the way the ram ran";
    // The broken rock is gone from sight while its shards fly out.
    for (int i = 0; i < 30; ++i) {
        birdBody->setPosition(spot);
        birdBody->setVelocity(glm::vec2(0.0f));
        run.frame();
        ASSERT_TRUE(run.facesOf("crushableRock").empty()) << "drawn " << i << " frames after the break";
    }
}

} // namespace
