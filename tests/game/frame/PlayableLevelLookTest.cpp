// The bird as a player sees it, in a window on the fake clock with keys as
// the window raises them: drawn upright with its beak first whichever way it
// flies, idles, dives and lands; facing into the level when it arrives through
// an exit, so that a flap carries it away from the exit.
#include "support/LevelHarness.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/BirdStateMachine.h"
#include "core/gameManagement/LevelState.h"
#include "session/SessionManager.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <functional>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

uint32_t levelIndex()
{
    const LevelState* current = Singleton<GameStateManager>::instance()->currentLevel();
    return current ? current->levelIndex : ~0u;
}

void frames(LevelHarness& run, double seconds, const std::function<void()>& probe = {})
{
    for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
        run.frame();
        if (probe)
            probe();
    }
}

const char* stateOf(Node* bird)
{
    const char* name = bird->getComponent<BirdStateMachine>()->currentStateName();
    return name ? name : "";
}

// Drawn upright with the beak toward the side (-1 left, +1 right): the
// picture's up axis points up, its forward axis and its head to that side.
// The tilt allows for a climb, a glide down or a slope underfoot.
::testing::AssertionResult uprightFacing(Node* bird, float side)
{
    const glm::mat3x2& drawn = bird->transformation();
    const glm::vec2 forward = glm::normalize(glm::vec2(drawn[0]));
    const glm::vec2 up = glm::normalize(glm::vec2(drawn[1]));
    const glm::vec2 head = bird->getChildByPath("head")->worldPosition() - bird->worldPosition();
    if (up.y > 0.5f && forward.x * side > 0.5f && head.x * side > 2.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "in " << stateOf(bird) << ": forward (" << forward.x << ", " << forward.y
                                         << "), up (" << up.x << ", " << up.y << "), head at (" << head.x << ", "
                                         << head.y << ") from the centre";
}

struct Heading {
    const char* name;
    Key::Code key;
    float side;
    float turnAt; // where it takes that way: the course's ground runs from -140 to 140
};

class PlayableLevelLook : public ::testing::TestWithParam<Heading> {};

// The flight course's bird (level=15), flown right to where there is ground
// on either side to land on, then the way of the case: in flight, idling in
// the air, diving and landed it is drawn upright, its beak the way it went.
TEST_P(PlayableLevelLook, FlownEitherWayTheBirdIsUprightBeakFirstFlyingIdlingDivingAndLanded)
{
    LevelHarness run{LevelHarness::Backend::Window};
    run.plugKeyboardPad();
    ASSERT_TRUE(run.loadLevel(15u));
    Node* bird = LevelHarness::node("hoopoe");
    ASSERT_NE(bird, nullptr);
    frames(run, 0.5);
    run.keyDown(Key::Right);
    for (int i = 0; i < 5 * 60 && bird->worldPosition().x < GetParam().turnAt; ++i)
        run.frame();
    run.keyUp(Key::Right);
    ASSERT_GE(bird->worldPosition().x, GetParam().turnAt);

    const Heading heading = GetParam();
    run.keyDown(heading.key);
    frames(run, 1.0); // turned round, the body past vertical
    int tilted = 0;
    frames(run, 0.5, [&] { tilted += !uprightFacing(bird, heading.side); });
    EXPECT_EQ(tilted, 0) << "frames drawn otherwise in flight; now " << uprightFacing(bird, heading.side).message();
    run.keyUp(heading.key);
    frames(run, 1.0, [&] { tilted += !uprightFacing(bird, heading.side); });
    EXPECT_EQ(tilted, 0) << "frames drawn otherwise idling; now " << uprightFacing(bird, heading.side).message();

    // Flying on, then diving: however its posture swings about the fall, the
    // bird is not turned over and does not lead with its tail.
    run.keyDown(heading.key);
    frames(run, 0.5);
    run.keyDown(Key::A);
    int over = 0;
    frames(run, 0.8, [&] {
        const glm::mat3x2& drawn = bird->transformation();
        over += drawn[1].y < -0.25f || drawn[0].x * heading.side < -0.25f;
    });
    EXPECT_STREQ(stateOf(bird), "nosedive");
    EXPECT_EQ(over, 0) << "frames of the dive drawn turned over or tail first";
    run.keyUp(Key::A);

    run.keyDown(Key::Down);
    bool landed = false;
    for (int i = 0; i < 6 * 60 && !landed; ++i) {
        run.frame();
        const std::string state = stateOf(bird);
        landed = state == "idleGround" || state == "springLocked";
    }
    run.keyUp(Key::Down);
    run.keyUp(heading.key);
    ASSERT_TRUE(landed) << stateOf(bird) << " at " << bird->worldPosition().x << ", " << bird->worldPosition().y;
    frames(run, 1.0);
    EXPECT_STREQ(stateOf(bird), "idleGround");
    EXPECT_TRUE(uprightFacing(bird, heading.side)) << "landed";
}

INSTANTIATE_TEST_SUITE_P(Headings, PlayableLevelLook,
                         ::testing::Values(Heading{"left", Key::Left, -1.0f, 10.0f},
                                           Heading{"right", Key::Right, 1.0f, -80.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Arriving through an exit ----

struct Arrival {
    const char* name;
    uint32_t from;   // the level flown out of, to the right
    uint32_t into;   // the level its exit leads to
    float side;      // the way into that level from the arrival point
};

class PlayableLevelArrival : public ::testing::TestWithParam<Arrival> {};

// Flown out through the exit on the right of a tutorial area (at x 128),
// the last stretch with flaps alone, the bird comes out beside the pedestal
// level's way back (level=1); one flap and nothing else carries it into the
// level, away from the exit it came out of.
TEST_P(PlayableLevelArrival, OneFlapAtOnceCarriesTheArrivedBirdIntoTheLevel)
{
    Singleton<SessionManager>::instance()->init();
    const Arrival arrival = GetParam();
    LevelHarness run{LevelHarness::Backend::Window};
    run.plugKeyboardPad();
    ASSERT_TRUE(run.loadLevel(arrival.from));
    Node* leaving = LevelHarness::node("hoopoe");
    ASSERT_NE(leaving, nullptr);
    frames(run, 0.5);
    run.keyDown(Key::Right);
    for (int i = 0; i < 10 * 60 && leaving->worldPosition().x < 100.0f; ++i) {
        // A flap now and then keeps it up.
        if (i % 30 == 0)
            run.keyDown(Key::Space);
        else if (i % 30 == 6)
            run.keyUp(Key::Space);
        run.frame();
    }
    run.keyUp(Key::Right);
    for (int i = 0; i < 10 * 60 && levelIndex() == arrival.from; ++i) {
        if (i % 30 == 0)
            run.keyDown(Key::Space);
        else if (i % 30 == 2)
            run.keyUp(Key::Space);
        run.frame();
    }
    ASSERT_EQ(levelIndex(), arrival.into) << "through the exit";
    Node* bird = LevelHarness::node("hoopoe");
    ASSERT_NE(bird, nullptr);
    EXPECT_TRUE(uprightFacing(bird, arrival.side)) << "as it arrives";
    EXPECT_GT(bird->getComponent<BirdFlyingMovement>()->heading().x * arrival.side, 0.99f) << "its flight too";

    run.keyUp(Key::Space);
    run.frame();
    const float start = bird->worldPosition().x;
    run.keyDown(Key::Space);
    frames(run, 0.1);
    run.keyUp(Key::Space);
    frames(run, 1.5);
    EXPECT_EQ(levelIndex(), arrival.into) << "not back through the exit";
    EXPECT_GT((bird->worldPosition().x - start) * arrival.side, 4.0f)
        << "from " << start << " to " << bird->worldPosition().x;
    EXPECT_TRUE(uprightFacing(bird, arrival.side)) << "after the flap";
    Singleton<SessionManager>::instance()->init();
}

INSTANTIATE_TEST_SUITE_P(Exits, PlayableLevelArrival,
                         ::testing::Values(Arrival{"fromNatureFacingLeft", 16u, 1u, -1.0f},
                                           Arrival{"fromFlightFacingRight", 15u, 1u, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
