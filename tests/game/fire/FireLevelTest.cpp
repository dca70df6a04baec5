// Fire in the summit arena ("Domination.mp_summit", level=30), in a real
// window on the fake clock: the burning beacon carried to a candle lights it
// in the carrier's colour and fills that player's score; flown through the
// waterfall it goes out, its chain shortens and its crackle stops. The other
// Domination arenas (the tree, 33, and the valley, 35) light their beacon
// from a brazier too and stand three candles each. In the life test level
// (27) the burning beacon carried into the dry meadow burns it all away,
// and burning tufts pass through each other.
#include "support/LevelHarness.h"

#include "bird/PlayableCharacter.h"
#include "bird/Pilot.h"
#include "fire/BeaconSound.h"
#include "fire/Burnable.h"
#include "fire/Candle.h"
#include "fire/Torch.h"
#include "frame/modes/DominationRules.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"

#include "audio/SoundManager.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/particlesystems/ParticleSystem.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "platform/sound/Audio.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <limits>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class SummitFire : public ::testing::Test {
protected:
    void SetUp() override
    {
        SessionManager* session = Singleton<SessionManager>::instance();
        session->init();
        session->isMultiplayer = true;
        session->numPlayers = 2;
        session->participants[0] = 0;
        session->participants[1] = 1;
        ASSERT_TRUE(run.loadLevel(30u));
        run.frame();
        bird = LevelHarness::node("player1");
        beacon = Beacon::get();
        ASSERT_NE(bird, nullptr);
        ASSERT_NE(beacon, nullptr);
        pilot = bird->getComponent<Pilot>();
        ASSERT_NE(pilot, nullptr);
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    void placeBird(glm::vec2 at, glm::vec2 velocity = glm::vec2(0.0f))
    {
        auto* body = bird->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->setVelocity(velocity);
    }
    // The bird beside the beacon holds grab, pulls it off its stone and lets
    // go: the sucker hands it over.
    void take()
    {
        placeBird(beacon->owner->worldPosition() + glm::vec2(3.0f, 0.0f));
        pilot->setIsGrabbing(true);
        for (int i = 0; i < 90; ++i) {
            bird->getComponent<Box2dBody>()->setVelocity(glm::vec2(-15.0f, 0.0f));
            run.frame();
        }
        pilot->setIsGrabbing(false);
        for (int i = 0; i < 240 && beacon->holder() != bird; ++i)
            run.frame();
        ASSERT_EQ(beacon->holder(), bird) << "the bird carries the beacon";
    }
    // The test lights the beacon in the carrier's grip: a bird parked in the
    // fire of a burning beacon it does not hold yet burns to death.
    void light()
    {
        beacon->owner->getComponent<Burnable>()->burn(nullptr);
        run.frame();
        ASSERT_TRUE(beacon->owner->getComponent<Torch>()->isBurning()) << "in a match the torch follows";
        ASSERT_FALSE(bird->getComponent<PlayableCharacter>()->isDead()) << "its own fire spares the carrier";
    }
    void lightAndTake()
    {
        ASSERT_NO_FATAL_FAILURE(take());
        light();
    }
    bool carried() const { return beacon->holder() == bird; }
    // The bird flies from where it is to `to` in a straight line, `speed`
    // units a second, the beacon on its chain behind it; stops early when
    // `done` says so.
    template <class Done>
    bool flyTo(glm::vec2 to, float speed, Done done, double limit = 20.0)
    {
        auto* body = bird->getComponent<Box2dBody>();
        for (int i = 0; i < int(limit * 60.0); ++i) {
            if (done())
                return true;
            const glm::vec2 at = bird->worldPosition();
            const glm::vec2 way = to - at;
            const float len = glm::length(way);
            body->setVelocity(len > 0.5f ? way / len * speed : glm::vec2(0.0f));
            run.frame();
        }
        return done();
    }
    int activeLinks() const
    {
        int n = 0;
        for (Node* child : beacon->owner->children())
            if (child->getComponent<Box2dRevoluteJoint>() && child->active())
                ++n;
        return n;
    }
    static Audio::Output* sounds()
    {
        Audio::System* mixer = Singleton<SoundManager>::instance()->system();
        return mixer ? mixer->output() : nullptr;
    }

    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = nullptr;
    Pilot* pilot = nullptr;
    Beacon* beacon = nullptr;
};

TEST_F(SummitFire, TheBrazierBelowTheStoneSetsTheBeaconAlight)
{
    Node* stone = LevelHarness::node("torchSpawnStone");
    auto* burnable = beacon->owner->getComponent<Burnable>();
    for (int i = 0; i < 10 * 60 && !burnable->isBurning(); ++i)
        run.frame();
    EXPECT_TRUE(burnable->isBurning()) << "alight within 10 s";
    EXPECT_EQ(beacon->holder(), stone) << "still on its stone";
    seconds(0.2);
    EXPECT_TRUE(beacon->owner->getComponent<BeaconSound>()->loopPlaying()) << "crackling";
}

TEST_F(SummitFire, TheCarriedFireLightsTheNearestCandleInTheCarriersColourAndFillsItsScore)
{
    const float players = 2.0f;
    EXPECT_NEAR(Candle::_burnDuration, 200.0f / players / 3.9f, 1e-3f) << "set when the match starts";
    Audio::Output* out = sounds();
    ASSERT_NE(out, nullptr);
    out->clearJournal();
    ASSERT_NO_FATAL_FAILURE(take());

    // The nearest candle.
    Candle* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Candle* c : Candle::lit()) {
        const float d = glm::length(c->owner->worldPosition() - bird->worldPosition());
        if (d < best) {
            best = d;
            nearest = c;
        }
    }
    ASSERT_NE(nearest, nullptr) << "the arena has candles";
    EXPECT_EQ(Candle::lit().size(), 3u);
    const uint32_t id = bird->getComponent<PlayableCharacter>()->characterID();
    const glm::vec2 candleAt = nearest->owner->worldPosition();
    SessionManager* session = Singleton<SessionManager>::instance();
    // The running mode's own count: the bird's candle time.
    const auto* domination = dynamic_cast<const DominationRules*>(session->match);
    ASSERT_NE(domination, nullptr) << "a Domination match";
    const float before = domination->candleTime[id];
    // Down past the brazier below the stone (its fire would light the beacon
    // and kill the bird), over the candle; there the test lights the beacon
    // (it burns 5 s) and the bird goes down until the hanging beacon touches
    // the candle.
    const glm::vec2 above = candleAt + glm::vec2(0.0f, 12.0f);
    const glm::vec2 past(bird->worldPosition().x, 2.0f);
    ASSERT_LT(past.x, -15.0f) << "west of the brazier";
    flyTo(past, 20.0f, [&] { return glm::length(bird->worldPosition() - past) < 1.0f; });
    flyTo(above, 20.0f, [&] { return glm::length(bird->worldPosition() - above) < 1.0f; });
    ASSERT_TRUE(carried()) << "carried over the candle";
    EXPECT_NE(nearest->ownerId(), id) << "not lit by an unlit beacon";
    ASSERT_NO_FATAL_FAILURE(light());
    EXPECT_TRUE(out->hasPlayed("beaconCharge"));
    EXPECT_TRUE(out->hasPlayed("beaconBurnStart"));
    EXPECT_TRUE(out->hasPlayed("beaconBurnLoop"));
    EXPECT_TRUE(beacon->owner->getComponent<BeaconSound>()->loopPlaying());
    // The bird steers the hanging beacon, which the wind pushes aside, onto
    // the candle.
    auto* wings = bird->getComponent<Box2dBody>();
    for (int i = 0; i < 8 * 60 && nearest->ownerId() != id; ++i) {
        const glm::vec2 way = candleAt - beacon->owner->worldPosition();
        const float len = glm::length(way);
        wings->setVelocity(len > 0.5f ? way / len * 6.0f : glm::vec2(0.0f));
        run.frame();
    }
    ASSERT_EQ(nearest->ownerId(), id) << "the candle is lit by the carrier";
    const float* colour = session->stats[id].colour;
    const glm::vec4 expected(colour[0], colour[1], colour[2], colour[3]);
    for (const char* child : {"candlePulse", "candleGlow"}) {
        auto* system = nearest->owner->getChildBySymbol(Symbolize(child), false)->getComponent<ParticleSystem>();
        EXPECT_EQ(system->settings().color, expected) << child;
    }
    EXPECT_TRUE(nearest->owner->getChildBySymbol(Symbolize("candlePulse"), false)
                    ->getComponent<ParticleSystem>()
                    ->enabled());
    bird->getComponent<Box2dBody>()->setVelocity(glm::vec2(0.0f, 10.0f));
    const float lit = domination->candleTime[id];
    seconds(2.0);
    EXPECT_GT(lit, before - 1e-6f);
    EXPECT_NEAR(domination->candleTime[id] - lit, 2.0f, 0.1f) << "the score rises while it burns";
    EXPECT_EQ(nearest->ownerId(), id);
}

TEST_F(SummitFire, TheWaterfallPutsTheCarriedFireOutShortensTheChainAndStopsTheCrackle)
{
    lightAndTake();
    ASSERT_TRUE(carried());
    seconds(0.5);
    EXPECT_EQ(activeLinks(), 10) << "a burning beacon hangs on ten links";
    int extinctions = 0;
    struct Ear {
        int* n;
        void heard(void*) { ++*n; }
    } ear{&extinctions};
    EventSignal* signal = Singleton<EventManager>::instance()->getEvent(LifeEvents::beaconExtinction);
    signal->connectMethod<Ear, &Ear::heard>(&ear);
    Node* waterfall = LevelHarness::node("waterfall");
    ASSERT_NE(waterfall, nullptr);
    const glm::vec2 fall = waterfall->worldPosition();
    // Level with the pass, from the east of the curtain to its west.
    const glm::vec2 east(fall.x + 15.0f, bird->worldPosition().y);
    flyTo(east, 20.0f, [&] { return glm::length(bird->worldPosition() - east) < 1.0f; }, 6.0);
    flyTo(glm::vec2(fall.x - 25.0f, bird->worldPosition().y), 20.0f, [&] { return extinctions > 0; }, 8.0);
    signal->disconnect(&ear);
    EXPECT_EQ(extinctions, 1) << "\"onExtinction\" on the beacon";
    EXPECT_FALSE(beacon->owner->getComponent<Burnable>()->isBurning());
    seconds(0.5);
    EXPECT_EQ(activeLinks(), 5) << "the chain short again";
    EXPECT_FALSE(beacon->owner->getComponent<BeaconSound>()->loopPlaying()) << "the crackle stopped";
}

// Levels 33 and 35, each in a two-player Domination match.
class ArenaFire : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override
    {
        SessionManager* session = Singleton<SessionManager>::instance();
        session->init();
        session->isMultiplayer = true;
        session->numPlayers = 2;
        session->participants[0] = 0;
        session->participants[1] = 1;
        ASSERT_TRUE(run.loadLevel(GetParam()));
        run.frame();
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    LevelHarness run{LevelHarness::Backend::Window};
};

TEST_P(ArenaFire, TheBrazierLightsTheBeaconOnItsStoneAndThreeCandlesWaitForIt)
{
    Beacon* beacon = Beacon::get();
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(Candle::lit().size(), 3u);
    for (Candle* candle : Candle::lit()) {
        EXPECT_EQ(candle->ownerId(), Candle::kNoOwner) << "unlit at the start";
        for (const char* child : {"candlePulse", "candleGlow"}) {
            Node* emitter = candle->owner->getChildBySymbol(Symbolize(child), false);
            ASSERT_NE(emitter, nullptr) << child;
            EXPECT_NE(emitter->getComponent<ParticleSystem>(), nullptr) << child;
        }
    }
    auto* burnable = beacon->owner->getComponent<Burnable>();
    for (int i = 0; i < 10 * 60 && !burnable->isBurning(); ++i)
        run.frame();
    EXPECT_TRUE(burnable->isBurning()) << "alight within 10 s";
    EXPECT_EQ(beacon->holder(), LevelHarness::node("torchSpawnStone")) << "still on its stone";
}

INSTANTIATE_TEST_SUITE_P(TreeAndValley, ArenaFire, ::testing::Values(33u, 35u));

// "test_life" (27): the bird takes the beacon from its stone, the test lights
// it, and the bird lowers it into the first tuft of the dry meadow.
class LifeMeadow : public ::testing::Test {
protected:
    static constexpr int Tufts = 60;

    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(27u));
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
        bird = LevelHarness::node("hoopoe");
        beacon = Beacon::get();
        ASSERT_NE(bird, nullptr);
        ASSERT_NE(beacon, nullptr);
    }
    void steer(glm::vec2 velocity) { bird->getComponent<Box2dBody>()->setVelocity(velocity); }

    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = nullptr;
    Beacon* beacon = nullptr;
};

// Two tufts of the meadow pushed into each other touch; burning, they are
// out of play and pass through each other.
TEST_F(LifeMeadow, BurningTuftsPassThroughEachOther)
{
    Node* tufts[2] = {LevelHarness::node("tuft1"), LevelHarness::node("tuft2")};
    ASSERT_TRUE(tufts[0] && tufts[1]);
    b2Body* bodies[2] = {tufts[0]->getComponent<Box2dBody>()->body(), tufts[1]->getComponent<Box2dBody>()->body()};
    ASSERT_TRUE(bodies[0] && bodies[1]);
    // Their solid parts, not their fire sensors.
    auto touching = [&] {
        for (b2ContactEdge* edge = bodies[0]->GetContactList(); edge; edge = edge->next)
            if (edge->other == bodies[1] && edge->contact->IsTouching() && !edge->contact->GetFixtureA()->IsSensor()
                && !edge->contact->GetFixtureB()->IsSensor())
                return true;
        return false;
    };
    for (bool burning : {false, true}) {
        SCOPED_TRACE(burning ? "burning" : "unburnt");
        if (burning)
            for (Node* tuft : tufts)
                tuft->getComponent<Burnable>()->burn(nullptr);
        bodies[0]->SetTransform(bodies[1]->GetPosition() + b2Vec2(0.2f, 0.0f), 0.0f);
        bodies[0]->SetAwake(true);
        run.frame();
        EXPECT_EQ(touching(), !burning);
    }
}

TEST_F(LifeMeadow, TheCarriedFireRunsThroughTheMeadowAndBurnsEveryTuftAway)
{
    std::vector<PoolHandle> tufts;
    for (int i = 1; i <= Tufts; ++i) {
        Node* tuft = LevelHarness::node(("tuft" + std::to_string(i)).c_str());
        ASSERT_NE(tuft, nullptr) << i;
        tufts.push_back(tuft->handle);
    }
    Node* first = LevelHarness::node("tuft1");
    const glm::vec2 firstAt = first->worldPosition();
    auto* firstFire = first->getComponent<Burnable>();

    // Take it: beside it, grab held and pulled off the stone, then let go.
    auto* pilot = bird->getComponent<Pilot>();
    bird->getComponent<Box2dBody>()->setModelPosition(beacon->owner->worldPosition() + glm::vec2(3.0f, 0.0f));
    pilot->setIsGrabbing(true);
    for (int i = 0; i < 90; ++i) {
        steer(glm::vec2(-15.0f, 0.0f));
        run.frame();
    }
    pilot->setIsGrabbing(false);
    for (int i = 0; i < 240 && beacon->holder() != bird; ++i)
        run.frame();
    ASSERT_EQ(beacon->holder(), bird) << "the bird carries the beacon";
    beacon->owner->getComponent<Burnable>()->burn(nullptr);
    run.frame();
    ASSERT_TRUE(beacon->owner->getComponent<Torch>()->isBurning());
    EXPECT_FALSE(firstFire->isBurning()) << "the meadow waits for the fire";

    // Over the first tuft, then the hanging beacon steered into it.
    const glm::vec2 above = firstAt + glm::vec2(0.0f, 12.0f);
    for (int i = 0; i < 10 * 60 && glm::length(bird->worldPosition() - above) > 1.0f; ++i) {
        const glm::vec2 way = above - bird->worldPosition();
        steer(glm::length(way) > 0.5f ? glm::normalize(way) * 20.0f : glm::vec2(0.0f));
        run.frame();
    }
    ASSERT_TRUE(beacon->holder() == bird) << "carried over the meadow";
    int ticks = 0;
    for (; ticks < 8 * 60 && !firstFire->isBurning(); ++ticks) {
        const glm::vec2 way = firstAt - beacon->owner->worldPosition();
        steer(glm::length(way) > 0.5f ? glm::normalize(way) * 6.0f : glm::vec2(0.0f));
        run.frame();
    }
    ASSERT_TRUE(firstFire->isBurning()) << "the carried fire lights the first tuft";

    // Up and away; the fire runs on by itself.
    NodeManager* nodes = Singleton<NodeManager>::instance();
    auto standing = [&] {
        int n = 0;
        for (PoolHandle h : tufts)
            n += nodes->isValid(h) ? 1 : 0;
        return n;
    };
    int frames = 0;
    for (; frames < 20 * 60 && standing() > 0; ++frames) {
        steer(frames < 60 ? glm::vec2(0.0f, 15.0f) : glm::vec2(0.0f));
        run.frame();
    }
    EXPECT_EQ(standing(), 0) << "every tuft burnt away within 20 s";
    EXPECT_LT(frames, 20 * 60);
}

} // namespace
