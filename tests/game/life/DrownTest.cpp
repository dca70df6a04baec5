// Drowning on the fixture's bird in real time, with its ring and the master
// sound of an offline mixer; and the small things of level flow: the
// teleporter, the sky-dive areas, the pickup and the damage dealer.
#include "game/life/LifeFixture.h"
#include "audio/SoundManager.h"
#include "bird/BirdEvents.h"
#include "bird/BirdFoldMovement.h"
#include "bird/PlayerInput.h"
#include "components/logic/TriggerEvents.h"
#include "components/rendering/ProgressCircle.h"
#include "core/actions/ActionManager.h"
#include "core/properties/PropertyBase.h"
#include "grab/GrabEvents.h"
#include "life/DamageDealer.h"
#include "life/DeathDirector.h"
#include "life/Drownable.h"
#include "life/Health.h"
#include "life/LevelFlowTriggers.h"
#include "life/LifeEvents.h"
#include "life/Pickup.h"
#include "platform/sound/Audio.h"
#include "platform/sound/null/NullOutput.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace VRN;
using VarnelGames::DeathDirector;
using VarnelGames::Drownable;
using VarnelGames::Health;
namespace GrabEvents = VarnelGames::GrabEvents;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

class DrownTest : public LifeFixture {
protected:
    void SetUp() override
    {
        LifeFixture::SetUp();
        SoundManager* sound = sounds();
        // The manager is shut down before its output is swapped, and init runs again afterwards.
        // Each test therefore starts from a fresh init on the offline null output at 44100 Hz.
        sound->shutdown();
        sound->setOutput(std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline, 44100));
        sound->init();
        // Volume 1, lowpass off and cutoff 44100 form the sound baseline. The drowning tests
        // expect to find it again once a sequence has ended.
        sound->setVolume(1.0f);
        sound->setLowpassActive(false);
        sound->setLowpassCutoff(44100.0f);
        // Any actions left from the base setup or an earlier case are dropped here, so the
        // runningCount checks later see only what the test itself starts.
        actions()->killAll();
        actions()->update(); // in step with the hand clock
    }
    // The looped tests call TearDown and SetUp between cases. The sound manager is a singleton
    // that outlives each case, so the same baseline is restored here before the base fixture is
    // torn down.
    void TearDown() override
    {
        actions()->killAll();
        sounds()->setVolume(1.0f);
        sounds()->setLowpassActive(false);
        sounds()->setLowpassCutoff(44100.0f);
        LifeFixture::TearDown();
    }

    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }
    static SoundManager* sounds() { return Singleton<SoundManager>::instance(); }
    // The lowpass counts as on when its effect is not bypassed. A check therefore reads what the
    // mixer applies rather than a requested setting.
    static bool lowpassOn() { return !sounds()->effect(SoundManager::LOWPASS)->bypass(); }

    // Frames of 1/60 s of real time; game time follows unscaled.
    void realSeconds(double seconds)
    {
        // Seconds are rounded to whole 1/60 s frames: 2.9 s gives int(174.5) = 174 frames and 0.1
        // s gives int(6.5) = 6. Each frame advances the hand clock, copies its game time to the
        // fixture clock, then updates tasks and then actions.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            gameClock.advance(1.0f / 60.0f);
            // The fixture clock is set from the hand clock's game time, so scheduled tasks and the
            // hand clock share one time base.
            clock() = gameClock.gameTime;
            tasks()->update();
            actions()->update();
        }
    }

    // Builds the ring node under the name the bird's Drownable looks up: a ten-notch progress
    // circle with a vignette sprite, built and loaded so it exists when the bird loads.
    Node* overlay()
    {
        Node* node = make("dyingOverlay_player2");
        TestSupport::addFromXml<ProgressCircle>(node, "<ProgressCircle notches=\"10\"/>");
        sprite(node, "vignette");
        build(node);
        loaded(node);
        return node;
    }

    // The ring is made before the bird so the bird's lookup finds it on load. The default extra
    // gives the bird a Health and a Drownable, and the four listened events are the ones the
    // drowning tests count.
    Drownable* drowningBird(const char* extra = "<Health/><Drownable/>")
    {
        ring = overlay();
        bird("characterID=\"1\" playerID=\"0\"", extra);
        listen({LifeEvents::drowned, LifeEvents::damage, LifeEvents::stopDeath, LifeEvents::hideOverlay});
        return birdNode->getComponent<Drownable>();
    }

    // Counts how often an event name occurs in the recorded journal. heard() is copied once, so
    // the count runs on a single snapshot.
    int count(const char* name) const
    {
        const std::vector<std::string> all = heard();
        return int(std::count(all.begin(), all.end(), name));
    }

    // Hand-driven clock whose factors list records each time scale set during a run. The
    // slow-motion checks read its last entry.
    ManualGameClock gameClock;
    // The ring built by drowningBird, kept so tests can read its active flag and scale.
    Node* ring = nullptr;
};

// ---- Drownable -------------------------------------------------------------------------------

TEST_F(DrownTest, StayingUnderTheBirdDrownsAfterSixPointFourSecondsAndTheSoundDipsAndComesBack)
{
    Drownable* drownable = drowningBird();
    ASSERT_NE(drownable, nullptr);
    ASSERT_EQ(drownable->overlay(), ring);
    EXPECT_FALSE(ring->active());
    // The ring starts hidden at scale 6 on both axes. This is the resting scale it must return to
    // once the sequence is over.
    EXPECT_EQ(ring->scale(), glm::vec2(6.0f, 6.0f));

    // Entering water shows the ring at once and turns the lowpass on at 700 Hz, before any frame
    // runs.
    send(LifeEvents::waterEntered);
    EXPECT_TRUE(ring->active());
    EXPECT_TRUE(lowpassOn());
    EXPECT_NEAR(sounds()->getLowpassCutoff(), 700.0f, 1e-3f);
    // 174 frames, still inside the 3 s grace time.
    realSeconds(2.9);
    EXPECT_EQ(ring->scale(), glm::vec2(6.0f, 6.0f)) << "nothing closes in during the grace time";
    realSeconds(0.3);
    EXPECT_LT(ring->scale().x, 6.0f) << "closing in after 3 s";
    realSeconds(2.0); // 5.2 s: the blink phase
    // In the blink phase the cutoff has fallen below its starting 700 Hz.
    EXPECT_LT(sounds()->getLowpassCutoff(), 700.0f);
    realSeconds(1.15); // 6.35 s
    EXPECT_EQ(count(LifeEvents::drowned), 0);
    // The running total is 174 + 18 + 120 + 69 + 6 = 387 frames, or 6.45 s, just past 6.4. Drowned
    // comes before damage, and nothing else has been heard.
    realSeconds(0.1);
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::drowned, LifeEvents::damage})) << "6.4 s of real time";
    // At the drowning the cutoff stands near 233.3 Hz, a third of 700.
    EXPECT_NEAR(sounds()->getLowpassCutoff(), 233.333f, 0.5f);
    EXPECT_EQ(birdNode->getComponent<Health>()->health(), 2) << "one heart";
    // 0.9 s after the drowning the volume is on its way down and stopDeath has not come yet.
    realSeconds(0.9);
    EXPECT_LT(sounds()->getVolume(), 0.35f) << "the volume dips towards 0.2";
    EXPECT_EQ(count(LifeEvents::stopDeath), 0);
    // 0.15 s more is about 1.05 s after the drowning, when stopDeath arrives and the volume jumps
    // back.
    realSeconds(0.15);
    EXPECT_EQ(count(LifeEvents::stopDeath), 1) << "a second after the drowning";
    EXPECT_FLOAT_EQ(sounds()->getVolume(), 1.0f) << "back at once";
    EXPECT_TRUE(ring->active()) << "fading back";
    // The fade-back is over within 1.1 s. hideOverlay is sent once, the ring is hidden, the
    // lowpass is bypassed, and cutoff and scale are at their baselines again.
    realSeconds(1.1);
    EXPECT_EQ(count(LifeEvents::hideOverlay), 1);
    EXPECT_FALSE(ring->active());
    EXPECT_FALSE(lowpassOn());
    EXPECT_NEAR(sounds()->getLowpassCutoff(), 44100.0f, 1.0f);
    EXPECT_EQ(ring->scale(), glm::vec2(6.0f, 6.0f));
    // Eight more seconds under water with no waterLeft must not start another drowning.
    realSeconds(8.0);
    EXPECT_EQ(count(LifeEvents::drowned), 1) << "staying under starts no second drowning";
}

// Each row: what happens when (real seconds from the first plunge), then
// what holds a while after the last step.
TEST_F(DrownTest, LeavingReEnteringAndLettingGoEndTheSequenceAndPutEverythingAway)
{
    // One event, sent at a real-time offset from the first waterEntered.
    struct Step {
        double at;
        const char* event;
    };
    // A scripted sequence with its expected outcome. drownedAt is the real time the drowning
    // should land at; fadesBack says whether the ring and lowpass stay up after the last step.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        double drownedAt; // < 0: no drowning
        bool fadesBack;   // false: put away at once at the stop
    };
    // The drowning times follow two rules. A fresh entry with grace drowns after 6.4 s. A re-entry
    // within 1 s of leaving skips the 3 s grace and drowns after 3.4 s. This gives 1.5 + 3.4 = 4.9
    // s, and 2.5 + 6.4 = 8.9 s for a new grace or a second water.
    const Case cases[] = {
        {"leaving in the grace time", {{0.0, LifeEvents::waterEntered}, {2.0, LifeEvents::waterLeft}}, -1.0, false},
        {"leaving after the grace time", {{0.0, LifeEvents::waterEntered}, {4.0, LifeEvents::waterLeft}}, -1.0, true},
        {"letting go after the grace time", {{0.0, LifeEvents::waterEntered}, {4.0, GrabEvents::targetReleased}}, -1.0, true},
        {"letting go in the grace time", {{0.0, LifeEvents::waterEntered}, {1.0, GrabEvents::targetReleased}}, -1.0, false},
        {"back within 1 s: no grace", {{0.0, LifeEvents::waterEntered}, {1.0, LifeEvents::waterLeft}, {1.5, LifeEvents::waterEntered}},
         1.5 + 3.4, true},
        {"back within 1 s and out again at once",
         {{0.0, LifeEvents::waterEntered}, {1.0, LifeEvents::waterLeft}, {1.5, LifeEvents::waterEntered}, {2.5, LifeEvents::waterLeft}}, -1.0, true},
        {"back after 1 s: a new grace",
         {{0.0, LifeEvents::waterEntered}, {1.0, LifeEvents::waterLeft}, {2.5, LifeEvents::waterEntered}}, 2.5 + 6.4, true},
        {"a second water restarts the sequence", {{0.0, LifeEvents::waterEntered}, {2.5, LifeEvents::waterEntered}}, 2.5 + 6.4,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the fixture so sound, actions and scene start fresh. The journal is
        // cleared separately.
        TearDown();
        SetUp();
        journal.clear();
        // Health is set to 3 of 3 explicitly, so the health checks below have a known start.
        drowningBird("<Health healthMax=\"3\" health=\"3\"/><Drownable/>");
        double now = 0.0;
        double drownedAt = -1.0;
        // Advances one frame at a time and records the first frame on which drowned was heard,
        // which makes drownedAt exact to about 1/60 s. The 1e-9 slack keeps float error in the sum
        // from adding an extra frame.
        auto runTo = [&](double t) {
            while (now + 1e-9 < t) {
                realSeconds(1.0 / 60.0);
                now += 1.0 / 60.0;
                if (drownedAt < 0.0 && count(LifeEvents::drowned) > 0)
                    drownedAt = now;
            }
        };
        for (const Step& step : c.steps) {
            runTo(step.at);
            send(step.event);
        }
        // Cases that end inside the grace time must already have put away the ring and the lowpass
        // within the send itself, before any frame runs.
        if (!c.fadesBack) {
            EXPECT_FALSE(ring->active()) << "put away at once";
            EXPECT_FALSE(lowpassOn());
        }
        // Runs to 0.2 s past the expected drowning, or 0.5 s past the last step when none is
        // expected. For "back within 1 s" that is 1.5 + (4.9 - 1.5 + 0.2) = 5.1 s.
        runTo(c.steps.back().at + (c.drownedAt > 0.0 ? c.drownedAt - c.steps.back().at + 0.2 : 0.5));
        if (c.drownedAt < 0.0) {
            EXPECT_EQ(count(LifeEvents::drowned), 0);
            EXPECT_EQ(birdNode->getComponent<Health>()->health(), 3);
            // With no drowning, the cases that fade back are still fading 0.5 s after their last
            // step.
            if (c.fadesBack)
                EXPECT_TRUE(ring->active()) << "still fading back";
        } else {
            // The drowning must land within 0.05 s of the expected time, about three frames.
            EXPECT_NEAR(drownedAt, c.drownedAt, 0.05);
            EXPECT_EQ(count(LifeEvents::drowned), 1);
            EXPECT_EQ(birdNode->getComponent<Health>()->health(), 2);
            // Waits out the second that follows a drowning before the final checks.
            runTo(now + 1.0); // the drowned second
        }
        // 1.2 s more covers the fade-back. After it everything is at its baseline and no action is
        // left running.
        runTo(now + 1.2);
        EXPECT_FALSE(ring->active()) << "the ring is put away in the end";
        EXPECT_FALSE(lowpassOn()) << "and the low-pass is off";
        EXPECT_FLOAT_EQ(sounds()->getVolume(), 1.0f);
        EXPECT_EQ(actions()->runningCount(), 0u) << "nothing left running";
    }
}

TEST_F(DrownTest, InTheBlinkPhaseTheFactorRestartsAtOneAndFallsToTheDyingScale)
{
    drowningBird();
    send(LifeEvents::waterEntered);
    // 297 frames, the end of the close-in. The last time factor is about 0.3.
    realSeconds(4.95);
    ASSERT_FALSE(gameClock.factors.empty());
    EXPECT_NEAR(gameClock.factors.back(), 0.3f, 0.02f) << "three times the dying scale at the end of the close-in";
    // 303 frames, past 5 s. The blink phase has restarted the factor near 1.
    realSeconds(0.1);
    EXPECT_GT(gameClock.factors.back(), 0.9f) << "restarted at 1.0";
    // 372 frames, about 6.2 s. The factor has fallen to about 0.1.
    realSeconds(1.15);
    EXPECT_NEAR(gameClock.factors.back(), 0.1f, 0.02f);
}

TEST_F(DrownTest, TheDeathDirectorAndTheDrowningShareTheRingWithoutTakingItFromEachOther)
{
    // The bird carries both a DeathDirector and a Drownable, and both find the same ring node.
    drowningBird("<Health healthMax=\"3\" health=\"3\"/><DeathDirector/><Drownable/>");
    listen({BirdEvents::recover});
    send(LifeEvents::waterEntered);
    // Just past the drowning, whose single damage event has been sent.
    realSeconds(6.45);
    ASSERT_EQ(count(LifeEvents::damage), 1);
    // The hit and the drowned second end together; neither puts the ring
    // and the sound back while the other still needs them.
    realSeconds(1.1);
    // The director's recover has arrived, yet the ring and lowpass stay up because the drowning's
    // fade-back still uses them.
    EXPECT_EQ(count(BirdEvents::recover), 1);
    EXPECT_TRUE(ring->active()) << "the fade-back goes on";
    EXPECT_TRUE(lowpassOn());
    // Once the fade-back ends, both are put away and the volume is back at 1.
    realSeconds(1.1);
    EXPECT_FALSE(ring->active());
    EXPECT_FALSE(lowpassOn());
    EXPECT_FLOAT_EQ(sounds()->getVolume(), 1.0f);

    // A hit that ends while the bird is drowning leaves the drowning's ring.
    send(LifeEvents::waterEntered);
    // 3.5 s in, the bird is past its grace time when the hit arrives.
    realSeconds(3.5);
    send(LifeEvents::damage);
    // After the hit's second the director recovers, while the ring and lowpass stay up because the
    // bird is still under water.
    realSeconds(1.1);
    EXPECT_EQ(count(BirdEvents::recover), 2);
    EXPECT_TRUE(ring->active()) << "still drowning";
    EXPECT_TRUE(lowpassOn());
}

TEST_F(DrownTest, WithoutItsRingOrAsAChildNodeTheBirdDoesNotDrownAndSaysSo)
{
    {
        // Without a ring node the load logs the missing ring's name. Water then starts nothing: no
        // drowning, no damage, no lowpass.
        LogCapture log;
        bird("characterID=\"1\" playerID=\"0\"", "<Health/><Drownable/>");
        EXPECT_TRUE(log.contains("dyingOverlay_player2")) << log.text();
        listen({LifeEvents::drowned, LifeEvents::damage});
        send(LifeEvents::waterEntered);
        realSeconds(7.0);
        EXPECT_TRUE(heard().empty());
        EXPECT_FALSE(lowpassOn());
    }
    TearDown();
    SetUp();
    {
        // Here the ring exists but the Drownable sits on a child node. It logs that it is not a
        // root node and takes no overlay.
        overlay();
        Node* flock = make("flock");
        Node* child = make("player2", flock);
        LogCapture log;
        TestSupport::addFromXml<Drownable>(child, "<Drownable/>");
        build(flock);
        loaded(flock);
        EXPECT_TRUE(log.contains("not a root node")) << log.text();
        EXPECT_EQ(child->getComponent<Drownable>()->overlay(), nullptr);
    }
    TearDown();
    SetUp();
    {
        // A name that fills the 256-byte path is not cut into another's.
        const std::string longName(250, 'b');
        // The full ring name would be 13 + 250 = 263 characters. The node made here carries only
        // its first 255, which a truncated lookup would match.
        make(("dyingOverlay_" + longName).substr(0, 255).c_str());
        Node* node = make(longName.c_str());
        LogCapture log;
        TestSupport::addFromXml<Drownable>(node, "<Drownable/>");
        build(node);
        loaded(node);
        EXPECT_EQ(node->getComponent<Drownable>()->overlay(), nullptr);
        EXPECT_TRUE(log.contains("no overlay node")) << log.text();
    }
}

TEST_F(DrownTest, RemovingTheBirdMidSequenceLeavesNothingRunning)
{
    drowningBird();
    send(LifeEvents::waterEntered);
    // 4 s in, the close-in is running as actions.
    realSeconds(4.0);
    ASSERT_GT(actions()->runningCount(), 0u);
    // Clearing the scene mid-sequence must stop the Drownable's actions within a few frames.
    clearScene();
    realSeconds(0.1);
    EXPECT_EQ(actions()->runningCount(), 0u);
    realSeconds(4.0); // nothing reaches the freed ring
}

// ---- Teleporter, sky-dive areas, pickup, damage dealer ----------------------------------------

using VarnelGames::Pickup;
using VarnelGames::SkydiveTrigger;
using VarnelGames::Teleporter;

// Adds helpers that send trigger events by hand and make bodies that are neither players nor
// fold-moving birds.
class FlowTest : public DrownTest {
protected:
    // A trigger's enter or leave event on the node, with the fixture of the
    // body that came or went.
    static void trigger(const char* node, const char* event, Node* body)
    {
        Singleton<EventManager>::instance()->emitEvent(node, event, body->getComponent<Box2dFixture>());
    }
    // A crate of radius 0.5 in the environment category. It is not a player and has no fold
    // movement.
    static Node* crate(glm::vec2 at)
    {
        Node* node = make("crate");
        node->setPosition(at);
        addBody(node);
        addCircle(node, 0.5f, false, "collisionCategory=\"environment\" density=\"1\"");
        build(node);
        loaded(node);
        return node;
    }
};

TEST_F(FlowTest, TheTeleporterMovesOnlyPlayersToItsNodesOwnPositionOrItsPoint)
{
    // The bird starts at (1, 1) with PlayerInput.
    bird("characterID=\"1\" playerID=\"0\"", "<Health/><PlayerInput/>", {1.0f, 1.0f});
    Node* frame = make("frame");
    frame->setPosition({100.0f, 0.0f});
    // landing sits at (5, 6) inside frame at (100, 0), so its world position would be (105, 6).
    Node* landing = make("landing", frame);
    landing->setPosition({5.0f, 6.0f});
    Node* gate = make("gate");
    auto* teleporter = TestSupport::addFromXml<Teleporter>(
        gate, "<Teleporter destinationNode=\"frame.landing\" destination=\"-3 4\"/>");
    EXPECT_EQ(teleporter->settings().destination, glm::vec2(-3.0f, 4.0f)) << "the point wins while the data is applied";
    Node* lost = make("lostGate");
    auto* astray = TestSupport::addFromXml<Teleporter>(
        lost, "<Teleporter destinationNode=\"nowhere\" destination=\"-3 4\"/>");
    // Building and loading resolves destinationNode. If the node is found, its own local position
    // replaces the point; if not, the point stays.
    for (Node* node : {frame, gate, lost}) {
        build(node);
        loaded(node);
    }
    EXPECT_EQ(teleporter->settings().destination, glm::vec2(5.0f, 6.0f)) << "the node's own position, not (105, 6)";
    EXPECT_STREQ(teleporter->destionationNode(), "frame.landing");
    EXPECT_EQ(astray->settings().destination, glm::vec2(-3.0f, 4.0f)) << "no such node: the point stays";

    listen({BirdEvents::hideContrail, BirdEvents::showContrail});
    Box2dBody* body = birdNode->getComponent<Box2dBody>();
    Node* box = crate({-10.0f, 0.0f});
    // A crate entering the gate is neither moved nor causes any contrail event.
    trigger("gate", TriggerEvents::enter, box);
    EXPECT_EQ(box->getComponent<Box2dBody>()->position(), glm::vec2(-10.0f, 0.0f)) << "not a player";
    EXPECT_TRUE(heard().empty());

    // The teleported bird gets hideContrail then showContrail, lands on (5, 6) and loses its
    // velocity of (4, -3).
    body->setVelocity({4.0f, -3.0f});
    trigger("gate", TriggerEvents::enter, birdNode);
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::hideContrail, BirdEvents::showContrail}));
    EXPECT_NEAR(body->position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(body->position().y, 6.0f, 1e-4f);
    EXPECT_EQ(body->body()->GetLinearVelocity(), b2Vec2(0.0f, 0.0f)) << "at rest";

    // Renamed at run time: the destination follows at once.
    ASSERT_TRUE(gate->setProperty("Teleporter", "destinationNode", Symbolize("frame")));
    // Setting destinationNode to frame switches the destination to frame's position (100, 0)
    // without a reload.
    EXPECT_EQ(teleporter->settings().destination, glm::vec2(100.0f, 0.0f));
    trigger("gate", TriggerEvents::enter, birdNode);
    EXPECT_NEAR(body->position().x, 100.0f, 1e-4f);
}

TEST_F(FlowTest, AnEntryAreaOnlySetsTheSkyDiveAndAnExitAreaOnlyClearsIt)
{
    // The body here has only a player fixture and a BirdFoldMovement, so the fold's above-clouds
    // flag is all that is watched.
    Node* birdie = make("birdie");
    addBody(birdie);
    addCircle(birdie, 0.5f, false, "collisionCategory=\"player\" density=\"1\"");
    auto* fold = TestSupport::addFromXml<VarnelGames::BirdFoldMovement>(birdie, "<BirdFoldMovement/>");
    Node* entry = make("entry");
    TestSupport::addFromXml<SkydiveTrigger>(entry, "<SkydiveTrigger/>");
    Node* exit = make("exit");
    auto* exitArea = TestSupport::addFromXml<SkydiveTrigger>(exit, "<SkydiveTrigger isEnterArea=\"false\"/>");
    for (Node* node : {birdie, entry, exit}) {
        build(node);
        loaded(node);
    }
    struct Step {
        const char* node;
        const char* event;
        bool above;
    };
    // Entering the entry area sets the flag and leaving the exit area clears it. Leaving the entry
    // area or entering the exit area changes nothing, as the fifth and seventh rows show.
    const Step steps[] = {
        {"exit", TriggerEvents::enter, false},  {"exit", TriggerEvents::leave, false},  {"entry", TriggerEvents::enter, true},
        {"entry", TriggerEvents::leave, true},  {"exit", TriggerEvents::enter, true},   {"exit", TriggerEvents::leave, false},
        {"entry", TriggerEvents::leave, false}, {"entry", TriggerEvents::enter, true},
    };
    for (const Step& step : steps) {
        trigger(step.node, step.event, birdie);
        EXPECT_EQ(fold->isAboveClouds(), step.above) << step.node << " " << step.event;
    }
    // Turned into an entry area after the load, the exit still only clears.
    ASSERT_TRUE(exitArea->owner->setProperty("SkydiveTrigger", "isEnterArea", true));
    // The flag is cleared first, so an exit that set it on entry would show as true.
    fold->setAboveClouds(false);
    trigger("exit", TriggerEvents::enter, birdie);
    EXPECT_FALSE(fold->isAboveClouds());
    // A body without the fold movement passes unnoticed.
    Node* box = crate({0.0f, 0.0f});
    // The crate has no fold movement and goes through both areas; these calls only have to return.
    trigger("entry", TriggerEvents::enter, box);
    trigger("exit", TriggerEvents::leave, box);
}

TEST_F(FlowTest, APickupIsCollectedOnceAndComesBackAfterItsRefreshTime)
{
    Node* seed = make("seed");
    // Type energy, value 2, refresh time 2. The stone's pickup takes every default.
    auto* pickup = TestSupport::addFromXml<Pickup>(seed, "<Pickup type=\"energy\" value=\"2\" refreshTime=\"2\"/>");
    Node* stone = make("stone");
    auto* never = TestSupport::addFromXml<Pickup>(stone, "<Pickup/>");
    for (Node* node : {seed, stone}) {
        build(node);
        loaded(node);
    }
    // An unset type reads none, and the type property writes back as its name.
    EXPECT_EQ(pickup->settings().type, Pickup::energy);
    EXPECT_EQ(never->settings().type, Pickup::none) << "unset reads none";
    std::string text;
    ASSERT_NE(seed->getComponent<Pickup>()->getProperty("type"), nullptr);
    ASSERT_TRUE(pickup->getProperty("type")->getString(pickup, text));
    EXPECT_EQ(text, "energy");
    ASSERT_TRUE(never->getProperty("type")->getString(never, text));
    EXPECT_EQ(text, "none");

    // Collect and refresh events go into one ordered list. The log also keeps payloads by listener
    // index: 0 for collect, 1 for refresh.
    std::vector<std::string> collected;
    EventLog log;
    log.listen(LifeEvents::collect, &collected);
    log.listen(LifeEvents::refresh, &collected);
    Node* box = crate({0.0f, 0.0f});
    // Collected at 0.5 s. A second enter at the same moment is ignored.
    at(0.5f);
    trigger("seed", TriggerEvents::enter, box);
    trigger("seed", TriggerEvents::enter, box);
    EXPECT_EQ(collected, (std::vector<std::string>{LifeEvents::collect}));
    EXPECT_EQ(log.payloads(0).front(), pickup);
    // The refresh comes 2 s after collection: not by 2.4, but by 2.6.
    at(2.4f);
    EXPECT_EQ(collected.size(), 1u);
    at(2.6f);
    EXPECT_EQ(collected, (std::vector<std::string>{LifeEvents::collect, LifeEvents::refresh}));
    // Once refreshed, the seed can be collected again, making three events.
    trigger("seed", TriggerEvents::enter, box);
    EXPECT_EQ(collected.size(), 3u) << "collected again";

    collected.clear();
    // The stone is collected only on its first enter. With refresh time 0 it never returns, even
    // by 60 s, so the only refresh heard is the seed's.
    trigger("stone", TriggerEvents::enter, box);
    trigger("stone", TriggerEvents::enter, box);
    at(60.0f);
    EXPECT_EQ(collected, (std::vector<std::string>{LifeEvents::collect, LifeEvents::refresh})) << "the seed's refresh only";
    EXPECT_EQ(log.payloads(0).back(), never);
    // Two refreshes in all, both from the seed.
    EXPECT_EQ(log.payloads(1).size(), 2u);
    EXPECT_EQ(log.payloads(1).back(), pickup) << "refresh time 0: never back";
}

TEST_F(FlowTest, TheDamageDealerGivesItsAmountAtMostOncePerInterval)
{
    struct Case {
        const char* xml;
        std::vector<std::pair<float, float>> requests; // game time, damage
    };
    // By default the dealer deals 100 at most once a second: 100 at 0, 0 at 0.5, 100 at 1.0, 0 at
    // 1.4. Amount 3 with interval 0.5 gives 3 at 2.0, 3 at 2.5, 0 at 2.75. Interval 0 gives 100 on
    // every request, even two at the same time.
    const Case cases[] = {
        {"<DamageDealer/>", {{0.0f, 100.0f}, {0.5f, 0.0f}, {1.0f, 100.0f}, {1.4f, 0.0f}}},
        {"<DamageDealer amount=\"3\" intervalTime=\"0.5\"/>", {{2.0f, 3.0f}, {2.5f, 3.0f}, {2.75f, 0.0f}}},
        {"<DamageDealer intervalTime=\"0\"/>", {{1.0f, 100.0f}, {1.0f, 100.0f}}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Each case gets a node of its own.
        Node* node = make(("dealer" + std::to_string(index++)).c_str());
        auto* dealer = TestSupport::addFromXml<VarnelGames::DamageDealer>(node, c.xml);
        build(node);
        for (const auto& [time, damage] : c.requests) {
            // Only the hand clock's game time is set between requests; no frame is run.
            gameClock.gameTime = time;
            EXPECT_EQ(dealer->dealDamage(), damage) << "at " << time;
        }
    }
}

} // namespace
