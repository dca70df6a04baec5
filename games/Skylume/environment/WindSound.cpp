/*
 * Sets two looping channels' volumes each update, from the owner's Box2dBody speed and from the
 * force its CarriedByWind applies. Water events on the node mute them and sweep the master
 * low-pass down, then reopen it. The loops start silent at allocation and are unpaused when the
 * level starts. The component lookups and water connections happen at INIT_TREE_BUILT; without
 * both components, update and the water handlers do nothing. deInit turns the master low-pass off.
 */
#include "environment/WindSound.h"
#include "life/LifeEvents.h"

#include "wind/CarriedByWind.h"

#include "audio/SoundManager.h"
#include "audio/actions/SoundActions.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(WindSound, Component, UPDATE_512)

namespace {
// The easing rate is kept by the actions; it does not shape their curves.
constexpr float EaseRate = 2.0f;
} // namespace

void WindSound::describe(ComponentRows<WindSound>& rows)
{
    rows.settings<&WindSound::m_settings>()
        .bind<&Settings::flightVelocityRange>(PropertyType::V2f, "flightVelocityRange", "atLeast=0 ordered=1")
        .bind<&Settings::windForceRange>(PropertyType::V2f, "windForceRange", "atLeast=0 ordered=1");
    rows.objectTable()
        .readOnly<&WindSound::getFlightVolume>(PropertyType::f32, "flightVolume", "")
        .readOnly<&WindSound::getAmbientVolume>(PropertyType::f32, "ambientVolume", "");
}

// Range (5, 100) maps 52.5 to 0.5, 3 to 0 and 200 to 1. The reversed range (100, 5) maps 52.5 to
// (52.5 - 100) / (5 - 100) = 0.5, and 150 to 0.
float WindSound::mapToRange(float x, glm::vec2 range)
{
    const float lo = range.x;
    const float hi = range.y;
    // An equal range returns 1 before reaching the division, which would divide by zero.
    if (lo == hi)
        return 1.0f;
    if (lo < hi) {
        if (x <= lo)
            return 0.0f;
        if (x >= hi)
            return 1.0f;
    } else {
        if (x >= lo)
            return 0.0f;
        if (x <= hi)
            return 1.0f;
    }
    return (x - lo) / (hi - lo);
}

void WindSound::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    SoundManager* sounds = Singleton<SoundManager>::instance();
    if (stage == INIT_ALLOCATED) {
        m_flightVolume = m_ambientVolume = 0.0f;
        m_body = nullptr;
        m_carriedByWind = nullptr;
        // A reused slot may still hold the voices of its last level.
        m_flightChannel.stop();
        m_ambientChannel.stop();
        if (Sound* flight = sounds->get(FixedSymbolize("windLoopFlight")))
            flight->play(&m_flightChannel, true);
        if (Sound* ambient = sounds->get(FixedSymbolize("windLoopAmbient")))
            ambient->play(&m_ambientChannel, true);
        // Both channels get volume 0, no positioning and Priority, whether or not their sound was
        // found.
        for (SoundChannel* channel : {&m_flightChannel, &m_ambientChannel}) {
            channel->setVolume(0.0f);
            channel->setPositioned(false);
            channel->setPriority(Priority);
        }
        const char* group = FixedSymbolize("environment");
        sounds->addToChannelGroup(m_flightChannel, group);
        sounds->addToChannelGroup(m_ambientChannel, group);
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_body = owner->getComponent<Box2dBody>();
        m_carriedByWind = owner->getComponent<CarriedByWind>();
        // If either component is missing, both pointers are cleared, so update and both water
        // handlers return at once.
        if (!m_body || !m_carriedByWind) {
            // The message names the missing component; when both are missing it names Box2dBody.
            VRN_COMPONENT_LOG(Error, "the node has no %s; the wind stays silent",
                              m_body ? "CarriedByWind" : "Box2dBody");
            m_body = nullptr;
            m_carriedByWind = nullptr;
        } else if (!m_connected) {
            m_connected = true;
            const char* path = NodeEvents::ownerPath(*this);
            NodeEvents::connect<WindSound, &WindSound::onWaterEntered>(this, path, LifeEvents::waterEntered);
            NodeEvents::connect<WindSound, &WindSound::onWaterLeft>(this, path, LifeEvents::waterLeft);
        }
    } else if (stage == INIT_LEVEL_STARTED) {
        m_flightChannel.setPaused(false);
        m_ambientChannel.setPaused(false);
    }
}

void WindSound::deInit()
{
    // A component in a reused pool slot has the same address.
    if (m_connected)
        NodeEvents::disconnectAll(this);
    m_connected = false;
    m_body = nullptr;
    m_carriedByWind = nullptr;
    Component::deInit();
    Singleton<SoundManager>::instance()->setLowpassActive(false);
}

void WindSound::update(UpdateStage)
{
    if (!m_body || !m_carriedByWind)
        return;
    const glm::vec2 v = m_body->velocity();
    const float flight = mapToRange(std::sqrt(v.x * v.x + v.y * v.y), m_settings.flightVelocityRange);
    const glm::vec2 wind = m_carriedByWind->appliedForce();
    const float ambient = mapToRange(std::sqrt(wind.x * wind.x + wind.y * wind.y), m_settings.windForceRange);
    // m is the largest change allowed this frame. With VolumeRate 2 and a 0.016 s frame it is
    // 0.032, so rising from 0 to 1 takes about 31 frames, half a second.
    const float m = VolumeRate * static_cast<float>(GameClock::get()->frameTime());
    // The inner clamp limits the step toward the target; the outer one keeps the volume within 0
    // to 1.
    m_flightVolume = std::clamp(m_flightVolume + std::clamp(flight - m_flightVolume, -m, m), 0.0f, 1.0f);
    m_ambientVolume = std::clamp(m_ambientVolume + std::clamp(ambient - m_ambientVolume, -m, m), 0.0f, 1.0f);
    m_flightChannel.setVolume(m_flightVolume);
    m_ambientChannel.setVolume(m_ambientVolume);
}

void WindSound::onWaterEntered(void*)
{
    if (!m_body)
        return;
    setActive(false);
    // The volumes drop to 0 at once instead of easing.
    m_flightVolume = m_ambientVolume = 0.0f;
    m_flightChannel.setVolume(0.0f);
    m_ambientChannel.setVolume(0.0f);
    SoundManager* sounds = Singleton<SoundManager>::instance();
    // The cutoff is set open before the filter is switched on. The EaseOut action then sweeps it
    // from OpenCutoff to MuffledCutoff over MuffleDuration.
    sounds->setLowpassCutoff(OpenCutoff);
    sounds->setLowpassActive(true);
    Singleton<ActionManager>::instance()->runAction(
        new Actions::EaseOut(new Actions::FadeLowpassCutoff(MuffleDuration, OpenCutoff, MuffledCutoff), EaseRate));
}

void WindSound::onWaterLeft(void*)
{
    if (!m_body)
        return;
    setActive(true);
    // The sequence reopens the cutoff over OpenDuration and then turns the low-pass off. The
    // volumes were left at 0, so they climb back from there at VolumeRate.
    Singleton<ActionManager>::instance()->runSequence(
        new Actions::EaseIn(new Actions::FadeLowpassCutoff(OpenDuration, MuffledCutoff, OpenCutoff), EaseRate),
        new Actions::ActivateLowpass(false), nullptr);
}

} // namespace VarnelGames
