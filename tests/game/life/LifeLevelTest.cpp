// Player life in its test level ("Campaign.test_life", level=27), run by the
// engine's frame on the fake clock with the participant seated by hand: the
// bird beside the first spawn point, a crash into the rock wall, a suicide
// and its quick return, and the exit into "test_flight".
#include "support/LevelHarness.h"

#include "audio/SoundManager.h"
#include "bird/BirdEvents.h"
#include "bird/BirdStateMachine.h"
#include "core/stateMachine/StateMachine.h"
#include "bird/PlayableCharacter.h"
#include "components/rendering/ProgressCircle.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "fire/Burnable.h"
#include "fire/Cresset.h"
#include "grab/Beacon.h"
#include "life/Health.h"
#include "life/LifeEvents.h"
#include "life/SpawnPoint.h"
#include "life/Stunnable.h"
#include "components/box2d/Box2dBody.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/gameManagement/GameStateManager.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/sound/Audio.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class LifeLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Level 27 is test_life, with the bird "hoopoe".
        ASSERT_TRUE(run.loadLevel(27u));
        SessionManager* session = Singleton<SessionManager>::instance();
        // Participant slot 0 is seated as player 0 by hand, then one frame runs so each test
        // starts from a level that has already updated.
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr) << "level=27 is test_life with its bird";
        character = bird->getComponent<PlayableCharacter>();
        body = bird->getComponent<Box2dBody>();
        ASSERT_NE(character, nullptr);
        ASSERT_NE(body, nullptr);
        run.frame();
    }
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    ParticleSystem* burst(const char* child) const
    {
        // A particle system on a direct child of hoopoe, or nullptr when there is no such child or
        // system.
        Node* node = LevelHarness::node((std::string("hoopoe.") + child).c_str());
        return node ? node->getComponent<ParticleSystem>() : nullptr;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    PlayableCharacter* character = nullptr;
    Box2dBody* body = nullptr;
};

TEST_F(LifeLevel, TheBirdStartsAboveTheFirstCressetBurningItsIndicatorHidden)
{
    Node* first = LevelHarness::node("cresset1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SpawnPoint::actual(), first) << "the start point";
    EXPECT_TRUE(first->getComponent<Cresset>()->isBurning());
    EXPECT_FALSE(LevelHarness::node("cresset2")->getComponent<Cresset>()->isBurning());
    const glm::vec2 spawn = first->worldPosition();
    EXPECT_NEAR(body->position().x, spawn.x, 0.5f);
    // The bird appears 25 units above its spawn point, the same offset the respawn test checks.
    EXPECT_NEAR(body->position().y, spawn.y + 25.0f, 0.5f);
    Node* indicator = LevelHarness::node("hoopoe.indicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->active()) << "the bird is in view";
    EXPECT_FALSE(character->isDead());
}

TEST_F(LifeLevel, FlownIntoTheRockWallTheBirdThrowsFeathersInItsColourAndDustAndKnocks)
{
    ParticleSystem* feathers = burst("crashFeather");
    ParticleSystem* dust = burst("crashDust");
    ASSERT_NE(feathers, nullptr);
    ASSERT_NE(dust, nullptr);
    EXPECT_FALSE(feathers->enabled());
    EXPECT_EQ(feathers->settings().color, character->color()) << "tinted with the player's colour";
    // Counted only when a mixer exists; without one the sound check below is skipped.
    const unsigned voicesBefore = SoundManager::mixer() ? SoundManager::mixer()->playingVoices() : 0u;

    // Placed at x=25 moving right at 80 units per second, then given up to 30 frames (0.5 s) to
    // hit the wall before x=36.
    body->setPosition({25.0f, 0.0f});
    body->setVelocity({80.0f, 0.0f});
    bool crashed = false;
    unsigned voices = voicesBefore;
    for (int i = 0; i < 30 && !crashed; ++i) {
        run.frame();
        // The feathers switching on marks the crash, and the loop keeps the highest voice count
        // seen along the way.
        crashed = feathers->enabled();
        if (SoundManager::mixer())
            voices = std::max(voices, SoundManager::mixer()->playingVoices());
    }
    EXPECT_TRUE(crashed) << "the wall stops the bird hard";
    EXPECT_TRUE(dust->enabled());
    EXPECT_LT(body->position().x, 36.0f) << "stopped by the wall";
    if (SoundManager::mixer()) {
        EXPECT_GT(voices, voicesBefore) << "a knock plays";
    }
}

TEST_F(LifeLevel, TheBeaconCarriedThroughTheCressetsLightsTheNextCheckpoint)
{
    Beacon* beacon = Beacon::get();
    ASSERT_NE(beacon, nullptr) << "the beacon on its stone near the start";
    // Holding d beside the beacon, Left for 1.5 s, d let go: the bird has it.
    body->setModelPosition(beacon->owner->worldPosition() + glm::vec2(3.0f, 0.0f));
    body->setVelocity(glm::vec2(0.0f));
    run.keyDown(Key::D);
    run.keyDown(Key::Left);
    seconds(1.5);
    run.keyUp(Key::Left);
    run.keyUp(Key::D);
    for (int i = 0; i < 180 && beacon->holder() != bird; ++i)
        run.frame();
    ASSERT_EQ(beacon->holder(), bird);

    // Each cresset comes to the carried beacon and goes home again.
    auto through = [&](const char* name, Burnable* lit) {
        // Moves the cresset's bowl 4 units below the carried beacon, waits up to 30 frames for the
        // given fire to burn, and puts the bowl back.
        Box2dBody* bowl = LevelHarness::node(name)->getComponent<Box2dBody>();
        const glm::vec2 home = bowl->position();
        bowl->setPosition(beacon->owner->worldPosition() - glm::vec2(0.0f, 4.0f));
        for (int i = 0; i < 30 && !lit->isBurning(); ++i)
            run.frame();
        bowl->setPosition(home);
        run.frame();
    };
    Burnable* beaconFire = beacon->owner->getComponent<Burnable>();
    Node* second = LevelHarness::node("cresset2");
    Burnable* secondFire = second->getComponent<Burnable>();
    // Order matters: the first cresset lights the beacon, and only then can the beacon light the
    // second.
    through("cresset1", beaconFire);
    EXPECT_TRUE(beaconFire->isBurning()) << "caught fire in the first";
    through("cresset2", secondFire);
    EXPECT_TRUE(second->getComponent<Cresset>()->isBurning()) << "the beacon's fire lit the second";
    EXPECT_EQ(SpawnPoint::actual(), second) << "the checkpoint now";

    // It keeps burning: out after 8 s, relit 0.1 s later.
    bool wentOut = false;
    // Up to 9 s for the second cresset's fire to go out, past the 8 s it is expected to last.
    for (int i = 0; i < 9 * 60 && !wentOut; ++i) {
        run.frame();
        wentOut = !secondFire->isBurning();
    }
    ASSERT_TRUE(wentOut);
    seconds(0.2);
    EXPECT_TRUE(secondFire->isBurning()) << "relit";
    EXPECT_EQ(SpawnPoint::actual(), second);
}

TEST_F(LifeLevel, SentToTheNextCheckpointTheBirdVanishesChimesAndIsThere0_7sLater)
{
    Node* second = LevelHarness::node("cresset2");
    // The bird is put far from both cressets and left moving, so its later rest and position come
    // from the respawn.
    body->setModelPosition({-70.0f, 20.0f});
    body->setVelocity({30.0f, -10.0f});
    seconds(0.1);
    Audio::System* mixer = Singleton<SoundManager>::instance()->system();
    Audio::Output* out = mixer ? mixer->output() : nullptr;
    // The journal is cleared, so the check below sees only sounds played after the suicide.
    if (out)
        out->clearJournal();

    // What the campaign level's jump does: the next spawn point, then a suicide.
    ASSERT_EQ(SpawnPoint::jumpToNext(), second);
    character->kill(Death::Suicide);
    EXPECT_TRUE(character->isDead());
    // 0.25 s after the kill the body is disabled; 0.5 s later (0.75 s in) it is back 25 units
    // above the second cresset.
    seconds(0.25);
    EXPECT_FALSE(body->body()->IsEnabled()) << "vanished while announced";
    if (out) {
        EXPECT_TRUE(out->hasPlayed("respawn")) << "the chime";
    }
    seconds(0.5);
    EXPECT_NEAR(body->position().x, second->worldPosition().x, 0.5f);
    EXPECT_NEAR(body->position().y, second->worldPosition().y + 25.0f, 0.5f);
    EXPECT_TRUE(body->body()->IsEnabled()) << "shown again";
    EXPECT_LT(glm::length(body->velocity()), 1.0f) << "at rest";
    EXPECT_NEAR(std::cos(body->body()->GetAngle()), 1.0f, 1e-3f) << "facing right";
    // The glow is found by its component name on the bird node itself, not on its children.
    auto* glow = static_cast<SpriteRenderer*>(
        bird->getComponentBySymbol(SpriteRenderer::_info.id, Symbolize("respawnGlow"), false));
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->visible()) << "a glow in the bird's colour";
    EXPECT_EQ(glm::vec3(glow->blendColor()), glm::vec3(character->color()));
    // Another 0.6 s brings the check to 1.35 s after the kill, past the glow's half second.
    seconds(0.6);
    EXPECT_FALSE(glow->visible()) << "gone after half a second";
}

TEST_F(LifeLevel, FlownIntoTheExitTestFlightLoadsWithTheArrivalInTheSession)
{
    Node* exit = LevelHarness::node("exitToFlight");
    ASSERT_NE(exit, nullptr);
    // Three units above the exit's origin; one frame is enough for the session to record the
    // arrival.
    body->setPosition(exit->worldPosition() + glm::vec2(0.0f, 3.0f));
    run.frame();
    SessionManager* session = Singleton<SessionManager>::instance();
    ASSERT_NE(session->arrivalNodeName, nullptr);
    EXPECT_STREQ(session->arrivalNodeName, "fromLife");
    EXPECT_NEAR(session->arrivalHeight, 3.0f, 0.5f);
    GameStateManager* game = Singleton<GameStateManager>::instance();
    seconds(0.5);
    // 0.5 s after entry the level is still 27, and by 0.7 s it is 23, so the load falls between.
    EXPECT_EQ(game->currentLevelIndex(), 27u) << "not before 0.6 s";
    seconds(0.2);
    EXPECT_EQ(game->currentLevelIndex(), 23u) << "test_flight";
    EXPECT_STREQ(session->arrivalNodeName, "fromLife") << "kept for the arrival";
    EXPECT_NE(LevelHarness::node("fromLife"), nullptr);
}

// The birds wear their characters' colours on their plumage (torso, neck,
// head and wings, not the legs): the campaign's hoopoe and an arena's five.
TEST(LifeLevelFiles, EveryBirdsPlumageWearsItsCharactersColour)
{
    // The alpha is forced to 1 whatever the stored colour holds, since the sprites' blend colours
    // are compared with full alpha.
    const auto colourOf = [](uint32_t id) {
        const float* c = Singleton<SessionManager>::instance()->stats[id].colour;
        return glm::vec4(c[0], c[1], c[2], 1.0f);
    };
    const auto sprite = [](const std::string& path) {
        Node* node = LevelHarness::node(path.c_str());
        return node ? node->getComponent<SpriteRenderer>() : nullptr;
    };
    struct Case {
        unsigned level;
        const char* bird;
        uint32_t character;
    };
    // Level 29 is an arena; its birds player1, player3 and player5 carry characters 0, 2 and 4.
    const Case cases[] = {{27u, "hoopoe", 0u}, {29u, "player1", 0u}, {29u, "player3", 2u}, {29u, "player5", 4u}};
    for (const Case& c : cases) {
        // A fresh harness per case, so each level loads into its own run.
        LevelHarness run(LevelHarness::Backend::Recording);
        ASSERT_TRUE(run.loadLevel(c.level));
        run.frame();
        const std::string bird = c.bird;
        ASSERT_NE(sprite(bird), nullptr) << bird;
        EXPECT_EQ(LevelHarness::node(c.bird)->getComponent<PlayableCharacter>()->characterID(), c.character) << bird;
        for (const char* part : {"", ".wingFront", ".head"})
            EXPECT_EQ(sprite(bird + part)->blendColor(), colourOf(c.character)) << bird << part;
        // Legs are compared with plain white, an untinted blend colour.
        EXPECT_EQ(sprite(bird + ".legFront")->blendColor(), glm::vec4(1.0f)) << bird << ": the legs keep theirs";
    }
}

// Hits, deaths and healing, driven by the level's own hazards and spring.
class HurtLevel : public LifeLevel {
protected:
    void SetUp() override
    {
        LifeLevel::SetUp();
        health = bird->getComponent<Health>();
        machine = bird->getComponent<BirdStateMachine>();
        ring = LevelHarness::node("dyingOverlay_hoopoe");
        ASSERT_NE(health, nullptr);
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(ring, nullptr);
        EventManager* events = Singleton<EventManager>::instance();
        // Seven events on the bird's node are recorded together with the real time and the health
        // at the moment each is heard.
        for (const char* name : {LifeEvents::stunByEnvironment, BirdEvents::stun, LifeEvents::damaged, BirdEvents::recover, BirdEvents::die, BirdEvents::enterDead, LifeEvents::healed})
            events->getEvent(bird->pathName(), name)->connectMethod<Journal, &Journal::heard>(&entries.emplace_back(
                Journal{this, name}));
    }
    struct Journal {
        HurtLevel* test;
        std::string name;
        // Health is read when the event is heard, so an entry shows the value after the hit or
        // heal that sent it.
        void heard(void*) { test->log.push_back({name, test->realNow(), test->health->health()}); }
    };
    struct Entry {
        std::string name;
        double at; // real seconds
        int32_t health;
    };
    // Real time, not game time, because hits slow the game clock and the durations checked here
    // are in real seconds.
    double realNow() { return run.engine().realTime(); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Entry& e : log)
            out.push_back(e.name);
        return out;
    }
    const Entry* first(const char* name) const
    {
        for (const Entry& e : log)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    // The bird at rest at the point, flying nowhere.
    void place(glm::vec2 at)
    {
        body->setPosition(at);
        body->setVelocity({0.0f, 0.0f});
        // The spin is zeroed too, so the bird sits still at the point.
        body->setAnglularVelocity(0.0f);
    }
    // Frames of 1/60 s with the key held; the game time each frame took,
    // by the real time at its end.
    void hold(Key::Code key, double seconds)
    {
        run.keyDown(key);
        frames(seconds);
        run.keyUp(key);
    }
    void frames(double seconds)
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            const float game = run.engine().currentTime();
            run.frame();
            // Each frame's game-time step is scaled by 60, so a normal frame gives 1.0 and a frame
            // slowed to 30 % gives 0.3, keyed by the real time at its end.
            scales.push_back({realNow(), (run.engine().currentTime() - game) * 60.0f});
        }
    }
    // The mean game-time scale of the frames ending between the two real times.
    float scaleBetween(double from, double to) const
    {
        float sum = 0.0f;
        int n = 0;
        for (const auto& [at, scale] : scales)
            if (at >= from && at <= to) {
                sum += scale;
                ++n;
            }
        // -1 when no frame ended inside the window.
        return n ? sum / float(n) : -1.0f;
    }

    Health* health = nullptr;
    BirdStateMachine* machine = nullptr;
    Node* ring = nullptr;
    std::deque<Journal> entries;
    std::deque<Entry> log; // entries stay put as more arrive
    std::vector<std::pair<double, float>> scales;
};

TEST_F(HurtLevel, FlownIntoTheThornsTheBirdIsThrownBackHurtSlowedAndFliesOn)
{
    SoundManager* sound = Singleton<SoundManager>::instance();
    // Non-default volume and lowpass values are set first, so restoring them to 1.0 and 44100 on
    // recovery can be seen.
    sound->setVolume(0.5f);
    sound->setLowpassCutoff(700.0f);
    // Three units left of the thorn bush, flying right into it for one second.
    place({-3.0f, 12.0f});
    run.frame();
    hold(Key::Right, 1.0);
    const Entry* hit = first(LifeEvents::stunByEnvironment);
    ASSERT_NE(hit, nullptr) << "the bush is in the way";
    const Entry* damaged = first(LifeEvents::damaged);
    ASSERT_NE(damaged, nullptr);
    // One heart lost from the three the bird starts with.
    EXPECT_EQ(damaged->health, 2);
    EXPECT_LT(damaged->at - hit->at, 0.05) << "hurt as the stunned state is entered";
    EXPECT_LT(body->velocity().x, 0.0f) << "thrown back";
    EXPECT_TRUE(ring->active());
    // The dying ring shows one notch per remaining heart.
    EXPECT_EQ(ring->getComponent<ProgressCircle>()->activeNotches(), 2u);
    Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->followVelocity()) << "the camera holds on the bird";
    // The hit zooms in on the bird from the speed zoom of its flight, over
    // the hit less its fade-out (0.6 s), and the speed zoom leaves it there.
    while (realNow() < damaged->at + 0.65)
        frames(1.0 / 60.0);
    EXPECT_FLOAT_EQ(camera->zoom(), camera->zoomRange().x);
    while (realNow() < damaged->at + 0.95)
        frames(1.0 / 60.0);
    EXPECT_EQ(first(BirdEvents::recover), nullptr);
    EXPECT_FLOAT_EQ(camera->zoom(), camera->zoomRange().x) << "held until the bird recovers";

    // This brings the run past the recovery due 1.0 s of real time after the hit.
    frames(0.55);
    const Entry* recover = first(BirdEvents::recover);
    ASSERT_NE(recover, nullptr);
    EXPECT_NEAR(recover->at - damaged->at, 1.0, 0.05) << "one second of real time";
    // The window starts 0.1 s after the hit and ends before the recovery, so only slowed frames
    // are averaged.
    EXPECT_NEAR(scaleBetween(damaged->at + 0.1, damaged->at + 0.55), 0.3f, 0.02f) << "slowed to a third";
    EXPECT_NEAR(scaleBetween(recover->at + 0.05, recover->at + 0.2), 1.0f, 0.02f) << "normal speed again";
    EXPECT_FALSE(ring->active());
    EXPECT_TRUE(camera->followVelocity());
    EXPECT_FLOAT_EQ(sound->getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound->getLowpassCutoff(), 44100.0f);
    EXPECT_EQ(health->health(), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{LifeEvents::stunByEnvironment, BirdEvents::stun, LifeEvents::damaged, BirdEvents::recover}));

    // Within the invincible window the thorns do not stun it again.
    log.clear();
    place({-3.0f, 12.0f});
    hold(Key::Right, 1.0);
    EXPECT_EQ(first(BirdEvents::stun), nullptr);
    EXPECT_EQ(first(LifeEvents::damaged), nullptr);
    EXPECT_EQ(health->health(), 2);
}

TEST_F(HurtLevel, TheStateMachineLeavesTheStunOnRecover)
{
    place({-3.0f, 12.0f});
    run.keyDown(Key::Right);
    // At most one second, frame by frame, until the thorns hurt the bird.
    for (int i = 0; i < 60 && !first(LifeEvents::damaged); ++i)
        frames(1.0 / 60.0);
    ASSERT_NE(first(LifeEvents::damaged), nullptr);
    EXPECT_STREQ(machine->currentStateName(), "stunned");
    // A bite while stunned knocks it again but hurts no further: the
    // stunned state is not entered again.
    frames(0.1);
    // An animal bite sent straight to the bird's node while it is still stunned.
    Singleton<EventManager>::instance()->emitEvent(bird->pathName(), LifeEvents::stunByAnimal, nullptr);
    frames(0.1);
    EXPECT_EQ(names(), (std::vector<std::string>{LifeEvents::stunByEnvironment, BirdEvents::stun, LifeEvents::damaged, BirdEvents::stun}));
    for (int i = 0; i < 90 && !first(BirdEvents::recover); ++i)
        frames(1.0 / 60.0);
    ASSERT_NE(first(BirdEvents::recover), nullptr);
    // The recover event fires before the state machine acts on it, so the state changes only on
    // the following frame.
    EXPECT_STREQ(machine->currentStateName(), "stunned") << "until the machine's next update";
    frames(1.0 / 60.0);
    EXPECT_TRUE(machine->stateMachine()->isInState(Symbolize("activeFlight"), true)) << machine->currentStateName();
    run.keyUp(Key::Right);
}

TEST_F(HurtLevel, TheBrambleTakesAHeartPerTouchWithoutAStun)
{
    // At x=-50 lies the bramble, which hurts without stunning.
    place({-50.0f, 12.0f});
    hold(Key::Right, 1.0);
    EXPECT_EQ(names(), (std::vector<std::string>{LifeEvents::damaged})) << "once, however long it brushes the patch";
    EXPECT_EQ(health->health(), 2);
}

TEST_F(HurtLevel, AtTheLastHeartTheBirdDropsItsShardAndDiesFourSecondsLater)
{
    place({-50.0f, 12.0f});
    // The shard is carried once the bird has its grabber; without one the
    // death still runs its course.
    Node* shard = LevelHarness::node("shard");
    ASSERT_NE(shard, nullptr);
    auto* grabber = bird->getComponent<Grabber>();
    // The shard is grabbed only when the bird has a grabber; otherwise the shard checks are
    // skipped.
    if (grabber) {
        shard->getComponent<Box2dBody>()->setModelPosition({-50.0f, 6.0f});
        grabber->grabTarget(shard->getComponent<Grabable>(), {-50.0f, 7.0f}, true);
        run.frame();
        ASSERT_TRUE(grabber->hasTarget());
    }
    // One heart left, so the bramble's hit is the last.
    health->setHealth(1);
    bool heldAtHit = false;
    run.keyDown(Key::Right);
    for (int i = 0; i < 90 && !first(LifeEvents::damaged); ++i) {
        // Sampled before each frame, so it tells whether the shard was held in the frame in which
        // the hit landed.
        heldAtHit = grabber && grabber->hasTarget();
        frames(1.0 / 60.0);
    }
    run.keyUp(Key::Right);
    const Entry* damaged = first(LifeEvents::damaged);
    ASSERT_NE(damaged, nullptr) << "the bramble is in the way";
    EXPECT_EQ(damaged->health, 0);
    if (grabber) {
        EXPECT_TRUE(heldAtHit);
        EXPECT_FALSE(grabber->hasTarget()) << "let go at once";
        EXPECT_EQ(shard->getComponent<Grabable>()->holder(), nullptr);
    }
    // At 3.9 s there is no death yet; 0.2 s later there is, about four seconds after the hit.
    frames(3.9);
    EXPECT_EQ(first(BirdEvents::die), nullptr);
    frames(0.2);
    const Entry* die = first(BirdEvents::die);
    ASSERT_NE(die, nullptr);
    EXPECT_NEAR(die->at - damaged->at, 4.0, 0.05) << "four seconds of real time";
    frames(0.1);
    // No hit sequence for the last heart: nothing between the hit and the
    // death. Dead, the campaign level (no pedestal level to load here)
    // brings the bird back at once with its three hearts.
    EXPECT_EQ(names(), (std::vector<std::string>{LifeEvents::damaged, BirdEvents::die, BirdEvents::enterDead, BirdEvents::recover}));
    const Entry* recover = first(BirdEvents::recover);
    ASSERT_NE(recover, nullptr);
    EXPECT_LT(recover->at - die->at, 0.05);
    // Health is read when recover is heard, and is already back to three hearts.
    EXPECT_EQ(recover->health, 3);
    EXPECT_FALSE(machine->stateMachine()->isInState(Symbolize("dead"), true)) << machine->currentStateName();
}

TEST_F(HurtLevel, TheSpringGivesAHeartBackEachSecondUpToThree)
{
    health->setHealth(1);
    for (int i = 0; i < 150; ++i) {
        // The bird is placed at the spring before each of 150 frames (2.5 s). Starting from one
        // heart, that gives two heals, and the third heart is the cap.
        place({-10.0f, 35.0f});
        frames(1.0 / 60.0);
    }
    EXPECT_EQ(health->health(), 3);
    EXPECT_EQ(names(), (std::vector<std::string>{LifeEvents::healed, LifeEvents::healed}));
}

TEST(LifeLevelFiles, LoadWithoutAComplaint)
{
    LogCapture log;
    {
        LevelHarness run(LevelHarness::Backend::Recording);
        ASSERT_TRUE(run.loadLevel(27u));
        for (int i = 0; i < 10; ++i)
            run.frame();
    }
    std::string text;
    std::istringstream lines(log.text());
    // Drops lines naming the resources file, the note about left-out transitions, and the beacon
    // sucker's note. Whatever remains must be just the level-entry line.
    for (std::string line; std::getline(lines, line);)
        if (line.find("test_life.resources.xml") == std::string::npos
            && line.find("the transitions that read it are left out") == std::string::npos
            // A level without a beacon: the bird's sucker says once that it stays inert.
            && line.find("BeaconSucker on node hoopoe: the level has no beacon hook") == std::string::npos)
            text += line + "\n";
    EXPECT_EQ(text, "LevelState: entering level \"Campaign.test_life\" (index 27)\n");
}

} // namespace
