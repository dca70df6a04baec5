#pragma once
// A piece of music made of loops, each a whole number of bars long, played
// one after another on the music manager's bar grid. Every loop's voice is
// made paused, given its start sample on the mixer clock and unpaused, so the
// mixer joins the loops sample-exactly; a game-time task 0.1 s after each
// loop's bar clock only has to choose and schedule the next one. Loops
// alternate between two channels; the next is drawn at random or by a Markov
// chain of the node. Two node events start and stop the piece; a stop lets
// the sounding loop run out.
#include "audio/MusicManager.h"
#include "audio/Sound.h"
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VRN {

class MarkovChainComponent;

class MusicChunk : public Component {
    VRN_COMPONENT(MusicChunk)
public:
    static constexpr uint8_t DEFAULT_NUM_BARS = 4;
    // "loopStartIndex" for a first loop drawn like any other.
    static constexpr uint32_t ANY_LOOP = 0xFFFFFFFFu;

    struct Chunk {
        const char* name = nullptr;
        Sound* sound = nullptr; // owned by the sound manager
        uint8_t bars = 0;
    };

    struct Settings {
        const char* startEvent = nullptr;
        const char* stopEvent = nullptr;
        uint32_t loopStartIndex = ANY_LOOP;
        float volume = 1.0f;
        // A stop is heeded only once every start has been stopped.
        bool useReferenceCount = false;
        MusicTiming::Type playTiming = MusicTiming::BAR;
        const char* markovChain = nullptr;
    };
    // The loops and their lengths live in the chunk list.
    struct Def : Component::Def, Settings {
        std::vector<const char*> loops;
        std::vector<uint8_t> loopLength{DEFAULT_NUM_BARS};
    };

    void init(void* data, InitStage stage) override;
    // Leaves the events, frees the tasks and stops both channels: nothing of
    // the piece reaches or outlives the component.
    void deInit() override;
    void update(UpdateStage) {}

    virtual void setChannelVolume(SoundChannel& channel, float volume);
    // Shortly after a scheduled loop has begun: swaps the channels and, while
    // the piece is wanted, schedules the loop after it.
    virtual void onChunkPlay();
    virtual const Chunk* getFirstChunk();
    virtual bool stopRightAway() const { return true; }
    virtual void start();
    // False when the piece plays on and the derived type ends it.
    virtual bool stop();

    void onStart(void*);
    void onStop(void*);

    const char* startEvent() const { return m_settings.startEvent; }
    void setStartEvent(const char* name);
    const char* stopEvent() const { return m_settings.stopEvent; }
    void setStopEvent(const char* name);
    std::vector<const char*> loops() const;
    void setLoops(std::vector<const char*> names);
    // One value when every loop has the same length.
    std::vector<uint8_t> loopLength() const;
    // One value gives every loop that length; otherwise loop i the i-th, 4
    // past the list's end.
    void setLoopLength(std::vector<uint8_t> lengths);
    const char* markovChain() const { return m_settings.markovChain; }
    void setMarkovChain(const char* name);
    uint32_t loopStartIndex() const { return m_settings.loopStartIndex; }
    float volume() const { return m_settings.volume; }
    bool useReferenceCount() const { return m_settings.useReferenceCount; }

    bool started() const { return m_started; }
    bool playing() const { return m_playing; }
    int32_t referenceCount() const { return m_referenceCount; }
    uint32_t nextChannel() const { return m_nextChannel; }
    uint64_t scheduledClock() const { return m_scheduledClock; }
    const Chunk* currentChunk() const { return m_hasCurrentChunk ? &m_currentChunk : nullptr; }
    const std::vector<Chunk>& chunks() const { return m_chunks; }
    const SoundChannel& channel(uint32_t index) const { return m_channels[index & 1]; }
    MarkovChainComponent* markovChainComponent() const { return m_markovChainComponent; }

    const Settings& settings() const { return m_settings; }

protected:
    const Chunk* getNextLoop();
    void startPlaying();
    void playTimed(const Chunk& loop, uint64_t clock, uint32_t offset);
    void prepareNextChannel(const Chunk& loop, uint32_t bars);
    void replaceNextChannel(const Chunk& loop);
    void abortNextChunk();
    void setupStopTimer();
    // True when the mixer has not yet reached the loop most recently
    // scheduled; the chunk task is then run again 0.1 s after it has.
    bool awaitMixer();
    void onStopped() { m_playing = false; }
    // Seconds from now to the scheduled clock; negative once it has passed.
    float nextChunkDelay() const;
    // An unknown name keeps the default sound the manager answers with, and
    // is logged.
    // `property` holds the name, for the line a name without a sound gets.
    void loadChunkFromName(Chunk& loop, const char* name, const char* property = "loops");

    SoundChannel& channelAt(uint32_t index) { return m_channels[index & 1]; }

    bool m_started = false;
    bool m_playing = false;

private:
    void logOnce(bool& logged, const char* message);

    Settings m_settings;
    // Full names of the node events connected to, for leaving them.
    const char* m_startConnected = nullptr;
    const char* m_stopConnected = nullptr;
    uint32_t m_nextChannel = 0;
    PoolHandle m_chunkPlayTask = 0;
    PoolHandle m_stopTask = 0;
    bool m_hasTasks = false;
    int32_t m_referenceCount = 0;
    uint64_t m_scheduledClock = 0;
    // A copy: the loop list may change while a loop plays.
    Chunk m_currentChunk;
    bool m_hasCurrentChunk = false;
    MarkovChainComponent* m_markovChainComponent = nullptr;
    std::vector<Chunk> m_chunks;
    SoundChannel m_channels[2];
    bool m_loggedNoLoop = false;
    bool m_loggedOverlong = false;
    bool m_loggedNoBars = false;
};

} // namespace VRN
