#include "platform/sound/openal/OpenALOutput.h"

#include "platform/Logger.h"
#include "platform/sound/null/NullOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace VRN::Audio {

struct OpenALOutput::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Where the driver offers it, each thread binds the context for itself
    // instead of making it current for the whole process.
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;
    ALuint source = 0;
    std::array<ALuint, BUFFERS> buffers{};
    // The buffers on the source, in the order they play.
    std::array<unsigned, BUFFERS> queue{};
    unsigned queued = 0;
    bool played = false;

    ~Device()
    {
        if (context) {
            bind();
            if (source)
                alDeleteSources(1, &source);
            if (buffers[0])
                alDeleteBuffers(ALsizei(BUFFERS), buffers.data());
            unbind();
            if (!setThreadContext && alcGetCurrentContext() == context)
                alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }

    void bind() const
    {
        if (setThreadContext)
            setThreadContext(context);
        else
            alcMakeContextCurrent(context);
    }
    void unbind() const
    {
        if (setThreadContext)
            setThreadContext(nullptr);
    }

    // Takes the oldest buffer back from the source.
    void unqueueOne()
    {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
        std::copy(queue.begin() + 1, queue.begin() + queued, queue.begin());
        --queued;
    }
    void queueOne(unsigned buffer)
    {
        const ALuint id = buffer;
        alSourceQueueBuffers(source, 1, &id);
        queue[queued++] = buffer;
    }
};

std::unique_ptr<OpenALOutput> OpenALOutput::open(unsigned rate, std::string& reason)
{
    auto output = std::unique_ptr<OpenALOutput>(new OpenALOutput(rate));
    auto device = std::make_unique<Device>();
    device->device = alcOpenDevice(nullptr);
    if (!device->device) {
        reason = "OpenAL opens no device";
        return nullptr;
    }
    const ALCint attributes[] = {ALC_FREQUENCY, ALCint(output->m_rate), 0};
    device->context = alcCreateContext(device->device, attributes);
    if (!device->context) {
        char text[64];
        std::snprintf(text, sizeof text, "OpenAL makes no context: error 0x%x", unsigned(alcGetError(device->device)));
        reason = text;
        return nullptr;
    }
    if (alcIsExtensionPresent(device->device, "ALC_EXT_thread_local_context"))
        device->setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(device->device, "alcSetThreadContext"));
    device->bind();
    alGetError();
    alGenSources(1, &device->source);
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        alGenBuffers(ALsizei(BUFFERS), device->buffers.data());
        error = alGetError();
    }
    // The mix is final: its two channels go to the speakers as they are.
    if (error == AL_NO_ERROR && alIsExtensionPresent("AL_SOFT_direct_channels"))
        alSourcei(device->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    device->unbind();
    if (error != AL_NO_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "OpenAL gives no source or buffers: error 0x%x", unsigned(error));
        reason = text;
        return nullptr;
    }
    output->m_device = std::move(device);
    return output;
}

OpenALOutput::OpenALOutput(unsigned rate)
    : m_rate(rate ? rate : System::DEFAULT_RATE)
    , m_mix(size_t(BUFFER_FRAMES) * 2)
    , m_samples(size_t(BUFFER_FRAMES) * 2)
{
}

OpenALOutput::~OpenALOutput()
{
    // The feeding thread uses the device; it ends first.
    stop();
}

bool OpenALOutput::start(System& system)
{
    if (m_thread.joinable())
        return true;
    m_system = &system;
    m_stopping = false;
    m_thread = std::thread(&OpenALOutput::run, this);
    return true;
}

void OpenALOutput::stop()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_wakeMutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    m_system = nullptr;
}

void OpenALOutput::run()
{
    Device& device = *m_device;
    device.bind();
    // A quarter of a buffer: a finished buffer is refilled long before the
    // rest of the queue has played.
    const auto period = std::chrono::microseconds(uint64_t(BUFFER_FRAMES) * 1000000u / m_rate / 4);
    std::unique_lock lock(m_wakeMutex);
    while (!m_stopping) {
        lock.unlock();
        ALint state = AL_INITIAL;
        alGetSourcei(device.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            restart();
        } else {
            ALint processed = 0;
            alGetSourcei(device.source, AL_BUFFERS_PROCESSED, &processed);
            for (; processed > 0; --processed) {
                const unsigned buffer = device.queue[0];
                device.unqueueOne();
                refill(buffer);
                device.queueOne(buffer);
            }
        }
        lock.lock();
        m_wake.wait_for(lock, period);
    }
    lock.unlock();
    // The next start begins on fresh buffers.
    alSourceStop(device.source);
    device.played = false;
    device.unbind();
}

void OpenALOutput::restart()
{
    Device& device = *m_device;
    // A stopped source has heard every buffer it holds; playing it again
    // would replay them all. Take them all back, refill every one with fresh
    // mix, and only then play. After the rewind what is queued counts as not
    // yet heard.
    alSourceRewind(device.source);
    alSourcei(device.source, AL_BUFFER, 0);
    device.queued = 0;
    for (unsigned buffer : device.buffers) {
        refill(buffer);
        device.queueOne(buffer);
    }
    if (device.played)
        ++m_underruns;
    device.played = true;
    if (m_observer) {
        ALint processed = 0;
        alGetSourcei(device.source, AL_BUFFERS_PROCESSED, &processed);
        m_observer->restarting(device.queue.data(), device.queued, int(processed));
    }
    alSourcePlay(device.source);
}

void OpenALOutput::refill(unsigned buffer)
{
    const uint64_t first = m_mixed;
    m_system->mix(m_mix.data(), BUFFER_FRAMES);
    m_mixed += BUFFER_FRAMES;
    for (size_t i = 0; i < m_mix.size(); ++i)
        m_samples[i] = int16_t(std::lrint(std::clamp(m_mix[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(ALuint(buffer), AL_FORMAT_STEREO16, m_samples.data(), ALsizei(m_samples.size() * sizeof(int16_t)),
        ALsizei(m_rate));
    if (m_observer)
        m_observer->refilled(buffer, first);
}

std::unique_ptr<Output> createPlatformOutput(unsigned rate)
{
    std::string reason;
    if (std::unique_ptr<OpenALOutput> output = OpenALOutput::open(rate, reason))
        return output;
    VRN_LOG(Warning, "Sound: the audio device cannot be used (%s)", reason.c_str());
    return std::make_unique<NullOutput>(NullOutput::Mode::RealTime, rate);
}

} // namespace VRN::Audio
