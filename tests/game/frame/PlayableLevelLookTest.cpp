// The bird as a player sees it, in a window on the fake clock with keys as
// the window raises them: drawn upright with its beak first whichever way it
// flies, idles, dives and lands, also once a dive is over; facing into the level when it arrives through an
// exit, so that a flap carries it away from the exit; and its off-screen
// indicator shown only while no part of it is in a view, in one view and in
// two.
#include "support/LevelHarness.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/PlayableCharacter.h"
#include "components/spatial/AnimationController.h"
#include "core/gameManagement/LevelState.h"
#include "frame/MatchLevel.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "life/IndicatePosition.h"
#include "session/SessionManager.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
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

// The flight course (level=15), played with the keyboard: its bird, or null.
Node* openFlightCourse(LevelHarness& run)
{
    run.plugKeyboardPad();
    return run.loadLevel(15u) ? LevelHarness::node("hoopoe") : nullptr;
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
    Node* bird = openFlightCourse(run);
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

// Steered straight down onto flat ground with Down alone, the bird lands
// head first; on the ground it stands up the way it faced.
TEST_P(PlayableLevelLook, SteeredStraightDownItLandsHeadFirstAndStandsUpTheWayItFaced)
{
    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = openFlightCourse(run);
    ASSERT_NE(bird, nullptr);
    frames(run, 0.5);
    const Heading heading = GetParam();
    run.keyDown(Key::Right);
    for (int i = 0; i < 5 * 60 && bird->worldPosition().x < heading.turnAt; ++i)
        run.frame();
    run.keyUp(Key::Right);
    run.keyDown(heading.key);
    frames(run, 0.6);
    run.keyUp(heading.key);
    run.keyDown(Key::Down);
    bool landed = false;
    float steepest = 1.0f;
    for (int i = 0; i < 6 * 60 && !landed; ++i) {
        run.frame();
        steepest = std::min(steepest, std::fabs(glm::normalize(glm::vec2(bird->transformation()[0])).x));
        landed = std::string(stateOf(bird)) == "idleGround";
    }
    ASSERT_TRUE(landed) << stateOf(bird) << " at " << bird->worldPosition().x << ", " << bird->worldPosition().y;
    EXPECT_LT(steepest, 0.2f) << "it flew down head first";
    run.keyUp(Key::Down);
    frames(run, 1.5);
    EXPECT_STREQ(stateOf(bird), "idleGround");
    EXPECT_TRUE(uprightFacing(bird, heading.side)) << "standing on the ground";
}

INSTANTIATE_TEST_SUITE_P(Headings, PlayableLevelLook,
                         ::testing::Values(Heading{"left", Key::Left, -1.0f, 10.0f},
                                           Heading{"right", Key::Right, 1.0f, -80.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A dive ended ----

struct DiveEnd {
    const char* name;
    Key::Code key;
    float side;
    float turnAt;  // where it takes that way
    bool toGround; // the dive ends on the ground, else in the air
};

class PlayableLevelDiveEnd : public ::testing::TestWithParam<DiveEnd> {};

// The flight course (level=15): climbed and flown the way of the case, the
// bird dives; let go in the air it idles, or once on the ground it stands,
// in the pose it dove in: upright, its beak the way it went, turned round or
// not, and not swung over onto its back.
TEST_P(PlayableLevelDiveEnd, AfterADiveTheBirdIdlesOrStandsUprightBeakFirst)
{
    const DiveEnd dive = GetParam();
    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = openFlightCourse(run);
    ASSERT_NE(bird, nullptr);
    frames(run, 0.5);
    run.keyDown(Key::Right);
    for (int i = 0; i < 5 * 60 && bird->worldPosition().x < dive.turnAt; ++i)
        run.frame();
    run.keyUp(Key::Right);
    auto flaps = [&](int n) {
        for (int i = 0; i < n; ++i) {
            run.keyDown(Key::Space);
            frames(run, 0.1);
            run.keyUp(Key::Space);
            frames(run, 0.3);
        }
    };
    run.keyDown(Key::Up);
    flaps(4);
    run.keyUp(Key::Up);
    run.keyDown(dive.key);
    flaps(3);
    run.keyDown(Key::A);
    frames(run, 0.3);
    ASSERT_STREQ(stateOf(bird), "nosedive");
    if (dive.toGround) {
        for (int i = 0; i < 5 * 60 && std::string(stateOf(bird)) == "nosedive"; ++i)
            run.frame();
        ASSERT_STREQ(stateOf(bird), "springLocked") << "at " << bird->worldPosition().x;
    } else {
        frames(run, 0.5);
    }
    run.keyUp(Key::A);
    run.keyUp(dive.key);
    frames(run, 0.5);
    EXPECT_STREQ(stateOf(bird), dive.toGround ? "idleGround" : "idleAir");
    // Its pose may still be the dive's, steep, but not turned over or tail first.
    int over = 0;
    frames(run, 1.5, [&] {
        const glm::mat3x2& drawn = bird->transformation();
        const glm::vec2 head = bird->getChildByPath("head")->worldPosition() - bird->worldPosition();
        over += drawn[1].y < 0.25f || drawn[0].x * dive.side < 0.25f || head.x * dive.side < 0.0f;
    });
    EXPECT_EQ(over, 0) << "frames drawn turned over or tail first; now " << uprightFacing(bird, dive.side).message();
    if (dive.toGround) {
        EXPECT_TRUE(uprightFacing(bird, dive.side)) << "standing";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayableLevelDiveEnd,
                         ::testing::Values(DiveEnd{"leftInTheAir", Key::Left, -1.0f, 10.0f, false},
                                           DiveEnd{"rightInTheAir", Key::Right, 1.0f, -80.0f, false},
                                           DiveEnd{"leftOnTheGround", Key::Left, -1.0f, 60.0f, true},
                                           DiveEnd{"rightOnTheGround", Key::Right, 1.0f, -80.0f, true}),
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
    Singleton<SessionManager>::instance()->init();
}

INSTANTIATE_TEST_SUITE_P(Exits, PlayableLevelArrival,
                         ::testing::Values(Arrival{"fromNatureFacingLeft", 16u, 1u, -1.0f},
                                           Arrival{"fromFlightFacingRight", 15u, 1u, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The off-screen indicator ----

// Every frame: the bird wholly inside a view may show no indicator, one
// wholly outside every view must show it (a frame after it left).
class IndicatorWatch {
public:
    IndicatorWatch(Node* bird)
        : m_bird(bird)
        , m_indicate(bird->getComponent<IndicatePosition>())
    {
    }
    bool ready() const { return m_indicate && m_indicate->indicator(); }

    void check()
    {
        const Node::Box& box = m_bird->boundingBox();
        bool inside = false;
        bool touching = false;
        for (const Camera2D* view : Singleton<RenderManager>::instance()->activeCameras()) {
            inside = inside || view->boundingBox().contains(box);
            touching = touching || view->boundingBox().intersects(box);
        }
        const bool shown = m_indicate->indicator()->active();
        if (inside) {
            ++inView;
            shownInView += shown;
        }
        if (!touching) {
            if (m_outBefore && !m_bird->getComponent<PlayableCharacter>()->isDead()) {
                ++outOfView;
                hiddenOutOfView += !shown;
            }
            m_outBefore = true;
        } else {
            m_outBefore = false;
        }
    }

    int inView = 0;
    int shownInView = 0;
    int outOfView = 0;
    int hiddenOutOfView = 0;

private:
    Node* m_bird;
    IndicatePosition* m_indicate;
    bool m_outBefore = false;
};

// The flight course (level=15): the bird, killed where it is seen (Alt+Up,
// the jump to the next spawn point) and released at its start in view, shows
// no indicator; climbed out over the view's top it is pointed at, and
// dropped back in view the indicator goes.
TEST(PlayableLevelIndicator, OneViewShowsItOnlyWhileTheBirdIsOutAlsoAfterARespawnInView)
{
    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = openFlightCourse(run);
    ASSERT_NE(bird, nullptr);
    IndicatorWatch watch(bird);
    ASSERT_TRUE(watch.ready());
    auto check = [&] { watch.check(); };
    frames(run, 1.0, check);

    auto* character = bird->getComponent<PlayableCharacter>();
    run.keyDown(Key::Up, false, true);
    run.frame();
    run.keyUp(Key::Up, false, true);
    bool died = character->isDead();
    for (int i = 0; i < 3 * 60 && (!died || character->isDead()); ++i) {
        run.frame();
        died = died || character->isDead();
    }
    ASSERT_TRUE(died);
    ASSERT_FALSE(character->isDead()) << "released again";
    frames(run, 2.0, check);
    EXPECT_GT(watch.inView, 100);
    EXPECT_EQ(watch.shownInView, 0) << "frames with the indicator beside the bird in view";

    // Up over the top of the view, flapping.
    run.keyDown(Key::Up);
    for (int i = 0; i < 15 * 60 && watch.outOfView < 30; ++i) {
        run.keyDown(Key::Space);
        frames(run, 0.1, check);
        run.keyUp(Key::Space);
        frames(run, 0.4, check);
    }
    run.keyUp(Key::Up);
    ASSERT_GE(watch.outOfView, 30) << "the bird left the view at " << bird->worldPosition().y;
    EXPECT_EQ(watch.hiddenOutOfView, 0) << "frames with the bird out and no indicator";
    // Down into view again.
    run.keyDown(Key::Down);
    const int before = watch.inView;
    for (int i = 0; i < 10 * 60 && watch.inView < before + 60; ++i)
        frames(run, 1.0 / 60.0, check);
    run.keyUp(Key::Down);
    EXPECT_GE(watch.inView, before + 60) << "back in view";
    EXPECT_EQ(watch.shownInView, 0);
}

// The flight course (level=15): flown out past the view's left edge, turned
// round, the bird is pointed at by the drop's tip, the head inside drawn
// upright: the rig's mirror is no part of the marker in the view's pixels.
TEST(PlayableLevelIndicator, ABirdTurnedRoundIsPointedAtAndItsHeadStandsUpright)
{
    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = openFlightCourse(run);
    ASSERT_NE(bird, nullptr);
    IndicatorWatch watch(bird);
    ASSERT_TRUE(watch.ready());
    auto* indicate = bird->getComponent<IndicatePosition>();
    Node* marker = indicate->indicator();
    frames(run, 0.5);
    run.keyDown(Key::Left);
    // A flap now and then keeps it up, until it has been out for a few frames.
    for (int i = 0; i < 8 * 60 && !(watch.outOfView >= 3 && marker->active()); ++i) {
        if (i % 24 == 0)
            run.keyDown(Key::Space);
        else if (i % 24 == 6)
            run.keyUp(Key::Space);
        run.frame();
        watch.check();
    }
    run.keyUp(Key::Space);
    run.keyUp(Key::Left);
    ASSERT_GE(watch.outOfView, 3) << "the bird left the view at " << bird->worldPosition().x;
    ASSERT_TRUE(marker->active());
    ASSERT_TRUE(bird->getComponent<AnimationController>()->isFlipped()) << "turned round";
    const Camera2D* view = Singleton<RenderManager>::instance()->activeCameras().front();
    const glm::vec2 toBird = glm::normalize(bird->worldPosition() - view->position());
    const glm::mat3x2& drop = marker->transformation();
    EXPECT_GT(glm::dot(glm::normalize(glm::vec2(drop[1])), toBird), 0.9f)
        << "the tip along (" << drop[1].x << ", " << drop[1].y << "), the bird toward (" << toBird.x << ", "
        << toBird.y << ")";
    EXPECT_GT(drop[0].x * drop[1].y - drop[0].y * drop[1].x, 0.0f) << "the drop mirrored";
    const glm::mat3x2& head = marker->getChildByPath("content")->transformation();
    EXPECT_GT(head[0].x, 0.0f) << "the head mirrored";
    EXPECT_GT(head[1].y, 0.0f) << "the head upside down";
}

// The petrify round on four stones (level=21) draws two views side by side:
// the keyboard's bird shows no indicator while either view holds it, and
// one once it has climbed out of both.
TEST(PlayableLevelIndicator, TwoViewsShowItOnlyWhileTheBirdIsOutOfBoth)
{
    Singleton<SessionManager>::instance()->init();
    LevelHarness run{LevelHarness::Backend::Window};
    run.plugKeyboardPad();
    ASSERT_TRUE(run.loadLevel(21u));
    run.frame();
    ASSERT_EQ(Singleton<RenderManager>::instance()->activeCameras().size(), 2u);
    auto* level = dynamic_cast<MatchLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->roundBirds.empty());
    Node* bird = nullptr;
    for (PlayableCharacter* each : level->roundBirds)
        if (each->playerID() == 0)
            bird = each->owner;
    ASSERT_NE(bird, nullptr);
    IndicatorWatch watch(bird);
    ASSERT_TRUE(watch.ready());
    auto check = [&] { watch.check(); };
    frames(run, 1.0, check);

    run.keyDown(Key::Up);
    for (int i = 0; i < 15 * 60 && watch.outOfView < 30; ++i) {
        run.keyDown(Key::Space);
        frames(run, 0.1, check);
        run.keyUp(Key::Space);
        frames(run, 0.4, check);
    }
    run.keyUp(Key::Up);
    EXPECT_GT(watch.inView, 30);
    ASSERT_GE(watch.outOfView, 30) << "the bird left both views at " << bird->worldPosition().y;
    EXPECT_EQ(watch.hiddenOutOfView, 0) << "frames with the bird out of both and no indicator";
    EXPECT_EQ(watch.shownInView, 0) << "frames with the indicator while a view held the bird";
    Singleton<SessionManager>::instance()->init();
}

} // namespace

