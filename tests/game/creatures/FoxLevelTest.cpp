// The fox's hollow ("Campaign.sp_karst_hole", level=8) run by the engine's
// frame on the fake clock in a window, the generator seeded: the fox sits by
// its den; the player's bird put down in its notice border and left idle
// makes it steal the shelf's shard, hide it at another bush, come back with
// it, drop it away from that bush and sit facing it; a bird that takes the
// shard first does not make it aim elsewhere.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "creatures/mammal/Fox.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class FoxHollow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::srand(8);
        Singleton<SessionManager>::instance()->init();
        ASSERT_TRUE(run.loadLevel(8u));
        hoopoe = LevelHarness::node("hoopoe");
        fox = LevelHarness::node("fox");
        shelfShard = LevelHarness::node("shardShelf");
        ASSERT_NE(hoopoe, nullptr);
        ASSERT_NE(fox, nullptr) << "the fox sits in its hollow";
        ASSERT_NE(shelfShard, nullptr);
        thief = fox->getComponent<Fox>();
        pilot = fox->getComponent<MammalPilot>();
        grabber = fox->getComponent<Grabber>();
        ASSERT_NE(thief, nullptr);
        ASSERT_NE(grabber, nullptr);
        frames(1.0);
    }
    void TearDown() override
    {
        run.keyUp(Key::D);
        Singleton<SessionManager>::instance()->init();
    }

    void frames(double seconds, const std::function<bool()>& until = {})
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            run.frame();
            if (until && until())
                return;
        }
    }
    // One simulation tick per frame.
    bool ticks(int n, const std::function<bool()>& until)
    {
        for (int i = 0; i < n; ++i) {
            run.frame(1.0 / 300.0);
            if (until())
                return true;
        }
        return false;
    }
    // The bird put down at rest.
    void put(glm::vec2 at)
    {
        auto* body = hoopoe->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->setVelocity(glm::vec2(0.0f));
    }
    std::string state() const
    {
        const char* name = fox->getComponent<MammalStateMachine>()->currentStateName();
        return name ? name : "";
    }
    static Node* bush(const char* name) { return LevelHarness::node(name); }

    LevelHarness run{LevelHarness::Backend::Window};
    Node* hoopoe = nullptr;
    Node* fox = nullptr;
    Node* shelfShard = nullptr;
    Fox* thief = nullptr;
    MammalPilot* pilot = nullptr;
    Grabber* grabber = nullptr;
};

TEST_F(FoxHollow, ItStealsHidesComesBackAndRestsByTheShard)
{
    EXPECT_TRUE(pilot->isSitting()) << "by its den";
    EXPECT_FALSE(thief->active());
    const glm::vec2 den = fox->position();

    // steal: the bird in the border, idle on the hollow's floor.
    put(den + glm::vec2(-25.0f, 6.0f));
    frames(10.0, [&] { return grabber->hasTarget(); });
    ASSERT_TRUE(grabber->hasTarget()) << "within 10 s; fox at " << fox->position().x << " " << fox->position().y
                                      << " state " << state();
    Node* loot = grabber->target()->owner;
    EXPECT_EQ(loot, shelfShard) << "the shard of the last bush that holds one";

    // hide: in the tick it reaches the den's bush both stand at another bush.
    Node* denBush = bush("bushDen");
    ASSERT_NE(denBush, nullptr);
    frames(10.0, [&] { return glm::distance(fox->position(), denBush->position()) < thief->settings().hiddenInBushDistance + 2.0f; });
    ASSERT_TRUE(ticks(600, [&] { return !thief->active(); })) << "fox at " << fox->position().x;
    const char* to = thief->aimedBush();
    ASSERT_NE(to, nullptr);
    Node* hiding = bush(to);
    ASSERT_NE(hiding, nullptr);
    EXPECT_NE(std::string(to), "bushDen");
    EXPECT_FALSE(pilot->isSitting()) << "hidden, not resting";
    EXPECT_NEAR(glm::distance(fox->position(), hiding->position()), 0.0f, 0.05f);
    EXPECT_NEAR(glm::distance(loot->position(), hiding->position()), 0.0f, 0.05f);
    const unsigned hidden = run.engine().tickCount();
    frames(5.0, [&] { return thief->active(); });
    ASSERT_TRUE(thief->active());
    EXPECT_NEAR((run.engine().tickCount() - hidden) / 300.0, thief->settings().respawnDelay, 6.0 / 300.0)
        << "inactive for respawnDelay";
    EXPECT_TRUE(grabber->hasTarget()) << "it takes the shard again";

    // rest: it carries the shard off, drops it and sits facing it.
    frames(15.0, [&] { return pilot->isSitting() && !thief->active(); });
    ASSERT_TRUE(pilot->isSitting());
    EXPECT_FALSE(grabber->hasTarget());
    EXPECT_GE(glm::distance(loot->position(), hiding->position()), 10.0f);
    const float side = loot->position().x - fox->position().x;
    EXPECT_EQ(pilot->forceOrientation(), side > 0.0f ? 1 : -1) << "facing its shard";
}

TEST_F(FoxHollow, ABirdThatTakesTheShardFirstStaysItsTarget)
{
    // snatch back: the bird lands by the shelf's shard, the fox aims at it,
    // the bird takes it (d) and flies off with it.
    put(shelfShard->position() + glm::vec2(3.0f, 3.0f));
    frames(0.5);
    ASSERT_TRUE(thief->playerIsNear());
    ASSERT_STREQ(thief->aimedShard(), "shardShelf");
    run.keyDown(Key::D);
    frames(1.0, [&] { return hoopoe->getComponent<Grabber>()->hasTarget(); });
    ASSERT_EQ(shelfShard->getComponent<Grabable>()->holder(), hoopoe);
    for (int i = 0; i < 60; ++i) {
        run.frame();
        if (grabber->hasTarget())
            break;
        EXPECT_STREQ(thief->aimedShard(), "shardShelf");
        if (pilot->walkDirection() != 0)
            EXPECT_EQ(pilot->walkDirection(), shelfShard->position().x < fox->position().x ? -1 : 1);
    }
}

} // namespace
