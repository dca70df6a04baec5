/*
 * Mixes every playing voice into interleaved stereo float blocks for an output, then runs the
 * master effect chain and a peak limiter. init sizes the slot table, starts the stream decoder and
 * then the output, which calls mix; mix holds m_mutex and cuts the request into blocks for
 * mixBlock. mixBlock works out each voice's gain and pan, mixVoice steps its fixed-point position
 * through mixSpan, and a voice that runs out becomes ENDED with a notice queued. update, called by
 * the owner, takes those notices, frees the slots and runs end callbacks outside the lock. Voice
 * handles carry a slot index and generation, and groups form a tree under the master group whose
 * volumes multiply and whose pauses inherit.
 */
#include "platform/sound/Audio.h"
#include "platform/sound/SoundData.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VRN::Audio {

namespace {

constexpr unsigned MIX_BLOCK_FRAMES = 512;

// Each init starts its slots' generations in a new range, so a handle kept
// from an earlier mixer never matches a voice of a later one.
uint32_t nextGenerationBase()
{
    // Counts inits across every System in the process.
    static std::atomic<uint32_t> epoch{0};
    // Example: the first init gives (1 << 16) | 1 = 65537 and the second 131073, so each init's
    // slots start 65536 generations past the previous one.
    return ((epoch.fetch_add(1) + 1) << 16) | 1;
}

// Systems whose output runs. At process exit their outputs are stopped before
// the libraries' own clean-up, so no mixing thread outlives the audio device.
struct LiveSystems {
    std::mutex mutex;
    std::vector<System*> systems;
};

LiveSystems& liveSystems()
{
    // A function-local static object would be built after the atexit hook is registered, and so
    // destroyed before closeLiveSystems runs.
    static LiveSystems* live = new LiveSystems(); // never freed: used at exit
    return *live;
}

void closeLiveSystems()
{
    // The list is copied and the lock dropped before closing, because close calls removeLive,
    // which takes the same non-recursive mutex.
    std::vector<System*> systems;
    {
        std::lock_guard lock(liveSystems().mutex);
        systems = liveSystems().systems;
    }
    for (System* system : systems)
        system->close();
}

void addLive(System* system)
{
    static std::once_flag hook;
    // Registered once per process, whatever the number of systems.
    std::call_once(hook, [] { std::atexit(&closeLiveSystems); });
    std::lock_guard lock(liveSystems().mutex);
    liveSystems().systems.push_back(system);
}

void removeLive(System* system)
{
    std::lock_guard lock(liveSystems().mutex);
    auto& systems = liveSystems().systems;
    systems.erase(std::remove(systems.begin(), systems.end(), system), systems.end());
}

} // namespace

// The master group is the first entry of m_groups; close trims m_groups back to that single entry.
System::System()
{
    auto master = std::unique_ptr<Group>(new Group(*this, "master"));
    m_master = master.get();
    m_groups.push_back(std::move(master));
}

System::~System()
{
    close();
}

void System::setOutput(std::unique_ptr<Output> output)
{
    // An output can only be swapped in before init; afterwards the call is ignored.
    if (!m_initialised)
        m_output = std::move(output);
}

void System::init(unsigned maxVoices)
{
    if (m_initialised)
        return;
    if (!m_output)
        m_output = createPlatformOutput();
    // An output reporting a rate of 0 gets DEFAULT_RATE.
    m_rate = m_output->sampleRate() ? m_output->sampleRate() : DEFAULT_RATE;
    // A request for 0 voices still gets one.
    m_maxVoices = std::max(1u, maxVoices);
    {
        std::lock_guard lock(m_mutex);
        // Ended voices keep their slot until update delivers their notice,
        // so there are more slots than voices.
        m_slots = std::vector<Slot>(size_t(m_maxVoices) * 2);
        const uint32_t generation = nextGenerationBase();
        for (Slot& slot : m_slots)
            slot.generation = generation;
        // A slot can be freed only once update takes its notice, so at most one notice per slot is
        // pending and endVoice's push_back never grows past this.
        m_notices.reserve(m_slots.size());
        m_scratch.assign(size_t(MIX_BLOCK_FRAMES) * 2, 0.0f);
        m_clock = 0;
        m_activeVoices = 0;
        m_limiterGain = 1.0f;
        // A 50 ms release: at 48000 Hz this is exp(-1 / 2400), about 0.99958, so each frame the
        // gain's distance below 1 shrinks by that factor.
        m_limiterRelease = std::exp(-1.0f / (0.05f * float(m_rate)));
    }
    // The decoder exists before play can open a stream, and the output starts last, once slots,
    // decoder and exit registration are in place.
    m_decoder = std::make_unique<StreamDecoder>();
    m_initialised = true;
    addLive(this);
    m_output->start(*this);
}

void System::close()
{
    // Taken off the exit list first, so the exit hook cannot close this system a second time.
    removeLive(this);
    // The output goes with the mixer: a device output closes the device.
    if (m_output)
        m_output->stop();
    m_output.reset();
    m_decoder.reset(); // no block is decoded for a reader about to go
    std::lock_guard lock(m_mutex);
    m_slots.clear();
    m_notices.clear();
    m_activeVoices = 0;
    for (Effect* effect : m_effects)
        delete effect;
    m_effects.clear();
    m_chain.clear();
    m_sounds.clear();
    // Keeps only the master group, which sits at index 0.
    m_groups.resize(1);
    m_master->m_children.clear();
    m_initialised = false;
}

Clock System::clock() const
{
    std::lock_guard lock(m_mutex);
    return m_clock;
}

unsigned System::playingVoices() const
{
    std::lock_guard lock(m_mutex);
    return m_activeVoices;
}

void System::update()
{
    for (;;) {
        Voice::EndCallback callback = nullptr;
        void* userData = nullptr;
        Voice voice;
        {
            std::lock_guard lock(m_mutex);
            if (m_notices.empty())
                return;
            // Oldest first; the queue is short and bounded by the slot count.
            const Notice notice = m_notices.front();
            // Erasing the front shifts the rest, which the short queue keeps cheap.
            m_notices.erase(m_notices.begin());
            Slot& slot = m_slots[notice.slot];
            // A notice whose slot was already freed or reused is skipped.
            if (slot.state != Slot::ENDED || slot.generation != notice.generation)
                continue;
            callback = slot.callback;
            userData = slot.userData;
            voice = Voice(this, notice.slot, notice.generation);
            slot.state = Slot::FREE;
            slot.stream.reset();
            slot.sound = nullptr;
            // The generation wraps past 0xFFFFFFFF to 1, never to 0.
            slot.generation = slot.generation + 1 ? slot.generation + 1 : 1;
        }
        // Called outside the lock, so the callback may call back into the system, for instance to
        // play, without deadlocking. Nothing is called unless both callback and userData are set.
        if (callback && userData)
            callback(voice, userData);
    }
}

SoundData* System::createSound(const char* path, SoundMode mode)
{
    std::unique_ptr<SoundData> sound = SoundData::load(path, mode);
    if (!sound)
        return nullptr;
    std::lock_guard lock(m_mutex);
    m_sounds.push_back(std::move(sound));
    return m_sounds.back().get();
}

void System::releaseSound(SoundData* sound)
{
    if (!sound)
        return;
    std::lock_guard lock(m_mutex);
    // Active voices of the sound are ended, and ENDED ones lose their sound too; update still
    // frees them through their notices.
    for (uint32_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].sound != sound)
            continue;
        if (m_slots[i].state == Slot::ACTIVE)
            endVoice(i);
        m_slots[i].stream.reset();
        m_slots[i].sound = nullptr;
    }
    auto it = std::find_if(m_sounds.begin(), m_sounds.end(), [sound](const auto& s) { return s.get() == sound; });
    if (it != m_sounds.end())
        m_sounds.erase(it);
}

void Output::voiceStarted(const char* soundName)
{
    // A ring of journalCapacity names, each cut by snprintf to the entry's 63 characters plus a
    // terminator.
    std::array<char, 64>& entry = m_journal[m_journalNext];
    std::snprintf(entry.data(), entry.size(), "%s", soundName ? soundName : "");
    m_journalNext = (m_journalNext + 1) % journalCapacity;
    if (m_journalSize < journalCapacity)
        ++m_journalSize;
}

const char* Output::journalEntry(std::size_t i) const
{
    if (i >= m_journalSize)
        return "";
    // Entry 0 is the oldest. Example: with a capacity of 8, a full journal and m_journalNext at 3,
    // entry 0 is slot (3 + 8 - 8) % 8 = 3.
    return m_journal[(m_journalNext + journalCapacity - m_journalSize + i) % journalCapacity].data();
}

bool Output::hasPlayed(const char* soundName) const
{
    const char* name = soundName ? soundName : "";
    for (std::size_t i = 0; i < m_journalSize; ++i)
        if (std::strncmp(journalEntry(i), name, 63) == 0)
            return true;
    return false;
}

Voice System::play(SoundData* sound, bool paused)
{
    if (!sound || !m_initialised)
        return Voice();
    // Opened outside the lock: it reads the file's header.
    std::shared_ptr<StreamReader> stream;
    if (sound->mode().stream) {
        stream = std::make_shared<StreamReader>(*sound);
        if (!stream->ok())
            return Voice();
        // The weak self-reference lets askAhead hand the decoder a shared owner. If no slot is
        // found below, the reader lives on only until the decoder finishes with it.
        stream->m_self = stream;
        stream->m_decoder = m_decoder.get();
        // The first block is decoded before the mixer first asks for it.
        stream->askAhead();
    }
    std::lock_guard lock(m_mutex);
    // Only voices at DEFAULT_PRIORITY or a larger number can be stolen; a larger number is less
    // important. Example: active priorities 128, 200 (sequence 5) and 200 (sequence 9) give up the
    // one with sequence 5. If every voice is below 128, play fails.
    if (m_activeVoices >= m_maxVoices) {
        // Steal the least important voice no more important than a new one;
        // the oldest among equals.
        long victim = -1;
        for (uint32_t i = 0; i < m_slots.size(); ++i) {
            const Slot& slot = m_slots[i];
            if (slot.state != Slot::ACTIVE || slot.priority < DEFAULT_PRIORITY)
                continue;
            if (victim < 0 || slot.priority > m_slots[victim].priority
                || (slot.priority == m_slots[victim].priority && slot.sequence < m_slots[victim].sequence))
                victim = i;
        }
        if (victim < 0)
            return Voice();
        endVoice(uint32_t(victim));
    }
    // A stolen voice is ENDED, not FREE, until update runs; the doubled slot table is what leaves
    // a free slot here.
    auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.state == Slot::FREE; });
    if (free == m_slots.end())
        return Voice();
    Slot& slot = *free;
    const uint32_t generation = slot.generation;
    // Resets every field to its default, including startClock 0, so the voice starts in the next
    // block, while keeping the slot's generation.
    slot = Slot();
    slot.generation = generation;
    slot.state = Slot::ACTIVE;
    slot.sound = sound;
    slot.stream = std::move(stream);
    // At the sound's own rate; mixVoice scales by the mixer's rate.
    slot.frequency = float(sound->rate());
    slot.paused = paused;
    slot.sequence = ++m_startSequence;
    ++m_activeVoices;
    // The handle is the slot index plus this generation; liveSlot rejects it once the slot is
    // freed or reused.
    return Voice(this, uint32_t(free - m_slots.begin()), generation);
}

void System::endVoice(uint32_t index)
{
    Slot& slot = m_slots[index];
    if (slot.state != Slot::ACTIVE)
        return;
    slot.state = Slot::ENDED;
    --m_activeVoices;
    m_notices.push_back(Notice{index, slot.generation});
}

System::Slot* System::liveSlot(const Voice& voice) const
{
    if (voice.m_system != this || voice.m_slot >= m_slots.size())
        return nullptr;
    Slot& slot = const_cast<Slot&>(m_slots[voice.m_slot]);
    // Only an ACTIVE slot of the same generation counts; an ENDED voice's handle already finds
    // nothing.
    return slot.state == Slot::ACTIVE && slot.generation == voice.m_generation ? &slot : nullptr;
}

Group* System::createGroup(const char* name)
{
    std::lock_guard lock(m_mutex);
    m_groups.push_back(std::unique_ptr<Group>(new Group(*this, name ? name : "")));
    Group* group = m_groups.back().get();
    group->m_parent = m_master;
    m_master->m_children.push_back(group);
    return group;
}

void System::releaseGroup(Group* group)
{
    if (!group || group == m_master)
        return;
    std::lock_guard lock(m_mutex);
    // A null slot group stands for the master, so voices and children of a released group pass to
    // its parent.
    Group* parent = group->m_parent ? group->m_parent : m_master;
    for (Slot& slot : m_slots)
        if (slot.group == group)
            slot.group = parent == m_master ? nullptr : parent;
    for (Group* child : group->m_children) {
        child->m_parent = parent;
        parent->m_children.push_back(child);
    }
    if (group->m_parent) {
        auto& siblings = group->m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    auto it = std::find_if(m_groups.begin(), m_groups.end(), [group](const auto& g) { return g.get() == group; });
    if (it != m_groups.end())
        m_groups.erase(it);
}

bool System::isBelow(const Group* group, const Group* ancestor) const
{
    // Every group, null included, counts as below the master.
    if (ancestor == m_master)
        return true;
    for (const Group* g = group; g; g = g->m_parent)
        if (g == ancestor)
            return true;
    return false;
}

bool System::groupPaused(const Group* group) const
{
    // A null group is the master itself.
    for (const Group* g = group ? group : m_master; g; g = g->m_parent)
        if (g->m_paused)
            return true;
    return false;
}

float System::groupVolume(const Group* group) const
{
    float volume = 1.0f;
    for (const Group* g = group ? group : m_master; g; g = g->m_parent)
        volume *= g->m_volume;
    return volume;
}

void System::stopGroupVoices(Group* group)
{
    // Like endVoice, this touches slots and notices without taking m_mutex.
    for (uint32_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].state == Slot::ACTIVE && isBelow(m_slots[i].group, group))
            endVoice(i);
}

Effect* System::createEffect(EffectType type)
{
    std::lock_guard lock(m_mutex);
    m_effects.push_back(new Effect(*this, type));
    return m_effects.back();
}

void System::addMasterEffect(Effect* effect)
{
    std::lock_guard lock(m_mutex);
    // An effect added twice is kept once; the chain runs in the order of addition.
    if (effect && std::find(m_chain.begin(), m_chain.end(), effect) == m_chain.end())
        m_chain.push_back(effect);
}

void System::releaseEffect(Effect* effect)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_effects.begin(), m_effects.end(), effect);
    if (it == m_effects.end())
        return;
    // Taken out of the chain under the lock before deletion, so mixBlock cannot reach it
    // afterwards.
    m_chain.erase(std::remove(m_chain.begin(), m_chain.end(), effect), m_chain.end());
    m_effects.erase(it);
    delete effect;
}

void System::setListenerPosition(glm::vec3 position)
{
    std::lock_guard lock(m_mutex);
    m_listenerPosition = position;
}

void System::setListenerOrientation(glm::vec3 forward, glm::vec3 up)
{
    std::lock_guard lock(m_mutex);
    m_listenerForward = forward;
    m_listenerUp = up;
}

glm::vec3 System::listenerPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_listenerPosition;
}

void System::settleStreams()
{
    if (m_decoder)
        m_decoder->settle();
}

void System::mix(float* frames, unsigned count)
{
    // The lock is held across the whole request. Example: 1200 frames are mixed as blocks of 512,
    // 512 and 176.
    std::lock_guard lock(m_mutex);
    while (count > 0) {
        const unsigned block = std::min(count, MIX_BLOCK_FRAMES);
        mixBlock(frames, block);
        frames += size_t(block) * 2;
        count -= block;
    }
}

namespace {

// The fraction of a position between its frame and the next, to 24 bits (a
// float's precision), the same however it is reached.
inline float fraction(uint64_t position)
{
    // The top 24 bits of the low word, scaled by 2^-24. Example: low bits 0x80000000 give
    // 0x800000, or 0.5. The value stays below 2^24, so the signed conversion matches the SSE
    // path's.
    return float(int32_t(uint32_t(position) >> 8)) * (1.0f / 16777216.0f);
}

// Mixes `count` frames of decoded frames into `out`, each between frame i and
// i + 1 of the span; every frame read lies inside the span. Returns the
// position after the last.
constexpr unsigned PREFETCH_FRAMES = 320;

template <unsigned CHANNELS>
uint64_t mixSpan(float* __restrict out, unsigned count, uint64_t position, uint64_t step, const FrameSpan& span,
    float left, float right)
{
    // Offset so that a frame's absolute index addresses it directly.
    const float* __restrict base = span.data - span.first * CHANNELS;
    unsigned f = 0;
#if defined(__SSE2__)
    // Four frames at a time: the same arithmetic as below, in lanes.
    const __m128 leftGain = _mm_set1_ps(left);
    const __m128 rightGain = _mm_set1_ps(right);
    const __m128 scale = _mm_set1_ps(1.0f / 16777216.0f);
    // The low 32 bits of the four positions, stepped in lanes: adding wraps
    // as the positions' own low bits do, so each fraction is fraction(p).
    __m128i low = _mm_setr_epi32(int32_t(uint32_t(position)), int32_t(uint32_t(position + step)),
        int32_t(uint32_t(position + 2 * step)), int32_t(uint32_t(position + 3 * step)));
    // Four steps in 32 bits. Wrapping loses nothing, since only the low word feeds the fraction.
    const __m128i advance = _mm_set1_epi32(int32_t(uint32_t(4 * step)));
    for (; f + 4 <= count; f += 4) {
        const uint64_t p0 = position;
        const uint64_t p1 = p0 + step;
        const uint64_t p2 = p1 + step;
        const uint64_t p3 = p2 + step;
        position = p3 + step;
        const float* __restrict a0 = base + (p0 >> POSITION_BITS) * CHANNELS;
        const float* __restrict a1 = base + (p1 >> POSITION_BITS) * CHANNELS;
        const float* __restrict a2 = base + (p2 >> POSITION_BITS) * CHANNELS;
        const float* __restrict a3 = base + (p3 >> POSITION_BITS) * CHANNELS;
        // The frames a few cache lines on, asked for early: a voice reads a
        // few kilobytes a block, too short a run for the hardware to guess.
        _mm_prefetch(reinterpret_cast<const char*>(a0 + PREFETCH_FRAMES * CHANNELS), _MM_HINT_T0);
        const __m128 frac = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low, 8)), scale);
        low = _mm_add_epi32(low, advance);
        // Each frame's pair (this frame, the next) is read whole and the
        // lanes sorted by shuffles: the same values as one load per lane.
        __m128 x0;
        __m128 y0;
        __m128 l;
        __m128 r;
        if constexpr (CHANNELS == 1) {
            // In mono each 64-bit load takes a frame and its successor. The shuffles gather the
            // first of each pair into x0 and the second into y0.
            const __m128 pairs01 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a0)),
                reinterpret_cast<const __m64*>(a1));
            const __m128 pairs23 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a2)),
                reinterpret_cast<const __m64*>(a3));
            x0 = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0));
            y0 = _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1));
            l = _mm_add_ps(x0, _mm_mul_ps(_mm_sub_ps(y0, x0), frac));
            r = l;
        } else {
            // In stereo each load takes left, right, next left and next right; the transpose turns
            // these into rows by lane.
            __m128 f0 = _mm_loadu_ps(a0);
            __m128 f1 = _mm_loadu_ps(a1);
            __m128 f2 = _mm_loadu_ps(a2);
            __m128 f3 = _mm_loadu_ps(a3);
            _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
            // Rows now: left of each frame, right, next left, next right.
            x0 = f0;
            y0 = f2;
            l = _mm_add_ps(x0, _mm_mul_ps(_mm_sub_ps(y0, x0), frac));
            r = _mm_add_ps(f1, _mm_mul_ps(_mm_sub_ps(f3, f1), frac));
        }
        const __m128 sideL = _mm_mul_ps(l, leftGain);
        const __m128 sideR = _mm_mul_ps(r, rightGain);
        float* to = out + 2 * f;
        // Unpacking interleaves the lanes back into L0 R0 L1 R1 and L2 R2 L3 R3.
        _mm_storeu_ps(to, _mm_add_ps(_mm_loadu_ps(to), _mm_unpacklo_ps(sideL, sideR)));
        _mm_storeu_ps(to + 4, _mm_add_ps(_mm_loadu_ps(to + 4), _mm_unpackhi_ps(sideL, sideR)));
    }
#endif
    for (; f < count; ++f) {
        const float* __restrict a = base + (position >> POSITION_BITS) * CHANNELS;
        const float frac = fraction(position);
        const float l = a[0] + (a[CHANNELS] - a[0]) * frac;
        // Mono feeds the same sample to both sides.
        const float r = CHANNELS == 2 ? a[1] + (a[CHANNELS + 1] - a[1]) * frac : l;
        out[2 * f] += l * left;
        out[2 * f + 1] += r * right;
        position += step;
    }
    return position;
}

} // namespace

void System::mixVoice(Slot& slot, float* out, unsigned first, unsigned count, float left, float right, bool& ended)
{
    const SoundData& sound = *slot.sound;
    // Up to 65536 sound frames a mixed frame: far past any pitch heard.
    const double ratio = std::min(double(slot.frequency) / double(m_rate), double(1 << 16));
    // Rounded to the nearest step. Example: a 44100 Hz sound on a 48000 Hz mixer steps 0.91875 *
    // 2^32, which is 3946001203.
    const uint64_t step = uint64_t(ratio * double(POSITION_ONE) + 0.5);
    const uint64_t length = sound.frames();
    const uint64_t end = length << POSITION_BITS;
    const bool loops = sound.mode().loop;
    const unsigned channels = sound.channels();
    StreamReader* stream = slot.stream.get();
    FrameSpan whole{sound.samples().data(), 0, length};
    uint64_t position = slot.position;
    unsigned f = first;
    while (f < count) {
        // A wrap subtracts the whole length in fixed point, so the fraction carries across the
        // loop. A negative loopCount loops forever, a positive one counts down, and 0 stops.
        if (position >= end) {
            if (loops && slot.loopCount != 0) {
                position -= end;
                if (slot.loopCount > 0)
                    --slot.loopCount;
                continue;
            }
            ended = true;
            break;
        }
        const uint64_t i = position >> POSITION_BITS;
        const FrameSpan span = stream ? stream->window(i) : whole;
        // Interpolation needs frame i + 1 as well, so a span's last frame goes to the one-frame
        // path below.
        if (i >= span.first && i + 1 < span.end) {
            // A run of frames whose next frame lies in the same span.
            const uint64_t limit = (span.end - 1) << POSITION_BITS;
            uint64_t run = count - f;
            if (step > 0)
                run = std::min(run, (limit - position + step - 1) / step);
            position = channels == 2 ? mixSpan<2>(out + 2 * f, unsigned(run), position, step, span, left, right)
                                     : mixSpan<1>(out + 2 * f, unsigned(run), position, step, span, left, right);
            f += unsigned(run);
            continue;
        }
        // The last frame of a span: a looping sound blends into its first
        // frame across the seam, its last pass holds its last frame.
        uint64_t next = i + 1;
        if (next >= length)
            next = loops && slot.loopCount != 0 ? 0 : i;
        const float frac = fraction(position);
        float a[2];
        float b[2];
        const float* at = stream ? stream->frame(i) : whole.data + i * channels;
        a[0] = at[0];
        a[1] = channels > 1 ? at[1] : at[0];
        // Reading the next frame may move a stream's window; this one is copied.
        const float* after = stream ? stream->frame(next) : whole.data + next * channels;
        b[0] = after[0];
        b[1] = channels > 1 ? after[1] : after[0];
        const float l = a[0] + (b[0] - a[0]) * frac;
        const float r = channels > 1 ? a[1] + (b[1] - a[1]) * frac : l;
        out[2 * f] += l * left;
        out[2 * f + 1] += r * right;
        position += step;
        ++f;
    }
    slot.position = position;
    // A pass that stops exactly at the end, with no loop left, ends now rather than in the next
    // block.
    if (!ended && position >= end && !(loops && slot.loopCount != 0))
        ended = true;
}

void System::limit(float* out, unsigned count)
{
    float gain = m_limiterGain;
    // The peak scan is skipped while the gain is still recovering, since then every frame must be
    // scaled anyway.
    if (gain >= 1.0f) {
        float peak = 0.0f;
        for (unsigned i = 0; i < 2 * count; ++i)
            peak = std::max(peak, std::fabs(out[i]));
        if (peak <= LIMIT)
            return; // the common case: untouched
    }
    const float release = m_limiterRelease;
    for (unsigned f = 0; f < count; ++f) {
        if (gain < 1.0f) {
            gain = 1.0f - (1.0f - gain) * release;
            if (gain > 0.9999f) // a hundredth of a decibel
                gain = 1.0f;
        }
        const float peak = std::max(std::fabs(out[2 * f]), std::fabs(out[2 * f + 1]));
        // The attack is instant: a peak of twice LIMIT sets the gain to 0.5, putting that frame
        // exactly at the limit.
        if (peak * gain > LIMIT)
            gain = LIMIT / peak;
        // The clamp only takes the last bit a rounded product may carry.
        out[2 * f] = std::clamp(out[2 * f] * gain, -LIMIT, LIMIT);
        out[2 * f + 1] = std::clamp(out[2 * f + 1] * gain, -LIMIT, LIMIT);
    }
    m_limiterGain = gain;
}

void System::mixBlock(float* out, unsigned count)
{
    std::fill(out, out + size_t(count) * 2, 0.0f);
    const Clock blockStart = m_clock;
    // The listener's right axis; a degenerate orientation falls back to +x.
    glm::vec3 right = glm::cross(m_listenerUp, m_listenerForward);
    right = glm::length(right) > 0.0f ? glm::normalize(right) : glm::vec3(1.0f, 0.0f, 0.0f);

    for (uint32_t index = 0; index < m_slots.size(); ++index) {
        Slot& slot = m_slots[index];
        if (slot.state != Slot::ACTIVE || slot.paused || groupPaused(slot.group))
            continue;
        if (slot.startClock >= blockStart + count)
            continue;
        // The voice starts partway into this block. Example: blockStart 1000, startClock 1100 and
        // 512 frames give a first frame of 100.
        const unsigned first = slot.startClock > blockStart ? unsigned(slot.startClock - blockStart) : 0;

        float gain = slot.volume * groupVolume(slot.group);
        float pan = slot.pan;
        if (slot.positional) {
            const glm::vec3 offset = slot.place - m_listenerPosition;
            const float distance = glm::length(offset);
            const float lo = slot.minDistance;
            const float hi = std::max(slot.maxDistance, lo);
            float attenuation = 1.0f;
            // Linear between the distances, silent past the far one. Only when both distances
            // equal the current one does the first branch give 1. Example: min 1, max 11 and
            // distance 6 give 0.5.
            if (distance >= hi)
                attenuation = distance <= lo ? 1.0f : 0.0f;
            else if (distance > lo)
                attenuation = (hi - distance) / (hi - lo);
            gain *= attenuation;
            // The cosine between the offset and the right axis, from -1 (left) to 1 (right).
            const float side = distance > 0.0f ? glm::dot(offset, right) / distance : 0.0f;
            pan = pan * (1.0f - slot.panLevel) + side * slot.panLevel;
        }
        pan = std::clamp(pan, -1.0f, 1.0f);
        // Each side drops only as the pan moves away from it. Example: pan 0.5 gives left 0.5 and
        // right 1, both times gain.
        const float left = gain * std::min(1.0f, 1.0f - pan);
        const float rightGain = gain * std::min(1.0f, 1.0f + pan);

        bool ended = false;
        mixVoice(slot, out, first, count, left, rightGain, ended);
        if (ended)
            endVoice(index);
    }

    for (Effect* effect : m_chain)
        if (!effect->m_bypass)
            effect->process(out, count, m_rate);
    // The limiter runs after the effects, so a reverb's gain cannot push the output past LIMIT.
    limit(out, count);
    // The clock counts mixed frames, the unit of startClock.
    m_clock += count;
}

} // namespace VRN::Audio
