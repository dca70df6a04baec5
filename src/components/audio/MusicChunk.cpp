/*
 * Plays music loops locked to the tempo's bar clock. It alternates between two channels, so the
 * next loop can be scheduled on the mixer clock while the current one still sounds. start picks
 * the first loop and schedules it by playTiming. playTimed starts a channel at a sample clock and
 * arms the chunk task shortly after that clock. onChunkPlay flips channels, picks the next loop
 * (from the Markov chain or at random) and places it after the current loop's bars. stop,
 * optionally reference-counted by the start and stop events, cancels the pending loop and arms the
 * stop task for the end of the current one.
 */
#include "components/audio/MusicChunk.h"

#include "audio/SoundManager.h"
#include "components/logic/MarkovChainComponent.h"
#include "componentsystem/ComponentRows.h"
#include "components/NodeEvents.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <cstdlib>
#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(MusicChunk, Component, UPDATE_NONE)

namespace {

// The task that schedules the next loop runs this long after a loop's bar
// clock on the mixer's clock: well inside its first bar, a whole loop ahead
// of the clock it schedules.
constexpr float CHUNK_TASK_LAG = 0.1f;
// "direct" starts this long from now.
constexpr float DIRECT_START_DELAY = 0.01f;

SoundManager* musicSounds()
{
    return Singleton<SoundManager>::instance();
}

MusicManager* musicTempo()
{
    return Singleton<MusicManager>::instance();
}

TaskManager* musicTasks()
{
    return Singleton<TaskManager>::instance();
}

} // namespace

void MusicChunk::describe(ComponentRows<MusicChunk>& rows)
{
    using M = MusicChunk;
    rows.bind<&Def::startEvent, &M::startEvent, &M::setStartEvent>(PropertyType::symbol, "startEvent")
        .bind<&Def::stopEvent, &M::stopEvent, &M::setStopEvent>(PropertyType::symbol, "stopEvent")
        .bind<&Def::loops, &M::loops, &M::setLoops>(PropertyType::symbolArray, "loops")
        .bind<&Def::loopLength, &M::loopLength, &M::setLoopLength>(PropertyType::u8Array, "loopLength");
    rows.settings<&M::m_settings>()
        .bind<&Settings::loopStartIndex>(PropertyType::u32, "loopStartIndex")
        .bind<&Settings::volume>(PropertyType::f32, "volume", "min=0.0 max=1.0 step=0.05")
        .bind<&Settings::useReferenceCount>(PropertyType::boolType, "useReferenceCount")
        .bind<&Settings::playTiming>(PropertyType::MusicTiming, "playTiming");
    rows.bind<&Def::markovChain, &M::markovChain, &M::setMarkovChain>(PropertyType::symbol, "markovChain");
}

void MusicChunk::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_nextChannel = 0;
        m_settings.startEvent = nullptr;
        m_settings.stopEvent = nullptr;
        m_startConnected = nullptr;
        m_stopConnected = nullptr;
        m_started = false;
        m_playing = false;
        m_referenceCount = 0;
        m_scheduledClock = 0;
        m_hasCurrentChunk = false;
        m_markovChainComponent = nullptr;
        m_loggedNoLoop = false;
        m_loggedOverlong = false;
        m_loggedNoBars = false;
        // Tasks killed with every other (a scene's end) are made anew.
        TaskManager* taskManager = musicTasks();
        // The task pair is made once and reused. If either task was invalidated, both are
        // cancelled and made again, so the pair always belongs together.
        if (!m_hasTasks || !taskManager->isValid(m_chunkPlayTask) || !taskManager->isValid(m_stopTask)) {
            if (m_hasTasks) {
                taskManager->cancel(m_chunkPlayTask, true);
                taskManager->cancel(m_stopTask, true);
            }
            m_chunkPlayTask = (new Task0(this, &MusicChunk::onChunkPlay))->handle();
            m_stopTask = (new Task0(this, &MusicChunk::onStopped))->handle();
            m_hasTasks = true;
        }
        return;
    }
    if (stage == INIT_TREE_BUILT) {
        // The node's final path: connect again; the chain's node is complete.
        setStartEvent(m_settings.startEvent);
        setStopEvent(m_settings.stopEvent);
        setMarkovChain(m_settings.markovChain);
    }
}

void MusicChunk::deInit()
{
    Component::deInit();
    if (m_hasTasks) {
        musicTasks()->cancel(m_chunkPlayTask, true);
        musicTasks()->cancel(m_stopTask, true);
        m_hasTasks = false;
    }
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    m_startConnected = nullptr;
    m_stopConnected = nullptr;
    m_channels[0].stop();
    m_channels[1].stop();
    m_started = false;
    m_playing = false;
}

void MusicChunk::logOnce(bool& logged, const char* message)
{
    if (logged)
        return;
    logged = true;
    VRN_COMPONENT_LOG(Warning, "%s", message);
}

// The count rises after start even when already started. Example: two start events then one stop
// event leave the count at 1, so with useReferenceCount the music keeps playing.
void MusicChunk::onStart(void*)
{
    start();
    ++m_referenceCount;
}

void MusicChunk::onStop(void*)
{
    if (m_referenceCount > 0)
        --m_referenceCount;
    stop();
}

void MusicChunk::setChannelVolume(SoundChannel& channel, float volume)
{
    channel.setVolume(volume);
}

const MusicChunk::Chunk* MusicChunk::getNextLoop()
{
    const size_t count = m_chunks.size();
    size_t index;
    // With no chain, rand() modulo the count picks the loop. With no loops, index 0 is not below
    // the count 0, so null is returned.
    if (m_markovChainComponent)
        index = m_markovChainComponent->chain().getNextIndex();
    else
        index = count ? size_t(unsigned(std::rand())) % count : 0;
    return index < count ? &m_chunks[index] : nullptr;
}

const MusicChunk::Chunk* MusicChunk::getFirstChunk()
{
    // An out-of-range start index falls back to an ordinary next-loop pick instead of failing.
    if (m_settings.loopStartIndex >= m_chunks.size())
        return getNextLoop();
    // Setting the chain's index to the start loop makes its next pick follow from that loop.
    if (m_markovChainComponent)
        m_markovChainComponent->chain().setIndex(m_settings.loopStartIndex);
    return &m_chunks[m_settings.loopStartIndex];
}

void MusicChunk::start()
{
    if (m_started)
        return;
    // A loop of no bars would be followed by the next one at the same clock,
    // again and again within one frame.
    for (const Chunk& loop : m_chunks) {
        if (loop.bars == 0) {
            logOnce(m_loggedNoBars, "\"loopLength\" 0 is refused: the chunk does not play");
            return;
        }
    }
    m_started = true;
    if (!m_playing) {
        startPlaying();
        return;
    }
    // Still sounding after a stop: the chosen loop takes the place of what
    // was scheduled at the planned clock, so the bars are kept.
    const bool runningOut = !m_hasCurrentChunk;
    const Chunk* loop = runningOut ? getFirstChunk() : getNextLoop();
    if (!loop) {
        logOnce(m_loggedNoLoop, "no loop to play: the music stays silent");
        return;
    }
    if (runningOut)
        musicTasks()->cancel(m_stopTask, false);
    abortNextChunk();
    playTimed(*loop, m_scheduledClock, 0);
}

void MusicChunk::startPlaying()
{
    const Chunk* first = getFirstChunk();
    if (!first) {
        logOnce(m_loggedNoLoop, "no loop to play: the music stays silent");
        return;
    }
    MusicManager* tempo = musicTempo();
    switch (m_settings.playTiming) {
    // BAR and CHUNK both start the first loop at the clock of nextBarsClock(1), from its first
    // sample.
    case MusicTiming::BAR:
    case MusicTiming::CHUNK:
        playTimed(*first, tempo->nextBarsClock(1), 0);
        break;
    // The loop is placed on the bar clock with an offset up to the next beat. Example: bar 48000
    // and beat 60000 give offset 12000, so it starts at sample clock 60000, 12000 samples into the
    // loop.
    case MusicTiming::BEAT: {
        const uint64_t beat = tempo->nextBeatClock();
        const uint64_t bar = tempo->nextBarsClock(0);
        playTimed(*first, bar, uint32_t(beat - bar));
        break;
    }
    // Starts DIRECT_START_DELAY seconds from now, at the loop position that lines up with that
    // moment relative to the bar clock.
    case MusicTiming::DIRECT: {
        const uint64_t soon = musicSounds()->timeInSamples(DIRECT_START_DELAY, true);
        const uint64_t bar = tempo->nextBarsClock(0);
        playTimed(*first, bar, uint32_t(soon - bar));
        break;
    }
    // Any other timing plays nothing and schedules no task.
    default:
        break;
    }
}

void MusicChunk::playTimed(const Chunk& loop, uint64_t clock, uint32_t offset)
{
    // The stored clock is the loop's bar clock without the offset. onChunkPlay, awaitMixer and
    // setupStopTimer all count from it.
    m_scheduledClock = clock;
    if (loop.sound) {
        SoundChannel& channel = m_channels[m_nextChannel];
        // A sound longer than its bars still holds the channel a loop later.
        if (channel.isPlaying())
            logOnce(m_loggedOverlong, "a loop sounds longer than its bars; it is cut where the next one starts");
        // Stopping first means a loop that outlived its bars is cut here, at the moment the new
        // loop is set on its channel.
        channel.stop();
        loop.sound->play(&channel, true);
        setChannelVolume(channel, m_settings.volume);
        channel.setPriority(255);
        channel.setPositioned(false);
        musicSounds()->addToChannelGroup(channel, Symbols::music);
        channel.setPositionSample(offset);
        // The channel starts on the mixer clock at clock + offset, matching the position set just
        // before.
        channel.setStartClock(clock + offset);
        channel.setPaused(false);
    }
    m_currentChunk = loop;
    m_hasCurrentChunk = true;
    // The task runs at the seconds until the scheduled clock plus CHUNK_TASK_LAG, so it lands just
    // after the loop has begun.
    if (m_hasTasks)
        musicTasks()->addTask(nextChunkDelay() + CHUNK_TASK_LAG, m_chunkPlayTask, false, false);
}

void MusicChunk::prepareNextChannel(const Chunk& loop, uint32_t bars)
{
    // Used when the follow-on clock cannot be used. The loop then goes at the next bars boundary
    // counted by nextBarsClock.
    playTimed(loop, musicTempo()->nextBarsClock(bars), 0);
}

void MusicChunk::replaceNextChannel(const Chunk& loop)
{
    abortNextChunk();
    playTimed(loop, m_scheduledClock, 0);
}

// m_nextChannel holds the scheduled loop that has not yet been flipped to. Stopping it and
// cancelling the task leaves the sounding loop on the other channel untouched.
void MusicChunk::abortNextChunk()
{
    m_channels[m_nextChannel].stop();
    if (m_hasTasks)
        musicTasks()->cancel(m_chunkPlayTask, false);
}

void MusicChunk::onChunkPlay()
{
    // The task runs on game time, and the mixer may lag behind it (a device
    // that fell behind, a late mixing thread). Until the mixer has begun the
    // loop, the one before still sounds on the channel the next loop takes:
    // wait for the mixer rather than cut it.
    if (awaitMixer())
        return;
    // The mixer clock is read before the flip. It is compared against the follow-on clock below.
    const uint64_t now = musicSounds()->getDSPClock();
    // The channel just begun becomes current, and the other one receives the next loop.
    m_nextChannel = 1 - m_nextChannel;
    m_playing = true;
    // After a stop, the flip and m_playing still record that the last loop is sounding, but no
    // further loop is scheduled.
    if (!m_started)
        return;
    const Chunk* next = getNextLoop();
    if (!next) {
        logOnce(m_loggedNoLoop, "no loop to play: the music stays silent");
        setupStopTimer();
        return;
    }
    // The next loop follows the one that has begun by its bars, counted from
    // that loop's own bar on the mixer clock, however late this runs. Once
    // that loop has ended (a paused game) the bars count from now's bar.
    const uint32_t bars = m_hasCurrentChunk ? m_currentChunk.bars : 0;
    // follows is computed by unitClockAt from the begun loop's clock, the samples per bar and its
    // bars. If bars is 0, or the mixer is already past that clock (a paused game), the next loop
    // is placed at the next bars boundary instead.
    const uint64_t follows = MusicManager::unitClockAt(m_scheduledClock, musicTempo()->samplesPerBar, bars);
    if (bars > 0 && now < follows)
        playTimed(*next, follows, 0);
    else
        prepareNextChannel(*next, bars);
}

bool MusicChunk::awaitMixer()
{
    // The run is skipped only while the mixer clock is still before the scheduled loop. The task
    // is re-armed for the remaining time plus the lag, and no flip happens.
    if (!m_hasCurrentChunk || !m_hasTasks || musicSounds()->getDSPClock() >= m_scheduledClock)
        return false;
    musicTasks()->addTask(nextChunkDelay() + CHUNK_TASK_LAG, m_chunkPlayTask, false, false);
    return true;
}

bool MusicChunk::stop()
{
    // Returns true when nothing is left waiting. It returns false only while playing and
    // stopRightAway declines, and by then m_started is already false.
    if (!m_started)
        return true;
    // With reference counting on, the music stays started while any start event is unmatched.
    if (m_settings.useReferenceCount && m_referenceCount > 0)
        return true;
    m_started = false;
    if (m_playing && !stopRightAway())
        return false;
    abortNextChunk();
    if (m_playing)
        setupStopTimer();
    return true;
}

void MusicChunk::setupStopTimer()
{
    // The stop clock is the bars boundary after the current loop's bars, or boundary 0 when there
    // is none. Clearing m_hasCurrentChunk afterwards marks the music as running out for start.
    m_scheduledClock = musicTempo()->nextBarsClock(m_hasCurrentChunk ? m_currentChunk.bars : 0);
    if (m_hasTasks && musicTasks()->isValid(m_stopTask))
        musicTasks()->addTask(nextChunkDelay(), m_stopTask, false, false);
    m_hasCurrentChunk = false;
}

float MusicChunk::nextChunkDelay() const
{
    // The delay comes from samplesInTime, applied to the scheduled sample clock.
    return musicSounds()->samplesInTime(m_scheduledClock, true);
}

void MusicChunk::loadChunkFromName(Chunk& loop, const char* name, const char* property)
{
    loop.name = name;
    // A null or empty name clears the sound. A name the sound manager does not resolve leaves the
    // loop's previous sound in place.
    if (!name || !*name) {
        loop.sound = nullptr;
        return;
    }
    if (Sound* sound = musicSounds()->getFor({this, property}, name))
        loop.sound = sound;
}

std::vector<const char*> MusicChunk::loops() const
{
    std::vector<const char*> names;
    names.reserve(m_chunks.size());
    for (const Chunk& loop : m_chunks)
        names.push_back(loop.name);
    return names;
}

void MusicChunk::setLoops(std::vector<const char*> names)
{
    // Resizing keeps the bars of the loops that remain. setLoopLength covers only existing loops,
    // so loops must be set before lengths.
    m_chunks.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        loadChunkFromName(m_chunks[i], names[i]);
}

std::vector<uint8_t> MusicChunk::loopLength() const
{
    // With no loops the default length is reported, so a saved value is never empty.
    if (m_chunks.empty())
        return {DEFAULT_NUM_BARS};
    std::vector<uint8_t> lengths;
    lengths.reserve(m_chunks.size());
    bool same = true;
    for (const Chunk& loop : m_chunks) {
        same = same && loop.bars == m_chunks.front().bars;
        lengths.push_back(loop.bars);
    }
    // Equal lengths collapse to one entry, which setLoopLength spreads to every loop. Example:
    // {4,4,4} becomes {4}.
    if (same)
        lengths.resize(1);
    return lengths;
}

void MusicChunk::setLoopLength(std::vector<uint8_t> lengths)
{
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        // A single length applies to every loop. Otherwise loops past the list's end, or all loops
        // for an empty list, get DEFAULT_NUM_BARS.
        if (lengths.size() == 1)
            m_chunks[i].bars = lengths[0];
        else
            m_chunks[i].bars = i < lengths.size() ? lengths[i] : DEFAULT_NUM_BARS;
    }
}

void MusicChunk::setMarkovChain(const char* name)
{
    m_settings.markovChain = name;
    m_markovChainComponent = nullptr;
    // The chain can be found only once there is an owner. Tree build calls this again, when the
    // chain's node is complete.
    if (name && owner)
        m_markovChainComponent = static_cast<MarkovChainComponent*>(
            owner->getComponentBySymbol(MarkovChainComponent::_info.id, name, false));
}

void MusicChunk::setStartEvent(const char* name)
{
    m_settings.startEvent = name;
    NodeEvents::rejoin<MusicChunk, &MusicChunk::onStart>(this, m_startConnected, name);
}

void MusicChunk::setStopEvent(const char* name)
{
    m_settings.stopEvent = name;
    NodeEvents::rejoin<MusicChunk, &MusicChunk::onStop>(this, m_stopConnected, name);
}

} // namespace VRN
