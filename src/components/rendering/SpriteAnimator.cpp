/*
 * Plays a list of frame numbers on the node's SpriteRenderer at update stage 128. At tree-built
 * init the animator finds the renderer's handle and, with autoStart, starts playing. Each update
 * feeds the frame time to advance, which adds it to elapsed, turns whole multiples of the frame
 * duration into steps, and then wraps or stops at the end of the list. show is called only when
 * the position changes. renderer() checks the handle again on every call, and show stops playback
 * once the sprite is gone.
 */
#include "components/rendering/SpriteAnimator.h"

#include "components/rendering/SpriteRenderer.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"

#include <cmath>
#include <limits>

namespace VRN {

VRN_REGISTER_COMPONENT(SpriteAnimator, Component, UPDATE_128)

void SpriteAnimator::describe(ComponentRows<SpriteAnimator>& rows)
{
    // The rate binds through frameRate and setFrameRate because it is stored as the duration of
    // one frame.
    rows.bind<&Def::frameRate, &SpriteAnimator::frameRate, &SpriteAnimator::setFrameRate>(PropertyType::f32,
                                                                                          "frameRate");
    rows.settings<&SpriteAnimator::m_settings>()
        .bind<&Settings::loop>(PropertyType::boolType, "loop")
        .bind<&Settings::autoStart>(PropertyType::boolType, "autoStart")
        .bind<&Settings::frames>(PropertyType::u8Array, "frames");
}

void SpriteAnimator::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Resets the bound properties to their declared defaults.
        resetProperties(_info);
        m_elapsed = 0.0f;
        m_position = 0;
        m_playing = false;
        m_renderer = 0;
    } else if (stage == INIT_TREE_BUILT) {
        SpriteRenderer* sprite = owner ? owner->getComponent<SpriteRenderer>() : nullptr;
        m_renderer = sprite ? sprite->handle : 0;
        if (!sprite)
            VRN_COMPONENT_LOG(Warning, "the node has no SpriteRenderer; the animator stays idle");
        // autoStart plays with the configured loop setting, from position 0.
        if (m_settings.autoStart)
            start(m_settings.loop, 0);
    }
}

void SpriteAnimator::deInit()
{
    m_playing = false;
    m_renderer = 0;
    Component::deInit();
}

SpriteRenderer* SpriteAnimator::renderer() const
{
    // A freed component keeps its handle until its slot is reused: it must
    // also still be in use, on this node.
    SpriteRenderer* sprite = m_renderer ? SpriteRenderer::getComponent(m_renderer) : nullptr;
    // The slot must still be in use and belong to this node, or the handle reads as none.
    return sprite && sprite->state != FREE && sprite->owner == owner ? sprite : nullptr;
}

void SpriteAnimator::show(uint8_t frame)
{
    if (SpriteRenderer* sprite = renderer()) {
        sprite->setFrame(frame);
        return;
    }
    // A missing sprite stops playback rather than logging on every frame.
    m_playing = false;
    VRN_COMPONENT_LOG(Warning, "its SpriteRenderer is gone; stopped");
}

void SpriteAnimator::start(bool loop, uint32_t position)
{
    if (m_settings.frames.empty()) {
        VRN_COMPONENT_LOG(Warning, "no frames to play");
        return;
    }
    if (!renderer()) {
        VRN_COMPONENT_LOG(Warning, "no SpriteRenderer to play on");
        return;
    }
    if (position >= m_settings.frames.size()) {
        VRN_COMPONENT_LOG(Warning, "start position %u is past its %zu frames; 0 is used", position,
                          m_settings.frames.size());
        position = 0;
    }
    // start overwrites the loop setting, so a later autoStart in a reused component uses it.
    m_settings.loop = loop;
    m_elapsed = 0.0f;
    m_position = position;
    m_playing = true;
    show(m_settings.frames[position]);
}

void SpriteAnimator::update(UpdateStage)
{
    advance(static_cast<float>(GameClock::get()->frameTime()));
}

void SpriteAnimator::advance(float dt)
{
    if (!m_playing)
        return;
    // The list may have been emptied through the property while playing.
    const auto count = static_cast<uint64_t>(m_settings.frames.size());
    if (count == 0) {
        m_playing = false;
        return;
    }
    m_elapsed += dt;
    uint64_t next = m_position;
    // With an infinite duration (rate 0 or less) this is never true, and the frame is held. For
    // duration 0.1 and elapsed 0.25: 2 steps, elapsed becomes 0.05, and the position moves by 2.
    if (m_elapsed > m_duration) {
        const double steps = std::floor(static_cast<double>(m_elapsed) / static_cast<double>(m_duration));
        // The step count is clamped to the largest 32-bit value before the conversion.
        const auto n = static_cast<uint64_t>(std::min(steps, 4294967295.0));
        m_elapsed -= static_cast<float>(static_cast<double>(n) * static_cast<double>(m_duration));
        next += n;
    }
    // With 5 frames, position 3 and 3 steps, next is 6: looping gives 1, while a single play stops
    // at position 4 and shows the last frame.
    if (next >= count) {
        if (m_settings.loop) {
            next %= count;
        } else {
            m_playing = false;
            m_position = static_cast<uint32_t>(count - 1);
            show(m_settings.frames.back());
            return;
        }
    }
    // The sprite is touched only when the position actually changes.
    if (next != m_position) {
        m_position = static_cast<uint32_t>(next);
        show(m_settings.frames[m_position]);
    }
}

} // namespace VRN
