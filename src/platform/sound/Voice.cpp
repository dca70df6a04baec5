// Voice and group operations: each takes the system's lock and checks the
// handle's generation, so stale handles are harmless.
#include "platform/sound/Audio.h"
#include "platform/sound/SoundData.h"

#include <algorithm>
#include <cmath>

namespace VRN::Audio {

// Shared prologue for the voice methods: it returns the fallback when the voice has no system or
// when liveSlot finds no live slot for this handle. Otherwise it leaves `slot` set and the
// system's lock held until the calling method returns. With no argument it expands to a bare
// `return`, for void methods.
#define VRN_VOICE_SLOT(fallback)                          \
    if (!m_system)                                        \
        return fallback;                                  \
    std::lock_guard lock(m_system->m_mutex);              \
    System::Slot* slot = m_system->liveSlot(*this);       \
    if (!slot)                                            \
        return fallback

bool Voice::isPlaying() const
{
    VRN_VOICE_SLOT(false);
    // Reaching here means the slot is live, so a paused voice still reports true.
    return true;
}

void Voice::stop() const
{
    VRN_VOICE_SLOT();
    m_system->endVoice(m_slot);
}

void Voice::setPaused(bool paused) const
{
    VRN_VOICE_SLOT();
    slot->paused = paused;
}

bool Voice::paused() const
{
    VRN_VOICE_SLOT(false);
    return slot->paused;
}

void Voice::setVolume(float volume) const
{
    VRN_VOICE_SLOT();
    // NaN or infinity gives 0, and negatives become 0; there is no upper bound.
    slot->volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
}

float Voice::volume() const
{
    VRN_VOICE_SLOT(0.0f);
    return slot->volume;
}

void Voice::setPan(float pan) const
{
    VRN_VOICE_SLOT();
    // A non-finite pan centres the voice; otherwise it is clamped to -1..1.
    slot->pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

float Voice::pan() const
{
    VRN_VOICE_SLOT(0.0f);
    return slot->pan;
}

void Voice::setFrequency(float hz) const
{
    VRN_VOICE_SLOT();
    slot->frequency = std::isfinite(hz) ? std::max(hz, 0.0f) : 0.0f;
}

float Voice::frequency() const
{
    VRN_VOICE_SLOT(0.0f);
    return slot->frequency;
}

void Voice::setLoopCount(int count) const
{
    VRN_VOICE_SLOT();
    // Any count below -1 is stored as -1, so -5 reads back as -1.
    slot->loopCount = std::max(count, -1);
}

int Voice::loopCount() const
{
    VRN_VOICE_SLOT(0);
    return slot->loopCount;
}

void Voice::setPosition(uint32_t position, TimeUnit unit) const
{
    VRN_VOICE_SLOT();
    // Milliseconds become frames through the sound's rate: 500 ms at 48000 Hz is 24000 frames. The
    // result is capped at the sound's frame count and then stored as fixed point scaled by
    // POSITION_ONE.
    const double frame = unit == TimeUnit::Frames ? double(position) : double(position) * slot->sound->rate() / 1000.0;
    const double end = double(slot->sound->frames());
    slot->position = uint64_t(std::min(frame, end) * double(POSITION_ONE));
}

uint32_t Voice::position(TimeUnit unit) const
{
    VRN_VOICE_SLOT(0);
    if (unit == TimeUnit::Frames)
        return uint32_t(slot->position >> POSITION_BITS);
    // The small bias keeps a position set in whole milliseconds reading back
    // the same whole milliseconds.
    const double frame = double(slot->position) / double(POSITION_ONE);
    return uint32_t(frame * 1000.0 / slot->sound->rate() + 1e-6);
}

void Voice::setStartClock(Clock clock) const
{
    VRN_VOICE_SLOT();
    slot->startClock = clock;
}

Clock Voice::startClock() const
{
    VRN_VOICE_SLOT(0);
    return slot->startClock;
}

void Voice::setPositional(bool positional) const
{
    VRN_VOICE_SLOT();
    slot->positional = positional;
    // The mode bit is ORed in; this call clears neither bit.
    slot->modeBits |= positional ? MODE_POSITIONAL : MODE_FLAT;
}

uint32_t Voice::modeBits() const
{
    VRN_VOICE_SLOT(0);
    return slot->modeBits;
}

void Voice::set3DPosition(glm::vec3 position) const
{
    VRN_VOICE_SLOT();
    slot->place = position;
}

void Voice::setPanLevel(float level) const
{
    VRN_VOICE_SLOT();
    // Unlike volume and pan, a non-finite level falls back to 1, not 0.
    slot->panLevel = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 1.0f;
}

float Voice::panLevel() const
{
    VRN_VOICE_SLOT(0.0f);
    return slot->panLevel;
}

void Voice::setDistances(float minimum, float maximum) const
{
    VRN_VOICE_SLOT();
    // An invalid pair is ignored as a whole, keeping the previous distances; an equal minimum and
    // maximum is accepted.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum < 0.0f || maximum < minimum)
        return;
    slot->minDistance = minimum;
    slot->maxDistance = maximum;
}

void Voice::setPriority(int priority) const
{
    VRN_VOICE_SLOT();
    slot->priority = std::clamp(priority, 0, 256);
}

int Voice::priority() const
{
    VRN_VOICE_SLOT(0);
    return slot->priority;
}

void Voice::setGroup(Group* group) const
{
    VRN_VOICE_SLOT();
    // The master is stored as null; group() maps null back to the master, so both read the same.
    slot->group = group == m_system->m_master ? nullptr : group;
    // The voice takes the group's overridden position only now; override3DPosition updates voices
    // that are already in the group.
    if (group && group->m_hasPosition)
        slot->place = group->m_position;
}

Group* Voice::group() const
{
    VRN_VOICE_SLOT(nullptr);
    return slot->group ? slot->group : m_system->m_master;
}

void Voice::setEndCallback(EndCallback callback) const
{
    VRN_VOICE_SLOT();
    slot->callback = callback;
}

// Reaches a voice whose end notice is still queued, so its owner can detach.
void Voice::setUserData(void* data) const
{
    if (!m_system)
        return;
    std::lock_guard lock(m_system->m_mutex);
    // This skips liveSlot and accepts any non-FREE slot whose generation matches, after a bounds
    // check before indexing.
    if (m_slot >= m_system->m_slots.size())
        return;
    System::Slot& slot = m_system->m_slots[m_slot];
    if (slot.state != System::Slot::FREE && slot.generation == m_generation)
        slot.userData = data;
}

void* Voice::userData() const
{
    VRN_VOICE_SLOT(nullptr);
    return slot->userData;
}

#undef VRN_VOICE_SLOT

void Group::addGroup(Group* child)
{
    // These checks run before the lock is taken, so the master can never become a child.
    if (!child || child == this || child == m_system.m_master)
        return;
    std::lock_guard lock(m_system.m_mutex);
    // No cycles: a group never goes below itself.
    for (Group* g = this; g; g = g->m_parent)
        if (g == child)
            return;
    // Detaching from the old parent keeps each group in at most one children list. Re-adding a
    // group to its own parent moves it to the end without duplicating it.
    if (child->m_parent) {
        auto& siblings = child->m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->m_parent = this;
    m_children.push_back(child);
}

void Group::setVolume(float volume)
{
    std::lock_guard lock(m_system.m_mutex);
    // Same rule as a voice: non-finite or negative volume becomes 0.
    m_volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
}

float Group::volume() const
{
    std::lock_guard lock(m_system.m_mutex);
    return m_volume;
}

void Group::setPaused(bool paused)
{
    std::lock_guard lock(m_system.m_mutex);
    m_paused = paused;
}

bool Group::paused() const
{
    std::lock_guard lock(m_system.m_mutex);
    return m_paused;
}

void Group::stop()
{
    std::lock_guard lock(m_system.m_mutex);
    m_system.stopGroupVoices(this);
}

void Group::override3DPosition(glm::vec3 position)
{
    std::lock_guard lock(m_system.m_mutex);
    // The flag stays set, so a voice that later joins through setGroup picks up this position.
    m_hasPosition = true;
    m_position = position;
    // Only ACTIVE slots that isBelow places under this group move.
    for (System::Slot& slot : m_system.m_slots)
        if (slot.state == System::Slot::ACTIVE && m_system.isBelow(slot.group, this))
            slot.place = position;
}

} // namespace VRN::Audio
