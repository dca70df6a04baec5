#include "platform/sound/SoundData.h"

#include <SFML/Audio/InputSoundFile.hpp>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstring>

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

uint32_t little(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// SFML's WAV reader divides by the sample size it read from the "fmt " chunk
// (zero when the chunk is missing, comes after "data" or holds fewer than 8
// bits per sample), which ends the process. A RIFF/WAVE file is walked here
// first and kept only when a sound "fmt " chunk precedes its "data"; other
// files are left to their decoders.
bool wavDecodable(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return true; // the decoder reports it
    unsigned char header[16];
    bool ok = true;
    if (std::fread(header, 1, 12, file) == 12 && std::memcmp(header, "RIFF", 4) == 0
        && std::memcmp(header + 8, "WAVE", 4) == 0) {
        ok = false;
        bool format = false;
        while (std::fread(header, 1, 8, file) == 8) {
            const uint32_t size = little(header + 4, 4);
            if (std::memcmp(header, "data", 4) == 0) {
                ok = format;
                break;
            }
            if (std::memcmp(header, "fmt ", 4) == 0) {
                if (size < 16 || std::fread(header, 1, 16, file) != 16)
                    break;
                const uint32_t channels = little(header + 2, 2);
                const uint32_t rate = little(header + 4, 4);
                const uint32_t bits = little(header + 14, 2);
                if (channels == 0 || rate == 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                    break;
                format = true;
                if (std::fseek(file, long(size - 16), SEEK_CUR) != 0)
                    break;
            } else if (std::fseek(file, long(size), SEEK_CUR) != 0) {
                break;
            }
        }
    }
    std::fclose(file);
    return ok;
}

} // namespace

std::unique_ptr<SoundData> SoundData::load(const char* path, SoundMode mode)
{
    if (!path || !*path)
        return nullptr;
    // A folder opens like a file, and the decoder then waits for data that
    // never comes.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    if (!wavDecodable(path))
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
    // Positions keep whole frames in 31 bits (12 hours at 48 kHz).
    sound->m_frames = std::min<uint64_t>(file.getSampleCount() / fileChannels, 0x7FFFFFFFu);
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
    , m_loops(sound.mode().loop)
{
    if (!m_file->input.openFromFile(sound.path())) {
        m_file.reset();
        return;
    }
    m_file->channels = m_file->input.getChannelCount();
    m_raw.resize(size_t(STREAM_BLOCK_FRAMES) * m_file->channels);
    // A block following another starts with that one's last frame, so the
    // frame before a block's first is never read from two blocks.
    m_current.samples.resize(size_t(STREAM_BLOCK_FRAMES + 1) * m_channels);
    m_ahead.samples.resize(size_t(STREAM_BLOCK_FRAMES + 1) * m_channels);
    // The first frame is kept aside: a loop's seam reads it after the last
    // one, and fetching it must not move the window off the last.
    std::vector<int16_t> first(m_file->channels);
    if (m_file->input.read(first.data(), first.size()) == first.size()) {
        convert(first.data(), 1, m_file->channels, m_channels, m_first);
        m_readFrame = 1;
    }
}

StreamReader::~StreamReader() = default;

bool StreamReader::ok() const
{
    return m_file != nullptr;
}

void StreamReader::decode(Block& block, uint64_t first, bool carry)
{
    if (first != m_readFrame) {
        m_file->input.seek(first * m_file->channels);
        m_readFrame = first;
    }
    const uint64_t read = m_file->input.read(m_raw.data(), m_raw.size()) / m_file->channels;
    convert(m_raw.data(), read, m_file->channels, m_channels, block.samples.data() + (carry ? m_channels : 0));
    block.start = carry ? first - 1 : first;
    block.frames = read + (carry ? 1 : 0);
    m_readFrame = first + read;
}

void StreamReader::askAhead()
{
    if (!m_decoder || m_asked)
        return;
    uint64_t next = m_current.start + m_current.frames;
    bool carry = m_current.frames > 0;
    if (next >= m_frames) {
        if (!m_loops)
            return;
        next = 0;
        carry = false;
    }
    if (m_ahead.holds(next) && m_aheadReady.load(std::memory_order_acquire))
        return;
    if (carry)
        std::copy_n(&m_current.samples[size_t(m_current.frames - 1) * m_channels], m_channels, m_ahead.samples.data());
    m_aheadCarry = carry;
    std::shared_ptr<StreamReader> self = m_self.lock();
    if (!self)
        return;
    m_aheadReady.store(false, std::memory_order_relaxed);
    m_aheadWanted = next;
    m_asked = true;
    m_decoder->ask(std::move(self));
}

void StreamReader::decodeAhead()
{
    std::lock_guard lock(m_fileMutex);
    decode(m_ahead, m_aheadWanted, m_aheadCarry);
    m_aheadReady.store(true, std::memory_order_release);
}

FrameSpan StreamReader::window(uint64_t index)
{
    if (!m_file || index >= m_frames)
        return {};
    if (!m_current.holds(index)) {
        // The block decoded ahead, or, when it is not there yet, our own.
        bool taken = false;
        if (m_asked && !m_aheadReady.load(std::memory_order_acquire)) {
            // The decoder may be filling the block ahead: once it lets go of
            // the file, its block is used if done, else one is decoded here.
            std::lock_guard lock(m_fileMutex);
            if (!m_aheadReady.load(std::memory_order_acquire))
                decode(m_current, index, false);
            else
                m_asked = false;
            taken = m_current.holds(index);
        } else if (m_asked) {
            m_asked = false;
        }
        if (!taken && m_aheadReady.load(std::memory_order_acquire) && !m_asked && m_ahead.holds(index)) {
            std::swap(m_current, m_ahead);
            m_aheadReady.store(false, std::memory_order_relaxed);
            taken = true;
        }
        if (!taken && !m_asked) {
            std::lock_guard lock(m_fileMutex);
            decode(m_current, index, false);
        }
        askAhead();
        if (!m_current.holds(index))
            return {};
    }
    return {m_current.samples.data(), m_current.start, m_current.start + m_current.frames};
}

const float* StreamReader::frame(uint64_t index)
{
    if (index == 0 && m_file && !m_current.holds(0))
        return m_first;
    const FrameSpan span = window(index);
    if (index < span.first || index >= span.end)
        return m_silence;
    return span.data + size_t(index - span.first) * m_channels;
}

StreamDecoder::StreamDecoder()
    : m_thread(&StreamDecoder::run, this)
{
}

StreamDecoder::~StreamDecoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void StreamDecoder::ask(std::shared_ptr<StreamReader> reader)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(reader));
    }
    m_wake.notify_one();
}

void StreamDecoder::settle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void StreamDecoder::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            break;
        m_taken.swap(m_queue);
        m_busy = true;
        lock.unlock();
        for (std::shared_ptr<StreamReader>& reader : m_taken) {
            reader->decodeAhead();
            reader.reset(); // the last owner may be this thread
        }
        lock.lock();
        m_taken.clear();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
    m_queue.clear();
    m_idle.notify_all();
}

} // namespace VRN::Audio
