// The movers showcase, as `level=47` opens it, run by the engine's frame: the
// shuttling platform with its crate, the pushed block and its follower, the
// zone telling the balls, the path finder sent searching across the maze,
// the seeker walking its route, and the pause that stops every move.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dManager.h"
#include "components/box2d/CollisionGrid.h"
#include "components/logic/Pathfinder.h"
#include "components/spatial/Move.h"
#include "core/EventManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

// Each test starts from a freshly loaded copy of the level with one frame already run, so node
// positions are the ones the level's first tick sets, not the raw file values.
class ShowcaseMovement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Showcase.movement"));
        ASSERT_NE(LevelHarness::node("platform"), nullptr);
        run.frame();
    }

    // Frames of 1/60 s for the seconds given.
    void seconds(double s)
    {
        // Rounds to the nearest frame count: 0.6 s gives int(36.5) = 36 frames, and 0.1 s gives
        // int(6.5) = 6.
        for (int i = 0, n = int(s * 60.0 + 0.5); i < n; ++i)
            run.frame();
    }
    static glm::vec2 at(const char* node) { return LevelHarness::node(node)->position(); }

    // The recording backend runs frames without opening a window, so these tests need no display.
    LevelHarness run{LevelHarness::Backend::Recording};
};

// Watched over two cycles of 14 units at 6 per second each way.
TEST_F(ShowcaseMovement, ThePlatformShuttlesAndFlipsWithItsCrate)
{
    const float startY = at("platform").y;
    float lowest = 1e9f, highest = -1e9f, crateOff = 0.0f;
    bool flipped = false, unflippedAgain = false;
    // 600 frames are 10 s. Each 14-unit leg at 6 per second takes about 2.33 s, so two full cycles
    // (about 9.33 s) fit.
    for (int i = 0; i < 60 * 10; ++i) {
        run.frame();
        const glm::vec2 p = at("platform");
        lowest = std::min(lowest, p.x);
        highest = std::max(highest, p.x);
        // Exact equality: the platform may move only along x.
        EXPECT_EQ(p.y, startY);
        const float sx = LevelHarness::node("platform")->scale().x;
        flipped = flipped || sx < 0.0f;
        // This latches only once a positive scale follows a negative one, so the platform must
        // flip back, not just start out flipped.
        unflippedAgain = unflippedAgain || (flipped && sx > 0.0f);
        // The crate follows at the next tick: a frame's travel at most.
        crateOff = std::max(crateOff, glm::distance(at("platformCrate"), p + glm::vec2(0.0f, 1.5f)));
    }
    // The span from -18 to -4 is the 14 units of travel.
    EXPECT_NEAR(lowest, -18.0f, 0.2f);
    EXPECT_NEAR(highest, -4.0f, 0.2f);
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(unflippedAgain);
    // One frame's travel is 6/60 = 0.1 units, so a lag of a tick stays well under 0.25.
    EXPECT_LT(crateOff, 0.25f);
}

// The keys' button nodes raise these events; the test raises them itself.
TEST_F(ShowcaseMovement, EachPushMovesTheBlockAndTheFollowerRunsBetweenItsKeys)
{
    EventManager* events = Singleton<EventManager>::instance();
    const glm::vec2 block = at("block");
    const glm::vec2 follower = at("follower");
    events->emitEvent("pushKey", "pressed", nullptr);
    // 0.6 s lets each 3-unit push finish before the next starts.
    seconds(0.6);
    events->emitEvent("pushKey", "pressed", nullptr);
    seconds(0.6);
    EXPECT_NEAR(at("block").x, block.x + 6.0f, 0.01f) << "two pushes of 3";
    // Exact equality: the follower must not have moved at all, not even by rounding.
    EXPECT_EQ(at("follower"), follower) << "waits for its key";

    events->emitEvent("followKey", "pressed", nullptr);
    seconds(0.1);
    // After 0.1 s the follower sits on the block's x and 2.5 below it.
    EXPECT_NEAR(at("follower").x, at("block").x, 0.01f);
    EXPECT_NEAR(at("follower").y, at("block").y - 2.5f, 0.01f);
    events->emitEvent("stopKey", "pressed", nullptr);
    const glm::vec2 left = at("follower");
    // The block moves again after the stop, but the follower must not follow it.
    events->emitEvent("pushKey", "pressed", nullptr);
    seconds(1.0);
    EXPECT_EQ(at("follower"), left) << "stopped";
}

TEST_F(ShowcaseMovement, TheZoneTellsEachBallThatEntersAndLeaves)
{
    // The counters ignore the event's payload and only count calls, one struct per node.
    struct Count {
        int on = 0;
        int off = 0;
        int stays = 0;
        void lightOn(void*) { ++on; }
        void lightOff(void*) { ++off; }
        void glowing(void*) { ++stays; }
    } ball1, ball2, zone;
    EventManager* events = Singleton<EventManager>::instance();
    for (auto [node, count] : {std::pair{"ball1", &ball1}, std::pair{"ball2", &ball2}, std::pair{"zone", &zone}}) {
        events->getEvent(node, "lightOn")->connectMethod<Count, &Count::lightOn>(count);
        events->getEvent(node, "lightOff")->connectMethod<Count, &Count::lightOff>(count);
        events->getEvent(node, "glowing")->connectMethod<Count, &Count::glowing>(count);
    }
    seconds(5.0);
    for (const Count* ball : {&ball1, &ball2}) {
        EXPECT_GE(ball->on, 1);
        EXPECT_GE(ball->off, 1);
        // `on` may exceed `off` by one, because a ball can still be inside the zone when the 5 s
        // end.
        EXPECT_LE(ball->on - ball->off, 1);
        // 5 s is 300 frames, so more than 100 of them must find the ball inside the zone.
        EXPECT_GT(ball->stays, 100) << "a notice every tick inside";
    }
    EXPECT_EQ(zone.on + zone.off + zone.stays, 0) << "the zone itself hears nothing";
}

TEST_F(ShowcaseMovement, ThePathFinderFindsWayPointsAroundTheMaze)
{
    auto* seeker = LevelHarness::node("seeker")->getComponent<Pathfinder>();
    auto* grid = LevelHarness::node("collisionGrid")->getComponent<CollisionGrid>();
    ASSERT_NE(seeker, nullptr);
    ASSERT_NE(grid, nullptr);
    // A cost of 255 marks a blocked cell, so this checks that the grid knows the maze's wall
    // before the search.
    EXPECT_EQ(grid->cellAt(grid->gridPoint(glm::vec2(-6.0f, -9.5f))).cost, 255u) << "a maze wall";
    seeker->setFromPosition(glm::vec2(-16.0f, -9.0f));
    seeker->setToPosition(glm::vec2(16.0f, -9.0f));
    seeker->findPath();
    // The search runs across frames. It gets at most 120 frames (2 s), and the loop leaves early
    // once it stops searching.
    for (int i = 0; i < 120 && seeker->searching(); ++i)
        run.frame();
    ASSERT_FALSE(seeker->searching());
    ASSERT_TRUE(seeker->found());
    const auto& way = seeker->wayPoints();
    ASSERT_GT(way.size(), 2u);
    // The tolerance admits a final x from 15.9 to 17.1, which includes the requested 16.
    EXPECT_NEAR(way.back().x, 16.5f, 0.6f);
    float highest = -100.0f;
    for (glm::vec2 p : way) {
        EXPECT_LT(grid->cellAt(grid->gridPoint(p)).cost, 255u) << p.x << ", " << p.y << " is blocked";
        highest = std::max(highest, p.y);
    }
    // The start and the goal both lie at y = -9, so a highest point above -4 means the route
    // climbed over the bar.
    EXPECT_GT(highest, -4.0f) << "over the maze's bar";
}

// The seeker walks its route over the maze to the right and back without
// crossing a wall's cell; the level's own "no gravity" holds.
TEST_F(ShowcaseMovement, TheSeekerWalksOverTheMazeAndBack)
{
    EXPECT_EQ(Singleton<Box2dManager>::instance()->gravity(), glm::vec2(0.0f, 0.0f)) << "the level's gravity";
    auto* grid = LevelHarness::node("collisionGrid")->getComponent<CollisionGrid>();
    ASSERT_NE(grid, nullptr);
    const glm::vec2 start = at("seeker");
    float rightmost = start.x, highest = start.y;
    bool backLeft = false;
    // This allows at most 2400 frames (40 s) and ends as soon as the return is seen.
    for (int i = 0; i < 60 * 40 && !backLeft; ++i) {
        run.frame();
        const glm::vec2 p = at("seeker");
        EXPECT_LT(grid->cellAt(grid->gridPoint(p)).cost, 255u) << "in a wall at " << p.x << ", " << p.y;
        rightmost = std::max(rightmost, p.x);
        highest = std::max(highest, p.y);
        // This holds only after the seeker has been past x = 14 and is then back below -14.
        backLeft = rightmost > 14.0f && p.x < -14.0f;
    }
    EXPECT_GT(rightmost, 14.0f) << "it reached the right of the maze";
    EXPECT_GT(highest, -4.0f) << "over the maze's bar";
    EXPECT_TRUE(backLeft) << "and came back";
}

TEST_F(ShowcaseMovement, PauseStopsEveryMove)
{
    seconds(0.5);
    run.keyDown(Key::P);
    run.keyUp(Key::P);
    // The press and release are applied on this frame, so the positions recorded next are already
    // paused ones.
    run.frame();
    const glm::vec2 platform = at("platform");
    const glm::vec2 ball = at("ball1");
    seconds(1.0);
    EXPECT_EQ(at("platform"), platform);
    EXPECT_EQ(at("ball1"), ball);
    run.keyDown(Key::P);
    run.keyUp(Key::P);
    seconds(0.5);
    // After the second press, half a second must move the platform again.
    EXPECT_NE(at("platform"), platform);
}

} // namespace
