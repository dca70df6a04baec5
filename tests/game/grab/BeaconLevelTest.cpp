// The beacon in the pedestal's test level ("Campaign.test_pedestal",
// level=25), in a real window on the fake clock, keys as window events: it
// hangs from its stone on five links; a bird holding d beside it takes its
// handle and, flying off, tears it loose; let go, the sucker draws it in.
#include "support/LevelHarness.h"

#include "bird/BirdFoldMovement.h"
#include "bird/Pilot.h"
#include "fire/Burnable.h"
#include "fire/Torch.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include "audio/SoundManager.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/gameManagement/GameStateManager.h"
#include "platform/sound/Audio.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class BeaconLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<SessionManager>::instance()->init();
        ASSERT_TRUE(run.loadLevel(25u));
        bird = LevelHarness::node("hoopoe");
        stone = LevelHarness::node("torchSpawnStone");
        beacon = Beacon::get();
        ASSERT_NE(bird, nullptr) << "level=25 has the bird";
        ASSERT_NE(stone, nullptr);
        ASSERT_NE(beacon, nullptr);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    void placeBird(glm::vec2 at)
    {
        auto* body = bird->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->setVelocity(glm::vec2(0.0f));
    }
    // The output's journal of the sounds started.
    static Audio::Output* sounds()
    {
        Audio::System* mixer = Singleton<SoundManager>::instance()->system();
        return mixer ? mixer->output() : nullptr;
    }
    // Holding d beside the beacon, Left for 1.5 s, d let go: the sucker
    // hands the torn-off beacon to the bird.
    void snatch()
    {
        placeBird(beacon->owner->worldPosition() + glm::vec2(3.0f, 0.0f));
        run.keyDown(Key::D);
        run.keyDown(Key::Left);
        seconds(1.5);
        run.keyUp(Key::Left);
        run.keyUp(Key::D);
        for (int i = 0; i < 180 && beacon->holder() != bird; ++i)
            run.frame();
    }
    int activeLinks() const
    {
        int n = 0;
        for (Node* child : beacon->owner->children())
            if (child->getComponent<Box2dRevoluteJoint>() && child->active())
                ++n;
        return n;
    }

    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = nullptr;
    Node* stone = nullptr;
    Beacon* beacon = nullptr;
};

TEST_F(BeaconLevel, TheBeaconHangsFromItsStoneOnFiveLinks)
{
    // Its light chain is springy: the beacon bobs below the stone.
    seconds(1.0);
    float meanY = 0.0f;
    for (int i = 0; i < 60; ++i) {
        run.frame();
        meanY += beacon->owner->worldPosition().y / 60.0f;
    }
    EXPECT_EQ(beacon->holder(), stone);
    EXPECT_EQ(activeLinks(), 5);
    const glm::vec2 anchor = stone->getChildBySymbol(Symbolize("grabAnchor"), false)->worldPosition();
    EXPECT_LT(glm::length(beacon->hook()->worldPosition() - anchor), 1.5f) << "the hook at the stone";
    EXPECT_LT(meanY, anchor.y - 3.0f) << "the beacon below it";
    EXPECT_FALSE(run.facesOf("beacon.hook").empty()) << "the chain's end is drawn";
    EXPECT_FALSE(run.facesOf("beacon.glow1").empty()) << "glowing";
}

TEST_F(BeaconLevel, SnatchABirdHoldingDBesideTheStoneTearsTheBeaconLoose)
{
    Audio::Output* out = sounds();
    ASSERT_NE(out, nullptr) << "the mixer runs";
    out->clearJournal();
    snatch();
    EXPECT_EQ(beacon->holder(), bird);
    EXPECT_STREQ(beacon->attachedTo(), "hoopoe");
    EXPECT_TRUE(out->hasPlayed("beaconSnatch"));
    EXPECT_FALSE(stone->getComponent<Grabber>()->active()) << "the stone's grabber is off";
    seconds(1.0);
    EXPECT_EQ(beacon->holder(), bird) << "it hangs from the bird";
    // Held in its feet, 3 below its centre, on the hook at the chain's end.
    EXPECT_LT(glm::length(beacon->owner->worldPosition() - bird->worldPosition()), 15.0f);
    auto* glow = LevelHarness::node("beacon.glow1")->getComponent<SpriteRenderer>();
    const float* colour = Singleton<SessionManager>::instance()->stats[0].colour;
    EXPECT_EQ(glow->blendColor(), glm::vec4(colour[0], colour[1], colour[2], colour[3])) << "in the bird's colour";

    // A tap of d drops it; for a second it is not drawn back, then it is.
    out->clearJournal();
    run.keyDown(Key::D);
    run.frame();
    run.keyUp(Key::D);
    EXPECT_FALSE(beacon->isGrabbed());
    EXPECT_TRUE(out->hasPlayed("beaconDrop"));
    for (int i = 0; i < 50; ++i) {
        run.frame();
        ASSERT_FALSE(beacon->isGrabbed()) << "drawn back after " << i << " frames";
    }
    // Once it lies still, the bird comes back beside its hook.
    seconds(3.0);
    placeBird(beacon->hook()->worldPosition() + glm::vec2(0.0f, 5.0f));
    for (int i = 0; i < 120 && beacon->holder() != bird; ++i)
        run.frame();
    EXPECT_EQ(beacon->holder(), bird) << "drawn in again";
}

// Down and a from rest: the nosedive's pull toward its target speed, lower
// by the torch's slowdown while the bird carries the beacon.
TEST_F(BeaconLevel, CarryingTheBeaconTheBirdNosedivesSlower)
{
    auto* body = bird->getComponent<Box2dBody>();
    auto* fold = bird->getComponent<BirdFoldMovement>();
    ASSERT_NE(fold, nullptr);
    auto dive = [&] {
        body->setVelocity(glm::vec2(0.0f));
        run.keyDown(Key::Down);
        run.keyDown(Key::A);
        seconds(0.5);
        const float speed = -body->velocity().y;
        run.keyUp(Key::A);
        run.keyUp(Key::Down);
        seconds(0.2);
        return speed;
    };
    placeBird(glm::vec2(20.0f, 4.0f));
    seconds(0.5);
    EXPECT_FALSE(fold->holdsBeacon()) << "the stone holds it";
    const float free = dive();
    snatch();
    ASSERT_EQ(beacon->holder(), bird);
    EXPECT_TRUE(fold->holdsBeacon());
    const float carrying = dive();
    EXPECT_GT(free, 20.0f) << "a nosedive";
    EXPECT_LT(carrying, 0.9f * free) << "free " << free << ", carrying " << carrying;
}

TEST_F(BeaconLevel, CarriedThroughTheBrazierItBurnsTwentySecondsOnTenLinks)
{
    // The level's three shards slide into its pedestal within seconds, and
    // the full pedestal ends the area: the campaign then loads the next
    // level, long before the fire is out. They are put aside here.
    for (const char* name : {"shard1", "shard2", "shard3"}) {
        Node* shard = LevelHarness::node(name);
        ASSERT_NE(shard, nullptr) << name;
        shard->setActive(false);
    }
    snatch();
    ASSERT_EQ(beacon->holder(), bird);
    Node* brazier = LevelHarness::node("brazier");
    ASSERT_NE(brazier, nullptr);
    auto* brazierBody = brazier->getComponent<Box2dBody>();
    const glm::vec2 home = brazierBody->position();
    // The brazier comes to the beacon, and goes home again.
    brazierBody->setPosition(beacon->owner->worldPosition() - glm::vec2(0.0f, 3.0f));
    for (int i = 0; i < 30 && !beacon->owner->getComponent<Burnable>()->isBurning(); ++i)
        run.frame();
    brazierBody->setPosition(home);
    ASSERT_TRUE(beacon->owner->getComponent<Burnable>()->isBurning());
    run.frame();
    EXPECT_TRUE(beacon->owner->getComponent<Torch>()->isBurning()) << "its torch follows its fire";
    EXPECT_EQ(activeLinks(), 10);
    EXPECT_EQ(beacon->glow(0)->size(), glm::vec2(0.0f)) << "the glows are gone";
    EXPECT_EQ(beacon->holder(), bird) << "the longer chain keeps it";
    EXPECT_FALSE(run.facesOf("beacon.fireEffect").empty()) << "flames";
    seconds(19.0);
    EXPECT_TRUE(beacon->owner->getComponent<Burnable>()->isBurning());
    seconds(1.5);
    EXPECT_FALSE(beacon->owner->getComponent<Burnable>()->isBurning());
    EXPECT_FALSE(beacon->owner->getComponent<Torch>()->isBurning());
    EXPECT_EQ(activeLinks(), 5) << "the chain shortens";
    EXPECT_EQ(beacon->glow(0)->size(), glm::vec2(20.0f));
    EXPECT_EQ(Singleton<GameStateManager>::instance()->currentLevelIndex(), 25u) << "still in the level";
}

} // namespace

namespace {

// The match arena Tag.mp_doublepit (level=29) hangs the beacon on its
// stone above the birds, on its five links.
TEST(BeaconMatchLevel, TheArenaHangsTheBeaconOnItsStone)
{
    Singleton<SessionManager>::instance()->init();
    {
        LevelHarness run(LevelHarness::Backend::Recording);
        ASSERT_TRUE(run.loadLevel(29u));
        for (int i = 0; i < 60; ++i)
            run.frame();
        Beacon* beacon = Beacon::get();
        ASSERT_NE(beacon, nullptr);
        EXPECT_EQ(beacon->holder(), LevelHarness::node("torchSpawnStone"));
        ASSERT_NE(beacon->hook(), nullptr);
        EXPECT_STREQ(beacon->hook()->pathName(), "beacon.hook");
    }
    Singleton<SessionManager>::instance()->init();
}

} // namespace
