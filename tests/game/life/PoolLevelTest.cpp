// Water, sky and small things in "test_life" (level=27), run by the engine's
// frame on the fake clock: drowning in the pool and escaping it, a shard
// carried through the teleporter, the sky-dive areas and the seed.
#include "support/LevelHarness.h"

#include "audio/SoundManager.h"
#include "bird/BirdEvents.h"
#include "bird/BirdFoldMovement.h"
#include "components/box2d/Box2dBody.h"
#include "components/rendering/SpriteRenderer.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/Health.h"
#include "life/Pickup.h"
#include "platform/sound/Audio.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <deque>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Loads level 27, seats player 0 in the session and picks out the bird "hoopoe", its body and its
// dying ring, then connects one Journal to each of eight life and contrail events on the bird, so
// every emission is appended to `log` with the engine's real time. Tests move the bird with
// place(), hold keys, advance with frames() and read the log by first occurrence. Journals live in
// a deque because each connection is given the address of its element, and emplace_back on a deque
// keeps earlier elements where they are, as a vector's growth would not.
class PoolLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level must load before any node or component below can be looked up.
        ASSERT_TRUE(run.loadLevel(27u));
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr);
        body = bird->getComponent<Box2dBody>();
        ring = LevelHarness::node("dyingOverlay_hoopoe");
        ASSERT_NE(body, nullptr);
        ASSERT_NE(ring, nullptr);
        // Each Journal is built in place and its address handed to the event at once; the name is
        // copied into it, so the loop's pointer need not outlive the loop.
        EventManager* events = Singleton<EventManager>::instance();
        for (const char* name : {LifeEvents::waterEntered, LifeEvents::waterLeft, LifeEvents::drowned, LifeEvents::damaged, LifeEvents::stopDeath, LifeEvents::hideOverlay,
                                 BirdEvents::hideContrail, BirdEvents::showContrail})
            events->getEvent(bird->pathName(), name)->connectMethod<Journal, &Journal::heard>(
                &journals.emplace_back(Journal{this, name}));
        // This first frame runs with every listener already connected, so nothing emitted on it
        // escapes the log.
        run.frame();
    }
    // Binds an event name to the fixture; heard ignores the event's payload and records only the
    // name and the engine's real time.
    struct Journal {
        PoolLevel* test;
        std::string name;
        void heard(void*) { test->log.push_back({name, test->run.engine().realTime()}); }
    };
    struct Entry {
        std::string name;
        double at; // real seconds
    };
    // `log` is only ever appended to, so the first match is the earliest emission; nullptr means
    // the event was never heard.
    const Entry* first(const char* name) const
    {
        for (const Entry& e : log)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    // Velocity and spin are zeroed too, so a moved bird does not keep the momentum it had before.
    void place(glm::vec2 at)
    {
        body->setPosition(at);
        body->setVelocity({0.0f, 0.0f});
        body->setAnglularVelocity(0.0f);
    }
    void frames(double seconds)
    {
        // Rounds to whole frames at 60 per second: 1/60 s gives 1.5 truncated to 1 frame, and 1.5
        // s gives 90 frames.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i)
            run.frame();
    }
    static SoundManager* sound() { return Singleton<SoundManager>::instance(); }
    // The lowpass counts as on exactly when its effect is not bypassed.
    static bool lowpassOn() { return !sound()->effect(SoundManager::LOWPASS)->bypass(); }
    // High over the pool, folded for a second: the bird plunges in, into
    // the undertow of its western half, or into its eastern half, out of
    // which the water lifts it.
    void plunge(bool intoTheUndertow)
    {
        Node* pool = LevelHarness::node("pool");
        // A fatal assertion here only leaves this helper; the test that called it goes on.
        ASSERT_NE(pool, nullptr);
        // 45 above the pool's centre, 9 to the west for the undertow or 9 to the east for the
        // lifting half.
        place(pool->worldPosition() + glm::vec2(intoTheUndertow ? -9.0f : 9.0f, 45.0f));
        run.keyDown(Key::A);
        frames(1.0);
        run.keyUp(Key::A);
        // The entry must be logged within this second, or the plunge failed.
        ASSERT_NE(first(LifeEvents::waterEntered), nullptr) << "the bird is in the pool";
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Box2dBody* body = nullptr;
    Node* ring = nullptr;
    std::deque<Journal> journals;
    std::deque<Entry> log;
};

TEST_F(PoolLevel, StayingInThePoolTheBirdLosesAHeartAfterSixPointFourSeconds)
{
    Health* health = bird->getComponent<Health>();
    ASSERT_NE(health, nullptr);
    // Three hearts, so losing one shows as exactly 2.
    health->setHealth(3);
    plunge(true);
    const double plunged = first(LifeEvents::waterEntered)->at;
    EXPECT_TRUE(lowpassOn());
    EXPECT_LE(sound()->getLowpassCutoff(), 700.0f) << "muffled";
    // Starts at the 700 ceiling already checked, so any lower cutoff heard while under water
    // replaces it.
    float lowest = 700.0f;
    // Single frames for at most 7 s (420 frames), stopping at the first damage so its time is
    // known to the frame.
    for (int i = 0; i < 60 * 7 && !first(LifeEvents::damaged); ++i) {
        frames(1.0 / 60.0);
        lowest = std::min(lowest, sound()->getLowpassCutoff());
    }
    EXPECT_EQ(first(LifeEvents::waterLeft), nullptr) << "the bird stayed under";
    const Entry* damaged = first(LifeEvents::damaged);
    ASSERT_NE(damaged, nullptr);
    // Measured in real seconds between the logged entry and the logged damage.
    EXPECT_NEAR(damaged->at - plunged, 6.4, 0.05) << "real time";
    EXPECT_NEAR(lowest, 233.3f, 1.0f);
    EXPECT_EQ(health->health(), 2);
    float quietest = 1.0f;
    // At most 90 more frames to the stop, tracking the lowest volume on the way.
    for (int i = 0; i < 90 && !first(LifeEvents::stopDeath); ++i) {
        frames(1.0 / 60.0);
        quietest = std::min(quietest, sound()->getVolume());
    }
    ASSERT_NE(first(LifeEvents::stopDeath), nullptr);
    EXPECT_NEAR(quietest, 0.2f, 0.03f);
    EXPECT_FLOAT_EQ(sound()->getVolume(), 1.0f) << "at the stop";
    // Two more seconds, after which the ring must be hidden and the sound unfiltered.
    frames(2.0);
    EXPECT_FALSE(ring->active());
    EXPECT_FALSE(lowpassOn());
}

TEST_F(PoolLevel, FlyingOutBeforeTheEndTheBirdKeepsItsHeartsAndTheViewClears)
{
    Health* health = bird->getComponent<Health>();
    health->setHealth(3);
    plunge(false);
    // The east half is chosen so the water lifts the bird out of the pool, then Up is held from
    // here for up to 4 s until it leaves.
    frames(1.0); // 2 s after the key went down
    run.keyDown(Key::Up);
    for (int i = 0; i < 60 * 4 && !first(LifeEvents::waterLeft); ++i)
        frames(1.0 / 60.0);
    ASSERT_NE(first(LifeEvents::waterLeft), nullptr) << "flown out";
    frames(1.5);
    run.keyUp(Key::Up);
    // Adding the 1 s plunge, the 1 s wait and the 1.5 s after leaving, this runs well past 6.4 s
    // after entry, so a drowning that kept counting would have logged damage.
    frames(6.0);
    EXPECT_EQ(first(LifeEvents::damaged), nullptr);
    EXPECT_EQ(health->health(), 3);
    EXPECT_FALSE(ring->active()) << "the ring is put away";
    EXPECT_FALSE(lowpassOn()) << "and the sound is clear";
}

TEST_F(PoolLevel, AShardCarriedIntoTheNearGateArrivesHeldWithTheBirdAtTheFarGate)
{
    auto* grabber = bird->getComponent<Grabber>();
    Node* shard = LevelHarness::node("shard");
    Node* gate = LevelHarness::node("teleporterA");
    Node* landing = LevelHarness::node("landingB");
    ASSERT_NE(grabber, nullptr);
    ASSERT_NE(shard, nullptr);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(landing, nullptr);
    // The shard lies on the ledge by the gate; the bird takes it up.
    const glm::vec2 lying = shard->worldPosition();
    // The shard must start within 20 units of the near gate for the carry to be short.
    EXPECT_LT(glm::length(lying - gate->worldPosition()), 20.0f) << "by the near gate";
    place(lying + glm::vec2(0.0f, 2.0f));
    // The grab point is half a unit above the shard; one frame lets the grab take hold.
    grabber->grabTarget(shard->getComponent<Grabable>(), lying + glm::vec2(0.0f, 0.5f), true);
    run.frame();
    ASSERT_TRUE(grabber->hasTarget());
    // Into the gate.
    place(gate->worldPosition() + glm::vec2(-8.0f, 0.0f));
    body->setVelocity({30.0f, 0.0f});
    for (int i = 0; i < 60 && !first(BirdEvents::showContrail); ++i)
        run.frame();
    ASSERT_NE(first(BirdEvents::hideContrail), nullptr);
    ASSERT_NE(first(BirdEvents::showContrail), nullptr);
    // The small epsilon lets the hide and the show fall on the same frame's time.
    EXPECT_LT(first(BirdEvents::hideContrail)->at, first(BirdEvents::showContrail)->at + 1e-9);
    EXPECT_LT(glm::length(body->position() - landing->worldPosition()), 1.0f) << "at the far gate";
    EXPECT_LT(glm::length(body->velocity()), 1.0f) << "at rest";
    EXPECT_TRUE(grabber->hasTarget()) << "the shard held";
    EXPECT_EQ(grabber->target(), shard->getComponent<Grabable>());
    frames(0.5);
    EXPECT_TRUE(grabber->hasTarget());
    // Half a second on, the shard must still be within 7 units of the bird.
    EXPECT_LT(glm::length(shard->worldPosition() - body->position()), 7.0f) << "carried on with the bird";
}

TEST_F(PoolLevel, UpThroughTheEntryAreaTheBirdSkyDivesUntilItDivesOutThroughTheCloudTops)
{
    auto* fold = bird->getComponent<BirdFoldMovement>();
    ASSERT_NE(fold, nullptr);
    // Up into the cloud tops: an exit area sets nothing.
    place({-20.0f, 47.0f});
    body->setVelocity({0.0f, 40.0f});
    frames(0.5);
    EXPECT_FALSE(fold->isAboveClouds());
    // From the gap above them up into the sky.
    place({-20.0f, 57.0f});
    body->setVelocity({0.0f, 30.0f});
    for (int i = 0; i < 60 && !fold->isAboveClouds(); ++i)
        run.frame();
    EXPECT_TRUE(fold->isAboveClouds()) << "flown up into the entry area";
    // 75 lies above the entry area and 64 between it and the cloud tops; both must keep the flag.
    place({-20.0f, 75.0f});
    frames(0.2);
    EXPECT_TRUE(fold->isAboveClouds()) << "leaving the entry area upwards changes nothing";
    place({-20.0f, 64.0f});
    frames(0.2);
    EXPECT_TRUE(fold->isAboveClouds()) << "still above the cloud tops";
    // Down through the cloud tops.
    place({-20.0f, 58.0f});
    body->setVelocity({0.0f, -30.0f});
    // Falling at 30 per second until below 48 or 60 frames pass; under 52 is required, then 0.1 s
    // more for the exit to register.
    for (int i = 0; i < 60 && body->position().y > 48.0f; ++i)
        run.frame();
    ASSERT_LT(body->position().y, 52.0f);
    frames(0.1);
    EXPECT_FALSE(fold->isAboveClouds()) << "dived out through the cloud tops";
}

TEST_F(PoolLevel, TheSeedVanishesAtATouchAndIsBackFiveSecondsLater)
{
    Node* seed = LevelHarness::node("seed");
    ASSERT_NE(seed, nullptr);
    auto* pickup = seed->getComponent<Pickup>();
    auto* sprite = seed->getComponent<SpriteRenderer>();
    ASSERT_NE(pickup, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(pickup->settings().type, Pickup::energy);
    ASSERT_NE(pickup->soundName(), nullptr) << "the chime is defined";
    EXPECT_STREQ(pickup->soundName(), "pickupChime");
    EXPECT_TRUE(sprite->active());
    place(seed->worldPosition());
    frames(0.1);
    EXPECT_TRUE(pickup->collected());
    EXPECT_FALSE(sprite->active());
    // The bird is moved far off so it does not collect the seed again when it grows back.
    place({-90.0f, 5.0f});
    // 4.8 s after the 0.1 s touch the seed is still gone; 0.3 s more puts it past 5 s, when it
    // must be back.
    frames(4.8);
    EXPECT_FALSE(sprite->active());
    frames(0.3);
    EXPECT_FALSE(pickup->collected());
    EXPECT_TRUE(sprite->active()) << "grown back";
}

} // namespace
