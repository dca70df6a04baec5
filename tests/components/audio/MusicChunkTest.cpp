// Music chunks over the offline mixer, with game time from the engine's
// clock: every frame renders 1/60 s of samples and then runs the engine's
// frame, so tasks see the mixer clock as they would with a device.
#include "components/audio/MusicChunk.h"
#include "components/audio/MusicChunkFaded.h"
#include "components/audio/MusicChunkTransitioned.h"

#include "Varnel.h"
#include "audio/MusicManager.h"
#include "components/audio/AudioNodes.h"
#include "components/logic/MarkovChainComponent.h"
#include "core/tasks/TaskManager.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

using namespace VRN;

namespace {

constexpr uint64_t BAR = 88200; // 120 bpm, 4/4, 44100 Hz
constexpr unsigned FRAME_SAMPLES = 735;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

// Each frame renders samples first and runs the engine's frame after, so a chunk's task always
// sees the mixer clock already moved on; `until()` and `pastTask()` are built on this step.
// `piece()` puts one chunk on a node named "band", with its start and stop tied to `go()` and
// `halt()`.
class Music : public AudioNodes, protected TaskClock {
protected:
    // The mixer restarts at 44100 Hz, the rate that BAR and FRAME_SAMPLES are computed for. The
    // task clock is started against that mixer before the music manager is set up. The fake wall
    // clock reads 100 s before `engine.startClocks()` runs, and the loops are added last.
    void SetUp() override
    {
        // The base set-up runs first, since `restart`, `addSound` and `manager` all belong to it.
        AudioNodes::SetUp();
        restart(44100);
        startTaskClock(tasks(), 100);
        tasks()->setTimeSource(nullptr); // the engine's game time
        Singleton<MusicManager>::instance()->init();
        wall.set(100.0);
        engine.startClocks();
        // One-second loops: their content does not matter here, only their clocks.
        for (const char* name : {"a", "b", "c", "intro", "outro"})
            addSound(name, SoundFiles::constant(44100, 0.25f), 44100);
    }

    // Nodes, and with them every chunk built by `piece()`, are deleted while the task clock and
    // the mixer of the base are still up. The task clock is stopped next, and the base is torn
    // down last.
    void TearDown() override
    {
        Singleton<NodeManager>::instance()->deleteAll();
        stopTaskClock(tasks());
        AudioNodes::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    // The event carries a null payload; only its symbolized name is used.
    static void send(const std::string& name) { Singleton<EventManager>::instance()->emitEvent(Symbolize(name.c_str()), nullptr); }

    // Every call builds a new node named "band", so one test can run several pieces one after
    // another. The result comes from `component<T>`, and each caller checks it for null before
    // use.
    template <class T = MusicChunk>
    T* piece(const std::string& type, const std::string& attributes, const std::string& siblings = "")
    {
        // For example, `piece("MusicChunk", "loops='a'")` builds `<node name='band'><MusicChunk
        // startEvent='go' stopEvent='halt' loops='a'/></node>`. Siblings, such as a Markov chain
        // the chunk names, go inside the same node.
        build("<node name='band'><" + type + " startEvent='go' stopEvent='halt' " + attributes + "/>" + siblings
              + "</node>");
        return component<T>("band");
    }

    // The node's name and the event attribute make the event name, so 'go' becomes "band.go".
    static void go() { send("band.go"); }
    static void halt() { send("band.halt"); }

    // The mixer's DSP clock, counted in samples at 44100 Hz; every clock value in these tests is
    // compared against it.
    uint64_t now() const { return manager->getDSPClock(); }

    // Renders lround(seconds × 44100) samples: 735 for the default 1/60 s, 11025 for 0.25 s. It
    // then moves the wall clock by the same seconds and runs one engine update, so the game's time
    // and the mixer's clock stay together.
    void frame(double seconds = FRAME_SECONDS)
    {
        out->render(unsigned(std::lround(seconds * 44100.0)));
        wall.advance(seconds);
        engine.update();
    }
    // Frames until the mixer clock has reached the clock.
    void until(uint64_t clock)
    {
        // Only whole frames are rendered, so this can run up to 734 samples past `clock`. Tests
        // that need an exact point therefore add a frame or two of margin.
        while (now() < clock)
            frame();
    }
    // Frames until the clock plus the chunk task's lag and one frame more.
    void pastTask(uint64_t clock) { until(clock + 4410 + 2 * FRAME_SAMPLES); }

    // The name of the loop most recently scheduled.
    static std::string current(const MusicChunk* chunk)
    {
        // May be null, as after a stop clears the next loop.
        const MusicChunk::Chunk* loop = chunk->currentChunk();
        // An empty string stands for no loop, so the tests can compare names without ever
        // dereferencing null.
        return loop && loop->name ? loop->name : "";
    }

    // Fake wall clock, moved only by `frame()` and by the stalled frames in the mixer-lag test.
    FakeClock wall;
    // The engine whose `update()` runs each game frame and whose `setPaused()` stops the chunk's
    // tasks.
    Varnel engine;
};

// A chain that always moves on to the next loop: 0, 1, 2, 0, ...
const char* const CYCLE = "<MarkovChainComponent name='order' weights='0, 1, 0, 0, 0, 1, 1, 0, 0'/>";

// A go at 100000, inside bar 1 (88200 to 176399), schedules the first loop at the next bar, 2 ×
// 88200 = 176400. With the default loop length of 4 bars, the loops that follow fall on bars 6 and
// 10. Channels alternate 0, 1, 0.
TEST_F(Music, BarTimingAlternatesTwoChannelsOnTheGrid)
{
    MusicChunk* chunk = piece("MusicChunk", "loops='a, b, c'");
    ASSERT_NE(chunk, nullptr);
    until(100000); // inside bar 1
    go();
    EXPECT_TRUE(chunk->started());
    EXPECT_FALSE(chunk->playing());
    // 100000 / 88200 = 1, so the next boundary is (1 + 1) × BAR.
    EXPECT_EQ(chunk->scheduledClock(), 2 * BAR);
    EXPECT_EQ(chunk->nextChannel(), 0u);
    EXPECT_EQ(chunk->channel(0).getStartClock(), 2 * BAR);
    EXPECT_EQ(chunk->channel(0).getPositionSample(), 0u);

    // Once the first loop's task has run, the second loop is already queued on the other channel,
    // 4 bars further on.
    pastTask(2 * BAR);
    EXPECT_TRUE(chunk->playing());
    EXPECT_EQ(chunk->nextChannel(), 1u);
    EXPECT_EQ(chunk->scheduledClock(), 6 * BAR);
    EXPECT_EQ(chunk->channel(1).getStartClock(), 6 * BAR);

    pastTask(6 * BAR);
    EXPECT_EQ(chunk->nextChannel(), 0u);
    EXPECT_EQ(chunk->scheduledClock(), 10 * BAR);
    EXPECT_EQ(chunk->channel(0).getStartClock(), 10 * BAR);
}

// Both cases align the loop to the bar that holds now (BAR), but they start it at different
// clocks. Direct starts 441 samples later, 12241 samples into the loop. Beat starts on the next
// beat, 5 × 22050 = 110250, one beat (22050 samples) into the loop. Either way the successor lands
// at BAR + 4 bars.
TEST_F(Music, DirectAndBeatTimingsKeepTheLoopOnItsBars)
{
    struct Case {
        const char* timing;
        uint64_t sounds;   // start clock
        uint32_t position; // samples into the loop
    };
    const uint64_t c = 100000;
    const Case cases[] = {
        {"direct", c + 441, uint32_t(c + 441 - BAR)},
        {"beat", 5 * 22050, 22050},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timing);
        // A fresh mixer for each case, with the two loops added again, so that clock c below is
        // reached from a known start.
        restart(44100);
        for (const char* name : {"a", "b"})
            addSound(name, SoundFiles::constant(44100, 0.25f), 44100);
        MusicChunk* chunk = piece("MusicChunk", std::string("loops='a, b' playTiming='") + k.timing + "'");
        ASSERT_NE(chunk, nullptr);
        // One render of c samples with no engine frame in between, so `go()` finds the mixer clock
        // at exactly 100000.
        out->render(unsigned(c));
        go();
        EXPECT_EQ(chunk->scheduledClock(), BAR) << "aligned to the bar that holds now";
        EXPECT_EQ(chunk->channel(0).getStartClock(), k.sounds);
        EXPECT_EQ(chunk->channel(0).getPositionSample(), k.position);
        pastTask(k.sounds);
        EXPECT_EQ(chunk->scheduledClock(), 5 * BAR) << "the successor follows the first loop's bars";
    }
}

// The start bars are counted from 1 at the bar that holds the go, so the first loop always lands
// on bar 2. With lengths "2, 8" the later loops fall on 2 + 2 = 4 and 4 + 8 = 12. A list shorter
// than the loops gives the rest the default of 4 bars, and is then read back in full.
TEST_F(Music, LoopLengthsAndTheirReadBack)
{
    struct Case {
        const char* given;
        std::vector<uint8_t> bars;
        std::vector<uint8_t> readBack;
        std::vector<uint64_t> startBars; // of three loops in chain order from loop 0
    };
    const Case cases[] = {
        {"2", {2, 2, 2}, {2}, {2, 4, 6}},
        {"2, 8", {2, 8, 4}, {2, 8, 4}, {2, 4, 12}},
        {"", {4, 4, 4}, {4}, {2, 6, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.given);
        // An empty case leaves the attribute out entirely, so the default length applies.
        const std::string length = *k.given ? std::string(" loopLength='") + k.given + "'" : "";
        MusicChunk* chunk = piece("MusicChunk", "loops='a, b, c' loopStartIndex='0' markovChain='order'" + length, CYCLE);
        ASSERT_NE(chunk, nullptr);
        ASSERT_EQ(chunk->chunks().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(chunk->chunks()[i].bars, k.bars[i]) << i;
        EXPECT_EQ(chunk->loopLength(), k.readBack);

        until(now() + 1); // inside the current bar
        // The start of the bar that holds now, the origin of the bar count.
        const uint64_t bar = now() / BAR * BAR;
        go();
        // One bar after the origin gives (BAR / BAR) + 1 = 2.
        std::vector<uint64_t> starts{(chunk->scheduledClock() - bar) / BAR + 1};
        const char* names[] = {"a", "b", "c"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(current(chunk), names[i]);
            if (i + 1 < 3) {
                // Once the task for a loop has run, the chain has chosen the next one, and its
                // clock becomes the next scheduled one.
                pastTask(chunk->scheduledClock());
                starts.push_back((chunk->scheduledClock() - bar) / BAR + 1);
            }
        }
        EXPECT_EQ(starts, k.startBars);
        // Nine bars exceed the longest loop here (8 bars), so the piece is silent before the next
        // case builds a new one.
        halt();
        until(now() + 9 * BAR);
    }
}

TEST_F(Music, TheStartIndexAndTheChainContinuingFromIt)
{
    // Index 1 always begins with "b"; the chain goes on from there.
    MusicChunk* chunk = piece("MusicChunk", "loops='a, b, c' loopStartIndex='1' markovChain='order'", CYCLE);
    ASSERT_NE(chunk, nullptr);
    // The chain named 'order' in the sibling must be found, or the loop order below would not
    // follow the cycle.
    ASSERT_NE(chunk->markovChainComponent(), nullptr);
    go();
    EXPECT_EQ(current(chunk), "b");
    pastTask(chunk->scheduledClock());
    EXPECT_EQ(current(chunk), "c");
    pastTask(chunk->scheduledClock());
    EXPECT_EQ(current(chunk), "a");

    // Without a chain: index 1 every time; the largest index or one beyond the
    // list lets the first loop be drawn.
    struct Case {
        const char* index;
        bool fixed;
    };
    // 4294967295 is the largest uint32_t. 3 is one past the last of the three loops. Both let the
    // first loop be drawn at random.
    for (const Case& k : {Case{"1", true}, Case{"4294967295", false}, Case{"3", false}}) {
        SCOPED_TRACE(k.index);
        std::set<std::string> firsts;
        // 24 seeds of `std::rand` give the random draw room to pick more than one first loop.
        for (unsigned seed = 1; seed <= 24; ++seed) {
            std::srand(seed);
            MusicChunk* c = piece("MusicChunk", std::string("loops='a, b, c' loopStartIndex='") + k.index + "'");
            ASSERT_NE(c, nullptr);
            // The index reads back unchanged, even when it lies outside the list.
            EXPECT_EQ(c->loopStartIndex(), uint32_t(std::stoul(k.index)));
            go();
            firsts.insert(current(c));
        }
        if (k.fixed)
            EXPECT_EQ(firsts, std::set<std::string>{"b"});
        else
            EXPECT_GT(firsts.size(), 1u);
    }
}

TEST_F(Music, AStopLetsTheSoundingLoopRunOutAndARestartKeepsTheBars)
{
    // Each pass stops in the first loop's third bar. One pass lets the piece run out; the other
    // starts again before the planned boundary.
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restarted" : "stopped");
        MusicChunk* chunk = piece("MusicChunk", "loops='a, b'");
        ASSERT_NE(chunk, nullptr);
        // The next bar boundary after now, where a go places the first loop.
        const uint64_t base = (now() / BAR + 1) * BAR; // the first loop's bar
        go();
        ASSERT_EQ(chunk->scheduledClock(), base);
        // With a 4-bar loop the next one is already queued at base + 4 bars, and its channel is
        // playing while it waits for its clock.
        until(base + 2 * BAR + 1000); // the loop's third bar
        ASSERT_EQ(chunk->scheduledClock(), base + 4 * BAR);
        const uint32_t next = chunk->nextChannel();
        ASSERT_TRUE(chunk->channel(next).isPlaying()) << "the following loop waits";
        halt();
        EXPECT_FALSE(chunk->started());
        EXPECT_TRUE(chunk->playing());
        EXPECT_FALSE(chunk->channel(next).isSet()) << "the following loop is never heard";
        EXPECT_EQ(chunk->scheduledClock(), base + 6 * BAR) << "4 bars after the start of the bar of the stop";
        EXPECT_EQ(chunk->currentChunk(), nullptr);
        if (restart) {
            until(base + 5 * BAR);
            go();
            EXPECT_TRUE(chunk->channel(next).isSet());
            EXPECT_EQ(chunk->channel(next).getStartClock(), base + 6 * BAR) << "on the planned boundary";
            until(base + 6 * BAR + 2 * FRAME_SAMPLES);
            EXPECT_TRUE(chunk->playing());
        } else {
            // One frame before base + 6 bars the chunk still counts as playing; two frames after
            // it, it no longer does.
            until(base + 6 * BAR - FRAME_SAMPLES);
            EXPECT_TRUE(chunk->playing());
            until(base + 6 * BAR + 2 * FRAME_SAMPLES);
            EXPECT_FALSE(chunk->playing());
        }
        // A second stop and nine bars of rendering leave the mixer silent for the next pass.
        halt();
        until(now() + 9 * BAR);
    }
}

TEST_F(Music, StopsBeforeTheLoopIsUnderWay)
{
    MusicChunk* chunk = piece("MusicChunk", "loops='a, b'");
    ASSERT_NE(chunk, nullptr);

    // While waiting: nothing is ever heard.
    go();
    // `halt()` comes before the first loop's bar is reached.
    const uint64_t first = chunk->scheduledClock();
    halt();
    EXPECT_FALSE(chunk->started());
    until(first + BAR);
    EXPECT_FALSE(chunk->playing());
    // Every sample rendered since set-up is exactly zero.
    for (size_t i = 0; i < out->samples().size(); ++i)
        ASSERT_EQ(out->samples()[i], 0.0f) << i;

    // After the loop began, before its task: that very loop stops.
    go();
    const uint64_t second = chunk->scheduledClock();
    // 100 samples into the second loop is before the chunk's task lag of 4410 samples, so the task
    // for this loop has not run yet.
    until(second + 100);
    ASSERT_TRUE(chunk->channel(chunk->nextChannel()).isPlaying());
    halt();
    EXPECT_FALSE(chunk->channel(0).isPlaying());
    EXPECT_FALSE(chunk->channel(1).isPlaying());
    // Only samples rendered after the stop are checked.
    const size_t from = out->samples().size();
    until(second + BAR);
    for (size_t i = from; i < out->samples().size(); ++i)
        ASSERT_EQ(out->samples()[i], 0.0f) << i;
    EXPECT_FALSE(chunk->playing());
}

TEST_F(Music, ReferenceCountsAndEventNames)
{
    // The count rises and falls with every event in both modes, but `started()` waits for zero
    // only when the count is used. Without it, the first stop ends the piece.
    for (bool counted : {true, false}) {
        SCOPED_TRACE(counted);
        MusicChunk* chunk = piece("MusicChunk", std::string("loops='a' useReferenceCount='") + (counted ? "true" : "false") + "'");
        ASSERT_NE(chunk, nullptr);
        go();
        go();
        EXPECT_EQ(chunk->referenceCount(), 2);
        halt();
        EXPECT_EQ(chunk->referenceCount(), 1);
        EXPECT_EQ(chunk->started(), counted);
        halt();
        EXPECT_FALSE(chunk->started());
        halt();
        EXPECT_EQ(chunk->referenceCount(), 0) << "never below 0";
    }

    // A new start event leaves the old one.
    MusicChunk* chunk = piece("MusicChunk", "loops='a'");
    // After this only "band.play" starts the chunk; "band.go" is ignored.
    chunk->setStartEvent(Symbolize("play"));
    go();
    EXPECT_FALSE(chunk->started());
    send("band.play");
    EXPECT_TRUE(chunk->started());

    // Nor do events reach a chunk after deInit.
    chunk->deInit();
    send("band.halt");
    send("band.play");
    EXPECT_EQ(chunk->referenceCount(), 1);
}

TEST_F(Music, WithNoLoopToPlayNothingIsScheduled)
{
    // Captures log lines for the check that the empty chunk reports it has no loop.
    LogCapture log;
    MusicChunk* empty = piece("MusicChunk", "");
    ASSERT_NE(empty, nullptr);
    go();
    until(now() + 3 * BAR);
    EXPECT_FALSE(empty->playing());
    EXPECT_FALSE(empty->channel(0).isSet());
    EXPECT_TRUE(log.contains("no loop to play")) << log.text();
    halt();

    // A chain that leads beyond the two loops: first and later loops alike.
    const char* beyond = "<MarkovChainComponent name='order' weights='0,0,0,1, 0,0,0,1, 0,0,0,1, 0,0,0,1'/>";
    // Without a start index the first loop comes from the chain, which points to index 3 and so to
    // no loop: nothing ever plays.
    MusicChunk* drawn = piece("MusicChunk", "loops='a, b' markovChain='order'", beyond);
    go();
    until(now() + 3 * BAR);
    EXPECT_FALSE(drawn->playing());
    halt();

    // Loop 1 ("b") is played first for one bar; the chain then leads to index 3, so nothing
    // follows.
    MusicChunk* later = piece("MusicChunk", "loops='a, b' markovChain='order' loopStartIndex='1' loopLength='1'", beyond);
    go();
    const uint64_t first = later->scheduledClock();
    pastTask(first);
    EXPECT_TRUE(later->playing()) << "the first loop plays";
    EXPECT_EQ(later->currentChunk(), nullptr) << "nothing after it";
    // One bar after the first loop's clock, plus two frames of margin.
    until(first + BAR + 2 * FRAME_SAMPLES);
    EXPECT_FALSE(later->playing()) << "and the piece runs out";
}

// A loop of no bars would follow itself at the same clock without end: the
// chunk refuses to play it. 256 bars do not fit the byte: the text is
// refused and the default length stays.
TEST_F(Music, LoopLengthsOfNoBarsOrBeyondAByteAreRefused)
{
    struct Case {
        const char* given;
        std::vector<uint8_t> readBack;
        bool plays;
        const char* line;
    };
    const Case cases[] = {
        {"0", {0}, false, "\"loopLength\" 0 is refused: the chunk does not play"},
        {"2, 0", {2, 0}, false, "\"loopLength\" 0 is refused"},
        {"256", {4}, true, "\"loopLength\" \"256\" does not fit in -128..255; \"4\" is used"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.given);
        LogCapture log;
        // Each case builds a piece with two loops; the readback shows what the chunk kept from the
        // text.
        MusicChunk* chunk = piece("MusicChunk", std::string("loops='a, b' loopLength='") + k.given + "'");
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->loopLength(), k.readBack);
        go();
        until(now() + 3 * BAR);
        EXPECT_EQ(chunk->playing(), k.plays);
        EXPECT_TRUE(log.contains(k.line)) << log.text();
        halt();
        // Six bars of silence separate this case from the next.
        until(now() + 6 * BAR);
    }
}

TEST_F(Music, MisspelledNamesAreLoggedAndPlayTheDefaultSound)
{
    // Registered before the piece is built, so both misspelled names can resolve to it.
    Sound* fallback = addSound("defaultSound", SoundFiles::constant(441, 0.5f), 44100);
    LogCapture log;
    MusicChunkTransitioned* chunk = piece<MusicChunkTransitioned>("MusicChunkTransitioned", "loops='a, typo' outTransition='outr'");
    ASSERT_NE(chunk, nullptr);
    EXPECT_TRUE(log.contains("\"loops\" \"typo\" names no sound; \"defaultSound\" stands in for it")) << log.text();
    EXPECT_TRUE(log.contains("\"outTransition\" \"outr\" names no sound; \"defaultSound\" stands in for it"))
        << log.text();
    EXPECT_EQ(chunk->chunks()[1].sound, fallback);
    EXPECT_EQ(chunk->outTransitionChunk().sound, fallback) << "present: the fallback is kept";
    EXPECT_FALSE(chunk->stopRightAway());
}

// Loops that fill their bars exactly, each a constant of its own, rendered
// offline: every sample from the first start on belongs to exactly one loop.
class MusicRender : public Music {
protected:
    // Each loop is exactly bars[i] × BAR samples long and holds a constant of its own level, so
    // any sample shows which loop is sounding.
    void SetUp() override
    {
        Music::SetUp();
        for (size_t i = 0; i < 5; ++i)
            addSound(names[i], SoundFiles::constant(size_t(bars[i] * BAR), levels[i]), 44100);
    }

    // The loop heard at a frame, or -1 for silence, -2 for anything else (two
    // loops at once).
    int heard(size_t frame) const
    {
        // Left channel of the given frame of the rendered output.
        const float value = left(frame);
        // Exact zero is silence; before the first start nothing is mixed.
        if (value == 0.0f)
            return -1;
        for (int i = 0; i < 5; ++i)
            if (std::fabs(value - gain * SoundFiles::stored(levels[i])) < 1e-5f)
                return i;
        // Anything else, such as two loops summed, returns -2.
        return -2;
    }

    const char* names[5] = {"one", "two", "three", "lead", "tail"};
    const float levels[5] = {0.1f, 0.2f, 0.3f, 0.05f, 0.4f};
    const uint64_t bars[5] = {1, 1, 1, 2, 1};
    // Zero until a test measures it. With zero, any non-silent sample comes out as -2, so every
    // test sets it before calling `heard`.
    float gain = 0.0f;
};

// Direct timing at 30000 aligns the 2-bar introduction to bar 0 and starts it 441 samples later.
// It therefore ends at 2 × BAR, where the one-bar loops take over. The stop at bar 8.5 brings the
// one-bar ending, and silence follows it one bar later.
TEST_F(MusicRender, ConsecutiveLoopsAreJoinedAtTheSample)
{
    MusicChunkTransitioned* chunk = piece<MusicChunkTransitioned>(
        "MusicChunkTransitioned", "loops='one, two, three' loopLength='1' inTransition='lead' outTransition='tail' "
                                  "transitionsLength='2 1' playTiming='direct'");
    ASSERT_NE(chunk, nullptr);
    until(30000);
    const uint64_t start = now() + 441;
    go();
    // The flat voice's left gain, read off the introduction's first sample.
    until(start + 10);
    // The introduction's first sample divided by its stored level gives the gain.
    gain = left(start) / SoundFiles::stored(levels[3]);
    ASSERT_GT(gain, 0.0f);
    until(8 * BAR + BAR / 2);
    halt();
    until(13 * BAR);
    EXPECT_FALSE(chunk->playing());

    std::vector<std::pair<uint64_t, int>> runs; // start and loop of each run
    // The samples are two per frame, so half the count is the number of frames.
    for (uint64_t f = 0; f < out->samples().size() / 2; ++f) {
        // This local `now` shadows the member function inside the loop.
        const int now = heard(f);
        if (runs.empty() || runs.back().second != now)
            runs.push_back({f, now});
    }
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0], (std::pair<uint64_t, int>{0, -1}));
    EXPECT_EQ(runs[1], (std::pair<uint64_t, int>{start, 3})) << "the introduction, a bar's part in";
    EXPECT_EQ(runs[2].first, 2 * BAR) << "the first loop right after the introduction's second bar";
    const auto& silence = runs.back();
    EXPECT_EQ(silence.second, -1);
    const auto& ending = runs[runs.size() - 2];
    EXPECT_EQ(ending.second, 4) << "the ending last";
    EXPECT_EQ(silence.first, ending.first + BAR);
    // Every run between the introduction and the silence is a single loop and begins on a bar.
    for (size_t i = 2; i + 1 < runs.size(); ++i) {
        EXPECT_GE(runs[i].second, 0) << "no gap and no overlap at " << runs[i].first;
        EXPECT_EQ(runs[i].first % BAR, 0u) << "on a bar at " << runs[i].first;
    }
}

TEST_F(MusicRender, AMixerFallingBehindTheGameNeitherCutsNorMisplacesALoop)
{
    struct Case {
        const char* type;
        const char* attributes;
    };
    const Case cases[] = {
        {"MusicChunk", "loops='one, two, three' loopLength='1'"},
        {"MusicChunkTransitioned", "loops='one, two, three' loopLength='1' inTransition='lead' outTransition='tail' "
                                   "transitionsLength='2 1'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        MusicChunk* chunk = piece(k.type, k.attributes);
        ASSERT_NE(chunk, nullptr);
        // The output starts empty here, so frame index f stands for clock base + f.
        out->clearSamples();
        const uint64_t base = now(); // of the first sample kept
        go();
        const uint64_t first = chunk->scheduledClock();
        const std::string opening = current(chunk);
        pastTask(first);
        // The opening loop's name picks its level ("lead" for the transitioned case), and the gain
        // is measured at the first loop's clock.
        for (int i = 0; i < 5; ++i)
            if (opening == names[i])
                gain = left(first - base) / SoundFiles::stored(levels[i]);
        ASSERT_GT(gain, 0.0f);
        const uint64_t second = chunk->scheduledClock();
        ASSERT_GT(second, first);

        // 0.1 s before the second loop the mixer stalls for half a second of
        // game frames (the game's clock runs on), then catches up at once.
        until(second - 4410);
        const int stalled = 30;
        // Thirty engine frames, 0.5 s of game time, run with no samples rendered, so the mixer
        // clock stands still while the tasks run.
        for (int i = 0; i < stalled; ++i) {
            wall.advance(FRAME_SECONDS);
            engine.update();
        }
        // 30 × 735 = 22050 samples are rendered in one go, past the second loop's clock.
        out->render(stalled * FRAME_SAMPLES);
        until(first + 6 * BAR);
        halt();
        until(now() + 4 * BAR);
        EXPECT_FALSE(chunk->playing());

        std::vector<std::pair<uint64_t, int>> runs; // clock and loop of each run
        // Runs are collected from the first loop's clock on, with f converted back to clock
        // values.
        for (uint64_t f = first - base; f < out->samples().size() / 2; ++f) {
            const int loop = heard(f);
            if (runs.empty() || runs.back().second != loop)
                runs.push_back({f + base, loop});
        }
        ASSERT_GE(runs.size(), 2u);
        EXPECT_EQ(runs.back().second, -1) << "silent at the end";
        // The silence begins no earlier than six bars after the first loop.
        EXPECT_GE(runs.back().first, first + 6 * BAR);
        for (size_t i = 0; i + 1 < runs.size(); ++i) {
            EXPECT_GE(runs[i].second, 0) << "no cut and no second loop at once at " << runs[i].first;
            EXPECT_EQ(runs[i].first % BAR, 0u) << "on a bar at " << runs[i].first;
        }
    }
}

TEST_F(MusicRender, ALoopLongerThanItsBarsIsCutWhereItsChannelIsUsedAgain)
{
    LogCapture log;
    // "lead" lasts two bars but is given one.
    MusicChunk* chunk = piece("MusicChunk", "loops='lead' loopLength='1'");
    ASSERT_NE(chunk, nullptr);
    go();
    until(6 * BAR);
    halt();
    // At BAR the first loop sounds alone, so its sample gives the gain.
    gain = left(BAR) / SoundFiles::stored(levels[3]);
    EXPECT_EQ(heard(BAR + BAR / 2), 3);
    EXPECT_EQ(heard(2 * BAR + 1000), -2) << "two at once: the second loop and the long first";
    // Cut when its channel takes the third loop, 0.1 s into the second.
    // Within the frame that runs the task either may be heard.
    for (uint64_t f = 2 * BAR + 4410 + 2 * FRAME_SAMPLES; f < 6 * BAR; f += 997) {
        const uint64_t intoBar = f % BAR;
        if (intoBar < 4410) {
            ASSERT_EQ(heard(f), -2) << f;
        } else if (intoBar >= 4410 + 2 * FRAME_SAMPLES) {
            ASSERT_EQ(heard(f), 3) << f;
        }
    }
    EXPECT_TRUE(log.contains("longer than its bars")) << log.text();
    const std::string text = log.text();
    // `find` and `rfind` agree only if the line appears once.
    EXPECT_EQ(text.find("longer than its bars"), text.rfind("longer than its bars")) << "logged once";
}

TEST_F(Music, APausedGameChoosesNoLoopAndTheNextFollowsOnTheBarsAfterThePause)
{
    // A single 4-bar loop, whose task must run to queue the next one.
    MusicChunk* chunk = piece("MusicChunk", "loops='a'");
    ASSERT_NE(chunk, nullptr);
    go();
    const uint64_t first = chunk->scheduledClock();
    until(first);
    engine.setPaused(true);
    // The loop ends at first + 4 bars; with no task run, nothing follows it.
    until(first + 5 * BAR + 1000); // the loop has ended meanwhile
    EXPECT_FALSE(chunk->playing()) << "its task has not run";
    EXPECT_EQ(chunk->scheduledClock(), first);
    engine.setPaused(false);
    // Waits for the task lag from the clock at resume, inside bar first + 5, which leads to first
    // + 9 below.
    pastTask(now());
    // The next loop counts its 4 bars from the bar in which the task ran:
    // the piece falls silent from the end of the loop (bar +4) to bar +9.
    EXPECT_TRUE(chunk->playing());
    EXPECT_EQ(chunk->scheduledClock(), first + 9 * BAR);
}

// Fades.

TEST_F(Music, FadeLengthsInTheirUnits)
{
    // Used only by name; its 441 samples matter less than the loop length set in each case.
    addSound("eight", SoundFiles::constant(441, 0.25f), 44100);
    struct Case {
        const char* attributes;
        float in, out;
    };
    // At 120 bpm a bar is 2 s and a beat 0.5 s, so '1 2' gives 2 s and 4 s for bars, and 0.5 s and
    // 1 s for beats. Direct is in seconds. In both chunk cases with "eight" the measure is a loop
    // of 8 bars (16 s), so 1 × 16 = 16 and 0.5 × 16 = 8. With no loop to measure, or an index
    // beyond the list, the measure is the default 4 bars, 8 s.
    const Case cases[] = {
        {"fadeType='bar' fadeDuration='1 2'", 2.0f, 4.0f},
        {"fadeType='beat' fadeDuration='1 2'", 0.5f, 1.0f},
        {"fadeType='direct' fadeDuration='0.5 3'", 0.5f, 3.0f},
        {"fadeType='chunk' fadeDuration='1 0.5' loops='eight, a' loopLength='8, 2'", 16.0f, 8.0f},
        {"fadeType='chunk' fadeDuration='1 1' loops='a, eight' loopLength='2, 8' loopStartIndex='1'", 16.0f, 16.0f},
        // No loop to measure: one loop of the default length.
        {"fadeType='chunk' fadeDuration='1 1'", 8.0f, 8.0f},
        {"fadeType='chunk' fadeDuration='1 1' loops='a' loopStartIndex='5'", 8.0f, 8.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.attributes);
        auto* chunk = piece<MusicChunkFaded>("MusicChunkFaded", k.attributes);
        ASSERT_NE(chunk, nullptr);
        EXPECT_FLOAT_EQ(chunk->fadeInSeconds(), k.in);
        EXPECT_FLOAT_EQ(chunk->fadeOutSeconds(), k.out);
        EXPECT_FALSE(chunk->active()) << "asleep until a fade";
    }
}

TEST_F(Music, AFadeInAndOutAtSixtyFrames)
{
    // A 0.5 s rise takes 30 frames and a 3 s fall 180 frames at 1/60 s each. The channel volume
    // tracks 0.8 × the fade level.
    auto* chunk = piece<MusicChunkFaded>("MusicChunkFaded", "loops='a' fadeType='direct' fadeDuration='0.5 3' volume='0.8'");
    ASSERT_NE(chunk, nullptr);
    go();
    const uint64_t first = chunk->scheduledClock();
    EXPECT_EQ(chunk->channel(0).getVolume(), 0.0f) << "the first loop starts silent";
    // The rise waits until the first loop has reached its bar.
    while (!chunk->active())
        frame();
    EXPECT_GE(now(), first) << "the rise waits for the loop's bar";
    int frames = 0;
    // The 1000-frame cap ends the loop should the fade never stop.
    while (chunk->active() && frames < 1000) {
        frame();
        ++frames;
        const float level = chunk->fadeLevel();
        EXPECT_NEAR(chunk->channel(0).getVolume(), 0.8f * level, 1e-6f);
    }
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(chunk->fadeLevel(), 1.0f);

    halt();
    EXPECT_TRUE(chunk->started()) << "the piece runs on while it fades";
    EXPECT_EQ(chunk->fadeDirection(), uint32_t(MusicChunkFaded::FADE_OUT));
    frames = 0;
    while (chunk->active() && frames < 1000) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 180, 1);
    EXPECT_EQ(chunk->fadeLevel(), 0.0f);
    EXPECT_FALSE(chunk->started()) << "then the base stop";
    EXPECT_TRUE(chunk->playing()) << "the sounding loop runs out silently";
}

TEST_F(Music, LongAndEmptyFrames)
{
    auto* chunk = piece<MusicChunkFaded>("MusicChunkFaded", "loops='a' fadeType='direct' fadeDuration='1 1'");
    ASSERT_NE(chunk, nullptr);
    go();
    while (!chunk->active())
        frame();
    const float before = chunk->fadeLevel();
    // Over a 1 s fade, a quarter second raises the level by only 0.05: the frame is capped at 0.05
    // s.
    frame(0.25);
    EXPECT_NEAR(chunk->fadeLevel() - before, 0.05f, 1e-5f) << "a frame counts at most 0.05 s";

    // A fade of no length ends at once, also in a paused frame.
    auto* instant = piece<MusicChunkFaded>("MusicChunkFaded", "loops='a' fadeType='direct' fadeDuration='0 0'");
    ASSERT_NE(instant, nullptr);
    go();
    while (!instant->active())
        frame();
    // The zero-length fade still completes while paused: the level jumps straight to 1, and to 0
    // after the stop.
    engine.setPaused(true);
    frame();
    EXPECT_EQ(instant->fadeLevel(), 1.0f);
    EXPECT_FALSE(instant->active());
    halt();
    frame();
    EXPECT_EQ(instant->fadeLevel(), 0.0f);
    EXPECT_FALSE(instant->started());
    // The channel volume stays a finite number after fades of zero length.
    EXPECT_TRUE(std::isfinite(instant->channel(0).getVolume()));
}

TEST_F(Music, AStartDuringTheFadeOutRisesAgainFromTheNextLoop)
{
    // Half a bar (1 s) to rise and two bars (4 s) to fall.
    auto* chunk = piece<MusicChunkFaded>("MusicChunkFaded", "loops='a' loopLength='1' fadeType='bar' fadeDuration='0.5 2'");
    ASSERT_NE(chunk, nullptr);
    go();
    while (!chunk->active())
        frame();
    while (chunk->active())
        frame();
    ASSERT_EQ(chunk->fadeLevel(), 1.0f);
    halt();
    // Half a second of the 4 s fall, leaving a level strictly between 0 and 1.
    for (int i = 0; i < 30; ++i)
        frame();
    const float low = chunk->fadeLevel();
    ASSERT_GT(low, 0.0f);
    ASSERT_LT(low, 1.0f);
    go();
    EXPECT_EQ(chunk->fadeLevel(), low) << "the level is kept";
    const uint64_t next = chunk->scheduledClock();
    // One frame before the next loop's bar the level is still below what it was at the go.
    until(next - FRAME_SAMPLES);
    EXPECT_LT(chunk->fadeLevel(), low) << "still falling until the next loop's bar";
    // Twenty frames past that bar the fade has turned to rising.
    until(next + 20 * FRAME_SAMPLES);
    EXPECT_EQ(chunk->fadeDirection(), uint32_t(MusicChunkFaded::FADE_IN));
    EXPECT_TRUE(chunk->started());
    while (chunk->active())
        frame();
    EXPECT_EQ(chunk->fadeLevel(), 1.0f);
}

// Transitions.

TEST_F(Music, TheIntroductionLeadsInAndTheEndingFollows)
{
    // '2 1' means a 2-bar introduction and a 1-bar ending. A go at 100000 puts the introduction at
    // bar 2, the first loop at bar 4, and the next at bar 8.
    const std::string attributes = "loops='a, b' inTransition='intro' outTransition='outro' transitionsLength='2 1'";
    auto* chunk = piece<MusicChunkTransitioned>("MusicChunkTransitioned", attributes);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->transitionsLength(), glm::uvec2(2, 1));
    until(100000);
    go();
    EXPECT_EQ(current(chunk), "intro");
    EXPECT_EQ(chunk->scheduledClock(), 2 * BAR);
    pastTask(2 * BAR);
    EXPECT_EQ(chunk->scheduledClock(), 4 * BAR);
    EXPECT_TRUE(chunk->loopQueued());
    pastTask(4 * BAR);
    EXPECT_EQ(chunk->scheduledClock(), 8 * BAR);

    // A stop in the first loop: the ending in place of the second loop.
    halt();
    EXPECT_EQ(current(chunk), "outro");
    EXPECT_EQ(chunk->scheduledClock(), 8 * BAR);
    EXPECT_EQ(chunk->channel(chunk->nextChannel()).getStartClock(), 8 * BAR);
    EXPECT_FALSE(chunk->loopQueued());
    halt(); // a second stop does nothing
    EXPECT_EQ(current(chunk), "outro");
    // The 1-bar ending leads to bar 9, where the piece falls silent.
    pastTask(8 * BAR);
    EXPECT_TRUE(chunk->playing());
    EXPECT_EQ(chunk->scheduledClock(), 9 * BAR);
    until(9 * BAR + 2 * FRAME_SAMPLES);
    EXPECT_FALSE(chunk->playing());
}

TEST_F(Music, AStopDuringTheIntroductionPutsTheEndingRightAfterIt)
{
    auto* chunk = piece<MusicChunkTransitioned>(
        "MusicChunkTransitioned", "loops='a' inTransition='intro' outTransition='outro' transitionsLength='2 1'");
    go();
    const uint64_t intro = chunk->scheduledClock();
    pastTask(intro);
    halt();
    EXPECT_EQ(current(chunk), "outro");
    // The ending follows the introduction's 2 bars directly.
    EXPECT_EQ(chunk->scheduledClock(), intro + 2 * BAR);
}

TEST_F(Music, RestartsAroundTheEnding)
{
    const std::string attributes = "loops='a' inTransition='intro' outTransition='outro' transitionsLength='2 1'";
    // Before the ending has begun: a loop takes its place and the piece goes on.
    auto* chunk = piece<MusicChunkTransitioned>("MusicChunkTransitioned", attributes);
    go();
    pastTask(chunk->scheduledClock()); // the introduction
    pastTask(chunk->scheduledClock()); // the first loop
    halt();
    const uint64_t ending = chunk->scheduledClock();
    // A go before the ending begins puts loop "a" back on the ending's clock and channel.
    go();
    EXPECT_EQ(current(chunk), "a");
    EXPECT_EQ(chunk->scheduledClock(), ending);
    EXPECT_EQ(chunk->channel(chunk->nextChannel()).getStartClock(), ending);
    pastTask(ending);
    EXPECT_TRUE(chunk->loopQueued());
    EXPECT_EQ(current(chunk), "a");

    // After the ending has begun: the introduction follows it.
    halt();
    const uint64_t ending2 = chunk->scheduledClock();
    pastTask(ending2);
    EXPECT_EQ(chunk->currentChunk(), nullptr);
    // After the ending has played, a go starts the introduction one bar later. It runs 2 bars, to
    // ending2 + 3 bars.
    go();
    EXPECT_EQ(current(chunk), "intro");
    EXPECT_EQ(chunk->scheduledClock(), ending2 + BAR);
    pastTask(ending2 + BAR);
    EXPECT_TRUE(chunk->playing());
    EXPECT_EQ(chunk->scheduledClock(), ending2 + 3 * BAR);
}

TEST_F(Music, TransitionLengthsAndAMissingEnding)
{
    auto* wrapped = piece<MusicChunkTransitioned>("MusicChunkTransitioned", "loops='a' transitionsLength='1 300'");
    ASSERT_NE(wrapped, nullptr);
    // The ending length is kept in a byte: 300 − 256 = 44.
    EXPECT_EQ(wrapped->transitionsLength(), glm::uvec2(1, 44));

    // Without an ending the stop is the base's: the current loop ends the piece.
    auto* chunk = piece<MusicChunkTransitioned>("MusicChunkTransitioned", "loops='a' inTransition='intro' transitionsLength='2 1'");
    // With no ending named, a stop ends the piece at once.
    EXPECT_TRUE(chunk->stopRightAway());
    go();
    pastTask(chunk->scheduledClock());
    pastTask(chunk->scheduledClock());
    // The start of the loop that is sounding: 4 bars before the next one.
    const uint64_t loop = chunk->scheduledClock() - 4 * BAR;
    halt();
    EXPECT_EQ(chunk->currentChunk(), nullptr);
    EXPECT_FALSE(chunk->channel(chunk->nextChannel()).isSet());
    // The piece runs out when that loop does, plus two frames of margin.
    until(loop + 4 * BAR + 2 * FRAME_SAMPLES);
    EXPECT_FALSE(chunk->playing());
}

} // namespace
