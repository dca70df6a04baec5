// The carp's pool ("Campaign.sp_carpDive", level=6) run by the engine's
// frame on the fake clock: the player's bird grabs the big carp, which dives
// away with it in slanting legs, and rises back to its rounds when let go.
#include "support/LevelHarness.h"

#include "bird/Pilot.h"
#include "components/box2d/Box2dBody.h"
#include "creatures/CreatureBrain.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/fish/DiveOnGrabbed.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class CarpPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seeds std::rand so that any random draws made through it repeat from run to run.
        std::srand(7);
        ASSERT_TRUE(run.loadLevel(6u));
        bird = LevelHarness::node("hoopoe");
        carp = LevelHarness::node("carp");
        ASSERT_NE(bird, nullptr);
        ASSERT_NE(carp, nullptr);
        brain = carp->getComponent<CreatureBrain>();
        ASSERT_NE(brain, nullptr);
        // Runs one second of frames before each test; the first test expects the carp's brain to
        // be in "routine" by then.
        frames(1.0);
    }
    void frames(double seconds)
    {
        // Rounds to the nearest whole frame at 60 frames a second: 1.0 gives 60 frames, 2.0 gives
        // 120.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i)
            run.frame();
    }
    std::string state() const { return brain->currentStateName(); }
    // The bird beside the carp in the water, d held until it holds the carp.
    bool grabTheCarp()
    {
        // Places the bird 4 units above the carp and zeroes its velocity, so that it starts at
        // rest within reach.
        const glm::vec2 at = carp->position() + glm::vec2(0.0f, 4.0f);
        Box2dBody* body = bird->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        // D stays held after this returns. The loop stops at the first frame the carp's brain is
        // in "zigZag", or after 120 frames (2 s).
        run.keyDown(Key::D);
        for (int i = 0; i < 120 && state() != "zigZag"; ++i) {
            run.frame();
        }
        return state() == "zigZag";
    }

    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = nullptr;
    Node* carp = nullptr;
    CreatureBrain* brain = nullptr;
};

TEST_F(CarpPool, GrabbedTheCarpDivesDeeperAndNeverAimsNearTheSurface)
{
    ASSERT_EQ(state(), "routine");
    ASSERT_TRUE(grabTheCarp());
    EXPECT_EQ(carp->getComponent<Grabable>()->holder(), bird);
    EXPECT_FALSE(bird->getComponent<Grabber>()->canDragTarget()) << "the carp drags the bird";
    const float startY = carp->position().y;
    auto* dive = carp->getComponent<DiveOnGrabbed>();
    auto* fly = carp->getComponent<FlyToPosition>();
    auto* buoyancy = carp->getComponent<Buoyancy>();
    Water* pool = buoyancy->rulingVolume();
    ASSERT_NE(pool, nullptr);
    // The highest height the dive may aim for is the pool's surface minus the buoyancy depth. The
    // fly target must stay at or below it, and the dive target may exceed it by at most 1e-3.
    const float highest = pool->surface() - buoyancy->settings().maxBuoyancyDepth;
    // 180 frames is 3 s, the time span of the final depth check.
    for (int i = 0; i < 180; ++i) {
        run.frame();
        ASSERT_EQ(state(), "zigZag") << "at frame " << i;
        EXPECT_LE(fly->target().y, highest) << "at frame " << i;
        EXPECT_LE(dive->diveTarget().y, highest + 1e-3f) << "at frame " << i;
    }
    EXPECT_LT(carp->position().y, startY - 3.0f) << "deeper after 3 s";
}

TEST_F(CarpPool, LetGoTheCarpRisesBackToItsRounds)
{
    ASSERT_TRUE(grabTheCarp());
    // The carp drags the bird for two seconds before D is released.
    frames(2.0);
    run.keyUp(Key::D);
    bool risen = false;
    bool rising = false;
    // Stops at "routine" or after 600 frames (10 s). The rising flag stays set once "accomplished"
    // is seen on any frame.
    for (int i = 0; i < 600 && !risen; ++i) {
        run.frame();
        rising = rising || state() == "accomplished";
        risen = state() == "routine";
    }
    EXPECT_TRUE(rising) << "let go, it rises first";
    EXPECT_TRUE(risen) << "routine within 10 s; the carp is at " << carp->position().y;
    EXPECT_FALSE(carp->getComponent<DiveOnGrabbed>()->active());
}

} // namespace
