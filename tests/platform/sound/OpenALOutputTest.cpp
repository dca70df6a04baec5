// The device output over OpenAL's silent driver (ALSOFT_DRIVERS=null, set by
// the test command): the driver plays the queue in real time, so a feeding
// thread held up past the queue's length really runs the device dry.
#include "platform/sound/Audio.h"
#include "platform/sound/openal/OpenALOutput.h"
#include "platform/sound/SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace VRN::Audio;

namespace {

// Keeps what each refill wrote and what was queued at each (re)start; one
// refill holds the feeding thread up for `stall`.
class FeedRecorder : public OpenALOutput::Observer {
public:
    struct Refill {
        unsigned buffer;
        uint64_t firstFrame;
    };
    struct Restart {
        size_t refillsBefore;
        std::vector<unsigned> queued;
        int processed;
    };

    FeedRecorder(size_t stallAt, std::chrono::milliseconds stall)
        : m_stallAt(stallAt)
        , m_stall(stall)
    {
    }

    void refilled(unsigned buffer, uint64_t firstFrame) override
    {
        std::unique_lock lock(m_mutex);
        refills.push_back({buffer, firstFrame});
        if (refills.size() != m_stallAt)
            return;
        lock.unlock();
        std::this_thread::sleep_for(m_stall);
    }
    void restarting(const unsigned* queued, unsigned count, int processed) override
    {
        std::lock_guard lock(m_mutex);
        restarts.push_back({refills.size(), std::vector<unsigned>(queued, queued + count), processed});
    }

    std::mutex m_mutex;
    std::vector<Refill> refills;
    std::vector<Restart> restarts;

private:
    size_t m_stallAt;
    std::chrono::milliseconds m_stall;
};

// The block a buffer carried when it was queued: its last refill before then.
const FeedRecorder::Refill* lastRefill(const std::vector<FeedRecorder::Refill>& refills, size_t before, unsigned buffer)
{
    for (size_t i = before; i-- > 0;)
        if (refills[i].buffer == buffer)
            return &refills[i];
    return nullptr;
}

constexpr unsigned RING = OpenALOutput::BUFFERS;
// Well into the steady state; the stall is three times the whole queue.
constexpr size_t STALL_AT = RING * 4;
constexpr std::chrono::milliseconds QUEUE_LENGTH(RING * OpenALOutput::BUFFER_FRAMES * 1000 / 48000);

// Runs the device until it has run dry once (the recorder's stall) and been
// fed again for a while; `ramp`, when given, plays from the start.
void starveOnce(FeedRecorder& recorder, const std::string& ramp = {})
{
    std::string reason;
    std::unique_ptr<OpenALOutput> made = OpenALOutput::open(48000, reason);
    ASSERT_NE(made, nullptr) << reason;
    OpenALOutput* output = made.get();
    output->setObserver(&recorder);
    System system;
    system.setOutput(std::move(made));
    system.init(8);
    if (!ramp.empty()) {
        Voice voice = system.play(system.createSound(ramp.c_str(), {}), true);
        ASSERT_TRUE(voice);
        voice.setPositional(false);
        voice.setPaused(false);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard lock(recorder.m_mutex);
            if (output->underruns() > 0 && recorder.refills.size() > STALL_AT + 2 * RING)
                break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the device never ran dry or was never fed again";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    system.close();
}

TEST(OpenALOutput, AStarvedDeviceRestartsOnFreshBuffersNeverOnHeardOnes)
{
    FeedRecorder recorder(STALL_AT, QUEUE_LENGTH * 3);
    starveOnce(recorder);
    if (HasFatalFailure())
        return;

    std::lock_guard lock(recorder.m_mutex);
    ASSERT_GE(recorder.restarts.size(), 2u);
    const FeedRecorder::Restart& first = recorder.restarts.front();
    EXPECT_EQ(first.queued.size(), RING);
    EXPECT_EQ(first.processed, 0);

    // The restart that follows the stall (a loaded machine may add others).
    const FeedRecorder::Restart* restart = nullptr;
    for (const FeedRecorder::Restart& r : recorder.restarts)
        if (r.refillsBefore >= STALL_AT) {
            restart = &r;
            break;
        }
    ASSERT_NE(restart, nullptr);
    // The last block queued before the stall began; the device played it
    // out during the stall.
    const uint64_t heardUpTo = recorder.refills[STALL_AT - 2].firstFrame;

    // The device holds a full queue, counts none of it as heard, and every
    // buffer carries a block mixed after the stall, in mix order.
    EXPECT_EQ(restart->processed, 0) << "the device would replay what it has already played";
    ASSERT_EQ(restart->queued.size(), RING);
    uint64_t previous = 0;
    for (size_t i = 0; i < restart->queued.size(); ++i) {
        const FeedRecorder::Refill* block = lastRefill(recorder.refills, restart->refillsBefore, restart->queued[i]);
        ASSERT_NE(block, nullptr);
        EXPECT_GT(block->firstFrame, heardUpTo) << "buffer " << i << " of the restarted queue holds an old block";
        if (i > 0) {
            EXPECT_EQ(block->firstFrame, previous + OpenALOutput::BUFFER_FRAMES) << "buffer " << i;
        }
        previous = block->firstFrame;
    }
}

// The device's own output, written to a file by OpenAL's wave driver. The
// driver is chosen when OpenAL first starts, so this runs in a process of its
// own: the test program again, with only the case below.
TEST(OpenALOutput, DISABLED_HeardChild)
{
    const char* ramp = std::getenv("VARNEL_TEST_RAMP");
    ASSERT_NE(ramp, nullptr);
    FeedRecorder recorder(STALL_AT, QUEUE_LENGTH * 3);
    starveOnce(recorder, ramp);
}

TEST(OpenALOutput, AStarvedDeviceIsHeardGoingSilentThenPlayingOnNeverReplaying)
{
    // A rising ramp: every frame is louder than the one before, so any
    // replayed block shows as a step down.
    SoundFiles files;
    constexpr size_t FRAMES = 96000;
    std::vector<float> samples(FRAMES);
    for (size_t i = 0; i < FRAMES; ++i)
        samples[i] = -0.4f + 0.8f * float(i) / float(FRAMES);
    const std::string ramp = files.write("ramp.wav", samples, 48000);
    const std::string heard = (files.folder() / "heard.wav").string();
    const std::string config = files.writeText("alsoft.conf",
        "[general]\nfrequency = 48000\nchannels = stereo\nsample-type = float32\n[wave]\nfile = " + heard + "\n");

    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string command = "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + config + "' VARNEL_TEST_RAMP='" + ramp + "' '" + self
        + "' --gtest_also_run_disabled_tests --gtest_filter=OpenALOutput.DISABLED_HeardChild --gtest_brief=1 >'"
        + (files.folder() / "child.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream childLog(files.folder() / "child.log");
    ASSERT_EQ(status, 0) << std::string(std::istreambuf_iterator<char>(childLog), {});

    // A float WAV: the data chunk's samples, to the end of the file.
    std::ifstream in(heard, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 44u);
    size_t at = 12;
    uint16_t channels = 0;
    uint16_t bits = 0;
    size_t data = 0;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            std::memcpy(&channels, &bytes[at + 10], 2);
            std::memcpy(&bits, &bytes[at + 22], 2);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = at + 8;
            break;
        }
        at += 8 + size + (size & 1);
    }
    ASSERT_EQ(channels, 2u);
    ASSERT_EQ(bits, 32u);
    ASSERT_GT(data, 0u);
    std::vector<float> left;
    for (size_t i = data; i + 8 <= bytes.size(); i += 8) {
        float value = 0.0f;
        std::memcpy(&value, &bytes[i], 4);
        left.push_back(value);
    }

    // Sound, a silent gap of the stall, sound again, and the ramp never
    // steps down (a replayed block steps down by about a block of it).
    const size_t gapFrames = 48000 * QUEUE_LENGTH.count() / 1000;
    size_t silentRun = 0;
    size_t longestGap = 0;
    bool sounding = false;
    float loudest = -1.0f;
    size_t stepsDown = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] == 0.0f) {
            ++silentRun;
            continue;
        }
        if (sounding)
            longestGap = std::max(longestGap, silentRun);
        silentRun = 0;
        sounding = true;
        if (left[i] < loudest - 0.002f)
            ++stepsDown;
        loudest = std::max(loudest, left[i]);
    }
    EXPECT_TRUE(sounding);
    EXPECT_GE(longestGap, gapFrames) << "the stall was not heard as silence";
    EXPECT_EQ(stepsDown, 0u) << "the device replayed sound it had played";
}

} // namespace
