#pragma once
// The sound layer: our own software mixer. A System mixes voices of decoded
// (or streamed) sounds through a tree of groups and a chain of master effects
// into stereo float frames, counting every mixed frame on a 64-bit sample
// clock. An Output backend pulls the mix: openal/ feeds the sound device from
// its own thread, null/ renders on demand (tests) or keeps the clock in real
// time when there is no device.
//
// Threads: every public operation may be called from the main thread while
// the output's thread mixes; the System's one lock is taken inside. Voice-end
// notices are queued by the mixing thread and delivered only in update().
// Streamed sounds are decoded a block ahead on the system's decoder thread.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace VRN::Audio {

class System;
class SoundData;
class Group;
class Effect;
class Output;
class StreamDecoder;

using Clock = uint64_t;

// Voice mode bits as callers read them back: once set a bit stays, the last
// setPositional call decides how the voice is mixed.
enum ModeBits : uint32_t {
    MODE_FLAT = 0x08,
    MODE_POSITIONAL = 0x10,
};

enum class TimeUnit { Milliseconds, Frames };

enum class EffectType { LowPass, Reverb, PitchShift };

// Reverb parameter indices, levels in millibels (-10000 silent, 0 unity).
enum ReverbParameter : unsigned {
    REVERB_DRY = 0,
    REVERB_ROOM = 1,
    REVERB_ROOM_HF = 2,
    REVERB_DECAY = 3, // seconds
    REVERB_DECAY_HF_RATIO = 4,
    REVERB_REFLECTIONS = 5,
    REVERB_REFLECTIONS_DELAY = 6, // seconds
    REVERB_LEVEL = 7,             // up to +2000
    REVERB_DELAY = 8,             // seconds
    REVERB_DIFFUSION = 9,         // percent
    REVERB_DENSITY = 10,          // percent
    REVERB_HF_REFERENCE = 11,     // Hz
    REVERB_ROOM_LF = 12,
    REVERB_LF_REFERENCE = 13, // Hz
};

// A voice handle: slot and generation. A handle whose voice has ended, was
// stolen or stopped is stale and every operation on it does nothing.
class Voice {
public:
    Voice() = default;
    Voice(System* system, uint32_t slot, uint32_t generation)
        : m_system(system)
        , m_slot(slot)
        , m_generation(generation)
    {
    }

    explicit operator bool() const { return m_system != nullptr; }
    bool operator==(const Voice&) const = default;
    // Packs slot and generation into one value (generation never 0).
    uint64_t id() const { return m_system ? (uint64_t(m_slot) << 32) | m_generation : 0; }
    static Voice fromId(System* system, uint64_t id)
    {
        return id ? Voice(system, uint32_t(id >> 32), uint32_t(id)) : Voice();
    }

    // False for a stale handle; a paused or delayed voice plays.
    bool isPlaying() const;
    void stop() const;
    void setPaused(bool paused) const;
    bool paused() const;
    void setVolume(float volume) const;
    float volume() const;
    void setPan(float pan) const;
    float pan() const;
    // Playback rate in Hz of the sound's frames; starts at the file's rate.
    void setFrequency(float hz) const;
    float frequency() const;
    // -1 forever, 0 ends after the current pass, n plays n more passes.
    // A sound made without looping plays once whatever the count.
    void setLoopCount(int count) const;
    int loopCount() const;
    void setPosition(uint32_t position, TimeUnit unit) const;
    uint32_t position(TimeUnit unit) const;
    // The voice sounds from this sample of the mix on (0: at once).
    void setStartClock(Clock clock) const;
    Clock startClock() const;
    void setPositional(bool positional) const;
    uint32_t modeBits() const;
    void set3DPosition(glm::vec3 position) const;
    void setPanLevel(float level) const;
    float panLevel() const;
    void setDistances(float minimum, float maximum) const;
    // 0 most important, 256 least; stealing takes the least important.
    void setPriority(int priority) const;
    int priority() const;
    // Null moves the voice to the master group.
    void setGroup(Group* group) const;
    Group* group() const;
    // The callback runs in System::update with the user data then attached;
    // clearing the user data of a voice whose end is queued cancels it.
    using EndCallback = void (*)(Voice voice, void* userData);
    void setEndCallback(EndCallback callback) const;
    void setUserData(void* data) const;
    void* userData() const;

private:
    friend class System;
    System* m_system = nullptr;
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

// A tree node for volume, pause, stop and a 3-D position shared by its voices.
class Group {
public:
    const std::string& name() const { return m_name; }
    void addGroup(Group* child);
    void setVolume(float volume);
    float volume() const;
    void setPaused(bool paused);
    bool paused() const;
    // Stops every voice of this group and of the groups below.
    void stop();
    // Places every voice of this group and below; voices joining later take
    // the position too.
    void override3DPosition(glm::vec3 position);
    void setUserData(void* data) { m_userData = data; }
    void* userData() const { return m_userData; }

private:
    friend class System;
    friend class Voice;
    Group(System& system, std::string name)
        : m_system(system)
        , m_name(std::move(name))
    {
    }

    System& m_system;
    std::string m_name;
    Group* m_parent = nullptr;
    std::vector<Group*> m_children;
    float m_volume = 1.0f;
    bool m_paused = false;
    bool m_hasPosition = false;
    glm::vec3 m_position{0.0f};
    void* m_userData = nullptr;
};

class Effect {
public:
    static constexpr unsigned MAX_PARAMETERS = 16;

    EffectType type() const { return m_type; }
    void setBypass(bool bypass);
    bool bypass() const;
    // Out-of-range indices are ignored and read 0.
    void setParameter(unsigned index, float value);
    float parameter(unsigned index) const;

private:
    friend class System;
    struct State;
    Effect(System& system, EffectType type);
    ~Effect();
    void process(float* frames, unsigned count, unsigned rate);
    void shiftPitch(float* frames, unsigned count);

    System& m_system;
    EffectType m_type;
    bool m_bypass = false;
    std::array<float, MAX_PARAMETERS> m_parameters{};
    std::unique_ptr<State> m_state;
};

// Pulls the mix. Chosen before System::init; owned by the system.
class Output {
public:
    virtual ~Output() = default;
    virtual const char* name() const = 0;
    // The rate the output mixes at (never 0).
    virtual unsigned sampleRate() const = 0;
    // Starts pulling frames from the system; false when it cannot.
    virtual bool start(System& system) = 0;
    virtual void stop() = 0;

    // The journal of the sounds started by name, for those who cannot hear
    // them: the last `journalCapacity` names, each cut to its first 63
    // characters; kept in place, nothing is allocated.
    static constexpr std::size_t journalCapacity = 256;
    void voiceStarted(const char* soundName);
    // Oldest first; i below journalSize().
    const char* journalEntry(std::size_t i) const;
    std::size_t journalSize() const { return m_journalSize; }
    bool hasPlayed(const char* soundName) const;
    void clearJournal() { m_journalSize = 0; }

private:
    std::array<std::array<char, 64>, journalCapacity> m_journal{};
    std::size_t m_journalNext = 0;
    std::size_t m_journalSize = 0;
};

struct SoundMode {
    bool loop = false;
    bool stream = false; // decoded while it plays, not at load
};

class System {
public:
    static constexpr unsigned DEFAULT_RATE = 48000;

    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Before init; without one, init takes the platform's output.
    void setOutput(std::unique_ptr<Output> output);
    Output* output() const { return m_output.get(); }
    void init(unsigned maxVoices);
    // Stops and drops the output, every voice, and frees sounds, groups and
    // effects. Runs by itself at process exit for a system still open.
    void close();
    bool initialised() const { return m_initialised; }

    // Never 0, with or without a device.
    unsigned sampleRate() const { return m_rate; }
    // Frames mixed so far.
    Clock clock() const;
    // Delivers queued voice-end notices, on the caller's (main) thread.
    void update();

    // Null when the file cannot be opened or decoded.
    SoundData* createSound(const char* path, SoundMode mode);
    // Stops the sound's voices first.
    void releaseSound(SoundData* sound);
    // An empty handle when the sound is null or no voice may be had.
    Voice play(SoundData* sound, bool paused);

    Group* masterGroup() { return m_master; }
    Group* createGroup(const char* name);
    // Its voices and child groups move to its parent.
    void releaseGroup(Group* group);

    Effect* createEffect(EffectType type);
    // Master effects run in the order they were added.
    void addMasterEffect(Effect* effect);
    void releaseEffect(Effect* effect);

    void setListenerPosition(glm::vec3 position);
    void setListenerOrientation(glm::vec3 forward, glm::vec3 up);
    glm::vec3 listenerPosition() const;

    // Mixes `count` stereo frames (interleaved) and advances the clock. Called
    // by outputs, from any one thread.
    void mix(float* frames, unsigned count);

    // Waits until the stream decoder has decoded every block asked for; for
    // offline renderers and benchmarks. Mixing never waits for it.
    void settleStreams();

    // The master bus never goes past this level: louder mixes are limited
    // (at once, recovering over about 50 ms), quieter ones pass untouched.
    static constexpr float LIMIT = 0.891f; // -1 dBFS

    // Voices in use; for tests and statistics.
    unsigned playingVoices() const;
    unsigned maxVoices() const { return m_maxVoices; }

private:
    friend class Voice;
    friend class Group;
    friend class Effect;
    struct Slot;
    struct Notice {
        uint32_t slot;
        uint32_t generation;
    };

    Slot* liveSlot(const Voice& voice) const; // under the lock
    void endVoice(uint32_t index);            // under the lock
    void stopGroupVoices(Group* group);       // under the lock
    bool groupPaused(const Group* group) const;
    float groupVolume(const Group* group) const;
    bool isBelow(const Group* group, const Group* ancestor) const;
    void mixBlock(float* out, unsigned count);
    void mixVoice(Slot& slot, float* out, unsigned first, unsigned count, float left, float right, bool& ended);
    void limit(float* out, unsigned count);

    mutable std::mutex m_mutex;
    std::unique_ptr<Output> m_output;
    bool m_initialised = false;
    unsigned m_rate = DEFAULT_RATE;
    unsigned m_maxVoices = 0;
    unsigned m_activeVoices = 0;
    Clock m_clock = 0;
    uint64_t m_startSequence = 0;
    std::vector<Slot> m_slots;
    std::vector<Notice> m_notices;
    std::vector<std::unique_ptr<SoundData>> m_sounds;
    std::vector<std::unique_ptr<Group>> m_groups;
    std::vector<Effect*> m_effects; // owned
    std::vector<Effect*> m_chain;
    Group* m_master = nullptr;
    glm::vec3 m_listenerPosition{0.0f};
    glm::vec3 m_listenerForward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_listenerUp{0.0f, 1.0f, 0.0f};
    std::vector<float> m_scratch;
    std::unique_ptr<StreamDecoder> m_decoder;
    float m_limiterGain = 1.0f;
    float m_limiterRelease = 1.0f;
};

} // namespace VRN::Audio

namespace VRN::Audio {

// The device output (OpenAL), or, when no device can be opened, the null output
// keeping the clock in real time (it says so once in the log).
std::unique_ptr<Output> createPlatformOutput(unsigned rate = System::DEFAULT_RATE);

} // namespace VRN::Audio
