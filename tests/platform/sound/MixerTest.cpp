// The mixer rendered offline: every mixed sample is read back.
#include "platform/sound/Audio.h"
#include "platform/sound/SoundData.h"
#include "platform/sound/null/NullOutput.h"
#include "platform/sound/openal/OpenALOutput.h"
#include "platform/sound/SoundFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

using namespace VRN::Audio;

namespace {

// An offline NullOutput mixes only when render(n) is called. It then appends n interleaved stereo
// frames to its samples until clearSamples. The fixture keeps a raw pointer to it after ownership
// passes to system, and setOutput must come before init.
class Mixer : public ::testing::Test {
protected:
    explicit Mixer(unsigned rate = 48000, unsigned voices = 1000)
    {
        auto output = std::make_unique<NullOutput>(NullOutput::Mode::Offline, rate);
        out = output.get();
        system.setOutput(std::move(output));
        system.init(voices);
    }

    // A flat, unpaused voice of the sound, starting at `clock`.
    Voice start(SoundData* sound, Clock clock = 0)
    {
        // The voice is played paused so that the positional flag and start clock are set before
        // the mixer can take it up.
        Voice voice = system.play(sound, true);
        voice.setPositional(false);
        voice.setStartClock(clock);
        voice.setPaused(false);
        return voice;
    }

    SoundData* sound(const std::vector<float>& samples, unsigned rate = 48000, SoundMode mode = {}, unsigned channels = 1,
        const char* name = nullptr)
    {
        // Each unnamed sound gets a new file name from serial, so no two sounds in one test share
        // a file.
        const std::string file = name ? name : "s" + std::to_string(serial++) + ".wav";
        return system.createSound(files.write(file, samples, rate, channels).c_str(), mode);
    }

    // Samples are interleaved, so frame f's left sample is at 2f and its right sample at 2f + 1;
    // frames count from the last clearSamples.
    float left(size_t frame) const { return out->samples()[2 * frame]; }
    float right(size_t frame) const { return out->samples()[2 * frame + 1]; }
    double energy(size_t from, size_t to) const
    {
        // Sums the squares of both channels over the frames [from, to).
        double sum = 0.0;
        for (size_t i = 2 * from; i < 2 * to; ++i)
            sum += double(out->samples()[i]) * out->samples()[i];
        return sum;
    }

    SoundFiles files;
    System system;
    NullOutput* out = nullptr;
    int serial = 0;
};

TEST_F(Mixer, TheRateIsNeverZero)
{
    NullOutput zero(NullOutput::Mode::Offline, 0);
    // A zero rate is replaced by DEFAULT_RATE, which is also what a System reports before it is
    // given an output.
    EXPECT_EQ(zero.sampleRate(), System::DEFAULT_RATE);
    System unstarted;
    EXPECT_EQ(unstarted.sampleRate(), System::DEFAULT_RATE);
    EXPECT_EQ(system.sampleRate(), 48000u);
}

TEST_F(Mixer, AStartClockPutsTheFirstSampleExactlyThere)
{
    // The values run from 0.001 to 0.700, all distinct and non-zero, so a dropped, repeated or
    // shifted frame would show.
    std::vector<float> ramp(700);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / 1000.0f;
    SoundData* data = sound(ramp);
    ASSERT_NE(data, nullptr);
    out->render(333); // the start falls inside a later mixing block
    ASSERT_EQ(system.clock(), 333u);
    // With the clock at 333, the voice starts at frame 1333, and sound frame k must land exactly
    // at 1333 + k.
    const Clock at = system.clock() + 1000;
    start(data, at);
    out->render(3000);

    for (size_t f = 0; f < at; ++f)
        ASSERT_EQ(left(f), 0.0f) << "frame " << f;
    for (size_t k = 0; k < ramp.size(); ++k)
        ASSERT_FLOAT_EQ(left(at + k), SoundFiles::stored(ramp[k])) << "sound frame " << k;
    EXPECT_EQ(left(at + ramp.size()), 0.0f);
}

TEST_F(Mixer, VoicesBackToBackJoinWithoutGapOrOverlap)
{
    SoundData* a = sound(SoundFiles::constant(300, 0.25f));
    SoundData* b = sound(SoundFiles::constant(300, 0.5f));
    const Clock at = 517;
    start(a, at);
    // The second voice starts on the first frame after the first one ends, so every frame from 517
    // to 1116 holds exactly one voice.
    start(b, at + 300);
    out->render(1500);
    for (size_t f = at; f < at + 300; ++f)
        ASSERT_FLOAT_EQ(left(f), SoundFiles::stored(0.25f)) << f;
    for (size_t f = at + 300; f < at + 600; ++f)
        ASSERT_FLOAT_EQ(left(f), SoundFiles::stored(0.5f)) << f;
    EXPECT_EQ(left(at - 1), 0.0f);
    EXPECT_EQ(left(at + 600), 0.0f);
}

TEST_F(Mixer, VolumeAndPanShareTheSignalBetweenTheSides)
{
    struct Case {
        float volume, pan, left, right;
    };
    // Centred voices get the full volume on both sides. A pan toward one side lowers only the
    // other side, linearly. For example, pan 0.5 at volume 0.8 gives left 0.8 × 0.5 = 0.4 and
    // right 0.8; pan -0.25 gives right 0.75.
    const Case cases[] = {
        {1.0f, 0.0f, 1.0f, 1.0f},
        {0.5f, 0.0f, 0.5f, 0.5f},
        {1.0f, 1.0f, 0.0f, 1.0f},
        {1.0f, -1.0f, 1.0f, 0.0f},
        {0.8f, 0.5f, 0.4f, 0.8f},
        {1.0f, -0.25f, 1.0f, 0.75f},
    };
    SoundData* data = sound(SoundFiles::constant(100, 0.5f));
    const float level = SoundFiles::stored(0.5f);
    for (const Case& c : cases) {
        // Clearing makes frame 10 of this render the one checked, and starting at the current
        // clock makes the voice sound at once.
        out->clearSamples();
        Voice voice = start(data, system.clock());
        voice.setVolume(c.volume);
        voice.setPan(c.pan);
        out->render(50);
        EXPECT_NEAR(left(10), c.left * level, 1e-6) << c.volume << " " << c.pan;
        EXPECT_NEAR(right(10), c.right * level, 1e-6) << c.volume << " " << c.pan;
        // The voice is stopped so that the next case hears only its own voice.
        voice.stop();
    }
}

TEST_F(Mixer, APositionalVoiceRightOfTheListenerIsQuieterAndOnTheRight)
{
    SoundData* data = sound(SoundFiles::constant(2000, 0.5f));
    system.setListenerPosition({0.0f, 0.0f, 10.0f});
    Voice flat = start(data);
    out->render(100);
    const float flatLevel = left(50);
    flat.stop();

    out->clearSamples();
    Voice placed = system.play(data, true);
    placed.set3DPosition({50.0f, 0.0f, 0.0f});
    placed.setDistances(5.0f, 150.0f);
    placed.setPaused(false);
    out->render(100);
    // The listener is at z = 10 and the voice at x = 50, a distance of about 50.99. Between the
    // minimum of 5 and the maximum of 150 the level falls linearly: (150 - 50.99) / 145 ≈ 0.683 of
    // the unplaced level.
    const float distance = std::sqrt(50.0f * 50.0f + 10.0f * 10.0f);
    const float attenuation = (150.0f - distance) / 145.0f;
    EXPECT_GT(right(50), left(50)) << "heard on the right";
    EXPECT_LT(right(50), flatLevel) << "quieter than unplaced";
    EXPECT_NEAR(right(50), flatLevel * attenuation, 1e-4);

    // Beyond the maximum distance nothing is heard; moved left it swaps sides.
    placed.set3DPosition({-40.0f, 0.0f, 0.0f});
    out->render(10);
    // Frames keep counting after the clear: the renders so far cover 0 to 99, then 100 to 109, so
    // frame 105 belongs to this render.
    EXPECT_GT(left(105), right(105));
    placed.set3DPosition({400.0f, 0.0f, 0.0f});
    out->render(10);
    // At x = 400 the voice is past the maximum distance of 150, so both sides are exactly zero.
    EXPECT_EQ(left(115), 0.0f);
    EXPECT_EQ(right(115), 0.0f);
}

TEST_F(Mixer, TheLowPassAt500HzTakesMostOfA10kHzTone)
{
    // The first SoundMode field makes the sound loop and the second streams it; this tone loops
    // and is decoded whole.
    SoundData* tone = sound(SoundFiles::tone(48000, 10000.0f, 48000), 48000, SoundMode{true, false});
    Effect* lowPass = system.createEffect(EffectType::LowPass);
    system.addMasterEffect(lowPass);
    lowPass->setParameter(0, 500.0f);
    EXPECT_EQ(lowPass->parameter(0), 500.0f);
    Voice voice = start(tone);
    voice.setLoopCount(-1);

    lowPass->setBypass(true);
    out->render(4800);
    // The first 1000 frames of each window are skipped so the filter's change of state has
    // settled.
    const double open = energy(1000, 4800);
    lowPass->setBypass(false);
    out->render(4800);
    const double filtered = energy(4800 + 1000, 9600);
    EXPECT_GT(open, 100.0);
    // A hundredth of the energy is 20 dB.
    EXPECT_LT(filtered, open * 0.01) << "at least 20 dB down";

    // A cutoff well above the tone lets it through.
    lowPass->setParameter(0, 22000.0f);
    out->render(4800);
    EXPECT_GT(energy(9600 + 1000, 14400), open * 0.8);
}

TEST_F(Mixer, TheReverbLeavesATailAfterItsInputStops)
{
    SoundData* burst = sound(SoundFiles::tone(4800, 440.0f, 48000)); // 0.1 s
    Effect* reverb = system.createEffect(EffectType::Reverb);
    system.addMasterEffect(reverb);
    // The default room level of -10000 gives a silent reverb.
    EXPECT_EQ(reverb->parameter(REVERB_ROOM), -10000.0f) << "silent until a room is set";
    reverb->setParameter(REVERB_ROOM, 0.0f);
    reverb->setParameter(REVERB_DECAY, 1.5f);

    start(burst);
    out->render(48000);
    // The burst ends at frame 4800, so this window of 7200 to 16800 holds only the tail.
    EXPECT_GT(energy(4800 + 2400, 4800 + 12000), 1.0) << "the tail goes on after the burst";
    EXPECT_LT(energy(40000, 48000), energy(4800 + 2400, 4800 + 12000)) << "and dies away";

    reverb->setBypass(true);
    out->clearSamples();
    start(burst, system.clock());
    out->render(12000);
    // With the reverb bypassed, every sample from frame 4900 on is exactly zero, since the burst
    // ended at 4800.
    EXPECT_EQ(energy(4800 + 100, 12000), 0.0) << "bypassed, nothing follows the burst";
}

TEST_F(Mixer, PitchShiftKeepsItsParameters)
{
    Effect* shift = system.createEffect(EffectType::PitchShift);
    // The default ratio is 1. An unknown parameter index is ignored on set and reads as 0.
    EXPECT_EQ(shift->parameter(0), 1.0f);
    shift->setParameter(0, 1.5f);
    EXPECT_EQ(shift->parameter(0), 1.5f);
    shift->setParameter(99, 3.0f);
    EXPECT_EQ(shift->parameter(99), 0.0f);
}

// The pitch shift moves a tone's pitch by its ratio and keeps its length; at
// ratio 1 the sound passes untouched.
TEST_F(Mixer, PitchShiftMovesAToneByItsRatio)
{
    // The left side's power at one frequency over [from, to) (Goertzel).
    auto power = [this](double hz, size_t from, size_t to) {
        // This is the Goertzel recurrence: w is the probe frequency in radians per sample at 48
        // kHz, and the result is divided by the frame count so windows of different lengths
        // compare.
        const double w = 2.0 * 3.14159265358979 * hz / 48000.0;
        const double c = 2.0 * std::cos(w);
        double s1 = 0.0, s2 = 0.0;
        for (size_t f = from; f < to; ++f) {
            const double s0 = double(left(f)) + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return (s1 * s1 + s2 * s2 - c * s1 * s2) / double(to - from);
    };
    // Summed over a band: a shift by crossfaded taps spreads a tone into
    // side bands a few tens of hertz around its new pitch.
    auto band = [&](double from, double to, size_t first, size_t end) {
        double sum = 0.0;
        // The band is probed in 2 Hz steps, so a ±60 Hz band sums about 60 probes.
        for (double hz = from; hz < to; hz += 2.0)
            sum += power(hz, first, end);
        return sum;
    };
    SoundData* tone = sound(SoundFiles::tone(48000, 440.0f, 48000), 48000, SoundMode{true, false});
    Effect* shift = system.createEffect(EffectType::PitchShift);
    system.addMasterEffect(shift);
    Voice voice = start(tone);
    voice.setLoopCount(-1);

    out->render(9600);
    const double plain = band(380.0, 500.0, 100, 9600);
    EXPECT_GT(plain, 1.0) << "ratio 1: the tone as it is";
    // At ratio 1 a non-positional mono voice comes out identical on both sides, sample for sample.
    for (size_t f = 0; f < 9600; ++f)
        ASSERT_EQ(left(f), right(f));

    struct Row {
        float ratio;
        double hz;
    } rows[] = {{1.5f, 660.0}, {0.5f, 220.0}, {2.0f, 880.0}};
    // at tracks where each row's 24000 frames begin. The first 2400 frames (0.05 s) of each row
    // are left out while the shift settles.
    size_t at = 9600;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ratio);
        shift->setParameter(0, row.ratio);
        out->render(24000);
        // After a window of settling, the tone has moved: most of its power
        // sits at the new pitch, little is left at the old one.
        const double moved = band(row.hz - 60.0, row.hz + 60.0, at + 2400, at + 24000);
        // For example, at ratio 1.5 the band is 600 to 720 Hz. It must hold at least 30% of the
        // unshifted power, and 100 times what remains around 440 Hz.
        EXPECT_GT(moved, 0.3 * plain);
        EXPECT_GT(moved, 100.0 * band(410.0, 470.0, at + 2400, at + 24000));
        at += 24000;
    }
    shift->setBypass(true);
    out->render(9600);
    EXPECT_GT(band(380.0, 500.0, at + 100, at + 9600), 0.9 * plain) << "bypassed";
}

// Records the end notices it receives.
struct Ends {
    // data is the pointer given to setUserData; each notice appends its voice.
    static void record(Voice voice, void* data) { static_cast<Ends*>(data)->voices.push_back(voice); }
    std::vector<Voice> voices;
};

TEST_F(Mixer, VoiceEndsAreDeliveredOnlyInUpdateAndHandlesGoStale)
{
    SoundData* data = sound(SoundFiles::constant(100, 0.5f));
    Ends ends;
    Voice voice = start(data);
    voice.setUserData(&ends);
    voice.setEndCallback(&Ends::record);
    out->render(200);
    // The 100-frame sound ends inside the 200-frame render.
    EXPECT_FALSE(voice.isPlaying()) << "ended in the mix";
    EXPECT_TRUE(ends.voices.empty()) << "but not told before update";
    system.update();
    ASSERT_EQ(ends.voices.size(), 1u);
    EXPECT_EQ(ends.voices[0], voice);
    system.update();
    // A second update delivers nothing more, so each end is told once.
    EXPECT_EQ(ends.voices.size(), 1u);

    // The slot is reused under a new generation; the old handle stays dead.
    Voice next = start(data);
    EXPECT_TRUE(next.isPlaying());
    voice.setVolume(0.1f);
    voice.stop();
    EXPECT_TRUE(next.isPlaying());
    // The stale handle's setVolume and stop have no effect on the voice now in its slot.
    EXPECT_EQ(next.volume(), 1.0f);
}

TEST_F(Mixer, DetachingCancelsAQueuedEndNotice)
{
    SoundData* data = sound(SoundFiles::constant(100, 0.5f));
    Ends ends;
    Voice voice = start(data);
    voice.setUserData(&ends);
    voice.setEndCallback(&Ends::record);
    out->render(200);
    // The notice is already queued by the render; clearing the user data before update drops it.
    voice.setUserData(nullptr);
    system.update();
    EXPECT_TRUE(ends.voices.empty());
}

TEST_F(Mixer, GroupsScalePauseStopAndPlaceTheirVoices)
{
    SoundData* data = sound(SoundFiles::constant(48000, 0.5f));
    const float level = SoundFiles::stored(0.5f);
    Group* parent = system.createGroup("parent");
    Group* child = system.createGroup("child");
    parent->addGroup(child);
    Voice inChild = start(data);
    inChild.setGroup(child);
    Voice inMaster = start(data);

    parent->setVolume(0.5f);
    system.masterGroup()->setVolume(0.5f);
    out->render(10);
    // inChild passes through child, parent (0.5) and master (0.5) for a gain of 0.25, and inMaster
    // gets only master's 0.5. Their sum is 0.75 of the level.
    EXPECT_NEAR(left(5), 0.5f * level + 0.25f * level, 1e-6);

    parent->setPaused(true);
    const uint32_t held = inChild.position(TimeUnit::Frames);
    out->render(100);
    // The paused voice keeps its position yet still counts as playing.
    EXPECT_EQ(inChild.position(TimeUnit::Frames), held) << "a paused group holds its voices";
    EXPECT_TRUE(inChild.isPlaying());
    parent->setPaused(false);

    parent->stop();
    EXPECT_FALSE(inChild.isPlaying()) << "stopped from above";
    EXPECT_TRUE(inMaster.isPlaying());

    // Released groups hand their voices and children up.
    Voice again = start(data);
    again.setGroup(child);
    system.releaseGroup(child);
    // Releasing child moves its voice up to parent.
    EXPECT_EQ(again.group(), parent);
    system.masterGroup()->stop();
    EXPECT_FALSE(inMaster.isPlaying());
    EXPECT_FALSE(again.isPlaying());

    // A group's position reaches its voices, present and joining.
    system.setListenerPosition({0.0f, 0.0f, 10.0f});
    Group* placed = system.createGroup("placed");
    Voice early = system.play(data, false);
    early.setGroup(placed);
    // early joins the group before the position is set and late joins after. Both must take the
    // position, and they are heard louder on the right.
    placed->override3DPosition({60.0f, 0.0f, 0.0f});
    Voice late = system.play(data, false);
    late.setGroup(placed);
    out->clearSamples();
    out->render(10);
    EXPECT_GT(right(5), left(5));
    EXPECT_GT(left(5), 0.0f);
}

TEST_F(Mixer, LoopCountsAndPositions)
{
    SoundData* data = sound(SoundFiles::constant(441, 0.5f), 44100, SoundMode{true, false});
    Voice voice = system.play(data, true);
    voice.setPositional(false);
    // At 48000 the 44100 Hz file advances one sound frame per mixed frame, so its 441 frames fill
    // 441 mixed frames per pass.
    voice.setFrequency(48000.0f); // one sound frame per mixed frame
    voice.setLoopCount(1);
    voice.setPosition(2, TimeUnit::Milliseconds);
    // Positions are counted in the sound's own frames: 2 ms at 44100 Hz is 88.2 frames, kept as
    // 88.
    EXPECT_EQ(voice.position(TimeUnit::Milliseconds), 2u);
    EXPECT_EQ(voice.position(TimeUnit::Frames), 88u);
    voice.setPosition(0, TimeUnit::Frames);
    voice.setPaused(false);
    out->render(882 + 10);
    EXPECT_NE(left(881), 0.0f) << "two passes";
    // A loop count of 1 means two passes: 2 × 441 = 882 frames, so frame 881 sounds and frame 882
    // is silent.
    EXPECT_EQ(left(882), 0.0f);
    EXPECT_FALSE(voice.isPlaying());

    // A sound made without looping plays once whatever the count.
    SoundData* once = sound(SoundFiles::constant(100, 0.5f));
    Voice single = start(once, system.clock());
    single.setLoopCount(-1);
    out->render(200);
    // A sound without the loop flag plays once even with a count of -1.
    EXPECT_FALSE(single.isPlaying());
}

TEST_F(Mixer, ALoopAtHalfTheMixRateBlendsAcrossItsSeamAndItsLastPassHoldsItsLastFrame)
{
    // At 24 kHz each sound frame spans two mixed frames: the second of them
    // lies halfway to the next sound frame.
    const std::vector<float> values{0.1f, 0.2f, 0.3f, 0.7f};
    SoundData* data = sound(values, 24000, SoundMode{true, false});
    Voice voice = start(data);
    voice.setLoopCount(1); // two passes
    out->render(20);
    std::vector<float> v;
    for (float value : values)
        v.push_back(SoundFiles::stored(value));
    const float expected[] = {
        v[0], (v[0] + v[1]) / 2, v[1], (v[1] + v[2]) / 2, v[2], (v[2] + v[3]) / 2, v[3],
        (v[3] + v[0]) / 2, // across the seam into the first frame
        v[0], (v[0] + v[1]) / 2, v[1], (v[1] + v[2]) / 2, v[2], (v[2] + v[3]) / 2, v[3],
        v[3], // the last pass holds its last frame
        0.0f,
    };
    // Two passes of four sound frames at half rate fill 16 mixed frames, so frame 16 is the first
    // silent one.
    for (size_t f = 0; f < std::size(expected); ++f)
        EXPECT_NEAR(left(f), expected[f], 1e-6) << "frame " << f;
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(Mixer, MixingInBlocksGivesWhatMixingFrameByFrameGives)
{
    // Voices starting inside a block, at rates below and above the mix's, a
    // stereo one, a looping one across its seam and a streamed one, through
    // the low-pass and the reverb: mixed in one call (whole blocks) and one
    // frame at a time, sample for sample alike.
    std::vector<float> stereo(2 * 900);
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = float(i % 97) / 200.0f - (i % 2 ? 0.1f : 0.0f);
    const std::string ramp = files.write("ramp.wav", SoundFiles::tone(700, 300.0f, 24000), 24000);
    const std::string pair = files.write("pair.wav", stereo, 44100, 2);
    const std::string streamed = files.write("streamed.wav", SoundFiles::tone(6000, 500.0f, 32000), 32000);
    const unsigned frames = 5000;
    auto render = [&](bool frameByFrame) {
        // Each run builds its own System, so both start from the same state and differ only in how
        // they are rendered.
        System mixer;
        auto output = std::make_unique<NullOutput>(NullOutput::Mode::Offline, 48000);
        NullOutput* offline = output.get();
        mixer.setOutput(std::move(output));
        mixer.init(16);
        Effect* lowPass = mixer.createEffect(EffectType::LowPass);
        Effect* reverb = mixer.createEffect(EffectType::Reverb);
        mixer.addMasterEffect(lowPass);
        mixer.addMasterEffect(reverb);
        lowPass->setParameter(0, 3000.0f);
        reverb->setParameter(REVERB_ROOM, -500.0f);
        reverb->setParameter(REVERB_DELAY, 0.001f); // shorter than a block
        const struct {
            const std::string& path;
            SoundMode mode;
            Clock start;
            float frequency;
        } voices[] = {
            {ramp, {true, false}, 333, 24000.0f},
            {pair, {false, false}, 517, 50000.0f},
            {streamed, {true, true}, 1100, 30000.0f},
        };
        for (const auto& v : voices) {
            Voice voice = mixer.play(mixer.createSound(v.path.c_str(), v.mode), true);
            voice.setPositional(false);
            // Three passes for the looping sounds; the stereo sound has no loop flag and plays
            // once.
            voice.setLoopCount(2);
            voice.setFrequency(v.frequency);
            voice.setStartClock(v.start);
            voice.setPaused(false);
        }
        if (frameByFrame) {
            // A render of one frame at a time is compared against a single render of 5000 frames.
            for (unsigned f = 0; f < frames; ++f)
                offline->render(1);
        } else {
            offline->render(frames);
        }
        return offline->samples();
    };
    const std::vector<float> blocks = render(false);
    const std::vector<float> single = render(true);
    ASSERT_EQ(blocks.size(), single.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i], single[i]) << "sample " << i;
    // The left samples of frames 332 and 334 bracket the first voice's start at 333.
    EXPECT_EQ(blocks[2 * 332], 0.0f);
    EXPECT_NE(blocks[2 * 334], 0.0f);
}

TEST_F(Mixer, APileOfImpactsIsLimitedNotClipped)
{
    // Four loud knocks starting in one block add up far past full scale.
    SoundData* knock = sound(SoundFiles::constant(2400, 0.8f));
    // The knocks start at 100, 107, 114 and 121 and overlap until about frame 2500, summing four
    // times 0.8.
    for (int i = 0; i < 4; ++i)
        start(knock, 100 + 7 * i);
    // A quiet sound 0.7 s later is heard as it is again.
    SoundData* quiet = sound(SoundFiles::constant(100, 0.25f));
    start(quiet, 36000);
    out->render(36200);
    float loudest = 0.0f;
    for (float sample : out->samples())
        loudest = std::max(loudest, std::fabs(sample));
    // The check covers every sample of both sides across the whole render.
    EXPECT_LE(loudest, System::LIMIT) << "never past the master bus's limit";
    EXPECT_GT(left(2000), 0.8f * System::LIMIT) << "held near the limit, not silenced";
    // Exact equality: by frame 36050 the limiter no longer changes the signal.
    EXPECT_EQ(left(36050), SoundFiles::stored(0.25f)) << "the limiter lets go";
    // Nothing starts before frame 100, so frame 50 is silent.
    EXPECT_FLOAT_EQ(left(50), 0.0f);
}

TEST_F(Mixer, AVoiceAtItsFilesRateIsResampledToTheMix)
{
    SoundData* data = sound(SoundFiles::constant(4410, 0.5f), 44100); // 0.1 s
    Voice voice = start(data);
    // A voice's frequency defaults to its file's rate.
    EXPECT_EQ(voice.frequency(), 44100.0f);
    out->render(5000);
    EXPECT_NE(left(4799), 0.0f);
    // 4410 frames at 44100 Hz last 0.1 s, which is 4800 frames at 48 kHz, so frame 4799 sounds and
    // 4801 is silent.
    EXPECT_EQ(left(4801), 0.0f) << "0.1 s of the mix";
}

class SmallMixer : public Mixer {
protected:
    // Only four voices are available, so a fifth play must steal one.
    SmallMixer()
        : Mixer(48000, 4)
    {
    }
};

TEST_F(SmallMixer, AFullMixerStealsTheLeastImportantVoice)
{
    SoundData* data = sound(SoundFiles::constant(48000, 0.1f));
    Ends ends;
    std::vector<Voice> voices;
    for (int i = 0; i < 4; ++i) {
        voices.push_back(start(data));
        voices.back().setUserData(&ends);
        voices.back().setEndCallback(&Ends::record);
    }
    // Priority 255 marks the least important voice, so it is the one taken.
    voices[2].setPriority(255);
    Voice fifth = start(data);
    EXPECT_TRUE(fifth.isPlaying());
    EXPECT_FALSE(voices[2].isPlaying()) << "the least important went";
    EXPECT_EQ(system.playingVoices(), 4u);
    // The stolen voice's end notice is delivered at update, like any other end.
    system.update();
    ASSERT_EQ(ends.voices.size(), 1u);
    EXPECT_EQ(ends.voices[0], voices[2]);

    // Voices more important than a new one are never taken.
    for (Voice v : {voices[0], voices[1], voices[3], fifth})
        v.setPriority(0);
    // With every voice at priority 0, a new voice at the default priority cannot take a slot, and
    // play gives a handle that tests false.
    EXPECT_FALSE(system.play(data, false));
    EXPECT_EQ(system.playingVoices(), 4u);
}

TEST_F(SmallMixer, AmongEquallyImportantVoicesTheOldestIsStolen)
{
    // The newest voice takes the first slot, freed by the oldest; the next
    // oldest goes, not the first slot's.
    SoundData* data = sound(SoundFiles::constant(48000, 0.1f));
    std::vector<Voice> voices;
    for (int i = 0; i < 4; ++i)
        voices.push_back(start(data));
    voices[0].stop();
    system.update();
    Voice newest = start(data);
    // The high 32 bits of id() are what this assertion compares to tell that two handles share a
    // slot.
    ASSERT_EQ(newest.id() >> 32, voices[0].id() >> 32) << "the newest sits in the first slot";
    Voice fifth = start(data);
    EXPECT_TRUE(fifth.isPlaying());
    EXPECT_FALSE(voices[1].isPlaying()) << "the oldest went";
    EXPECT_TRUE(newest.isPlaying());
    EXPECT_TRUE(voices[2].isPlaying());
    EXPECT_TRUE(voices[3].isPlaying());
}

// Each of wav, ogg and flac is run both decoded whole and streamed, giving six instances.
class Formats : public Mixer, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(Formats, FilesDecodeWholeOrStreamed)
{
    const auto [extension, stream] = GetParam();
    const std::vector<float> tone = SoundFiles::tone(20000, 440.0f, 48000);
    SoundData* data = sound(tone, 48000, SoundMode{false, stream}, 1, (std::string("tone.") + extension).c_str());
    ASSERT_NE(data, nullptr);
    start(data);
    out->render(21000);
    const bool lossy = std::string(extension) == "ogg";
    double error = 0.0;
    for (size_t f = 0; f < tone.size(); ++f)
        error = std::max(error, double(std::fabs(left(f) - tone[f])));
    // The lossy ogg format is allowed an error of 0.05; wav and flac must match to within 1e-4.
    EXPECT_LT(error, lossy ? 0.05 : 1e-4);
    EXPECT_EQ(left(20500), 0.0f);
    // By frame 20500 the 20000-frame voice has ended and freed its slot.
    EXPECT_EQ(system.playingVoices(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sound, Formats,
    ::testing::Combine(::testing::Values("wav", "ogg", "flac"), ::testing::Bool()));

TEST_F(Mixer, AStreamedLoopWrapsAndSeeks)
{
    std::vector<float> ramp(10000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i % 1000) / 2000.0f;
    SoundData* data = sound(ramp, 48000, SoundMode{true, true});
    Voice voice = system.play(data, true);
    voice.setPositional(false);
    voice.setLoopCount(-1);
    voice.setPosition(9000, TimeUnit::Frames);
    voice.setPaused(false);
    out->render(2000);
    EXPECT_FLOAT_EQ(left(0), SoundFiles::stored(ramp[9000]));
    EXPECT_FLOAT_EQ(left(1500), SoundFiles::stored(ramp[500])) << "wrapped to the start";
    EXPECT_TRUE(voice.isPlaying());
}

TEST_F(Mixer, FilesThatCannotBeDecodedGiveNoSound)
{
    // A file that cannot be decoded, a missing file and an empty path all give null, and playing a
    // null sound gives a handle that tests false.
    EXPECT_EQ(system.createSound(files.writeText("noise.wav", "not a sound").c_str(), {}), nullptr);
    EXPECT_EQ(system.createSound((files.folder() / "missing.ogg").c_str(), {}), nullptr);
    EXPECT_EQ(system.createSound("", {}), nullptr);
    EXPECT_FALSE(system.play(nullptr, false));

    // A WAV cut right after its header still claims its frames; streamed as
    // well as whole it holds none.
    const std::string cut = files.write("cut.wav", SoundFiles::constant(1000, 0.5f), 44100);
    std::ifstream in(cut, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // This keeps only the data chunk's 8-byte header (its id and size), so the chunk claims 1000
    // frames but holds none.
    std::filesystem::resize_file(cut, data + 8);
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "streamed" : "whole");
        EXPECT_EQ(system.createSound(cut.c_str(), VRN::Audio::SoundMode{false, stream}), nullptr);
    }
}

TEST_F(Mixer, AWavClaimingMoreDataThanItHoldsKeepsWhatItHolds)
{
    // The data chunk claims nearly 2 GB; the file holds 1000 frames.
    const std::string path = files.write("claims.wav", SoundFiles::constant(1000, 0.5f), 44100);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // Reading to the end set the stream's eof flag, which has to be cleared before seekp can work.
    file.clear();
    // Four bytes past the "data" id is the chunk's size field, which is overwritten here.
    file.seekp(std::streamoff(data + 4));
    file.write("\xf0\xff\xff\x7f", 4);
    file.close();
    SoundData* sound = system.createSound(path.c_str(), {});
    ASSERT_NE(sound, nullptr);
    // The frame count is limited to the 1000 frames the file actually holds.
    EXPECT_EQ(sound->frames(), 1000u);
    system.releaseSound(sound);
}

TEST_F(Mixer, ReleasingASoundStopsItsVoices)
{
    SoundData* data = sound(SoundFiles::constant(48000, 0.5f));
    Voice voice = start(data);
    system.releaseSound(data);
    // The voice stops at once, before any render, and the next render is silent.
    EXPECT_FALSE(voice.isPlaying());
    out->render(100);
    EXPECT_EQ(left(50), 0.0f);
}

TEST(SoundDevice, TheOpenALOutputAdvancesTheClock)
{
    // The test command gives OpenAL its silent driver.
    std::string reason;
    // On failure, open gives null and puts its cause in reason, which the assertion prints.
    std::unique_ptr<OpenALOutput> output = OpenALOutput::open(48000, reason);
    ASSERT_NE(output, nullptr) << reason;
    System system;
    system.setOutput(std::move(output));
    system.init(16);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The test waits until 4800 frames (0.1 s at 48 kHz) have passed, giving up after five
    // seconds.
    while (system.clock() < 4800 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(system.clock(), 4800u);
    system.close();
}

TEST(SoundDevice, TheRealTimeNullOutputSaysSoAndKeepsTime)
{
    LogCapture log;
    System system;
    // The real-time null output advances the clock by itself with no device, and it announces that
    // none is usable.
    system.setOutput(std::make_unique<NullOutput>(NullOutput::Mode::RealTime, 44100));
    system.init(16);
    EXPECT_EQ(system.sampleRate(), 44100u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (system.clock() < 4410 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(system.clock(), 4410u);
    system.close();
    EXPECT_TRUE(log.contains("Sound: no usable audio device")) << log.text();
}

} // namespace

namespace {

TEST(SoundDevice, ThePlatformOutputFallsBackToSilenceAndSaysSo)
{
    // With the test command's silent OpenAL driver this is the device; run
    // with ALSOFT_DRIVERS set to a driver that does not exist it is the
    // real-time null output, announced once.
    LogCapture log;
    std::unique_ptr<Output> output = createPlatformOutput(44100);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->sampleRate(), 44100u);
    System system;
    // An output named "openal" is the device; any other name is the fallback, which is the only
    // case whose messages are checked.
    const bool device = std::string(output->name()) == "openal";
    system.setOutput(std::move(output));
    system.init(8);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (system.clock() < 4410 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(system.clock(), 4410u) << "the clock runs either way";
    system.close();
    if (!device) {
        EXPECT_TRUE(log.contains("Sound: the audio device cannot be used")) << log.text();
        EXPECT_TRUE(log.contains("Sound: no usable audio device")) << log.text();
    }
}

} // namespace
