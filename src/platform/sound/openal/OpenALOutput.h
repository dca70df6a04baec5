#pragma once

#include "platform/sound/Audio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VRN::Audio {

// The sound device through OpenAL: one streaming source with a ring of
// buffers, kept full by a feeding thread that mixes into each buffer the
// device has finished with. When the device runs dry (the thread was late),
// every buffer it still holds has been heard: they are all taken back and
// refilled with fresh mix before it plays again, so a starved device goes
// silent for the gap and never replays old sound.
class OpenALOutput final : public Output {
public:
    // Buffers of the ring and the frames in each: about 128 ms at 48 kHz
    // lie queued, of which at least 107 ms are ahead of what is heard, so a
    // slow frame or a late thread does not run the device dry.
    static constexpr unsigned BUFFERS = 6;
    static constexpr unsigned BUFFER_FRAMES = 1024;

    // What the feeding thread did, for tests; called on the feeding thread.
    class Observer {
    public:
        virtual ~Observer() = default;
        // `buffer` was filled with the mix starting at `firstFrame` (counted
        // in frames this output has mixed).
        virtual void refilled(unsigned buffer, uint64_t firstFrame) = 0;
        // About to play after a stop: `queued` lists the buffers in the order
        // the device will play them; `processed` is how many of them the
        // device counts as already heard.
        virtual void restarting(const unsigned* queued, unsigned count, int processed) = 0;
    };

    // Opens the default device; null, with the reason, when it cannot.
    static std::unique_ptr<OpenALOutput> open(unsigned rate, std::string& reason);
    ~OpenALOutput() override;

    const char* name() const override { return "openal"; }
    unsigned sampleRate() const override { return m_rate; }
    bool start(System& system) override;
    void stop() override;

    // Before start.
    void setObserver(Observer* observer) { m_observer = observer; }
    // Times the device ran dry and was restarted on fresh buffers.
    unsigned underruns() const { return m_underruns.load(); }

private:
    struct Device;
    explicit OpenALOutput(unsigned rate);
    void run();
    void refill(unsigned buffer);
    void restart();

    unsigned m_rate;
    std::unique_ptr<Device> m_device;
    System* m_system = nullptr;
    Observer* m_observer = nullptr;
    uint64_t m_mixed = 0;
    std::atomic<unsigned> m_underruns{0};
    std::vector<float> m_mix;
    std::vector<int16_t> m_samples;
    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace VRN::Audio
