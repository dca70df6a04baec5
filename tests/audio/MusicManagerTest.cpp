// The tempo grid on the offline mixer's clock.
#include "audio/MusicManager.h"
#include "audio/SoundService.h"
#include "core/ConfigurationManager.h"
#include "core/Symbols.h"
#include "support/LogCapture.h"
#include "utils/Enum.h"

#include <gtest/gtest.h>

using namespace VRN;

namespace {

class Tempo : public SoundService {
protected:
    // The order matters: the base fixture comes first, then restart() sets the 44100 Hz rate, and
    // init() runs last so the default tempo is worked out at that rate.
    void SetUp() override
    {
        SoundService::SetUp();
        restart(44100);
        music = Singleton<MusicManager>::instance();
        music->init();
    }

    MusicManager* music = nullptr;
};

TEST_F(Tempo, BeatsAndBarsAtTheDefaultTempo)
{
    EXPECT_EQ(music->bpm(), 120.0f);
    EXPECT_EQ(music->beatsPerBar(), 4u);
    // 44100 samples × 60 s / 120 bpm = 22050 samples a beat; four beats make 88200 samples a bar,
    // and 60 / 120 gives 0.5 s a beat.
    EXPECT_EQ(music->samplesPerBeat, 22050u);
    EXPECT_EQ(music->samplesPerBar, 88200u);
    EXPECT_EQ(music->secondsPerBeat, 0.5);

    // At 0 the grid starts: the current bar is the first.
    EXPECT_EQ(music->nextBarsClock(0), 0u);
    EXPECT_EQ(music->nextBeatClock(), 22050u);

    // This moves the clock to 88199, so the bar that started at 0 is still the current one.
    out->render(88199);
    EXPECT_EQ(music->nextBarsClock(0), 0u) << "one sample before the boundary";
    EXPECT_EQ(music->nextBeatClock(), 88200u) << "the fourth beat";
    EXPECT_EQ(music->nextBarClock(), 88200u);

    // The clock now stands exactly on 88200.
    out->render(1);
    EXPECT_EQ(music->nextBarsClock(0), 88200u) << "on the boundary: the current bar starts now";
    EXPECT_EQ(music->nextBarsClock(1), 176400u);
    EXPECT_EQ(music->nextBarClock(), 176400u) << "strictly after now";
    // The beat after 88200 is beat 5, at 110250 samples.
    EXPECT_EQ(music->nextBeatClock(), 5u * 22050u) << "the fifth beat";
    // The current bar starts at 88200; three bars later is 88200 + 3 × 88200 = 352800.
    EXPECT_EQ(music->nextBarsClock(3), 4u * 88200u);
}

TEST_F(Tempo, TheUnitIndexWrapsInThirtyTwoBits)
{
    out->render(88200);
    // With a unit of 88200 samples, the clock at 88200 is unit 1, and 1 + 0xFFFFFFFF in 32 bits is
    // 0, which gives clock 0.
    EXPECT_EQ(music->nextUnitClock(88200, 0xFFFFFFFFu), 0u) << "bar 1 + (2^32 - 1) wraps to bar 0";
    EXPECT_EQ(music->nextUnitClock(0, 1), 88200u) << "no grid: now";
}

TEST_F(Tempo, OutOfRangeTemposChangeNothing)
{
    // Both values are below the accepted range (1 bpm passes further down), so neither the tempo
    // nor the derived sample counts move.
    music->setBpm(0.5f);
    music->setBeatsPerBar(0);
    EXPECT_EQ(music->bpm(), 120.0f);
    EXPECT_EQ(music->beatsPerBar(), 4u);
    EXPECT_EQ(music->samplesPerBeat, 22050u);
    EXPECT_EQ(music->samplesPerBar, 88200u);

    music->setBpm(100.0f);
    // 60 / 100 = 0.6 s a beat; 0.6 × 44100 = 26460 samples a beat, and four beats make 105840
    // samples a bar.
    EXPECT_DOUBLE_EQ(music->secondsPerBeat, 0.6);
    EXPECT_EQ(music->samplesPerBeat, 26460u);
    EXPECT_EQ(music->samplesPerBar, 4u * 26460u);
    out->render(3 * 105840 + 5);
    EXPECT_EQ(music->nextBarsClock(0), 3u * 105840u) << "the grid moves with the tempo, counted from 0";

    music->setBeatsPerBar(3);
    EXPECT_EQ(music->samplesPerBeat, 26460u) << "the beat is kept";
    EXPECT_EQ(music->samplesPerBar, 3u * 26460u);

    music->setBpm(1.0f);
    EXPECT_EQ(music->bpm(), 1.0f) << "one beat a minute is accepted";
    // 60 s × 44100 = 2646000 samples a beat.
    EXPECT_EQ(music->samplesPerBeat, 60u * 44100u);
}

TEST_F(Tempo, SamplesPerBeatAreRoundedHalfUp)
{
    struct Case {
        unsigned rate;
        float bpm;
        uint64_t beat; // rounded; truncated it would be one less where they differ
    };
    const Case cases[] = {
        {44100, 100.0f, 26460},
        {48000, 130.0f, 22154}, // 22153.85
        {48000, 97.0f, 29691},  // 29690.72
        {44100, 90.0f, 29400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        // The clock must be back at 0 after this call for the bar expectation below to hold, so
        // each case starts at its own rate.
        restart(c.rate);
        music->setBpm(c.bpm);
        EXPECT_EQ(music->samplesPerBeat, c.beat);
        EXPECT_EQ(music->samplesPerBar, 4 * c.beat);
        out->render(unsigned(4 * c.beat) + 1);
        EXPECT_EQ(music->nextBarsClock(0), 4 * c.beat) << "the grid moves with the rounded beat";
    }
}

TEST_F(Tempo, TheMusicGroupOfTheConfigurationSetsTheTempo)
{
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    ConfigurationManager::Entry* bpm = config->getEntry("bpm", "music");
    ConfigurationManager::Entry* beats = config->getEntry("beatsPerBar", "music");
    ASSERT_NE(bpm, nullptr);
    ASSERT_NE(beats, nullptr);
    // At 44100 Hz, 90 bpm gives 29400 samples a beat, so three beats make 88200 samples.
    config->setValue(bpm, "90");
    config->setValue(beats, "3");
    EXPECT_EQ(music->bpm(), 90.0f);
    EXPECT_EQ(music->samplesPerBar, 3u * 29400u);
    LogCapture log;
    config->setValue(bpm, "0");
    config->setValue(beats, "0");
    EXPECT_EQ(music->bpm(), 90.0f) << "ignored as from code";
    EXPECT_EQ(music->beatsPerBar(), 3u);
    EXPECT_TRUE(log.contains("\"bpm\" 0 is not above 0; 90 is used")) << log.text();
    EXPECT_TRUE(log.contains("\"beatsPerBar\" 0 is not above 0; 3 is used")) << log.text();
    // init() sets the default 120 bpm again, even though the configuration still says 90.
    music->init();
    EXPECT_EQ(music->bpm(), 120.0f);
}

TEST_F(Tempo, TimingLabels)
{
    const Enum* timing = Enum::find(PropertyType::MusicTiming);
    ASSERT_NE(timing, nullptr);
    const char* labels[] = {"direct", "beat", "bar", "chunk"};
    // Index i is the label's value: getLabel maps it to text, and getValue maps the label's symbol
    // back to i.
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(timing->getLabel(i), labels[i]);
        EXPECT_EQ(timing->getValue(FixedSymbolize(labels[i])), i);
    }
}

} // namespace
