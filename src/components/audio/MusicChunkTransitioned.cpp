/*
 * Adds an introduction before the loops and an ending after them. getFirstChunk puts the
 * introduction first when it has a sound. While the piece is started, onChunkPlay records that a
 * loop has been scheduled after the one now sounding. stop then swaps that queued loop for the
 * ending; with nothing queued, it drops the next chunk and sets the stop timer. The introduction
 * and ending keep their own names and bar counts, apart from the loop list.
 */
#include "components/audio/MusicChunkTransitioned.h"

#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(MusicChunkTransitioned, MusicChunk, UPDATE_NONE)

void MusicChunkTransitioned::describe(ComponentRows<MusicChunkTransitioned>& rows)
{
    rows.bind<&Def::inTransition, &MusicChunkTransitioned::inTransition, &MusicChunkTransitioned::setInTransition>(
            PropertyType::symbol, "inTransition")
        .bind<&Def::outTransition, &MusicChunkTransitioned::outTransition,
              &MusicChunkTransitioned::setOutTransition>(PropertyType::symbol, "outTransition")
        .bind<&Def::transitionsLength, &MusicChunkTransitioned::transitionsLength,
              &MusicChunkTransitioned::setTransitionsLength>(PropertyType::V2u, "transitionsLength");
}

void MusicChunkTransitioned::init(void* data, InitStage stage)
{
    MusicChunk::init(data, stage);
    // Nothing is queued until the first chunk task has run.
    if (stage == INIT_ALLOCATED)
        m_loopQueued = false;
}

void MusicChunkTransitioned::deInit()
{
    MusicChunk::deInit();
}

void MusicChunkTransitioned::setInTransition(const char* name)
{
    loadChunkFromName(m_inTransition, name, "inTransition");
}

void MusicChunkTransitioned::setOutTransition(const char* name)
{
    loadChunkFromName(m_outTransition, name, "outTransition");
}

glm::uvec2 MusicChunkTransitioned::transitionsLength() const
{
    return {m_inTransition.bars, m_outTransition.bars};
}

void MusicChunkTransitioned::setTransitionsLength(glm::uvec2 bars)
{
    // Each count is cut to 8 bits: 260 bars is stored as 4.
    m_inTransition.bars = uint8_t(bars.x);
    m_outTransition.bars = uint8_t(bars.y);
}

const MusicChunk::Chunk* MusicChunkTransitioned::getFirstChunk()
{
    // Only an introduction with a sound takes the place of the first loop.
    if (m_inTransition.sound)
        return &m_inTransition;
    return MusicChunk::getFirstChunk();
}

void MusicChunkTransitioned::onChunkPlay()
{
    // The mixer has not reached the scheduled loop yet; the task runs again later, so this run
    // does nothing.
    if (awaitMixer())
        return;
    MusicChunk::onChunkPlay();
    // After a stop no loop follows and the stop timer is set; otherwise the base has scheduled the
    // next loop, which stop may replace.
    if (!m_started)
        setupStopTimer();
    else
        m_loopQueued = true;
}

bool MusicChunkTransitioned::stop()
{
    // The base returns false only when the piece plays on for this type to end.
    if (MusicChunk::stop())
        return true;
    if (!m_loopQueued) {
        abortNextChunk();
        setupStopTimer();
    } else {
        // The queued loop's channel gets the ending, on the bar the loop would have taken;
        // clearing the flag keeps a second stop from replacing it again.
        replaceNextChannel(m_outTransition);
        m_loopQueued = false;
    }
    return true;
}

} // namespace VRN
