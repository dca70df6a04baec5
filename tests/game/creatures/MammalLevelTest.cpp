// The ram's ledge ("Campaign.sp_karst_gaiss", level=11) run by the engine's
// frame on the fake clock, the player's bird placed and held: the ram warns
// and charges at it and knocks it away only while it runs; its charge bursts
// the rock pile west of it and frees the shard inside; its skin plays its
// states; the old owl wakes when the bird comes into its hollow.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "components/logic/Trigger.h"
#include "creatures/Elder.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "creatures/mammal/Crushable.h"

#include "components/spatial/NodeAnimator.h"
#include "life/LifeEvents.h"

#include <box2d/box2d.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Collects the vector carried by each stunByEnvironment event of the bird; fired casts the event
// data to a glm::vec2, so it only fits events whose payload is one.
struct Pushes {
    void fired(void* data) { seen.push_back(*static_cast<glm::vec2*>(data)); }
    std::vector<glm::vec2> seen;
};

// Level 11 with the bird, the ram and the owl found by name; each test moves the bird with hold
// and advances whole frames.
class RamLedge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(11u));
        hoopoe = LevelHarness::node("hoopoe");
        ram = LevelHarness::node("ram");
        owl = LevelHarness::node("elderOwl");
        ASSERT_NE(hoopoe, nullptr);
        ASSERT_NE(ram, nullptr);
        ASSERT_NE(owl, nullptr);
        pilot = ram->getComponent<MammalPilot>();
        ASSERT_NE(pilot, nullptr);
        // pushes is a member of the fixture, so this connection is undone in TearDown before the
        // fixture, and pushes with it, goes away.
        Singleton<EventManager>::instance()
            ->getEvent(hoopoe->pathName(), LifeEvents::stunByEnvironment)
            ->connectMethod<Pushes, &Pushes::fired>(&pushes);
        // The ram settles on its ledge.
        frames(1.0);
    }
    void TearDown() override
    {
        Singleton<EventManager>::instance()->getEvent(hoopoe->pathName(), LifeEvents::stunByEnvironment)->disconnect(&pushes);
    }

    // The bird held at a point relative to the ram (or in the world).
    void hold(glm::vec2 at)
    {
        auto* body = hoopoe->getComponent<Box2dBody>();
        // Called before every frame through frames' callback: position and velocity are reset each
        // time, so gravity and earlier pushes never carry over into the next frame.
        body->setPosition(at);
        body->setVelocity(glm::vec2(0.0f));
    }
    void frames(double seconds, const std::function<void()>& each = {})
    {
        // Rounds to whole 60 Hz frames: 2.0 / 60 gives 2 frames, 1.9 s gives 114, 0.2 s gives 12;
        // each runs before the frame it belongs to.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            if (each)
                each();
            run.frame();
        }
    }
    std::string ramState() const
    {
        // The name can be null; it is returned as "" so comparisons with strings stay valid.
        const char* name = ram->getComponent<MammalStateMachine>()->currentStateName();
        return name ? name : "";
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* hoopoe = nullptr;
    Node* ram = nullptr;
    Node* owl = nullptr;
    MammalPilot* pilot = nullptr;
    Pushes pushes;
};

TEST_F(RamLedge, GrazesThenWarnsAndChargesAtABirdOnItsRight)
{
    EXPECT_EQ(ramState(), "idle");
    EXPECT_FALSE(pilot->isRamming());
    const glm::vec2 spot = ram->position() + glm::vec2(20.0f, 4.0f);
    // Two frames with the bird in view are enough to start the warning, and the ram stays put
    // while it lasts.
    frames(2.0 / 60.0, [&] { hold(spot); });
    EXPECT_TRUE(pilot->isRamming()) << "at once";
    EXPECT_EQ(pilot->walkDirection(), 0);
    std::set<std::string> seen;
    // Together with the two frames above this is just under 2 s, so the charge has not started;
    // seen keeps every state passed through.
    frames(1.9, [&] {
        hold(spot);
        seen.insert(ramState());
    });
    EXPECT_EQ(pilot->walkDirection(), 0);
    EXPECT_TRUE(seen.count("buildupRam"));
    // These 12 frames cross the 2 s mark, so the ram walks right.
    frames(0.2, [&] {
        hold(spot);
        seen.insert(ramState());
    });
    EXPECT_EQ(pilot->walkDirection(), 1) << "charges after 2 s";
    frames(1.0, [&] {
        hold(spot);
        seen.insert(ramState());
    });
    EXPECT_TRUE(seen.count("walk")) << "speeding up";
    EXPECT_TRUE(seen.count("run"));
    // The ram started at spot.x - 20, so this asks for more than 3 units of travel.
    EXPECT_GT(ram->position().x, spot.x - 20.0f + 3.0f) << "it moved towards the bird";
}

TEST_F(RamLedge, KnocksAwayOnlyWhileRunning)
{
    const glm::vec2 notice = ram->position() + glm::vec2(20.0f, 4.0f);
    frames(0.5, [&] { hold(notice); });
    ASSERT_TRUE(pilot->isRamming());
    // Before its head during the warning: nothing.
    frames(0.5, [&] { hold(ram->position() + glm::vec2(3.5f, 0.5f)); });
    EXPECT_TRUE(pushes.seen.empty()) << "no stun while warning";
    frames(0.5, [&] { hold(notice); });
    // With the frames before, the bird has been in view for 2.7 s, past the 2 s warning, so the
    // ram is charging.
    frames(1.2, [&] { hold(ram->position() + glm::vec2(20.0f, 4.0f)); });
    ASSERT_EQ(pilot->walkDirection(), 1);
    frames(0.5, [&] {
        // The bird is held only until the first push, so the velocity the push gives it is not
        // zeroed again.
        if (pushes.seen.empty())
            hold(ram->position() + glm::vec2(3.5f, 0.5f));
    });
    ASSERT_FALSE(pushes.seen.empty());
    // The push is 3 long and points right, away from a ram charging rightwards.
    EXPECT_NEAR(glm::length(pushes.seen.front()), 3.0f, 1e-3f);
    EXPECT_GT(pushes.seen.front().x, 0.0f) << "away from the ram";
}

TEST_F(RamLedge, ItsChargeBurstsTheRockPileAndFreesTheShardItsWay)
{
    Node* pile = LevelHarness::node("rockPile");
    Node* shard = LevelHarness::node("pileShard");
    ASSERT_NE(pile, nullptr);
    ASSERT_NE(shard, nullptr);
    ASSERT_NE(pile->getComponent<Crushable>(), nullptr);
    // The one locked node is the shard, which stays static until the pile breaks.
    EXPECT_EQ(pile->getComponent<Crushable>()->lockedNodes().size(), 1u) << "the shard is walled in";
    b2Body* pileBody = pile->getComponent<Box2dBody>()->body();
    b2Body* shardBody = shard->getComponent<Box2dBody>()->body();
    EXPECT_EQ(shardBody->GetType(), b2_staticBody);
    const float shardX = shard->position().x;
    // The bird beyond the pile draws the ram west, through the pile.
    const glm::vec2 beyond(ram->position().x - 26.0f, ram->position().y + 4.0f);
    // The bird sits 26 west of the ram and more than 4 past the pile, so the charge has to go
    // through the pile.
    ASSERT_LT(beyond.x, pile->position().x - 4.0f);
    frames(2.0, [&] { hold(beyond); });
    EXPECT_TRUE(pileBody->IsEnabled()) << "the warning breaks nothing";
    EXPECT_EQ(pilot->walkDirection(), 0);
    float vx = 0.0f;
    // At most 3 s; the loop stops on the frame the pile's body is disabled, so vx is the shard's
    // velocity right after it was freed.
    for (int i = 0; i < 60 * 3 && pileBody->IsEnabled(); ++i) {
        hold(beyond);
        run.frame();
        vx = shardBody->GetLinearVelocity().x;
    }
    ASSERT_FALSE(pileBody->IsEnabled()) << "the charge bursts the pile";
    EXPECT_EQ(pilot->walkDirection(), -1);
    EXPECT_EQ(shardBody->GetType(), b2_dynamicBody) << "the shard is free";
    EXPECT_LT(vx, 0.0f) << "out the way the ram ran";
    frames(0.5);
    EXPECT_LT(shard->position().x, shardX) << "it flew west";
}

TEST_F(RamLedge, ItsSkinPlaysEachStateAndTheOneShotStatesLastTheirAnimation)
{
    Node* skin = ram->getChildBySymbol(Symbolize("body"), false);
    ASSERT_NE(skin, nullptr);
    auto* animator = skin->getComponent<NodeAnimator>();
    ASSERT_NE(animator, nullptr);
    // The animation name can be null; it becomes "" so find() can be called on it.
    auto playing = [&] { return std::string(animator->currentAnimationName() ? animator->currentAnimationName() : ""); };
    ASSERT_EQ(ramState(), "idle");
    EXPECT_NE(playing().find("idle"), std::string::npos) << playing();
    EXPECT_FALSE(animator->animationFinished()) << "grazing loops";
    // Lying down takes its animation's half second, then it lies.
    pilot->setIsLying(true);
    std::vector<std::string> states;
    int lyingDown = 0;
    frames(1.0, [&] {
        if (states.empty() || states.back() != ramState())
            states.push_back(ramState());
        lyingDown += ramState() == "liedown" ? 1 : 0;
    });
    EXPECT_EQ(states, (std::vector<std::string>{"idle", "liedown", "lie"}));
    // 4 frames at 8 a second is half a second, about 30 frames at 60 a second; up to 3 frames of
    // slack.
    EXPECT_NEAR(lyingDown, 30, 3) << "the one-shot animation's length (4 frames at 8 a second)";
    EXPECT_NE(playing().find("lie"), std::string::npos) << playing();
    pilot->setIsLying(false);
    frames(1.0);
    EXPECT_EQ(ramState(), "idle") << "stood up again";
}

TEST_F(RamLedge, TheOwlWakesWhenTheBirdComesIntoItsHollow)
{
    auto* elder = owl->getComponent<Elder>();
    ASSERT_NE(elder, nullptr);
    EXPECT_STREQ(elder->currentStateName(), "sleep");
    // Its sprite plays the state's animation: asleep, waking, looking round.
    Node* face = owl->getChildBySymbol(Symbolize("owlBody"), false);
    ASSERT_NE(face, nullptr);
    auto* animator = face->getComponent<NodeAnimator>();
    ASSERT_NE(animator, nullptr);
    auto playing = [&] { return std::string(animator->currentAnimationName() ? animator->currentAnimationName() : ""); };
    EXPECT_NE(playing().find("sleep"), std::string::npos) << playing();
    const glm::vec2 hollow = owl->position() + glm::vec2(0.0f, 4.0f);
    // Two frames with the bird in the hollow are enough to wake the owl.
    frames(2.0 / 60.0, [&] { hold(hollow); });
    EXPECT_STREQ(elder->currentStateName(), "wakeUp");
    EXPECT_NE(playing().find("wakeUp"), std::string::npos) << playing();
    frames(2.1, [&] { hold(hollow); });
    EXPECT_STREQ(elder->currentStateName(), "look");
    EXPECT_NE(playing().find("look"), std::string::npos) << playing();
    // The bird is held far from the hollow; after 1 s the owl still looks round, and after 3.5 s
    // in all it sleeps again.
    frames(1.0, [&] { hold(glm::vec2(-120.0f, 10.0f)); });
    EXPECT_STREQ(elder->currentStateName(), "look");
    frames(2.5, [&] { hold(glm::vec2(-120.0f, 10.0f)); });
    EXPECT_STREQ(elder->currentStateName(), "sleep") << "3 s after the bird has gone";
}

} // namespace
