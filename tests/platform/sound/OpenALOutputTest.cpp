// The device output over OpenAL's silent driver (ALSOFT_DRIVERS=null, set by
// the test command): the driver plays the queue in real time, so a feeding
// thread held up past the queue's length really runs the device dry.
#include "platform/sound/Audio.h"
#include "platform/sound/openal/OpenALOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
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

TEST(OpenALOutput, AStarvedDeviceRestartsOnFreshBuffersNeverOnHeardOnes)
{
    constexpr unsigned RING = OpenALOutput::BUFFERS;
    // Well into the steady state; the stall is three times the whole queue.
    constexpr size_t STALL_AT = RING * 4;
    const auto queueLength = std::chrono::milliseconds(RING * OpenALOutput::BUFFER_FRAMES * 1000 / 48000);
    FeedRecorder recorder(STALL_AT, queueLength * 3);

    std::string reason;
    std::unique_ptr<OpenALOutput> made = OpenALOutput::open(48000, reason);
    ASSERT_NE(made, nullptr) << reason;
    OpenALOutput* output = made.get();
    output->setObserver(&recorder);
    System system;
    system.setOutput(std::move(made));
    system.init(8);

    // Until the device has run dry and been fed again for a while.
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

} // namespace
