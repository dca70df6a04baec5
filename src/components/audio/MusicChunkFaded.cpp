/*
 * Fades a music chunk's volume in and out. start schedules the fade-in task for the next loop's
 * clock, and stop turns the direction to out and activates the component. While the component is
 * active, each update moves a linear level by frame time over the fade's length in seconds. That
 * level multiplies the volume on both channels. Once the level leaves 0..1 it is clamped,
 * fadeFinished runs the base stop after a fade-out, and the component goes inactive again.
 * setFadeType turns fadeDuration into those seconds from the tempo, reading the loop list for the
 * CHUNK unit.
 */
#include "components/audio/MusicChunkFaded.h"

#include "core/GameClock.h"
#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(MusicChunkFaded, MusicChunk, UPDATE_512)

void MusicChunkFaded::describe(ComponentRows<MusicChunkFaded>& rows)
{
    rows.settings<&MusicChunkFaded::m_settings>()
        .bind<&Settings::fadeDuration>(PropertyType::V2f, "fadeDuration")
        .bind<&Settings::fadeType>(PropertyType::MusicTiming, "fadeType");
}

void MusicChunkFaded::init(void* data, InitStage stage)
{
    MusicChunk::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_fadeLevel = 0.0f;
        m_fadeDirection = FADE_IN;
        // The task is made only once: a kept handle the task manager still knows is reused rather
        // than creating a second task.
        if (!m_hasFadeTask || !Singleton<TaskManager>::instance()->isValid(m_fadeInTask)) {
            m_fadeInTask = (new Task0(this, &MusicChunkFaded::fadeIn))->handle();
            m_hasFadeTask = true;
        }
    } else if (stage == INIT_DEF_APPLIED) {
        setFadeType(m_settings.fadeType);
        // Inactive until a fade begins, so update runs only while fading.
        setActive(false);
    }
}

void MusicChunkFaded::deInit()
{
    MusicChunk::deInit();
    // Clearing the flag keeps start and stop from touching the cancelled handle.
    if (m_hasFadeTask) {
        Singleton<TaskManager>::instance()->cancel(m_fadeInTask, true);
        m_hasFadeTask = false;
    }
}

void MusicChunkFaded::setFadeType(MusicTiming::Type unit)
{
    // Both lengths default to 1 s; a unit past CHUNK leaves them there without reading
    // fadeDuration.
    m_fadeInSeconds = 1.0f;
    m_fadeOutSeconds = 1.0f;
    if (uint32_t(unit) > MusicTiming::CHUNK)
        return;
    float factor = 1.0f;
    const MusicManager* tempo = Singleton<MusicManager>::instance();
    // The cases fall through, multiplying down the units: with 4 beats per bar, 0.5 s per beat and
    // a 4-bar loop, CHUNK gives 4*4*0.5 = 8 s per unit, BAR 2 s, BEAT 0.5 s and DIRECT 1 s.
    switch (unit) {
    case MusicTiming::CHUNK: {
        // Without a loop to measure, one loop counts as the default length.
        const auto& loops = chunks();
        // loopStartIndex picks the loop that measures the unit; ANY_LOOP measures loop 0.
        const uint32_t index = loopStartIndex() != ANY_LOOP ? loopStartIndex() : 0;
        factor *= float(index < loops.size() ? loops[index].bars : DEFAULT_NUM_BARS);
        [[fallthrough]];
    }
    case MusicTiming::BAR:
        factor *= float(tempo->beatsPerBar());
        [[fallthrough]];
    case MusicTiming::BEAT:
        factor *= float(tempo->secondsPerBeat);
        [[fallthrough]];
    case MusicTiming::DIRECT:
        break;
    }
    // x is the fade-in and y the fade-out, both in the unit: fadeDuration (2, 1) at 2 s per bar
    // gives 4 s in and 2 s out.
    m_fadeInSeconds = factor * m_settings.fadeDuration.x;
    m_fadeOutSeconds = factor * m_settings.fadeDuration.y;
}

void MusicChunkFaded::start()
{
    // A restart while still playing keeps the current level, so a fade-out turned back rises from
    // where it is.
    if (!m_playing)
        m_fadeLevel = 0.0f;
    MusicChunk::start();
    if (m_hasFadeTask)
        Singleton<TaskManager>::instance()->addTask(std::max(0.0f, nextChunkDelay()), m_fadeInTask, false, false);
}

void MusicChunkFaded::fadeIn()
{
    m_fadeDirection = FADE_IN;
    setActive(true);
}

bool MusicChunkFaded::stop()
{
    if (!m_started)
        return true;
    // With reference counting, a count above 0 leaves the piece playing at its level.
    if (useReferenceCount() && referenceCount() > 0)
        return true;
    if (m_hasFadeTask)
        Singleton<TaskManager>::instance()->cancel(m_fadeInTask, false);
    m_fadeDirection = FADE_OUT;
    setActive(true);
    return true;
}

void MusicChunkFaded::fadeFinished()
{
    // Only the end of a fade-out stops the piece; a finished fade-in just deactivates the
    // component.
    if (m_fadeDirection == FADE_OUT)
        MusicChunk::stop();
    setActive(false);
}

void MusicChunkFaded::setChannelVolume(SoundChannel& channel, float volume)
{
    // Every volume set through this hook is scaled by the fade level, so at level 0 the channel is
    // silent.
    channel.setVolume(m_fadeLevel * volume);
}

void MusicChunkFaded::setBothChannels()
{
    const float level = volume() * m_fadeLevel;
    channelAt(0).setVolume(level);
    channelAt(1).setVolume(level);
}

void MusicChunkFaded::update(UpdateStage)
{
    const float step = float(GameClock::get()->frameTime());
    const float length = m_fadeDirection == FADE_IN ? m_fadeInSeconds : m_fadeOutSeconds;
    // A fade of no length ends at once, also in a frame of no time.
    float change = length > 0.0f ? step / length : 2.0f;
    if (m_fadeDirection != FADE_IN)
        change = -change;
    m_fadeLevel += change;
    // Inside 0..1 the fade goes on.
    if (m_fadeLevel >= 0.0f && m_fadeLevel <= 1.0f) {
        setBothChannels();
        return;
    }
    // A 1 s fade-in at 0.98 with a 0.05 s frame reaches 1.03, clamped to 1; channels are set after
    // fadeFinished so they hold exactly 0 or 1.
    m_fadeLevel = std::clamp(m_fadeLevel, 0.0f, 1.0f);
    fadeFinished();
    setBothChannels();
}

} // namespace VRN
