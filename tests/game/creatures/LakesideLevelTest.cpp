// The lake level ("Campaign.sp_lakeside", level=5) run by the engine's frame
// on the fake clock: the fish roam in it through their own wiring.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "creatures/CreatureBrain.h"
#include "creatures/fish/FishMovement.h"
#include "creatures/fish/Swim.h"
#include "core/NodeManager.h"
#include "environment/Buoyancy.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "input/InputEvents.h"

#include <glm/geometric.hpp>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class Lakeside : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::srand(7);
        ASSERT_TRUE(run.loadLevel(5u));
        for (int i = 1; i <= 6; ++i) {
            Node* n = LevelHarness::node(("minnow" + std::to_string(i)).c_str());
            ASSERT_NE(n, nullptr) << i;
            minnows.push_back(n);
        }
        for (int i = 1; i <= 4; ++i) {
            Node* n = LevelHarness::node(("perch" + std::to_string(i)).c_str());
            ASSERT_NE(n, nullptr) << i;
            perches.push_back(n);
        }
        run.frame();
    }
    void frames(double seconds)
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            run.frame();
            for (std::size_t k = 0; k < minnows.size(); ++k) {
                const float sx = minnows[k]->scale().x;
                if (sx != lastScale[k] && lastScale[k] != 0.0f)
                    ++turns[k];
                lastScale[k] = sx;
            }
        }
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    std::vector<Node*> minnows;
    std::vector<Node*> perches;
    float lastScale[6] = {};
    int turns[6] = {};
};

TEST_F(Lakeside, TheShoalRoamsWithinItsWaterAndStretches)
{
    // The kingfisher's catches leave the water: the shoal is watched without it.
    Singleton<NodeManager>::instance()->destroy(LevelHarness::node("kingfisher"), false);
    std::vector<float> startX;
    for (Node* perch : perches)
        startX.push_back(perch->position().x);
    // Half a second to settle into the water.
    frames(0.5);
    for (int second = 0; second < 20; ++second) {
        frames(1.0);
        for (std::size_t k = 0; k < perches.size(); ++k) {
            const float x = perches[k]->position().x;
            // A tick's turn plus the way it coasts on after it.
            EXPECT_LT(std::fabs(x - startX[k]), 30.0f + 6.0f) << "perch" << k + 1 << " at " << second << " s";
        }
    }
    for (Node* fish : minnows) {
        EXPECT_TRUE(fish->getComponent<Buoyancy>()->isInsideWater()) << fish->pathName();
        EXPECT_STRNE(fish->getComponent<CreatureBrain>()->currentStateName(), "inAir") << fish->pathName();
    }
    for (Node* fish : perches)
        EXPECT_TRUE(fish->getComponent<Buoyancy>()->isInsideWater()) << fish->pathName();
    for (std::size_t k = 0; k < minnows.size(); ++k)
        EXPECT_GE(turns[k], 1) << "minnow" << k + 1;
}

TEST_F(Lakeside, APerchKnockedOutOfTheWaterLeapsAndSwimsOnWhenBack)
{
    Node* perch = perches[0];
    frames(0.5);
    auto* body = perch->getComponent<Box2dBody>();
    auto* brain = perch->getComponent<CreatureBrain>();
    auto* motor = perch->getComponent<FishMovement>();
    body->body()->SetLinearVelocity(b2Vec2(0.0f, 100.0f));
    bool sawAir = false;
    for (int i = 0; i < 60 * 8 && !(sawAir && std::string(brain->currentStateName()) == "routine"); ++i) {
        run.frame();
        if (std::string(brain->currentStateName()) == "inAir") {
            if (!sawAir) {
                EXPECT_FALSE(motor->active()) << "motor off in the air";
            }
            sawAir = true;
        }
    }
    EXPECT_TRUE(sawAir);
    EXPECT_STREQ(brain->currentStateName(), "routine");
    EXPECT_TRUE(motor->active());
}

TEST_F(Lakeside, TheKingfisherCatchesAFishAndDropsItNearItsPerch)
{
    Node* bird = LevelHarness::node("kingfisher");
    Node* perch = LevelHarness::node("kingfisherPerch");
    ASSERT_NE(bird, nullptr);
    ASSERT_NE(perch, nullptr);
    auto* grabber = bird->getComponent<Grabber>();
    ASSERT_NE(grabber, nullptr);
    auto* brain = bird->getComponent<CreatureBrain>();
    bool held = false;
    bool carried = false;
    int catches = 0;
    std::vector<float> drops;
    // Home with a fish within two minutes (the first drop ends the watch).
    for (int i = 0; i < 60 * 120 && drops.empty(); ++i) {
        run.frame();
        const bool holds = grabber->hasTarget();
        if (holds && !held)
            ++catches;
        // A minnow caught in passing on the way to its fish is let go at
        // once, where it was: only a catch carried home (accomplished) is
        // dropped at home.
        if (held && !holds && carried)
            drops.push_back(glm::length(bird->position() - perch->position()));
        carried = holds && (carried || std::string(brain->currentStateName()) == "accomplished");
        held = holds;
    }
    EXPECT_GE(catches, 1);
    ASSERT_FALSE(drops.empty());
    for (float d : drops)
        EXPECT_LT(d, 15.0f + 1.0f) << "dropped near home (a tick's flight beyond)";
}

TEST_F(Lakeside, AMinnowTheHoopoeHoldsDivesZigZagsUpFromTheBottomAndRisesWhenLetGo)
{
    // Only the player's bird goes for this fish.
    Singleton<NodeManager>::instance()->destroy(LevelHarness::node("kingfisher"), false);
    frames(1.0);
    Node* bird = LevelHarness::node("hoopoe");
    ASSERT_NE(bird, nullptr);
    // minnow5 roams under the kingfisher's perch: its sensing area lies in the
    // water, and it is neither ground nor an obstacle.
    Node* fish = minnows[4];
    auto* brain = fish->getComponent<CreatureBrain>();
    ASSERT_STREQ(brain->currentStateName(), "routine");
    Box2dBody* body = bird->getComponent<Box2dBody>();
    body->setModelPosition(fish->position() + glm::vec2(0.0f, 4.0f));
    body->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    run.keyDown(Key::D);
    std::vector<std::string> states;
    float grabbedAt = 0.0f;
    float climbedFrom = 0.0f;
    for (int i = 0; i < 60 * 10 && (states.empty() || states.back() != "zigZag"); ++i) {
        run.frame();
        const std::string state = brain->currentStateName();
        if (state == "alarm" && states.empty())
            grabbedAt = fish->position().y;
        if (state == "zigZagUp" && (states.empty() || states.back() != state))
            climbedFrom = fish->position().y;
        if (state != "routine" && (states.empty() || states.back() != state))
            states.push_back(state);
        ASSERT_EQ(fish->getComponent<Grabable>()->holder(), bird) << "at frame " << i;
    }
    EXPECT_EQ(states, (std::vector<std::string>{"alarm", "zigZagUp", "zigZag"}));
    // Hauled down to the stones or the bed (their tops lie 28 and more below
    // the surface; it was grabbed about 12 below it).
    EXPECT_LT(climbedFrom, grabbedAt - 12.0f) << "the climb starts at the bottom";

    // Zig-zagging, it hauls the bird down again; let go below its depth it
    // rises back to it.
    auto* buoyancy = fish->getComponent<Buoyancy>();
    for (int i = 0; i < 60 * 10 && !(buoyancy->currentDepth() > buoyancy->settings().maxBuoyancyDepth + 4.0f); ++i)
        run.frame();
    ASSERT_GT(buoyancy->currentDepth(), buoyancy->settings().maxBuoyancyDepth + 4.0f) << "down again within 10 s";
    run.keyUp(Key::D);
    bool rising = false;
    for (int i = 0; i < 60 * 10 && !(std::string(brain->currentStateName()) == "routine" && buoyancy->isInsideWater());
         ++i) {
        run.frame();
        rising = rising || std::string(brain->currentStateName()) == "accomplished";
    }
    EXPECT_TRUE(rising) << "let go, it rises first";
    EXPECT_STREQ(brain->currentStateName(), "routine");
    EXPECT_TRUE(buoyancy->isInsideWater()) << "at " << fish->position().y;
    EXPECT_EQ(fish->getComponent<Grabable>()->holder(), nullptr);
}

} // namespace
