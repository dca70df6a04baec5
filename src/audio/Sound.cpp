/*
 * Loads a sound through the audio system and starts voices from it, tying each voice to a
 * SoundChannel by its id. play applies the loop flag and the random variations. It then stores the
 * channel's address as the voice's user data and registers onVoiceEnd, which clears the channel's
 * id when that voice ends. Each SoundChannel call turns the stored id back into a voice on the
 * static mixer, so the handle keeps only a number.
 */
#include "audio/Sound.h"

#include "audio/SoundManager.h"
#include "core/Singleton.h"
#include "platform/sound/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VRN {

namespace {

// setPitch scales by this fixed rate: pitch 1 asks for 44100 Hz and 0.5 asks for 22050 Hz.
constexpr float PITCH_BASE_HZ = 44100.0f;

float variation(float amount)
{
    // Non-finite and negative amounts become 0, which turns that variation off.
    return std::isfinite(amount) && amount > 0.0f ? amount : 0.0f;
}

// A draw in [-1, 1].
float spread()
{
    return 2.0f * float(double(std::rand()) / double(RAND_MAX)) - 1.0f;
}

void varyVoice(const Audio::Voice& voice, float frequency, float volume, float pan)
{
    if (!voice)
        return;
    // Each property moves only when its amount is positive. Frequency and volume stop at 0 and pan
    // is clamped, so pan 0.8 with amount 0.5 and a draw of +1 lands on 1.
    if (const float f = variation(frequency); f > 0.0f)
        voice.setFrequency(std::max(0.0f, voice.frequency() + f * spread()));
    if (const float v = variation(volume); v > 0.0f)
        voice.setVolume(std::max(0.0f, voice.volume() + v * spread()));
    if (const float p = variation(pan); p > 0.0f)
        voice.setPan(std::clamp(voice.pan() + p * spread(), -1.0f, 1.0f));
}

} // namespace

Sound::Sound(Audio::System* system)
    : m_system(system)
{
}

Sound::~Sound()
{
    unload();
}

bool Sound::loadFromFile(const char* path)
{
    // Any earlier data is released first, so a failed reload leaves the sound empty instead of
    // holding the old file.
    unload();
    if (!m_system)
        return false;
    // loop and stream are read here, so changing them takes effect only on the next load.
    m_data = m_system->createSound(path, Audio::SoundMode{loop, stream});
    return m_data != nullptr;
}

void Sound::unload()
{
    if (m_system && m_data)
        m_system->releaseSound(m_data);
    m_data = nullptr;
}

void Sound::setVariations(float frequency, float volume, float pan)
{
    // Variations are kept only on a loaded sound; a call before loading, or after a failed load,
    // leaves them as they were.
    if (!m_data)
        return;
    m_variations[0] = frequency;
    m_variations[1] = volume;
    m_variations[2] = pan;
}

void Sound::play(SoundChannel* channel, bool paused)
{
    if ((channel && channel->isSet()) || !m_system)
        return;
    Audio::SoundData* data = m_data;
    if (!data) {
        SoundManager* manager = Singleton<SoundManager>::instance();
        // The default sound never stands in for itself: when it failed to load, its data stays
        // null.
        Sound* fallback = manager->getIfLoaded(manager->defaultName);
        data = fallback && fallback != this ? fallback->m_data : nullptr;
    }
    const Audio::Voice voice = m_system->play(data, paused);
    if (!voice)
        return;
    if (Audio::Output* output = m_system->output())
        output->voiceStarted(name);
    // -1 repeats forever; a sound that does not loop plays a single pass.
    voice.setLoopCount(loop ? -1 : 0);
    varyVoice(voice, m_variations[0], m_variations[1], m_variations[2]);
    if (channel) {
        // The channel's address and the end callback let the mixer empty this channel when the
        // voice ends.
        voice.setUserData(channel);
        voice.setEndCallback(&SoundChannel::onVoiceEnd);
        channel->m_voice = voice.id();
    }
}

Audio::Voice SoundChannel::voice() const
{
    return Audio::Voice::fromId(SoundManager::mixer(), m_voice);
}

void SoundChannel::onVoiceEnd(Audio::Voice voice, void* data)
{
    auto* channel = static_cast<SoundChannel*>(data);
    // Compared by id, so an end that arrives for an earlier voice does not empty a channel that
    // has since started another.
    if (channel->m_voice == voice.id())
        channel->m_voice = 0;
}

void SoundChannel::vary(float frequency, float volume, float pan)
{
    varyVoice(voice(), frequency, volume, pan);
}

void SoundChannel::setPaused(bool paused)
{
    voice().setPaused(paused);
}

void SoundChannel::stop()
{
    if (!m_voice)
        return;
    const Audio::Voice v = voice();
    // Detached first: the mixer must never write a channel that is gone.
    v.setUserData(nullptr);
    if (v.isPlaying())
        v.stop();
    m_voice = 0;
}

bool SoundChannel::isPlaying() const
{
    return m_voice && voice().isPlaying();
}

void SoundChannel::setLoopCount(int count)
{
    voice().setLoopCount(count);
}

void SoundChannel::reset()
{
    voice().setPosition(0, Audio::TimeUnit::Frames);
}

float SoundChannel::getVolume() const
{
    return voice().volume();
}

void SoundChannel::setVolume(float volume)
{
    voice().setVolume(volume);
}

float SoundChannel::getPan() const
{
    return voice().pan();
}

void SoundChannel::setPan(float pan)
{
    voice().setPan(pan);
}

void SoundChannel::setPitch(float pitch)
{
    voice().setFrequency(pitch * PITCH_BASE_HZ);
}

float SoundChannel::getPitch() const
{
    if (!m_voice)
        return 0.0f;
    // Read back over the mixer's rate: pitch 1 on a 48000 Hz mixer reads 44100/48000, about 0.919.
    return voice().frequency() / float(Singleton<SoundManager>::instance()->sampleRate());
}

void SoundChannel::setStartClock(uint64_t clock)
{
    voice().setStartClock(clock);
}

uint64_t SoundChannel::getStartClock() const
{
    return voice().startClock();
}

void SoundChannel::setPosition(float microseconds)
{
    if (!m_voice)
        return;
    // Microseconds become whole milliseconds, clamped to the 32-bit range: 2500000 gives 2500.
    // Negative, NaN and infinite values seek to 0.
    const float ms = std::isfinite(microseconds) && microseconds > 0.0f ? microseconds / 1000.0f : 0.0f;
    voice().setPosition(ms >= 4294967295.0f ? 4294967295u : uint32_t(ms), Audio::TimeUnit::Milliseconds);
}

float SoundChannel::getPosition() const
{
    // Milliseconds are turned back into microseconds, so 2500 reads as 2500000 and any part below
    // a millisecond is lost.
    return float(voice().position(Audio::TimeUnit::Milliseconds)) * 1000.0f;
}

void SoundChannel::setPositionSample(uint32_t sample)
{
    voice().setPosition(sample, Audio::TimeUnit::Frames);
}

uint32_t SoundChannel::getPositionSample() const
{
    return voice().position(Audio::TimeUnit::Frames);
}

void SoundChannel::setPositioned(bool positioned)
{
    voice().setPositional(positioned);
}

uint32_t SoundChannel::getMode() const
{
    return voice().modeBits();
}

void SoundChannel::setPositionPanLevel(float level)
{
    voice().setPanLevel(level);
}

void SoundChannel::setDistances(float minimum, float maximum)
{
    voice().setDistances(minimum, maximum);
}

void SoundChannel::setPriority(uint8_t priority)
{
    voice().setPriority(int(priority));
}

} // namespace VRN
