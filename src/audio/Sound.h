#pragma once
// A loaded sound resource and the handle of one playing voice.
#include "core/Resource.h"

#include <cstdint>

namespace VRN {

namespace Audio {
class System;
class SoundData;
class Voice;
} // namespace Audio

class SoundChannel;

class Sound : public Resource {
public:
    struct Def {
        const char* scope = nullptr;
        // Fixed symbol: the scope's sound folder + "filename"; null without one.
        const char* filename = nullptr;
        bool loop = false;
        bool stream = false;
    };

    explicit Sound(Audio::System* system = nullptr);
    // Releases the decoded sound, stopping its voices.
    ~Sound() override;

    // Decodes the file (or opens it for streaming); false when it cannot.
    bool loadFromFile(const char* path);
    // Starts a voice. A channel that already holds one is left alone: its
    // owner stops it first. A sound whose file could not be opened plays the
    // default sound in its place, so the gap is heard.
    void play(SoundChannel* channel, bool paused);
    void unload();
    // Each voice started from now on varies at random around its start:
    // frequency by up to +- the first value in Hz, volume and pan by up to
    // +- the second and third (non-finite or negative values count as 0).
    void setVariations(float frequency, float volume, float pan);
    const float* variations() const { return m_variations; }
    bool loaded() const { return m_data != nullptr; }

    const char* filename = nullptr;
    bool loop = false;
    bool stream = false;

private:
    Audio::System* m_system = nullptr;
    Audio::SoundData* m_data = nullptr;
    float m_variations[3] = {0.0f, 0.0f, 0.0f};
};

// The handle of one voice, embedded in its owner. The mixer knows the
// channel's address while the voice lives and empties it (in the sound
// manager's update) when the voice ends, so a channel never moves: it cannot
// be copied or moved, and its destructor stops its voice. On an empty
// channel every operation does nothing and getters read 0.
class SoundChannel {
public:
    SoundChannel() = default;
    ~SoundChannel() { stop(); }
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    bool isSet() const { return m_voice != 0; }
    // Moves the voice's frequency, volume and pan by random amounts within
    // +- the three values, as a sound's variations do.
    void vary(float frequency, float volume, float pan);
    void setPaused(bool paused);
    // Stops the voice and empties the channel, even when the voice is gone.
    void stop();
    // True while set and paused too.
    bool isPlaying() const;
    // -1 forever, 0 ends after the current pass.
    void setLoopCount(int count);
    // Back to the first sample.
    void reset();
    float getVolume() const;
    void setVolume(float volume);
    float getPan() const;
    void setPan(float pan);
    // 1 plays at 44100 Hz whatever the mixer's rate; read back over the
    // mixer's rate, so the two differ on a mixer that is not at 44100 Hz.
    void setPitch(float pitch);
    float getPitch() const;
    // On the mixer clock: a paused voice starts sounding at that sample.
    void setStartClock(uint64_t clock);
    uint64_t getStartClock() const;
    // Microseconds, kept in whole milliseconds.
    void setPosition(float microseconds);
    float getPosition() const;
    void setPositionSample(uint32_t sample);
    uint32_t getPositionSample() const;
    // Adds the positional or flat mode bit; the last call decides the mix.
    void setPositioned(bool positioned);
    uint32_t getMode() const;
    void setPositionPanLevel(float level);
    void setDistances(float minimum, float maximum);
    void setPriority(uint8_t priority);

    Audio::Voice voice() const;

private:
    friend class Sound;
    static void onVoiceEnd(Audio::Voice voice, void* channel);

    uint64_t m_voice = 0;
};

} // namespace VRN
