#pragma once
// Decoded sounds and the progressive reader of streamed ones (internal to the
// sound layer).
#include "platform/sound/Audio.h"

#include <cstdint>
#include <memory>
#include <string>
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

// One voice's window onto a streamed file: decodes a block at a time around
// the frames the mixer asks for, seeking when they jump.
class StreamReader {
public:
    explicit StreamReader(const SoundData& sound);
    ~StreamReader();
    bool ok() const;
    // The frame's samples (sound.channels() of them); silence past the end.
    const float* frame(uint64_t index);

private:
    struct File;
    void fill(uint64_t first);

    std::unique_ptr<File> m_file;
    unsigned m_channels;
    uint64_t m_frames;
    uint64_t m_windowStart = 0;
    uint64_t m_windowFrames = 0;
    uint64_t m_readFrame = 0; // where the file stands
    std::vector<int16_t> m_raw;
    std::vector<float> m_window;
    float m_silence[2] = {0.0f, 0.0f};
};

constexpr int DEFAULT_PRIORITY = 128;

// One voice as the mixer keeps it. An ended slot waits for System::update to
// deliver its notice before it is reused under a new generation.
struct System::Slot {
    enum State : uint8_t { FREE, ACTIVE, ENDED };

    State state = FREE;
    uint32_t generation = 1;
    SoundData* sound = nullptr;
    std::unique_ptr<StreamReader> stream;
    double position = 0.0; // in the sound's frames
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
