// The sound manager, sounds and sound channels over the mixer rendered offline.
#include "audio/SoundManager.h"
#include "audio/SoundService.h"
#include "core/ConfigurationManager.h"
#include "platform/sound/Audio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// Restarts the mixer at each rate and renders a known number of frames so the DSP clock has a
// value to convert against; at 48000 it reaches 96123.
TEST_F(SoundService, ClockConversionsAtBothRates)
{
    for (unsigned rate : {44100u, 48000u}) {
        restart(rate);
        SCOPED_TRACE(rate);
        EXPECT_EQ(manager->sampleRate(), rate);
        out->render(rate * 2 + 123);
        const uint64_t now = manager->getDSPClock();
        ASSERT_EQ(now, rate * 2 + 123u);
        // With the relative flag, times are measured from the current clock: at 48000, now − 48000
        // is one second back, so −1.0.
        EXPECT_FLOAT_EQ(manager->samplesInTime(now - rate, true), -1.0f);
        EXPECT_FLOAT_EQ(manager->samplesInTime(now + rate / 2, true), 0.5f);
        // Without the relative flag the conversion counts from zero, so 3 × rate samples is 3.0
        // seconds whatever the current clock is.
        EXPECT_FLOAT_EQ(manager->samplesInTime(rate * 3, false), 3.0f);
        EXPECT_EQ(manager->timeInSamples(0.0f, true), now);
        EXPECT_EQ(manager->timeInSamples(1.0f, false), rate);
        // The reverse conversion works the same way: 0.5 s relative at 48000 gives now + 24000.
        EXPECT_EQ(manager->timeInSamples(0.5f, true), now + rate / 2);
    }
}

// The rate stays positive in every state shown here: a manager never initialised, one started with
// rate 0, and one shut down.
TEST_F(SoundService, TheRateIsNeverZero)
{
    SoundManager fresh;
    EXPECT_GT(fresh.sampleRate(), 0u) << "before init";
    restart(0);
    // A requested rate of 0 is not kept; the mixer's default rate is used instead.
    EXPECT_EQ(manager->sampleRate(), Audio::System::DEFAULT_RATE);
    manager->shutdown();
    EXPECT_GT(manager->sampleRate(), 0u) << "after shutdown";
}

// After init each of the three effects exists but is bypassed, the cutoff sits at 22000 and the
// master volume at 1. Each setXActive(true) call clears the bypass of its own effect.
TEST_F(SoundService, EffectsStartBypassedWithTheLowPassOpen)
{
    for (SoundManager::Effect e : {SoundManager::LOWPASS, SoundManager::REVERB, SoundManager::PITCHSHIFT}) {
        ASSERT_NE(manager->effect(e), nullptr);
        EXPECT_TRUE(manager->effect(e)->bypass()) << e;
    }
    EXPECT_EQ(manager->getLowpassCutoff(), 22000.0f);
    EXPECT_EQ(manager->getVolume(), 1.0f);
    manager->setLowpassActive(true);
    EXPECT_FALSE(manager->effect(SoundManager::LOWPASS)->bypass());
    manager->setReverbActive(true);
    EXPECT_FALSE(manager->effect(SoundManager::REVERB)->bypass());
    manager->setPitchshiftActive(true);
    EXPECT_FALSE(manager->effect(SoundManager::PITCHSHIFT)->bypass());
}

// Each setter takes a value in the manager's units, and the test reads back the converted
// parameter the mixer effect holds, within 1e-3.
TEST_F(SoundService, EffectParametersReachTheMixerInItsUnits)
{
    using Setter = void (*)(SoundManager&, float);
    // One row per setter: the value passed in, the effect and parameter index read back, and the
    // value expected there.
    struct Case {
        const char* what;
        Setter set;
        float value;
        SoundManager::Effect effect;
        unsigned index;
        float expected;
    };
    // Reverb levels at or below 0 all give −10000, 1.0 gives 0 and 0.5 gives 1000 × ln 0.5, about
    // −693. Diffusion and density are scaled by 100 (0.5 → 50, 0.8 → 80). Decay, delay, cutoff and
    // pitch pass through unchanged.
    const Case cases[] = {
        {"wet 1", [](SoundManager& m, float v) { m.setReverbWetMix(v); }, 1.0f, SoundManager::REVERB, Audio::REVERB_LEVEL, 0.0f},
        {"wet 2", [](SoundManager& m, float v) { m.setReverbWetMix(v); }, 2.0f, SoundManager::REVERB, Audio::REVERB_LEVEL, 2000.0f},
        {"wet 0", [](SoundManager& m, float v) { m.setReverbWetMix(v); }, 0.0f, SoundManager::REVERB, Audio::REVERB_LEVEL, -10000.0f},
        {"wet -1", [](SoundManager& m, float v) { m.setReverbWetMix(v); }, -1.0f, SoundManager::REVERB, Audio::REVERB_LEVEL, -10000.0f},
        {"wet 0.5", [](SoundManager& m, float v) { m.setReverbWetMix(v); }, 0.5f, SoundManager::REVERB, Audio::REVERB_LEVEL, 1000.0f * std::log(0.5f)},
        {"dry 1", [](SoundManager& m, float v) { m.setReverbDryMix(v); }, 1.0f, SoundManager::REVERB, Audio::REVERB_DRY, 0.0f},
        {"dry 0", [](SoundManager& m, float v) { m.setReverbDryMix(v); }, 0.0f, SoundManager::REVERB, Audio::REVERB_DRY, -10000.0f},
        {"room 0.5", [](SoundManager& m, float v) { m.setReverbRoom(v); }, 0.5f, SoundManager::REVERB, Audio::REVERB_ROOM, 1000.0f * std::log(0.5f)},
        {"room HF", [](SoundManager& m, float v) { m.setReverbRoomHF(v); }, 0.25f, SoundManager::REVERB, Audio::REVERB_ROOM_HF, 1000.0f * std::log(0.25f)},
        {"room LF", [](SoundManager& m, float v) { m.setReverbRoomLF(v); }, 1.0f, SoundManager::REVERB, Audio::REVERB_ROOM_LF, 0.0f},
        {"decay", [](SoundManager& m, float v) { m.setReverbDecayTime(v); }, 2.5f, SoundManager::REVERB, Audio::REVERB_DECAY, 2.5f},
        {"delay", [](SoundManager& m, float v) { m.setReverbDelay(v); }, 0.03f, SoundManager::REVERB, Audio::REVERB_DELAY, 0.03f},
        {"diffusion", [](SoundManager& m, float v) { m.setReverbDiffusion(v); }, 0.5f, SoundManager::REVERB, Audio::REVERB_DIFFUSION, 50.0f},
        {"density", [](SoundManager& m, float v) { m.setReverbDensity(v); }, 0.8f, SoundManager::REVERB, Audio::REVERB_DENSITY, 80.0f},
        {"cutoff", [](SoundManager& m, float v) { m.setLowpassCutoff(v); }, 800.0f, SoundManager::LOWPASS, 0, 800.0f},
        {"pitch", [](SoundManager& m, float v) { m.setPitchshiftPitch(v); }, 0.75f, SoundManager::PITCHSHIFT, 0, 0.75f},
    };
    for (const Case& c : cases) {
        c.set(*manager, c.value);
        EXPECT_NEAR(manager->effect(c.effect)->parameter(c.index), c.expected, 1e-3) << c.what;
    }
    // setDSPEffect writes a raw parameter by index with no conversion, so 0.7 reads back as 0.7.
    manager->setDSPEffect(SoundManager::REVERB, Audio::REVERB_DECAY_HF_RATIO, 0.7f);
    EXPECT_FLOAT_EQ(manager->effect(SoundManager::REVERB)->parameter(Audio::REVERB_DECAY_HF_RATIO), 0.7f);
}

// Covers group lifetimes: the four built-in names exist after init, a repeated registration keeps
// the first group, and stop releases the group registered here while keeping the built-in ones.
TEST_F(SoundService, GroupsAreRegisteredOnceAndPositionalOnesGoWithStop)
{
    for (const char* name : {"master", "menu", "music", "environment"})
        EXPECT_NE(manager->getChannelGroup(FixedSymbolize(name)), nullptr) << name;
    const char* bird = FixedSymbolize("world.bird.positional");
    const char* environment = FixedSymbolize("environment");
    manager->registerChannelGroup(bird, environment, false);
    Audio::Group* first = manager->getChannelGroup(bird);
    ASSERT_NE(first, nullptr);
    // Registering the same name again under another parent and flag is ignored, so the lookup
    // still returns the first group.
    manager->registerChannelGroup(bird, FixedSymbolize("music"), true);
    EXPECT_EQ(manager->getChannelGroup(bird), first) << "a repeated registration keeps one group";

    Sound* loop = addSound("hum", SoundFiles::constant(4800, 0.5f), 48000, true);
    SoundChannel channel;
    loop->play(&channel, false);
    // addToChannelGroup moves the channel's voice into the named group.
    manager->addToChannelGroup(channel, bird);
    EXPECT_EQ(channel.voice().group(), first);

    // stop releases the registered group and stops every voice, but the channel keeps its voice
    // handle until the next update.
    manager->stop();
    EXPECT_EQ(manager->getChannelGroup(bird), nullptr) << "released by stop";
    EXPECT_NE(manager->getChannelGroup(environment), nullptr) << "persistent groups stay";
    EXPECT_FALSE(channel.isPlaying()) << "every voice stopped";
    // update is what clears channels whose voices have ended, so isSet turns false only after it.
    manager->update();
    EXPECT_FALSE(channel.isSet());
    // After stop the same name can be registered again and gets a group.
    manager->registerChannelGroup(bird, environment, false);
    EXPECT_NE(manager->getChannelGroup(bird), nullptr) << "and registered anew";

    // An unknown group name puts the voice in the mixer's own master.
    loop->play(&channel, false);
    manager->addToChannelGroup(channel, FixedSymbolize("nowhere"));
    EXPECT_EQ(channel.voice().group(), manager->system()->masterGroup());
}

// The listener is at x 100 and the voice at x 150, inside its 5 to 150 distance range, so it is
// louder on the right but still heard on the left.
TEST_F(SoundService, GroupPositionAndListenerPlaceVoices)
{
    Sound* hum = addSound("hum", SoundFiles::constant(4800, 0.5f), 48000, true);
    const char* bird = FixedSymbolize("world.bird.positional");
    manager->registerChannelGroup(bird, FixedSymbolize("environment"), false);
    // The 2D position becomes (100, 0), and z comes out as 10, the listener distance that the next
    // test shows is bound to the configuration.
    manager->setListenerPosition({100.0f, 0.0f}, {5.0f, 5.0f}, 0);
    EXPECT_EQ(manager->system()->listenerPosition(), glm::vec3(100.0f, 0.0f, 10.0f));
    SoundChannel channel;
    // Starting paused puts the distances and the group position in place before the first frame is
    // mixed.
    hum->play(&channel, true);
    channel.setDistances(5.0f, 150.0f);
    manager->addToChannelGroup(channel, bird);
    // Positions the group and so the voice the channel added to it just before.
    manager->set2DAttributes({150.0f, 0.0f}, {1.0f, 1.0f}, bird);
    channel.setPaused(false);
    out->render(100);
    EXPECT_GT(right(50), left(50)) << "right of the listener";
    EXPECT_GT(left(50), 0.0f);
}

// Changing the "listenerDistance" entry of the "sound" section takes effect at once, and the next
// listener position uses it as z.
TEST_F(SoundService, ListenerDistanceIsBoundToTheSoundGroup)
{
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    ConfigurationManager::Entry* entry = config->getEntry("listenerDistance", "sound");
    ASSERT_NE(entry, nullptr);
    config->setValue(entry, "25");
    EXPECT_EQ(manager->listenerDistance(), 25.0f);
    manager->setListenerPosition({0.0f, 0.0f}, {0.0f, 0.0f}, 0);
    EXPECT_EQ(manager->system()->listenerPosition().z, 25.0f);
}

// Two requests for one name in the same batch: processRequests loads only the first definition,
// file a without loop.
TEST_F(SoundService, RequestsKeepTheFirstDefinitionAndUnloadTheUnrequested)
{
    const std::string a = files.write("a.wav", SoundFiles::constant(100, 0.5f), 48000);
    const std::string b = files.write("b.wav", SoundFiles::constant(200, 0.5f), 48000);
    const char* name = FixedSymbolize("knock");
    manager->requestResource(name, def(a, false));
    manager->requestResource(name, def(b, true));
    manager->processRequests();
    Sound* knock = manager->getIfLoaded(name);
    ASSERT_NE(knock, nullptr);
    EXPECT_EQ(std::string(knock->filename), a) << "first definition wins";
    EXPECT_FALSE(knock->loop);

    // Requested again with other flags: the sound stays as it was.
    manager->requestResource(name, def(b, true));
    const char* other = FixedSymbolize("other");
    // "other" is requested in the same batch. The next checks then show that knock stays because
    // it was requested again and that its first definition is unchanged.
    manager->requestResource(other, def(b, false));
    manager->processRequests();
    EXPECT_EQ(manager->getIfLoaded(name), knock);
    EXPECT_FALSE(knock->loop);
    EXPECT_EQ(std::string(knock->filename), a);

    // A load that does not request it removes it.
    manager->requestResource(other, def(b, false));
    manager->processRequests();
    EXPECT_EQ(manager->getIfLoaded(name), nullptr);
    EXPECT_NE(manager->getIfLoaded(other), nullptr);
    // get falls back to the default sound, and none was requested here, so it returns null.
    EXPECT_EQ(manager->get(name), nullptr) << "no default loaded";
}

// Each bad path gets one log line naming the sound, and the missing file's line also names the
// file. The bad paths are a missing file, a file that is not audio, and a folder loaded both whole
// and streamed.
TEST_F(SoundService, AMissingFileIsLoggedAndTheDefaultSoundPlaysInItsPlace)
{
    // The fallback is written through addSound and requested again below under the default name in
    // the same batch, so it stays loaded.
    Sound* fallback = addSound("defaultSound", SoundFiles::constant(480, 0.5f), 48000);
    LogCapture log;
    const char* name = FixedSymbolize("knock");
    manager->requestResource(name, def((files.folder() / "missing.wav").string(), false));
    const char* broken = FixedSymbolize("broken");
    manager->requestResource(broken, def(files.writeText("broken.ogg", "no sound"), false));
    // A path that names a folder, loaded whole and streamed: the decoder
    // would wait for its data forever.
    const char* folder = FixedSymbolize("folder");
    manager->requestResource(folder, def(files.folder().string(), false));
    const char* streamedFolder = FixedSymbolize("streamedFolder");
    manager->requestResource(streamedFolder, def(files.folder().string() + "/", false, true));
    // The default sound has to be in this batch as well, since processRequests unloads any name
    // the batch does not request.
    manager->requestResource(manager->defaultName, def(fallback->filename, false));
    manager->processRequests();
    EXPECT_TRUE(log.contains("Sound \"folder\": cannot open or decode")) << log.text();
    EXPECT_TRUE(log.contains("Sound \"streamedFolder\": cannot open or decode")) << log.text();
    EXPECT_TRUE(log.contains("Sound \"knock\": cannot open or decode")) << log.text();
    EXPECT_TRUE(log.contains("missing.wav")) << log.text();
    EXPECT_TRUE(log.contains("Sound \"broken\": cannot open or decode")) << log.text();

    Sound* knock = manager->getIfLoaded(name);
    ASSERT_NE(knock, nullptr) << "registered all the same";
    // The failed sound is still registered under its name but reports that it is not loaded.
    EXPECT_FALSE(knock->loaded());
    SoundChannel channel;
    // Playing the unloaded sound starts the default sound on the channel instead.
    knock->play(&channel, false);
    EXPECT_TRUE(channel.isPlaying()) << "the default sound is heard";
    out->render(100);
    EXPECT_GT(left(10), 0.0f);

    // Unknown names resolve to the default sound.
    EXPECT_EQ(manager->get(FixedSymbolize("never")), manager->getIfLoaded(manager->defaultName));
}

// unload stops the voices of the removed sound at once, and their channels are emptied at the next
// update.
TEST_F(SoundService, RemovingASoundReleasesItsVoices)
{
    Sound* hum = addSound("hum", SoundFiles::constant(4800, 0.5f), 48000, true);
    SoundChannel channel;
    hum->play(&channel, false);
    manager->unload(FixedSymbolize("hum"));
    EXPECT_FALSE(channel.isPlaying());
    manager->update();
    EXPECT_FALSE(channel.isSet());
}

// Fixture with two 44100 Hz sounds over the 48 kHz mixer that SoundService::SetUp starts: blip
// lasts 441 samples (10 ms), and hum is a one-second loop at level 0.25.
class Channels : public SoundService {
protected:
    void SetUp() override
    {
        SoundService::SetUp();
        blip = addSound("blip", SoundFiles::constant(441, 0.5f), 44100);
        hum = addSound("hum", SoundFiles::constant(44100, 0.25f), 44100, true);
    }
    Sound* blip = nullptr;
    Sound* hum = nullptr;
};

TEST_F(Channels, PlayNeverReplacesAHeldVoice)
{
    SoundChannel channel;
    hum->play(&channel, true);
    ASSERT_TRUE(channel.isSet());
    const Audio::Voice held = channel.voice();
    // A channel that already holds a voice ignores play: the held voice stays and no second voice
    // starts.
    blip->play(&channel, false);
    EXPECT_EQ(channel.voice(), held);
    EXPECT_EQ(manager->system()->playingVoices(), 1u);
    // stop ends the voice and empties the channel at once, unlike a voice that ends on its own, so
    // the next play starts a new voice.
    channel.stop();
    EXPECT_FALSE(channel.isSet());
    EXPECT_FALSE(held.isPlaying());
    blip->play(&channel, false);
    EXPECT_TRUE(channel.isPlaying());
    EXPECT_NE(channel.voice(), held);
}

TEST_F(Channels, AnEndedVoiceEmptiesItsChannelAtTheNextUpdateOnly)
{
    SoundChannel channel;
    blip->play(&channel, false);
    // This renders 580 frames at 48 kHz, while the 10 ms blip needs only 480.
    out->render(48000 / 100 + 100); // past the 10 ms blip
    EXPECT_TRUE(channel.isSet()) << "not before update";
    EXPECT_FALSE(channel.isPlaying());
    manager->update();
    EXPECT_FALSE(channel.isSet());
    channel.stop(); // on an empty channel: nothing
    EXPECT_FALSE(channel.isSet());
    // On an empty channel the getters read 0.
    EXPECT_EQ(channel.getVolume(), 0.0f);
    EXPECT_EQ(channel.getPitch(), 0.0f);
}

TEST_F(Channels, SettersWorkInTheirUnits)
{
    SoundChannel channel;
    hum->play(&channel, true);
    channel.setPosition(2500.0f);
    EXPECT_EQ(channel.getPosition(), 2000.0f) << "held in whole milliseconds";
    channel.setPositionSample(300);
    EXPECT_EQ(channel.getPositionSample(), 300u);
    channel.reset();
    EXPECT_EQ(channel.getPositionSample(), 0u);
    channel.setPitch(1.0f);
    // Pitch 1.0 is stored against the mixer rate: 44100 / 48000 = 0.91875.
    EXPECT_FLOAT_EQ(channel.getPitch(), 0.91875f) << "44100 Hz read over a 48 kHz mixer";
    channel.setVolume(0.5f);
    EXPECT_EQ(channel.getVolume(), 0.5f);
    channel.setPan(-0.5f);
    EXPECT_EQ(channel.getPan(), -0.5f);
    // The start clock is set 1234 frames past the current DSP clock.
    const uint64_t at = manager->getDSPClock() + 1234;
    channel.setStartClock(at);
    EXPECT_EQ(channel.getStartClock(), at);

    EXPECT_EQ(channel.getMode(), uint32_t(Audio::MODE_POSITIONAL)) << "every sound starts positional";
    // setPositioned(false) adds the flat flag and keeps the positional one.
    channel.setPositioned(false);
    EXPECT_EQ(channel.getMode(), uint32_t(Audio::MODE_POSITIONAL | Audio::MODE_FLAT)) << "both flags kept";

    // Unpausing does not start the sound early; the voice still waits for its start clock.
    channel.setPaused(false);
    out->render(2000);
    EXPECT_EQ(left(1233), 0.0f);
    // With volume 0.5 and pan −0.5, left is 0.5 × stored and right is 0.25 × stored: the left side
    // keeps full gain, the right is halved, and both are scaled by the volume.
    EXPECT_NEAR(left(1234), 0.5f * SoundFiles::stored(0.25f) * 1.0f, 1e-4) << "starts at its clock, flat, panned left";
    EXPECT_NEAR(right(1234), 0.25f * SoundFiles::stored(0.25f), 1e-4);
}

// Destroying a SoundChannel stops its voice, and later updates must not write into the freed
// channel.
TEST_F(Channels, ADestroyedChannelStopsItsVoice)
{
    Audio::Voice voice;
    {
        SoundChannel channel;
        hum->play(&channel, false);
        voice = channel.voice();
        EXPECT_TRUE(voice.isPlaying());
    }
    EXPECT_FALSE(voice.isPlaying());
    manager->update(); // nothing reaches the channel that is gone (ASan would tell)

    // A voice that ends after its channel died is never written back either.
    std::optional<SoundChannel> held(std::in_place);
    blip->play(&*held, false);
    out->render(1000);
    held.reset();
    manager->update();
}

// A voice started without a channel is held by nothing, yet a loop keeps playing until the
// manager's stop.
TEST_F(Channels, AnUnheldLoopPlaysUntilTheManagerStops)
{
    hum->play(nullptr, false);
    out->render(44100 * 3);
    EXPECT_EQ(manager->system()->playingVoices(), 1u);
    manager->stop();
    EXPECT_EQ(manager->system()->playingVoices(), 0u);
}

// The output journal records each voice started, by sound name and in order, whether or not a
// channel holds it.
TEST_F(Channels, TheOutputJournalsWhatStartsWithOrWithoutAHolder)
{
    addSound("defaultSound", SoundFiles::constant(441, 0.5f), 44100);
    blip->play(nullptr, false);
    SoundChannel channel;
    hum->play(&channel, false);
    // The second play on the same held channel starts nothing, so hum appears once.
    hum->play(&channel, false);
    // get with an undefined name returns the default sound added at the top of this test.
    manager->get(FixedSymbolize("neverDefined"))->play(nullptr, false);
    std::vector<std::string> played;
    for (std::size_t i = 0; i < out->journalSize(); ++i)
        played.emplace_back(out->journalEntry(i));
    EXPECT_EQ(played, (std::vector<std::string>{"blip", "hum", "defaultSound"}))
        << "a held channel starts nothing; an unknown name plays the default sound";
    EXPECT_TRUE(out->hasPlayed("blip"));
    EXPECT_FALSE(out->hasPlayed("chime"));
    out->render(44100 * 2);
    EXPECT_TRUE(channel.isPlaying()) << "the loop goes on";
    // After 2 s the 10 ms blip and the default sound have ended, and only the held loop remains.
    EXPECT_EQ(manager->system()->playingVoices(), 1u) << "the untracked blip and the default ended";
    out->clearJournal();
    hum->play(nullptr, false);
    // journalCapacity blips after hum push hum out of the journal, and entry 0 is the oldest one
    // kept.
    for (std::size_t i = 0; i < Audio::Output::journalCapacity; ++i)
        blip->play(nullptr, false);
    EXPECT_EQ(out->journalSize(), Audio::Output::journalCapacity) << "the journal keeps the last ones";
    EXPECT_FALSE(out->hasPlayed("hum"));
    EXPECT_STREQ(out->journalEntry(0), "blip");
    manager->stop();
}

// Shutdown stops the voice while the channel still holds its handle. That old handle must not act
// on the mixer built by restart, even when a new voice starts right after.
TEST_F(Channels, StaleChannelsAfterShutdownAreHarmless)
{
    SoundChannel channel;
    hum->play(&channel, false);
    manager->shutdown();
    EXPECT_FALSE(channel.isPlaying());
    channel.setVolume(0.3f);
    restart(48000);
    Sound* again = addSound("hum2", SoundFiles::constant(4800, 0.25f), 48000, true);
    SoundChannel other;
    again->play(&other, false);
    EXPECT_FALSE(channel.isPlaying()) << "an old handle never reaches a new mixer's voice";
    channel.stop();
    EXPECT_TRUE(other.isPlaying());
}

} // namespace
