// Fire with consequences: candles lit by the carried beacon, water that puts
// fire out, the beacon's sounds and the burnt look of what catches fire.
#include "bird/BirdAnimator.h"
#include "bird/BirdEvents.h"
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdFoldMovement.h"
#include "bird/PlayableCharacter.h"
#include "creatures/CreatureBrain.h"
#include "environment/EnvironmentEvents.h"
#include "fire/BeaconSound.h"
#include "fire/BurnEffect.h"
#include "fire/Burnable.h"
#include "fire/Candle.h"
#include "fire/Extinguisher.h"
#include "fire/FireEvents.h"
#include "fire/Torch.h"
#include "grab/GrabEvents.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"

#include "audio/SoundManager.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dContactListener.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/logic/Trigger.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "core/tasks/TaskManager.h"
#include "platform/sound/SoundFiles.h"
#include "platform/sound/null/NullOutput.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"
#include "support/TestTypes.h"
#include "support/EngineTick.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace FireInPlayProbes {

// Burnt through: the node goes at the node manager's next update.
class BurnsAway : public VRN::Component {
    VRN_COMPONENT(BurnsAway)
public:
    struct Def : VRN::Component::Def {};
    // Connects only at INIT_TREE_BUILT and only when there is an owner, to the extinction event on
    // the owner's path.
    void init(void* data, VRN::InitStage stage) override
    {
        Component::init(data, stage);
        if (stage == INIT_TREE_BUILT && owner)
            Singleton<EventManager>::instance()->getEvent(owner->pathName(), EnvironmentEvents::extinction)
                ->connectMethod<BurnsAway, &BurnsAway::burnt>(this);
    }
    // Disconnects everything this probe connected, so an extinction after removal cannot reach a
    // removed component.
    void deInit() override
    {
        Singleton<EventManager>::instance()->disconnectReceiver(this);
        Component::deInit();
    }
    // delayedDestroy defers the removal, so the node stays valid until the node manager's next
    // update, which MeadowTest runs after each tick.
    void burnt(void*) { Singleton<NodeManager>::instance()->delayedDestroy(owner, false); }
};

VRN_REGISTER_COMPONENT(BurnsAway, Component, 0)
void BurnsAway::describe(ComponentRows<BurnsAway>&) {}

namespace {
void probeTypes(TypeList& list)
{
    list.add<BurnsAway>();
}
// This static object hands probeTypes to the test type registration when the binary loads, so
// "<BurnsAway/>" can be added from XML.
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace FireInPlayProbes

namespace {

// Game time and the frame's step, both set by hand.
struct FrameClock final : GameClock {
    float currentTime() const override { return now; }
    double frameTime() const override { return step; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    float now = 0.0f;
    // The default step of 1/60 s is what the candle tests count by; the candle test changes it to
    // 0.04 and 1.0 for single frames.
    double step = 1.0 / 60.0;
};

class FireInPlayTest : public PhysicsFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // Zero gravity keeps bodies where the tests place them; the beacon sound test turns
        // gravity on itself when it needs a resting body.
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        startTaskClock(tasks(), 128);
        Singleton<SessionManager>::instance()->init();
        GameClock::install(&frame);
        // Candle::_burnDuration is static and the candle tests change it, so it is saved here and
        // restored in TearDown.
        savedBurnDuration = Candle::_burnDuration;
    }
    void TearDown() override
    {
        Candle::_burnDuration = savedBurnDuration;
        GameClock::install(nullptr);
        stopTaskClock(tasks());
        Singleton<SessionManager>::instance()->init();
        // sounds is set only by startSounds, so tests that never start the mixer skip the
        // shutdown.
        if (sounds) {
            sounds->shutdown();
            sounds->processRequests();
        }
        PhysicsFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }

    void advance(float seconds)
    {
        // The task clock and the game clock move together, then due tasks run; burns end here, as
        // advance(2.0f) ending a burningDuration of 2 shows.
        clock() += seconds;
        frame.now = clock();
        tasks()->update();
    }
    // Ticks of the engine with their trigger events, each followed by the
    // frame's stages.
    void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            // Each tick is 1/300 s of task and game time, followed by an engine tick and the frame
            // stages, so 300 steps make one second.
            advance(1.0f / 300.0f);
            TestSupport::engineTick();
            TestSupport::engineFrameStages();
        }
    }
    static void start(Node* root)
    {
        build(root);
        loaded(root);
        root->callInit(nullptr, INIT_LEVEL_STARTED);
    }

    // The offline mixer with the beacon's four sounds; the crackle loops.
    void startSounds()
    {
        sounds = Singleton<SoundManager>::instance();
        sounds->shutdown();
        // The raw pointer is taken before ownership moves to the sound manager, so the test can
        // still read and clear the output's journal.
        auto output = std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline, 48000);
        out = output.get();
        sounds->setOutput(std::move(output));
        sounds->init();
        for (const char* name : {"defaultSound", "beaconCharge", "beaconBurnStart", "beaconBurnLoop", "beacon_impact4"}) {
            auto* def = new Sound::Def();
            def->filename = FixedSymbolize(files.write(std::string(name) + ".wav",
                                                       SoundFiles::constant(4800, 0.25f), 48000).c_str());
            // Only the burn loop loops; the charge, start, impact and default sounds play once.
            def->loop = std::string(name) == "beaconBurnLoop";
            sounds->requestResource(FixedSymbolize(name), def);
        }
        sounds->processRequests();
    }
    std::vector<std::string> played() const
    {
        std::vector<std::string> names;
        // The journal lists sound names in the order they started, which the exact sequence check
        // in the ignition test relies on.
        for (std::size_t i = 0; i < out->journalSize(); ++i)
            names.emplace_back(out->journalEntry(i));
        return names;
    }
    std::size_t count(const char* name) const
    {
        std::size_t n = 0;
        // Counts the entries equal to name; the bool comparison adds 0 or 1.
        for (const std::string& entry : played())
            n += entry == name;
        return n;
    }

    FrameClock frame;
    float savedBurnDuration = 0.0f;
    SoundFiles files;
    SoundManager* sounds = nullptr;
    Audio::NullOutput* out = nullptr;
};

// ---- Candle -----------------------------------------------------------------

class CandleTest : public FireInPlayTest {
protected:
    void SetUp() override
    {
        FireInPlayTest::SetUp();
        SessionManager* session = Singleton<SessionManager>::instance();
        const float red[4] = {0.9f, 0.1f, 0.1f, 1.0f};
        const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
        // Player IDs 1 and 2 get red and blue in the session, the colours a candle gives its pulse
        // and glow while that player owns it.
        std::copy(red, red + 4, session->stats[1].colour);
        std::copy(blue, blue + 4, session->stats[2].colour);
    }

    // A candle with its trigger's event, its pulse and, when asked, its glow.
    Candle* candle(const char* name, bool withPulse = true, bool withGlow = true)
    {
        Node* node = make(name);
        auto* c = addXml<Candle>(node, "<Candle/>");
        // pulse and glow are overwritten by each call, so they point at the effects of the most
        // recently built candle.
        if (withPulse)
            pulse = addXml<ParticleSystem>(make("candlePulse", node), "<ParticleSystem enabled=\"false\"/>");
        if (withGlow)
            glow = addXml<ParticleSystem>(make("candleGlow", node), "<ParticleSystem/>");
        start(node);
        return c;
    }
    Node* bird(const char* name, const char* id)
    {
        Node* node = make(name);
        if (id)
            addXml<PlayableCharacter>(node, (std::string("<PlayableCharacter characterID=\"") + id + "\"/>").c_str());
        return node;
    }
    // The beacon's node with its base fixture, held by `holder` (none: loose).
    Box2dFixture* beaconHeldBy(Node* holder)
    {
        if (!beaconNode) {
            // The beacon is built once per test and reused by every later call.
            beaconNode = make("beacon");
            addBody(beaconNode, b2_dynamicBody);
            beaconFixture = addCircle(beaconNode, 0.5f);
            beacon = addXml<Beacon>(beaconNode, "<Beacon/>");
        }
        // Any current holder is detached first, so each call leaves the beacon held by the given
        // holder alone; nullptr leaves it loose.
        if (beacon->holder())
            beacon->Grabable::onDetach();
        if (holder)
            beacon->Grabable::onGrab(holder);
        return beaconFixture;
    }
    static void touch(const char* candleName, Box2dFixture* fixture)
    {
        // Emits the candle's beaconTrigger onEnter event directly, with the touching fixture as
        // the payload.
        Singleton<EventManager>::instance()->emitEvent(
            (std::string(candleName) + ".beaconTrigger.onEnter").c_str(), fixture);
    }
    static void frames(Candle*, int n)
    {
        // Only frame stages run, with no task update or engine tick, so the candle's countdown
        // moves by the clock's frame step alone.
        for (int i = 0; i < n; ++i)
            TestSupport::engineFrameStages();
    }

    ParticleSystem* pulse = nullptr;
    ParticleSystem* glow = nullptr;
    Node* beaconNode = nullptr;
    Box2dFixture* beaconFixture = nullptr;
    Beacon* beacon = nullptr;
};

TEST_F(CandleTest, TheHeldBeaconLightsItForItsCarrierForTheBurnTime)
{
    const glm::vec4 red(0.9f, 0.1f, 0.1f, 1.0f);
    const glm::vec4 blue(0.1f, 0.2f, 0.9f, 1.0f);
    Node* robin = bird("robin", "1");
    Node* wren = bird("wren", "2");

    SCOPED_TRACE("a candle is owned about 25 s at 60 Hz and let go in the frame its countdown crosses 0");
    // 25 s at 1/60 s per frame is 1500 frames, the count checked after the loop.
    Candle::_burnDuration = 25.0f;
    Candle* c = candle("candle");
    EXPECT_EQ(c->ownerId(), Candle::kNoOwner);
    EXPECT_EQ(c->remaining(), 0.0f);
    touch("candle", beaconHeldBy(robin));
    ASSERT_EQ(c->ownerId(), 1u);
    EXPECT_TRUE(pulse->enabled());
    EXPECT_EQ(pulse->settings().color, red);
    EXPECT_EQ(glow->settings().color, red);
    int n = 0;
    // The 5000-frame cap keeps a candle that never lets go from hanging the test.
    while (c->ownerId() == 1u && n < 5000) {
        frames(c, 1);
        ++n;
        if (c->ownerId() == 1u) {
            // While still owned the remaining time never shows negative; it drops below 0 only in
            // the frame that releases the owner.
            EXPECT_GE(c->remaining(), 0.0f) << "frame " << n;
        }
    }
    EXPECT_NEAR(n, 1500, 1) << "frames of 1/60 s in 25 s";
    EXPECT_LT(c->remaining(), 0.0f);
    // On release both effects go back to white, not to any player's colour.
    EXPECT_EQ(pulse->settings().color, glm::vec4(1.0f));
    EXPECT_EQ(glow->settings().color, glm::vec4(1.0f));
    frames(c, 10);
    EXPECT_LT(c->remaining(), 0.0f) << "the countdown stops at its first negative value";

    SCOPED_TRACE("the same player restarts the time without switching the pulse; another takes over at once");
    touch("candle", beaconHeldBy(robin));
    frames(c, 600);
    pulse->setEnabled(false); // so a switch would show
    touch("candle", beaconHeldBy(robin));
    // The same owner's touch resets the time to the full 25 s even after 600 frames, 10 s, had run
    // off it.
    EXPECT_FLOAT_EQ(c->remaining(), 25.0f);
    EXPECT_FALSE(pulse->enabled()) << "the same owner: the pulse is left as it is";
    touch("candle", beaconHeldBy(wren));
    EXPECT_EQ(c->ownerId(), 2u);
    EXPECT_TRUE(pulse->enabled()) << "a new owner switches the pulse on";
    EXPECT_EQ(pulse->settings().color, blue);
    EXPECT_EQ(glow->settings().color, blue);

    SCOPED_TRACE("a loose beacon lights nothing");
    // A loose beacon neither changes the owner nor restarts the time.
    touch("candle", beaconHeldBy(nullptr));
    EXPECT_EQ(c->ownerId(), 2u);
    EXPECT_FLOAT_EQ(c->remaining(), 25.0f);

    SCOPED_TRACE("a frame step past the remaining time");
    // 1499 frames of 1/60 s use about 24.983 s, leaving about 0.017 s.
    frames(c, 1499);
    EXPECT_EQ(c->ownerId(), 2u);
    ASSERT_GT(c->remaining(), 0.0f);
    // A 0.04 s step overshoots that remainder, so the owner is let go in this frame and the
    // countdown ends negative.
    frame.step = 0.04;
    frames(c, 1);
    EXPECT_EQ(c->ownerId(), Candle::kNoOwner);
    EXPECT_LT(c->remaining(), 0.0f);
    // A 1 s step is capped at 0.05 s, so the first frame after lighting leaves 25 - 0.05 = 24.95.
    frame.step = 1.0;
    touch("candle", beaconHeldBy(robin));
    frames(c, 1);
    EXPECT_FLOAT_EQ(c->remaining(), 25.0f - 0.05f) << "a frame counts at most 0.05 s";

    for (float duration : {0.0f, -3.0f}) {
        SCOPED_TRACE(testing::Message() << "_burnDuration " << duration << " never runs out");
        Candle::_burnDuration = duration;
        // Gives "endless0" and "endless3", so each duration gets a candle of its own.
        const std::string name = "endless" + std::to_string(int(-duration));
        Candle* endless = candle(name.c_str());
        touch(name.c_str(), beaconHeldBy(wren));
        EXPECT_EQ(endless->ownerId(), 2u);
        EXPECT_EQ(pulse->settings().color, blue);
        // With a duration of 0 or less the candle is owned but its time is neither set nor
        // counted, so 10000 frames do not release it.
        frames(endless, 10000);
        EXPECT_EQ(endless->ownerId(), 2u);
        EXPECT_EQ(endless->remaining(), 0.0f) << "neither set nor counted down";
    }
}

TEST_F(CandleTest, AnyOtherTouchIsIgnored)
{
    Candle::_burnDuration = 25.0f;
    Node* robin = bird("robin", "1");
    Node* stranger = bird("stranger", nullptr);

    SCOPED_TRACE("a body other than the beacon");
    Candle* c = candle("candle");
    Node* rock = make("rock");
    addBody(rock, b2_dynamicBody);
    // Both a rock's fixture and a null payload leave the candle unowned.
    touch("candle", addCircle(rock, 1.0f));
    touch("candle", nullptr);
    EXPECT_EQ(c->ownerId(), Candle::kNoOwner);

    SCOPED_TRACE("a holder that is no player's bird");
    // The stranger holds the beacon but has no PlayableCharacter, so there is no player ID to own
    // the candle.
    touch("candle", beaconHeldBy(stranger));
    EXPECT_EQ(c->ownerId(), Candle::kNoOwner);
    EXPECT_FALSE(pulse->enabled());

    SCOPED_TRACE("no glow: the pulse alone shows the owner");
    Candle* glowless = candle("glowless", true, false);
    touch("glowless", beaconHeldBy(robin));
    EXPECT_EQ(glowless->ownerId(), 1u);
    // pulse now points at glowless's pulse, which takes robin's red even with no glow to colour.
    EXPECT_EQ(pulse->settings().color, glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));

    SCOPED_TRACE("no pulse: nothing is lit");
    Candle* dark = candle("dark", false, true);
    // Without a pulse the candle takes no owner at all, although it has a glow.
    touch("dark", beaconHeldBy(robin));
    EXPECT_EQ(dark->ownerId(), Candle::kNoOwner);
}

// ---- Extinguisher -------------------------------------------------------------

TEST_F(FireInPlayTest, WaterPutsOutWhatEntersBurningOnly)
{
    Node* curtain = make("waterfall");
    addBody(curtain, b2_staticBody);
    // A static circle of radius 2 at the origin with a Trigger; the Extinguisher reacts to what
    // that trigger reports entering.
    addCircle(curtain, 2.0f, true);
    addXml<Trigger>(curtain, "<Trigger/>");
    auto* water = addXml<Extinguisher>(curtain, "<Extinguisher/>");
    start(curtain);
    // 20 is the extinguisher's default extinguishSpeed, read back from its settings.
    EXPECT_FLOAT_EQ(water->settings().extinguishSpeed, 20.0f);

    // A log far off, then moved into the water.
    auto log = [&](const char* name) {
        Node* node = make(name);
        // Each log starts at x = 20, far outside the radius-2 water, so it enters only when moveIn
        // teleports it.
        node->setPosition(glm::vec2(20.0f, 0.0f));
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.5f);
        // burningDuration 0 gives no timed end: the cold log still burns 30 ticks after catching
        // fire.
        addXml<Burnable>(node, "<Burnable burningDuration=\"0\"/>");
        start(node);
        return node;
    };
    auto moveIn = [&](Node* node) {
        node->getComponent<Box2dBody>()->body()->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
        // Three ticks let the trigger report the entry before the checks that follow.
        step(3);
    };
    Node* burning = log("burning");
    Node* cold = log("cold");
    burning->getComponent<Burnable>()->burn(nullptr);
    int extinctions = 0;
    // A local listener that counts every extinction event on "burning".
    struct Ear {
        int* n;
        void heard(void*) { ++*n; }
    } ear{&extinctions};
    Singleton<EventManager>::instance()->getEvent("burning.onExtinction")->connectMethod<Ear, &Ear::heard>(&ear);
    step(3);
    moveIn(burning);
    EXPECT_FALSE(burning->getComponent<Burnable>()->isBurning()) << "put out on entering";
    // Exactly one extinction: the log that was burning when it entered is put out once.
    EXPECT_EQ(extinctions, 1);
    moveIn(cold);
    EXPECT_FALSE(cold->getComponent<Burnable>()->isBurning());
    // Lit only after it is already inside, so no new entry reaches the extinguisher.
    cold->getComponent<Burnable>()->burn(nullptr);
    step(30);
    EXPECT_TRUE(cold->getComponent<Burnable>()->isBurning()) << "what catches fire inside burns on";

    SCOPED_TRACE("a removed extinguisher hears nothing");
    curtain->removeComponent("Extinguisher");
    // The entry event is emitted by hand; with the extinguisher removed, the burning log is left
    // alone.
    Singleton<EventManager>::instance()->emitEvent("waterfall.onEnter", cold->getComponent<Box2dFixture>());
    EXPECT_TRUE(cold->getComponent<Burnable>()->isBurning());
    // Disconnected before ear goes out of scope, so the event keeps no pointer to it afterwards.
    Singleton<EventManager>::instance()->getEvent("burning.onExtinction")->disconnect(&ear);
}

// ---- Beacon sound -------------------------------------------------------------

class BeaconSoundTest : public FireInPlayTest {
protected:
    // The beacon as the level has it: burnable, a torch, its listener's
    // per-fixture collision events, and its voice.
    Node* beaconAt(glm::vec2 at, int32_t type = b2_dynamicBody)
    {
        Node* node = make("beacon");
        node->setPosition(at);
        addBody(node, type);
        addBox(node, glm::vec2(0.5f, 0.5f), "name=\"baseFixture\" density=\"1\"");
        // Collision events are sent for beacon.baseFixture, which is how BeaconSound hears the
        // beacon's impacts.
        addXml<Box2dContactListener>(node, "<Box2dContactListener eventForAllFixtures=\"beacon.baseFixture\"/>");
        // Duration 0, so the beacon stays lit until the test puts it out.
        addXml<Burnable>(node, "<Burnable burningDuration=\"0\"/>");
        addXml<Torch>(node, "<Torch/>");
        sound = addXml<BeaconSound>(node, "<BeaconSound/>");
        start(node);
        return node;
    }
    Node* ground()
    {
        Node* node = make("rock");
        node->setPosition(glm::vec2(0.0f, -5.0f));
        addBody(node, b2_staticBody);
        // A wide static box 5 below the beacon, for it to land on.
        addBox(node, glm::vec2(20.0f, 1.0f));
        start(node);
        return node;
    }
    BeaconSound* sound = nullptr;
};

TEST_F(BeaconSoundTest, OneIgnitionInAMatchStartsChargeStartAndOneLoopWhichTheFireStopEnds)
{
    startSounds();
    Singleton<SessionManager>::instance()->isMultiplayer = true;
    Node* node = beaconAt(glm::vec2(0.0f, 0.0f));
    auto* burnable = node->getComponent<Burnable>();
    auto* torch = node->getComponent<Torch>();
    burnable->burn(nullptr);
    // One burn plays the charge, the start and the loop, in that order.
    EXPECT_EQ(played(), (std::vector<std::string>{"beaconCharge", "beaconBurnStart", "beaconBurnLoop"}));
    EXPECT_TRUE(sound->loopPlaying());
    sounds->update();

    SCOPED_TRACE("another start while it crackles starts no second loop");
    // Switching the torch off stops the loop at once.
    torch->setIsBurning(false);
    EXPECT_FALSE(sound->loopPlaying()) << "stopped with the fire";
    torch->setIsBurning(true);
    // Two starts in a row add only one loop to the journal, two loops in all with the first
    // burn's.
    torch->setIsBurning(true);
    EXPECT_EQ(count("beaconBurnLoop"), 2u);
    // onFireStart plays another start sound while the loop is playing, but no further loop.
    Singleton<EventManager>::instance()->emitEvent("beacon.onFireStart", node);
    EXPECT_EQ(count("beaconBurnStart"), 3u);
    EXPECT_EQ(count("beaconBurnLoop"), 2u) << "one crackle at a time";
    // 48000 samples are one second, ten times the 4800-sample file, so a loop still playing
    // afterwards has wrapped.
    out->render(48000);
    sounds->update();
    EXPECT_TRUE(sound->loopPlaying()) << "the loop outlasts its file";
    // A single voice plays: the one loop.
    EXPECT_EQ(sounds->system()->playingVoices(), 1u);
    burnable->extinguish();
    EXPECT_FALSE(sound->loopPlaying());
    // 4800 samples, the file's length, let any one-shot sound finish before the voices are
    // counted.
    out->render(4800);
    sounds->update();
    EXPECT_EQ(sounds->system()->playingVoices(), 0u) << "nothing left crackling";
    // The charge played only for the first burn, not for the torch restarts or onFireStart.
    EXPECT_EQ(count("beaconCharge"), 1u);
}

TEST_F(BeaconSoundTest, OnlyHardHitsClankOnEveryStrongTick)
{
    startSounds();
    ground();
    Node* node = beaconAt(glm::vec2(0.0f, 0.0f));
    b2Body* body = node->getComponent<Box2dBody>()->body();

    SCOPED_TRACE("bounding boxes overlapping without touching: no manifold points");
    body->SetTransform(b2Vec2(0.0f, -3.45f), 0.0f);
    step(5);
    EXPECT_EQ(count("beacon_impact4"), 0u);

    SCOPED_TRACE("a hard hit");
    body->SetTransform(b2Vec2(0.0f, -3.49f), 0.0f);
    // Falling at 60 per second from just above the ground gives an impact hard enough to clank.
    body->SetLinearVelocity(b2Vec2(0.0f, -60.0f));
    step(2);
    const std::size_t clanks = count("beacon_impact4");
    EXPECT_GE(clanks, 1u);

    SCOPED_TRACE("resting on the ground under gravity stays silent");
    world()->SetGravity(b2Vec2(0.0f, -30.0f));
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // 300 ticks, one second, let the beacon settle; the journal is then cleared so only the
    // resting second is counted.
    step(300);
    out->clearJournal();
    step(300);
    EXPECT_EQ(count("beacon_impact4"), 0u);

    SCOPED_TRACE("struck on every tick, it clanks on every tick");
    // Each tick's fresh downward speed makes a new hard hit, four in four ticks.
    for (int i = 0; i < 4; ++i) {
        body->SetLinearVelocity(b2Vec2(0.0f, -60.0f));
        step(1);
    }
    step(1); // the listener reports a step's contacts in the next tick's stage 4
    EXPECT_EQ(count("beacon_impact4"), 4u);

    SCOPED_TRACE("the threshold itself");
    out->clearJournal();
    // The threshold is inclusive: 0.0999 stays silent and 0.1 plays one clank.
    sound->playCollisionSound(0.0999f);
    EXPECT_EQ(count("beacon_impact4"), 0u);
    sound->playCollisionSound(0.1f);
    EXPECT_EQ(count("beacon_impact4"), 1u);
}

TEST_F(BeaconSoundTest, ABodyWithoutMassIsSilent)
{
    startSounds();
    // A kinematic beacon has no mass; even a density-50 boulder striking it at 80 per second makes
    // no clank.
    Node* node = beaconAt(glm::vec2(0.0f, 0.0f), b2_kinematicBody);
    Node* rock = make("boulder");
    rock->setPosition(glm::vec2(0.0f, 0.8f));
    addBody(rock, b2_dynamicBody);
    addBox(rock, glm::vec2(0.5f, 0.5f), "density=\"50\"");
    start(rock);
    rock->getComponent<Box2dBody>()->body()->SetLinearVelocity(b2Vec2(0.0f, -80.0f));
    node->getComponent<Box2dBody>()->body()->SetLinearVelocity(b2Vec2(0.0f, 10.0f));
    step(10);
    EXPECT_EQ(count("beacon_impact4"), 0u);
}

// ---- Burn effect --------------------------------------------------------------

class BurnEffectTest : public FireInPlayTest {
protected:
    // A dummy: a sprite on itself and one on a child, its two effects and
    // the four components a burn switches off.
    Node* dummy(const char* name, int32_t type, bool fire = true, bool smoke = true, bool withBody = true)
    {
        Node* node = make(name);
        if (withBody) {
            addBody(node, type);
            // The circle starts in the "beacon" collision group, so the burn's move to "dead"
            // shows as a changed group index.
            addCircle(node, 0.5f, false, "density=\"1\" collisionGroup=\"beacon\"");
        }
        // An off-white blend colour on the dummy itself, so the white it gets back after burning
        // differs from what it had.
        addXml<SpriteRenderer>(node, "<SpriteRenderer blendColor=\"0.5 0.7 0.2 0.8\"/>");
        addXml<SpriteRenderer>(make("wing", node), "<SpriteRenderer/>");
        if (fire)
            addXml<ParticleSystem>(make("fireEffect", node), "<ParticleSystem enabled=\"false\"/>");
        if (smoke)
            addXml<ParticleSystem>(make("smokeEffect", node), "<ParticleSystem enabled=\"false\"/>");
        addXml<BirdFlyingMovement>(node, "<BirdFlyingMovement/>");
        addXml<BirdFoldMovement>(node, "<BirdFoldMovement/>");
        addXml<CreatureBrain>(node, "<CreatureBrain/>");
        addXml<BirdAnimator>(node, "<BirdAnimator/>");
        // burningDuration 2 is the time advance(2.0f) lets pass before the checks after the burn.
        addXml<Burnable>(node, "<Burnable burningDuration=\"2\"/>");
        addXml<BurnEffect>(node, "<BurnEffect/>");
        start(node);
        return node;
    }
    static std::vector<glm::vec4> colours(Node* node)
    {
        std::vector<Component*> found;
        // Collects the SpriteRenderers of the node and its children, here the dummy's own and its
        // wing's.
        node->getComponentsOfChildren(&found, SpriteRenderer::_info.id, true, true);
        std::vector<glm::vec4> out;
        for (Component* c : found)
            out.push_back(static_cast<SpriteRenderer*>(c)->blendColor());
        return out;
    }
    static bool effect(Node* node, const char* child)
    {
        // Finds the named child by symbol and reports whether its ParticleSystem is enabled.
        return node->getChildBySymbol(Symbolize(child), false)->getComponent<ParticleSystem>()->enabled();
    }
};

TEST_F(BurnEffectTest, IgnitionDarkensSpinsAndRegroupsAndExtinctionRestoresAllButTheSpin)
{
    // Only "beacon" (3) and "dead" (-2) are configured; "dead" is the group burning fixtures move
    // to.
    configure(R"(<config><collisionGroups><beacon value="3"/><dead value="-2"/></collisionGroups></config>)");
    physics()->loadConfiguration();
    const struct {
        const char* what;
        int32_t type;
        bool spins;
    } cases[] = {{"dynamic", b2_dynamicBody, true}, {"static", b2_staticBody, false},
                 {"kinematic", b2_kinematicBody, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = dummy(c.what, c.type);
        b2Body* body = node->getComponent<Box2dBody>()->body();
        b2Fixture* fixture = body->GetFixtureList();
        const int16_t ownGroup = fixture->GetFilterData().groupIndex;
        // The body is put to sleep first so the check below shows that the burn wakes a dynamic
        // body.
        body->SetAwake(false);
        // Seeding 7 and drawing once records the second draw's value; reseeding then lets the
        // burn's draws be counted against it.
        std::srand(7);
        std::rand();
        const int afterOneDraw = std::rand();
        std::srand(7);
        node->getComponent<Burnable>()->burn(nullptr);
        // The next draw equals the recorded one only if the burn drew exactly once, for static and
        // kinematic bodies too.
        EXPECT_EQ(std::rand(), afterOneDraw) << "one draw, whatever the body";
        for (const char* type : {"BirdFlyingMovement", "BirdFoldMovement", "CreatureBrain", "BirdAnimator"}) {
            bool on = true;
            EXPECT_TRUE(node->getPropertyValue(type, "active", &on)) << type;
            EXPECT_FALSE(on) << type;
        }
        for (const glm::vec4& colour : colours(node))
            EXPECT_EQ(colour, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
        EXPECT_TRUE(effect(node, "fireEffect"));
        EXPECT_TRUE(effect(node, "smokeEffect"));
        EXPECT_NE(fixture->GetFilterData().groupIndex, ownGroup) << "in the group \"dead\"";
        const float spin = body->GetAngularVelocity();
        if (c.spins) {
            EXPECT_TRUE(body->IsAwake());
            EXPECT_NE(spin, 0.0f);
            // The spin stays within an angular impulse of 6 divided by the body's inertia.
            EXPECT_LE(std::fabs(spin), 6.0f / body->GetInertia() + 1e-4f);
        } else {
            EXPECT_EQ(spin, 0.0f);
        }
        // Two seconds match burningDuration 2, so the burn ends here through the task clock.
        advance(2.0f);
        EXPECT_FALSE(node->getComponent<Burnable>()->isBurning());
        for (const glm::vec4& colour : colours(node))
            EXPECT_EQ(colour, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f)) << "white, whatever it was before";
        EXPECT_FALSE(effect(node, "fireEffect"));
        EXPECT_FALSE(effect(node, "smokeEffect"));
        EXPECT_EQ(fixture->GetFilterData().groupIndex, ownGroup);
        // Extinction restores colour, effects and group but leaves the angular velocity as the
        // burn left it.
        EXPECT_EQ(body->GetAngularVelocity(), spin) << "the spin is kept";
        // The fold comes back only when the bird folds.
        for (const char* type : {"BirdFlyingMovement", "CreatureBrain", "BirdAnimator"}) {
            bool on = false;
            EXPECT_TRUE(node->getPropertyValue(type, "active", &on)) << type;
            EXPECT_TRUE(on) << type;
        }
    }
}

TEST_F(BurnEffectTest, AMissingEffectOrBodyIsSkippedWithOneLogLine)
{
    LogCapture log;
    // No fire effect and no body, smoke present: the log names the missing fireEffect and body
    // while the node starts, and says nothing of smokeEffect.
    Node* bare = dummy("bare", b2_dynamicBody, false, true, false);
    EXPECT_TRUE(log.contains("fireEffect")) << log.text();
    EXPECT_TRUE(log.contains("no body")) << log.text();
    EXPECT_FALSE(log.contains("smokeEffect")) << log.text();
    log.clear();
    bare->getComponent<Burnable>()->burn(nullptr);
    // Missing parts are skipped: the smoke still turns on and the sprites still darken.
    EXPECT_TRUE(effect(bare, "smokeEffect"));
    for (const glm::vec4& colour : colours(bare))
        EXPECT_EQ(colour, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    bare->getComponent<Burnable>()->extinguish();
    bare->getComponent<Burnable>()->burn(nullptr);
    EXPECT_EQ(log.text(), "") << "said once, at the start";
}

TEST_F(BurnEffectTest, AGroupTheConfigurationLacksLeavesTheFixturesInTheirOwnGroupSaidOnce)
{
    // Without "dead" in the configuration, burning leaves the fixtures in their own group.
    configure(R"(<config><collisionGroups><beacon value="3"/></collisionGroups></config>)");
    physics()->loadConfiguration();
    Node* node = dummy("dummy", b2_dynamicBody);
    b2Fixture* fixture = node->getComponent<Box2dBody>()->body()->GetFixtureList();
    const int16_t ownGroup = fixture->GetFilterData().groupIndex;
    // The dummy's "beacon" group must be non-zero, or an unchanged index would prove nothing.
    ASSERT_NE(ownGroup, 0);
    LogCapture log;
    // Two full burns; the missing group must be reported only once across both, and the log must
    // name the node.
    for (int i = 0; i < 2; ++i) {
        node->getComponent<Burnable>()->burn(nullptr);
        EXPECT_EQ(fixture->GetFilterData().groupIndex, ownGroup) << "burn " << i;
        advance(2.0f);
    }
    const std::string needle = "groupWhileOnFire \"dead\" is no collision group";
    const std::size_t first = log.text().find(needle);
    ASSERT_NE(first, std::string::npos) << log.text();
    EXPECT_NE(log.text().find("dummy"), std::string::npos) << "names the node";
    EXPECT_EQ(log.text().find(needle, first + 1), std::string::npos) << "once";
}

TEST_F(BurnEffectTest, ARemovedEffectHearsNothing)
{
    Node* node = dummy("tuft", b2_staticBody);
    // With BurnEffect removed before the burn, ignition leaves the sprites as they were.
    node->removeComponent("BurnEffect");
    node->getComponent<Burnable>()->burn(nullptr);
    for (const glm::vec4& colour : colours(node))
        EXPECT_NE(colour, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
}
} // namespace

namespace {

// ---- Fire running through grass ---------------------------------------------

class MeadowTest : public BurnEffectTest {
protected:
    // A tuft: a small body whose fire reaches its neighbours 3 away (not
    // further); its
    // torch follows its fire in a match, it looks burnt while it burns and burns away.
    Node* tuft(const std::string& name, float x)
    {
        Node* node = make(name.c_str());
        node->setPosition(glm::vec2(x, 0.0f));
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.3f, false, "density=\"1\" collisionCategory=\"object\" collisionMask=\"object\"");
        // A diamond reaching 3.5 from the tuft's centre, the shape of the sensor fireFixture; a
        // neighbour 3 away falls inside it, one 6 away does not.
        const std::string path = addOutline(node, "3.5 0, 0 3.5, -3.5 0, 0 -3.5");
        addFixture(node, "<Box2dFixture name=\"fireFixture\" shapeType=\"circle\" sensor=\"true\" "
                             "collisionCategory=\"object\" collisionMask=\"object\" pathName=\"" + path + "\"/>");
        addXml<SpriteRenderer>(node, "<SpriteRenderer/>");
        addXml<ParticleSystem>(make("fireEffect", node), "<ParticleSystem enabled=\"false\"/>");
        addXml<ParticleSystem>(make("smokeEffect", node), "<ParticleSystem enabled=\"false\"/>");
        addXml<Burnable>(node, "<Burnable burningDuration=\"1.5\"/>");
        // The trigger watches only fireFixture and also sends stay events for what remains inside
        // it.
        addXml<Trigger>(node, "<Trigger name=\"fireTrigger\" useSpecificFixture=\"fireFixture\" sendStayEvent=\"true\"/>");
        addXml<Torch>(node, "<Torch/>");
        addXml<BurnEffect>(node, "<BurnEffect/>");
        // BurnsAway destroys the tuft at its extinction, 1.5 s after it lights.
        addXml<FireInPlayProbes::BurnsAway>(node, "<BurnsAway/>");
        start(node);
        return node;
    }
    void stepAndClean(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            step(1);
            // The node manager update carries out the delayedDestroy calls that BurnsAway made
            // during the tick.
            Singleton<NodeManager>::instance()->update();
        }
    }
};

TEST_F(MeadowTest, FireRunsThroughARowOfTuftsAndEachBurntTuftLeavesNothingBehind)
{
    // Tufts share the category "object" (3) and collide only with it; "dead" is -6 here.
    configure(R"(<config><collisionCategories><object value="3"/></collisionCategories>
        <collisionGroups><dead value="-6"/></collisionGroups></config>)");
    physics()->loadConfiguration();
    // In a match a torch follows the fire of its own node.
    Singleton<SessionManager>::instance()->isMultiplayer = true;
    // Handles, not pointers, so the check can see through the node manager that a tuft was
    // destroyed.
    std::vector<PoolHandle> handles;
    std::vector<int> lit(5, 0);
    struct Ear {
        int* n;
        void heard(void*) { ++*n; }
    };
    // The vector is sized once and never grows, so the addresses given to connectMethod stay valid
    // until the disconnect below.
    std::vector<Ear> ears(5);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "tuft" + std::to_string(i + 1);
        // Tufts 3 apart at x = 0, 3, 6, 9 and 12, each in reach of its direct neighbours only.
        handles.push_back(tuft(name, 3.0f * i)->handle);
        ears[i].n = &lit[i];
        Singleton<EventManager>::instance()->getEvent(name.c_str(), BirdEvents::ignition)->connectMethod<Ear, &Ear::heard>(&ears[i]);
    }
    stepAndClean(3);
    Singleton<NodeManager>::instance()->getNode(handles[0])->getComponent<Burnable>()->burn(nullptr);
    int ticks = 0;
    auto gone = [&] {
        for (PoolHandle h : handles)
            if (Singleton<NodeManager>::instance()->isValid(h))
                return false;
        return true;
    };
    // The loop stops once every handle is invalid, or after 6000 ticks, 20 s at 300 ticks per
    // second.
    while (!gone() && ticks < 300 * 20) {
        stepAndClean(1);
        ++ticks;
    }
    for (Ear& ear : ears)
        Singleton<EventManager>::instance()->disconnectReceiver(&ear);

    EXPECT_TRUE(gone()) << "every tuft burnt away";
    EXPECT_EQ(lit, std::vector<int>(5, 1)) << "the fire reached the last, each tuft lit once";
    // The whole row must burn away in under 3000 ticks, 10 s.
    EXPECT_LT(ticks, 300 * 10);
    // No task may remain pending, so each tuft's burn countdown ended or went with it.
    EXPECT_EQ(tasks()->pendingCount(), 0u) << "no countdown left behind";

    // New tufts in the freed slots hear nothing of the old ones' events.
    std::vector<Node*> fresh;
    // Fresh tufts from x = 100 on, far from the burnt row, so only the events below could reach
    // them.
    for (int i = 0; i < 5; ++i)
        fresh.push_back(tuft("fresh" + std::to_string(i + 1), 100.0f + 3.0f * i));
    EventManager* events = Singleton<EventManager>::instance();
    for (int i = 0; i < 5; ++i) {
        const std::string name = "tuft" + std::to_string(i + 1);
        // Each old tuft's name gets ignition, extinction, a fire-trigger stay and a fire start,
        // each carrying a fresh tuft's fixture.
        for (const char* event : {BirdEvents::ignition, EnvironmentEvents::extinction, FireEvents::fireTriggerStay, GrabEvents::fireStart})
            events->emitEvent(name.c_str(), event, fresh[i]->getComponent<Box2dFixture>());
    }
    stepAndClean(3);
    // None of those events may reach the fresh tufts: nothing burns, no torch is lit and every
    // sprite stays white.
    for (Node* node : fresh) {
        EXPECT_FALSE(node->getComponent<Burnable>()->isBurning()) << node->pathName();
        EXPECT_FALSE(node->getComponent<Torch>()->isBurning()) << node->pathName();
        EXPECT_EQ(node->getComponent<SpriteRenderer>()->blendColor(), glm::vec4(1.0f)) << node->pathName();
    }
}

} // namespace
