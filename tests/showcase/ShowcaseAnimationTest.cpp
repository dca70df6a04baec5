// The animation showcase ("Showcase.animation") in the game loop, on the
// fake clock with the GL layer recording: the jointed bird's wing beats
// through its joint motor, and F (a key as the window raises it) turns the
// bird round through the level's own button and callback.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/NodeAnimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

// Each test starts from a freshly loaded "Showcase.animation" level on the recording backend; the
// bird, its wing and the wing's revolute joint are looked up once here and reused by every test.
class ShowcaseAnimation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Showcase.animation"));
        bird = LevelHarness::node("jointedBird");
        wing = LevelHarness::node("jointedBird.wing");
        ASSERT_NE(bird, nullptr);
        ASSERT_NE(wing, nullptr);
        joint = wing->getComponent<Box2dRevoluteJoint>();
        ASSERT_NE(joint, nullptr);
        // The joint component alone is not enough: jointAngle() and the limits checked later read
        // the physics joint, which must already exist after loading.
        ASSERT_NE(joint->joint(), nullptr) << "the joint exists once the level is loaded";
    }

    // The wing's joint angle over `s` seconds of frames: lowest and highest.
    std::pair<float, float> beat(double s)
    {
        // The starting values are crossed, so the first sample replaces both; this only holds for
        // angles between -10 and 10.
        float low = 10.0f;
        float high = -10.0f;
        // The seconds become a frame count at 60 per second, rounded: 1.5 gives int(90.5) = 90
        // frames, 0.5 gives 30.
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i) {
            run.frame();
            low = std::min(low, joint->jointAngle());
            high = std::max(high, joint->jointAngle());
        }
        return {low, high};
    }

    // Built with the fixture, before SetUp runs, so loadLevel always has a harness to load into.
    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Node* wing = nullptr;
    Box2dRevoluteJoint* joint = nullptr;
};

TEST_F(ShowcaseAnimation, TheCaptionNamesTheLevelAndItsKey)
{
    Node* caption = LevelHarness::node("caption");
    ASSERT_NE(caption, nullptr);
    auto* label = caption->getComponent<BitmapFontLabel>();
    ASSERT_NE(label, nullptr);
    const std::string text = label->text();
    EXPECT_NE(text.find("level 44"), std::string::npos) << text;
    EXPECT_NE(text.find("F "), std::string::npos) << text;
    run.frame();
    EXPECT_EQ(run.facesOf("caption").size(), 1u) << "drawn";
}

TEST_F(ShowcaseAnimation, TheWingBeatsThroughItsJointMotorAndFTurnsTheBirdRound)
{
    // The joint must pass 0.35 each way within 1.5 s, so the motor drives a full beat and not
    // merely a drift to one side.
    const auto [low, high] = beat(1.5);
    EXPECT_LT(low, -0.35f) << "down";
    EXPECT_GT(high, 0.35f) << "and up, about the shoulder";
    EXPECT_LT(wing->worldPosition().x, bird->worldPosition().x) << "behind the body, facing right";

    // The key goes down and up before any frame runs, so the press reaches the level as a single
    // tap; the next frame applies the flip.
    run.keyDown(Key::F);
    run.keyUp(Key::F);
    run.frame();
    EXPECT_TRUE(bird->getComponent<AnimationController>()->isFlipped());
    EXPECT_LT(bird->scale().x, 0.0f);
    EXPECT_GT(wing->worldPosition().x, bird->worldPosition().x) << "the wing follows to the other side";
    const auto [flippedLow, flippedHigh] = beat(1.5);
    EXPECT_LT(flippedLow, -0.35f);
    EXPECT_GT(flippedHigh, 0.35f);
    EXPECT_GT(wing->worldPosition().x, bird->worldPosition().x) << "and stays there";
    EXPECT_FLOAT_EQ(joint->lowerLimit(), -0.9f) << "the limits mirrored";
    EXPECT_FLOAT_EQ(joint->upperLimit(), 0.8f);

    run.keyDown(Key::F);
    run.keyUp(Key::F);
    // No extra frame is needed after this second tap, because beat() runs its own 30 frames.
    beat(0.5);
    EXPECT_FALSE(bird->getComponent<AnimationController>()->isFlipped());
    EXPECT_LT(wing->worldPosition().x, bird->worldPosition().x) << "and back";
}

} // namespace
