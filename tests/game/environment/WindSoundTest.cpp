// The wind loops of a flying body on the offline mixer: volumes read from
// "flightVolume" and "ambientVolume" and the voices, the master low-pass read
// from the sound manager, frames stepped by a clock set by hand.
#include "components/box2d/PhysicsFixture.h"

#include "environment/EnvironmentEvents.h"
#include "environment/Water.h"
#include "environment/WindSound.h"
#include "life/LifeEvents.h"
#include "wind/CarriedByWind.h"

#include "audio/SoundManager.h"
#include "core/GameClock.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "platform/sound/SoundFiles.h"
#include "platform/sound/null/NullOutput.h"
#include "support/EngineTick.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace VRN;
using VarnelGames::WindSound;
namespace EnvironmentEvents = VarnelGames::EnvironmentEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

// A clock the test drives by hand: now and step are set directly, and frameTime reports 0 while
// paused, so anything scaled by the frame's length stands still on paused frames.
class FrameClock final : public GameClock {
public:
    float currentTime() const override { return now; }
    double frameTime() const override { return paused ? 0.0 : step; }
    bool isPaused() const override { return paused; }
    void setPaused(bool p) override { paused = p; }
    float now = 0.0f;
    double step = 0.0;
    bool paused = false;
};

class WindSoundTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        physics()->setGravity({0.0f, -9.81f});
        sounds = Singleton<SoundManager>::instance();
        // The sound manager is a singleton shared by every test, so it is shut down before its
        // output is swapped for the offline null output at 48000 Hz and then started again.
        sounds->shutdown();
        sounds->setOutput(std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline, 48000));
        sounds->init();
        // Each loop gets a 4800-sample constant file at amplitude 0.25, written to disk and
        // registered under its own name as a looping sound; processRequests below loads the
        // requested resources.
        for (const char* name : {"windLoopFlight", "windLoopAmbient"}) {
            auto* def = new Sound::Def();
            def->filename = FixedSymbolize(files.write(std::string(name) + ".wav", SoundFiles::constant(4800, 0.25f), 48000).c_str());
            def->loop = true;
            sounds->requestResource(FixedSymbolize(name), def);
        }
        sounds->processRequests();
        // Installed before anything reads the game clock, so every frame in these tests uses the
        // hand-set step; TearDown uninstalls it again.
        GameClock::install(&clock);
        // Clears actions left by an earlier test, and the update lets the kill take effect before
        // the test's first frame.
        actions()->killAll();
        actions()->update();
    }
    void TearDown() override
    {
        actions()->killAll();
        GameClock::install(nullptr);
        PhysicsFixture::TearDown();
        sounds->shutdown();
        sounds->processRequests();
    }

    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }

    // The bird: a mass-1 body floating in place, its wind meter and wind
    // sound, through the stages of a level load.
    WindSound* addBird(bool withWind = true)
    {
        bird = make("hoopoe");
        body = addBody(bird, b2_dynamicBody);
        addBox(bird, {0.5f, 0.5f}, "density=\"1\"");
        if (withWind)
            TestSupport::addFromXml<VarnelGames::CarriedByWind>(bird, "<CarriedByWind/>");
        WindSound* wind = TestSupport::addFromXml<WindSound>(bird, "<WindSound/>");
        build(bird);
        loaded(bird);
        // Until this stage the loop voices stay paused, as the first test checks; the level start
        // unpauses them.
        bird->callInit(nullptr, INIT_LEVEL_STARTED);
        // Zero gravity scale keeps the bird floating, so a velocity set by a test stays the same
        // frame after frame and fixes the flight target.
        body->body()->SetGravityScale(0.0f);
        return wind;
    }

    // One frame of the given length: the frame's stages, then the actions.
    void frame(WindSound*, double seconds = 1.0 / 60.0)
    {
        // Paused frames still set the step but leave now where it is, and frameTime returns 0 for
        // them; the WindSound argument is not used.
        clock.step = seconds;
        if (!clock.paused)
            clock.now += static_cast<float>(seconds);
        TestSupport::engineFrameStages();
        actions()->update();
    }
    void frames(WindSound* wind, int n, double seconds = 1.0 / 60.0)
    {
        for (int i = 0; i < n; ++i)
            frame(wind, seconds);
    }
    float read(const char* property) const
    {
        // -1 lies outside the 0..1 volumes, so a failed property read fails the EXPECT and also
        // shows in the returned value.
        float value = -1.0f;
        EXPECT_TRUE(bird->getPropertyValue("WindSound", property, &value)) << property;
        return value;
    }
    // The low-pass counts as on when the sound manager's LOWPASS effect is not bypassed.
    bool lowpassOn() const { return !sounds->effect(SoundManager::LOWPASS)->bypass(); }
    // Events go to the bird's path "hoopoe", with the payload passed through as given.
    void emit(const char* name, void* payload) { Singleton<EventManager>::instance()->emitEvent("hoopoe", name, payload); }

    SoundFiles files;
    SoundManager* sounds = nullptr;
    FrameClock clock;
    Node* bird = nullptr;
    Box2dBody* body = nullptr;
};

TEST_F(WindSoundTest, BothLoopsWaitPausedUntilTheLevelStartsAsFlatEnvironmentVoices)
{
    bird = make("hoopoe");
    body = addBody(bird, b2_dynamicBody);
    TestSupport::addFromXml<VarnelGames::CarriedByWind>(bird, "<CarriedByWind/>");
    WindSound* wind = TestSupport::addFromXml<WindSound>(bird, "<WindSound/>");
    // Both loops are checked before build: already set on their channels, paused, silent, flat, at
    // priority 20 and in the "environment" channel group.
    for (const SoundChannel* channel : {&wind->flightChannel(), &wind->ambientChannel()}) {
        ASSERT_TRUE(channel->isSet());
        EXPECT_TRUE(channel->voice().paused());
        EXPECT_EQ(channel->getVolume(), 0.0f);
        EXPECT_TRUE(channel->getMode() & Audio::MODE_FLAT);
        EXPECT_EQ(channel->voice().priority(), 20);
        EXPECT_EQ(channel->voice().group(), sounds->getChannelGroup(FixedSymbolize("environment")));
    }
    build(bird);
    loaded(bird);
    // After load the flight loop is still paused; only the level-start init unpauses both loops.
    EXPECT_TRUE(wind->flightChannel().voice().paused());
    bird->callInit(nullptr, INIT_LEVEL_STARTED);
    EXPECT_FALSE(wind->flightChannel().voice().paused());
    EXPECT_FALSE(wind->ambientChannel().voice().paused());
}

TEST_F(WindSoundTest, TheFlightLoopFollowsTheSpeedAtABoundedRateAndStandsWhilePaused)
{
    WindSound* wind = addBird();
    frames(wind, 30);
    EXPECT_EQ(read("flightVolume"), 0.0f) << "at rest, silent";
    EXPECT_EQ(read("ambientVolume"), 0.0f) << "no wind without a grid";

    // Over the range (5, 100), (52.5 - 5) / 95 = 0.5, which becomes the flight target.
    body->setVelocity({0.0f, 52.5f}); // target 0.5 in (5, 100)
    frame(wind);
    // The volume moves at 2 per second: one 1/60 s frame gives 2/60, about 0.033, toward the
    // target.
    EXPECT_NEAR(read("flightVolume"), 2.0f / 60.0f, 1e-5f) << "one frame's step";
    frames(wind, 14);
    // 15 frames of 1/60 s make 0.25 s, and 0.25 × 2 = 0.5, so the target is reached exactly and
    // then held.
    EXPECT_NEAR(read("flightVolume"), 0.5f, 1e-5f) << "0.25 s";
    EXPECT_NEAR(wind->flightChannel().getVolume(), 0.5f, 1e-5f);
    frames(wind, 10);
    EXPECT_NEAR(read("flightVolume"), 0.5f, 1e-5f) << "held at the target";

    clock.paused = true;
    body->setVelocity({0.0f, 0.0f});
    // With the clock paused frameTime is 0, so the lowered target moves the volume not at all.
    frames(wind, 10);
    EXPECT_NEAR(read("flightVolume"), 0.5f, 1e-5f) << "frozen while paused";
    clock.paused = false;
    // 0.05 s at 2 per second takes 0.1 off, so 0.5 becomes 0.4 on the way to the new target of 0.
    frame(wind, 0.05);
    EXPECT_NEAR(read("flightVolume"), 0.4f, 1e-5f) << "down at the same rate";
}

TEST_F(WindSoundTest, RangesMapUpDownAndFlat)
{
    // Each case maps x over the range to 0..1, clamped; a reversed range such as (10, 5) maps
    // downward, so 7.5 gives 0.5 and 4 clamps to 1, and a flat range (3, 3) gives 1 for any x,
    // here 3 and 0.
    const struct {
        float x;
        glm::vec2 range;
        float target;
    } cases[] = {
        {52.5f, {5.0f, 100.0f}, 0.5f}, {5.0f, {5.0f, 100.0f}, 0.0f}, {200.0f, {5.0f, 100.0f}, 1.0f},
        {10.0f, {1.0f, 10.0f}, 1.0f},  {3.0f, {3.0f, 3.0f}, 1.0f},   {0.0f, {3.0f, 3.0f}, 1.0f},
        {7.5f, {10.0f, 5.0f}, 0.5f},   {10.0f, {10.0f, 5.0f}, 0.0f}, {4.0f, {10.0f, 5.0f}, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WindSound::mapToRange(c.x, c.range), c.target)
            << c.x << " in " << c.range.x << ".." << c.range.y;
}

TEST_F(WindSoundTest, DivingMufflesTheMixAndSurfacingOpensIt)
{
    WindSound* wind = addBird();
    auto* lake = TestSupport::addFromXml<VarnelGames::Water>(make("lake"), "<Water/>");
    // Speed 100 maps to a target of 1, which the rate of 2 per second reaches after 0.5 s, well
    // inside the 60 frames.
    body->setVelocity({0.0f, 100.0f});
    frames(wind, 60);
    ASSERT_NEAR(read("flightVolume"), 1.0f, 1e-5f);

    // Entering water drops both volumes to 0 at once, without waiting for a frame, and switches
    // the low-pass on at its open cutoff of 44100 Hz.
    emit(LifeEvents::waterEntered, lake);
    EXPECT_EQ(read("flightVolume"), 0.0f) << "at once";
    EXPECT_EQ(wind->flightChannel().getVolume(), 0.0f);
    EXPECT_EQ(wind->ambientChannel().getVolume(), 0.0f);
    EXPECT_TRUE(lowpassOn());
    EXPECT_FLOAT_EQ(sounds->getLowpassCutoff(), 44100.0f);
    // The engine's ease follows its curve frame by frame, within a frame's
    // share of the sweep at 60 frames per second.
    const float frameShare = 43600.0f * 1.6f / 15.0f;
    frame(wind, 0.0); // the sweep's first update
    frames(wind, 8, 1.0 / 64.0);
    // Eight frames of 1/64 s are 0.125 s, half of the 0.25 s dive sweep; an ease-in of 1 - cos(0.5
    // × π/2) puts the cutoff near 44100 - 43600 × 0.293, about 31330 Hz.
    EXPECT_NEAR(sounds->getLowpassCutoff(), 44100.0f - 43600.0f * (1.0f - std::cos(0.25f * 3.14159265f)), frameShare)
        << "slow start";
    frames(wind, 8, 1.0 / 64.0);
    // Sixteen frames of 1/64 s make 0.25 s, and the cutoff lands exactly on 500 Hz.
    EXPECT_FLOAT_EQ(sounds->getLowpassCutoff(), 500.0f);
    frames(wind, 30);
    EXPECT_EQ(read("flightVolume"), 0.0f) << "silent under water";

    // A waterfall changes nothing.
    emit(EnvironmentEvents::waterfallEntered, lake);
    emit(EnvironmentEvents::waterfallLeft, lake);
    // Both waterfall events pass before this frame; the cutoff stays at 500 Hz and the flight
    // volume at 0.
    frame(wind);
    EXPECT_TRUE(lowpassOn());
    EXPECT_FLOAT_EQ(sounds->getLowpassCutoff(), 500.0f);
    EXPECT_EQ(read("flightVolume"), 0.0f);

    emit(LifeEvents::waterLeft, lake);
    frame(wind, 0.0);
    frames(wind, 16, 1.0 / 64.0);
    // After 0.25 s of the 0.5 s rise, an ease-out of sin(0.5 × π/2) gives about 500 + 43600 ×
    // 0.707, again near 31330 Hz.
    EXPECT_NEAR(sounds->getLowpassCutoff(), 500.0f + 43600.0f * std::sin(0.25f * 3.14159265f), frameShare)
        << "fast start";
    EXPECT_TRUE(lowpassOn());
    // The flight volume starts rising while the low-pass is still opening, not after it.
    EXPECT_GT(read("flightVolume"), 0.0f) << "rising again";
    frames(wind, 16, 1.0 / 64.0);
    EXPECT_NEAR(sounds->getLowpassCutoff(), 44100.0f, frameShare) << "open after 0.5 s";
    // Only a further frame after the sweep has ended bypasses the low-pass again.
    frame(wind, 0.0);
    EXPECT_FALSE(lowpassOn()) << "then switched off";
    EXPECT_NEAR(read("flightVolume"), 1.0f, 1e-5f);
}

TEST_F(WindSoundTest, WithoutAWindMeterItLogsOnceAndStaysSilent)
{
    LogCapture log;
    // addBird(false) leaves out CarriedByWind; the log must name both the node and the missing
    // component.
    WindSound* wind = addBird(false);
    EXPECT_TRUE(log.contains("hoopoe")) << log.text();
    EXPECT_TRUE(log.contains("CarriedByWind")) << log.text();
    body->setVelocity({0.0f, 100.0f});
    frames(wind, 30);
    EXPECT_EQ(read("flightVolume"), 0.0f);
    // With no wind meter, even a water entry with a null payload leaves the low-pass bypassed.
    emit(LifeEvents::waterEntered, nullptr);
    EXPECT_FALSE(lowpassOn());
}

} // namespace
