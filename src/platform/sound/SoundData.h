#pragma once
// Decoded sounds and the progressive reader of streamed ones (internal to the
// sound layer).
#include "platform/sound/Audio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <glm/vec3.hpp>

namespace VRN::Audio {

class SoundData {
public:
    // Null when the file cannot be opened or holds no frames.
    static std::unique_ptr<SoundData> load(const char* path, SoundMode mode);

    const std::string& path() const { return m_path; }
    SoundMode mode() const { return m_mode; }
    unsigned rate() const { return m_rate; }
    unsigned channels() const { return m_channels; } // 1 or 2
    uint64_t frames() const { return m_frames; }
    // Interleaved, channels() per frame; empty for a streamed sound.
    const std::vector<float>& samples() const { return m_samples; }

private:
    std::string m_path;
    SoundMode m_mode;
    unsigned m_rate = 0;
    unsigned m_channels = 0;
    uint64_t m_frames = 0;
    std::vector<float> m_samples;
};

// Decoded frames held in memory: frames [first, end) of a sound, `data`
// pointing at frame `first`, channels() floats a frame.
struct FrameSpan {
    const float* data = nullptr;
    uint64_t first = 0;
    uint64_t end = 0;
};

// One voice's window onto a streamed file. The mixer reads a decoded block
// while the stream decoder fills the block that follows on its own thread;
// when that block is not ready (a seek, a slow disk) the mixer decodes it
// itself, so what is heard never depends on the decoder's timing.
class StreamReader {
public:
    explicit StreamReader(const SoundData& sound);
    ~StreamReader();
    bool ok() const;
    // The decoded block holding the frame, decoding it when needed; an empty
    // span past the end or when the file yields nothing there. Mixing thread.
    FrameSpan window(uint64_t index);
    // The frame's samples (sound.channels() of them); silence past the end.
    const float* frame(uint64_t index);

private:
    friend class StreamDecoder;
    struct File;
    struct Block {
        std::vector<float> samples;
        uint64_t start = 0;
        uint64_t frames = 0;
        bool holds(uint64_t index) const { return index >= start && index < start + frames; }
    };
    // From `first` on; with `carry` the block's first frame (first - 1) is
    // already in place. Under m_fileMutex.
    void decode(Block& block, uint64_t first, bool carry);
    void askAhead();                           // mixing thread
    void decodeAhead();                        // decoder thread

    std::unique_ptr<File> m_file;
    unsigned m_channels;
    uint64_t m_frames;
    bool m_loops;
    std::mutex m_fileMutex;
    uint64_t m_readFrame = 0; // where the file stands
    std::vector<int16_t> m_raw;
    Block m_current;
    // The decoder owns m_ahead while a request is out and not yet ready.
    Block m_ahead;
    uint64_t m_aheadWanted = 0;
    bool m_aheadCarry = false;
    bool m_asked = false;
    std::atomic<bool> m_aheadReady{false};
    StreamDecoder* m_decoder = nullptr;
    std::weak_ptr<StreamReader> m_self;
    float m_silence[2] = {0.0f, 0.0f};
    float m_first[2] = {0.0f, 0.0f};

    friend class System;
};

// The thread that decodes streamed sounds ahead of the mixer.
class StreamDecoder {
public:
    StreamDecoder();
    ~StreamDecoder();
    void ask(std::shared_ptr<StreamReader> reader);
    // Returns once every block asked for is decoded.
    void settle();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<StreamReader>> m_queue;
    std::vector<std::shared_ptr<StreamReader>> m_taken;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

constexpr int DEFAULT_PRIORITY = 128;

// Voice positions are fixed point: whole frames above, the fraction below,
// so a voice advances by the same integer step whatever the block size.
constexpr unsigned POSITION_BITS = 32;
constexpr uint64_t POSITION_ONE = uint64_t(1) << POSITION_BITS;

// One voice as the mixer keeps it. An ended slot waits for System::update to
// deliver its notice before it is reused under a new generation.
struct System::Slot {
    enum State : uint8_t { FREE, ACTIVE, ENDED };

    State state = FREE;
    uint32_t generation = 1;
    SoundData* sound = nullptr;
    std::shared_ptr<StreamReader> stream;
    uint64_t position = 0; // in the sound's frames, POSITION_ONE to a frame
    float volume = 1.0f;
    float pan = 0.0f;
    float frequency = 0.0f;
    float panLevel = 1.0f;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    int loopCount = 0;
    int priority = DEFAULT_PRIORITY;
    bool paused = false;
    bool positional = true;
    uint32_t modeBits = MODE_POSITIONAL;
    glm::vec3 place{0.0f};
    Clock startClock = 0;
    Group* group = nullptr;
    Voice::EndCallback callback = nullptr;
    void* userData = nullptr;
    uint64_t sequence = 0;
};

} // namespace VRN::Audio
