// The wind in the flight course ("Campaign.test_flight", level=23), run by
// the engine's frame on the fake clock: the bird and the balloons carried
// by it, streaks riding into view and leaves up the updraft.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/ForceGrid.h"
#include "graphics/Camera2D.h"
#include "grab/Grabable.h"
#include "graphics/RenderManager.h"
#include "wind/CarriedByWind.h"
#include "wind/ForceGridWindMovement.h"
#include "wind/WindFollowerManager.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class WindLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(23u));
        camera = Singleton<RenderManager>::instance()->getCamera("camera1");
        ASSERT_NE(camera, nullptr);
        Node* field = LevelHarness::node("forceGrid");
        ASSERT_NE(field, nullptr);
        grid = field->getComponent<ForceGrid>();
        ASSERT_NE(grid, nullptr);
    }
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // The bird's whole rig moved to a place, its root at rest.
    void place(Node* node, glm::vec2 at)
    {
        Box2dBody* body = node->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Camera2D* camera = nullptr;
    ForceGrid* grid = nullptr;
};

TEST_F(WindLevel, LeftAloneTheBirdDriftsWithTheSideWindAndHardlyMovesSidewaysInStillAir)
{
    Node* bird = LevelHarness::node("hoopoe");
    ASSERT_NE(bird, nullptr);
    struct Case {
        const char* name;
        glm::vec2 at;
        float least;
        float most;
    };
    // The side wind blows west (-x): downwind is to the left.
    const Case cases[] = {{"side wind", {60.0f, 45.0f}, 5.0f, 1e9f}, {"still air", {0.0f, 45.0f}, -1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(grid->getForceAt(c.at, staticForce).x, c.least > 0.0f ? -8.0f : 0.0f);
        place(bird, c.at);
        run.frame();
        const glm::vec2 from = bird->worldPosition();
        seconds(3.0);
        const float downwind = from.x - bird->worldPosition().x;
        EXPECT_GE(downwind, c.least);
        EXPECT_LE(downwind, c.most);
        // The bird measures the wind; its flight applies it.
        glm::vec2 felt{1.0f, 1.0f};
        ASSERT_TRUE(bird->getPropertyValue("CarriedByWind", "appliedForce", &felt));
        EXPECT_EQ(felt.x, c.least > 0.0f ? -8.0f : 0.0f);
    }
}

TEST_F(WindLevel, BalloonsDriftDownwindAndRiseInTheUpdraft)
{
    Node* side = LevelHarness::node("balloon1");
    Node* lifted = LevelHarness::node("balloon4");
    ASSERT_NE(side, nullptr);
    ASSERT_NE(lifted, nullptr);
    const glm::vec2 sideFrom = side->worldPosition();
    const glm::vec2 liftedFrom = lifted->worldPosition();
    seconds(3.0);
    EXPECT_LT(side->worldPosition().x, sideFrom.x - 5.0f);
    EXPECT_GT(lifted->worldPosition().y, liftedFrom.y + 2.0f);
    EXPECT_NE(side->getComponent<CarriedByWind>()->appliedForce(), glm::vec2(0.0f));
}

// Every streak jumps within ten seconds, each time onto a place outside the
// view whose wind lies in its band and blows toward the view.
TEST_F(WindLevel, StreaksComeBackOutsideTheViewWhereTheWindBlowsIntoIt)
{
    Node* node = LevelHarness::node("windStreaks");
    ASSERT_NE(node, nullptr);
    auto* manager = node->getComponent<WindFollowerManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->followerCount(), 30u);
    std::vector<uint32_t> seen(30, 0);
    std::vector<uint32_t> first(30, 0);
    auto check = [&](std::size_t i, ForceGridWindMovement* streak) {
        const glm::vec2 p = streak->lastJumpPosition();
        const Node::Box view = camera->boundingBox();
        EXPECT_FALSE(p.x > view.x0 && p.x < view.x1 && p.y > view.y0 && p.y < view.y1)
            << "streak " << i << " at " << p.x << ", " << p.y;
        const glm::vec2 wind = grid->getForceAt(p, combinedForce);
        const float strength = glm::length(wind);
        EXPECT_GE(strength, streak->requiredForce().x);
        EXPECT_LE(strength, streak->requiredForce().y);
        const glm::vec2 centre((view.x0 + view.x1) * 0.5f, (view.y0 + view.y1) * 0.5f);
        EXPECT_LE(glm::dot(glm::normalize(p - centre), wind / strength), -0.8f) << "streak " << i;
    };
    for (std::size_t i = 0; i < 30; ++i) {
        ForceGridWindMovement* streak = manager->movement(i);
        ASSERT_NE(streak, nullptr);
        first[i] = seen[i] = streak->jumpCount();
        if (seen[i] > 0)
            check(i, streak);
    }
    for (int frame = 0; frame < 600; ++frame) {
        run.frame();
        for (std::size_t i = 0; i < 30; ++i) {
            ForceGridWindMovement* streak = manager->movement(i);
            if (streak->jumpCount() != seen[i]) {
                seen[i] = streak->jumpCount();
                check(i, streak);
            }
        }
    }
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_GT(seen[i], first[i]) << "streak " << i << " has jumped";
}

// The leaves start where the updraft is, inside their manager's box.
TEST_F(WindLevel, LeavesWhirlInsideTheUpdraftsBox)
{
    Node* node = LevelHarness::node("leafSwirl");
    ASSERT_NE(node, nullptr);
    auto* manager = node->getComponent<WindFollowerManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_GT(manager->followerCount(), 0u);
    seconds(1.0);
    EXPECT_TRUE(manager->started());
    const Node::Box box = node->boundingBox();
    for (std::size_t i = 0; i < manager->followerCount(); ++i) {
        ForceGridWindMovement* leaf = manager->movement(i);
        ASSERT_NE(leaf, nullptr);
        ASSERT_GE(leaf->jumpCount(), 1u);
        const glm::vec2 p = leaf->lastJumpPosition();
        EXPECT_TRUE(box.contains(p.x, p.y)) << p.x << ", " << p.y;
        EXPECT_GT(glm::length(grid->getForceAt(p, combinedForce)), 0.3f);
    }
}

// The beacon of "test_pedestal" (level=25) hangs on its stone from the
// start: its carrier rests while it is held and wakes when it is let go.
TEST(WindPedestalLevel, TheBeaconsCarrierRestsWhileTheStoneHoldsIt)
{
    LevelHarness run{LevelHarness::Backend::Recording};
    ASSERT_TRUE(run.loadLevel(25u));
    run.frame();
    Node* beacon = LevelHarness::node("beacon");
    ASSERT_NE(beacon, nullptr);
    auto* carrier = beacon->getComponent<CarriedByWind>();
    ASSERT_NE(carrier, nullptr);
    auto* grabable = beacon->getComponentThatImplements<Grabable>();
    ASSERT_NE(grabable, nullptr);
    ASSERT_TRUE(grabable->isGrabbed());
    EXPECT_FALSE(carrier->active());
    grabable->forceRelease(nullptr);
    run.frame();
    EXPECT_FALSE(grabable->isGrabbed());
    EXPECT_TRUE(carrier->active());
}

} // namespace
