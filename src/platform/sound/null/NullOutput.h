#pragma once

#include "platform/sound/Audio.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace VRN::Audio {

// No device. Offline, it mixes only when asked (tests render N frames and
// read every sample); in real time, a thread mixes into nothing so the clock
// and voice ends keep pace with the wall clock.
class NullOutput final : public Output {
public:
    enum class Mode { Offline, RealTime };

    explicit NullOutput(Mode mode, unsigned rate = System::DEFAULT_RATE);
    ~NullOutput() override;

    const char* name() const override { return "null"; }
    unsigned sampleRate() const override { return m_rate; }
    bool start(System& system) override;
    void stop() override;

    // Offline: mixes `frames` stereo frames and appends them to samples().
    void render(unsigned frames);
    const std::vector<float>& samples() const { return m_samples; }
    void clearSamples() { m_samples.clear(); }

private:
    void run();

    Mode m_mode;
    unsigned m_rate;
    System* m_system = nullptr;
    std::vector<float> m_samples;
    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace VRN::Audio
