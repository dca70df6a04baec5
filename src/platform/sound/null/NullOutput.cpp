/*
 * Provides an Output with no device. In Offline mode it mixes only when render is called,
 * appending interleaved stereo floats to a growing buffer. In RealTime mode, start launches a
 * thread that mixes into a scratch buffer at the pace of the steady clock. render does nothing
 * until start has set the system, and the destructor runs stop, which joins the thread.
 */
#include "platform/sound/null/NullOutput.h"

#include "platform/Logger.h"

#include <algorithm>
#include <chrono>

namespace VRN::Audio {

namespace {

// The largest number of frames per mix call on the real-time thread.
constexpr unsigned REAL_TIME_CHUNK = 1024;

} // namespace

NullOutput::NullOutput(Mode mode, unsigned rate)
    : m_mode(mode)
    , m_rate(rate ? rate : System::DEFAULT_RATE)
{
}

NullOutput::~NullOutput()
{
    stop();
}

bool NullOutput::start(System& system)
{
    m_system = &system;
    // Offline starts no thread. A repeated start while the thread runs only replaces m_system.
    if (m_mode == Mode::Offline || m_thread.joinable())
        return true;
    // The flag is static, so the warning is logged once per process across all instances.
    static std::atomic<bool> announced{false};
    if (!announced.exchange(true))
        VRN_LOG(Warning, "Sound: no usable audio device; mixing silently in real time at %u Hz", m_rate);
    m_stopping = false;
    m_thread = std::thread(&NullOutput::run, this);
    return true;
}

void NullOutput::stop()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_wakeMutex);
            // Setting the flag under the mutex ensures the thread cannot miss it between its check
            // and its wait.
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    m_system = nullptr;
}

void NullOutput::render(unsigned frames)
{
    if (!m_system || m_mode != Mode::Offline)
        return;
    const size_t at = m_samples.size();
    // Two floats per frame: render(256) after 512 samples grows the buffer to 1024 and mixes into
    // 512..1023.
    m_samples.resize(at + size_t(frames) * 2);
    m_system->mix(m_samples.data() + at, frames);
}

void NullOutput::run()
{
    using Steady = std::chrono::steady_clock;
    std::vector<float> scratch(size_t(REAL_TIME_CHUNK) * 2);
    const Steady::time_point begin = Steady::now();
    uint64_t mixed = 0;
    std::unique_lock lock(m_wakeMutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(10));
        const double elapsed = std::chrono::duration<double>(Steady::now() - begin).count();
        // At 0.25 s and 48000 Hz, 12000 frames are due; they are mixed as 11 chunks of 1024 plus
        // one of 736.
        const uint64_t due = uint64_t(elapsed * m_rate);
        while (mixed < due && !m_stopping) {
            const unsigned frames = unsigned(std::min<uint64_t>(due - mixed, REAL_TIME_CHUNK));
            m_system->mix(scratch.data(), frames);
            mixed += frames;
        }
    }
}

} // namespace VRN::Audio
