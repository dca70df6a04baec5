#include "platform/sound/SoundData.h"

#include <SFML/Audio/InputSoundFile.hpp>

#include <algorithm>

namespace VRN::Audio {

namespace {

constexpr unsigned STREAM_BLOCK_FRAMES = 4096;

// Keeps the first two channels of each frame, as floats.
void convert(const int16_t* raw, uint64_t frames, unsigned fileChannels, unsigned kept, float* out)
{
    for (uint64_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < kept; ++c)
            out[f * kept + c] = float(raw[f * fileChannels + c]) / 32768.0f;
}

} // namespace

std::unique_ptr<SoundData> SoundData::load(const char* path, SoundMode mode)
{
    if (!path || !*path)
        return nullptr;
    sf::InputSoundFile file;
    if (!file.openFromFile(path))
        return nullptr;
    const unsigned fileChannels = file.getChannelCount();
    if (fileChannels == 0 || file.getSampleRate() == 0 || file.getSampleCount() < fileChannels)
        return nullptr;

    auto sound = std::unique_ptr<SoundData>(new SoundData());
    sound->m_path = path;
    sound->m_mode = mode;
    sound->m_rate = file.getSampleRate();
    sound->m_channels = std::min(fileChannels, 2u);
    sound->m_frames = file.getSampleCount() / fileChannels;
    if (mode.stream) {
        // A header whose data is missing would stream silence for as long as
        // it claims: a file that yields no first frame holds no frames.
        std::vector<int16_t> first(fileChannels);
        if (file.read(first.data(), first.size()) < fileChannels)
            return nullptr;
        return sound;
    }

    // Read a block at a time: the header's count is only a claim, and a cut
    // file claiming gigabytes must not get them before its data is seen.
    const uint64_t claimed = sound->m_frames * fileChannels;
    const uint64_t block = uint64_t(STREAM_BLOCK_FRAMES) * fileChannels;
    std::vector<int16_t> raw;
    uint64_t read = 0;
    while (read < claimed) {
        const uint64_t wanted = std::min(block, claimed - read);
        raw.resize(size_t(read + wanted));
        const uint64_t got = file.read(raw.data() + read, wanted);
        read += got;
        if (got < wanted)
            break;
    }
    const uint64_t frames = read / fileChannels;
    if (frames == 0)
        return nullptr;
    sound->m_frames = frames;
    sound->m_samples.resize(size_t(frames) * sound->m_channels);
    convert(raw.data(), frames, fileChannels, sound->m_channels, sound->m_samples.data());
    return sound;
}

struct StreamReader::File {
    sf::InputSoundFile input;
    unsigned channels = 0;
};

StreamReader::StreamReader(const SoundData& sound)
    : m_file(std::make_unique<File>())
    , m_channels(sound.channels())
    , m_frames(sound.frames())
{
    if (!m_file->input.openFromFile(sound.path())) {
        m_file.reset();
        return;
    }
    m_file->channels = m_file->input.getChannelCount();
    m_raw.resize(size_t(STREAM_BLOCK_FRAMES) * m_file->channels);
    m_window.resize(size_t(STREAM_BLOCK_FRAMES) * m_channels);
}

StreamReader::~StreamReader() = default;

bool StreamReader::ok() const
{
    return m_file != nullptr;
}

void StreamReader::fill(uint64_t first)
{
    if (first != m_readFrame) {
        m_file->input.seek(first * m_file->channels);
        m_readFrame = first;
    }
    const uint64_t read = m_file->input.read(m_raw.data(), m_raw.size()) / m_file->channels;
    convert(m_raw.data(), read, m_file->channels, m_channels, m_window.data());
    m_windowStart = first;
    m_windowFrames = read;
    m_readFrame = first + read;
}

const float* StreamReader::frame(uint64_t index)
{
    if (!m_file || index >= m_frames)
        return m_silence;
    if (index < m_windowStart || index >= m_windowStart + m_windowFrames) {
        fill(index);
        if (index >= m_windowStart + m_windowFrames)
            return m_silence;
    }
    return &m_window[size_t(index - m_windowStart) * m_channels];
}

} // namespace VRN::Audio
