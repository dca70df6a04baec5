/*
 * Plays one sound on a single voice when a node event fires or level logic calls "play", and stops
 * it on another event or "stop". play applies volume, pitch, pan, the position flag, random
 * variations, a random start offset, distances and priority. It then puts the voice in the channel
 * group chosen by soundType and only then unpauses it. A play while the voice sounds is ignored.
 * Each play raises a count and each stop lowers it; with singleInstance a stop leaves the voice
 * running while the count stays above 0. The group is a positional one named after the owner's
 * path, the master group, or the soundType's label.
 */
#include "components/audio/SoundEvent.h"

#include "audio/SoundManager.h"
#include "components/NodeEvents.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "componentsystem/ComponentRows.h"
#include "utils/Enum.h"

#include <cstdlib>
#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(SoundEvent, Component, UPDATE_NONE)

namespace {

// Below this an offset counts as none.
constexpr double ZERO_TOLERANCE = 1e-6;

} // namespace

void SoundEvent::describe(ComponentRows<SoundEvent>& rows)
{
    using E = SoundEvent;
    rows.bind<&Def::sound, &E::sound, &E::setSound>(PropertyType::symbol, "sound")
        .bind<&Def::playEvent, &E::playEvent, &E::setPlayEvent>(PropertyType::symbol, "playEvent")
        .bind<&Def::stopEvent, &E::stopEvent, &E::setStopEvent>(PropertyType::symbol, "stopEvent")
        .bind<&Def::volume, &E::volume, &E::setVolume>(PropertyType::f32, "volume", "min=0 max=1 step=0.05")
        .bind<&Def::pan, &E::pan, &E::setPan>(PropertyType::f32, "pan", "min=-1 max=1 step=0.1")
        .bind<&Def::pitch, &E::pitch, &E::setPitch>(PropertyType::f32, "pitch", "min=0 max=10 step=0.1");
    rows.settings<&E::m_settings>()
        .bind<&Settings::variations>(PropertyType::V3f, "variations")
        .bind<&Settings::offsetRange>(PropertyType::V2f, "offsetRange");
    rows.bind<&Def::soundType, &E::soundType, &E::setSoundType>(PropertyType::SoundType, "soundType");
    rows.settings<&E::m_settings>()
        .bind<&Settings::distances>(PropertyType::V2f, "distances")
        .bind<&Settings::priority>(PropertyType::u8, "priority")
        .bind<&Settings::singleInstance>(PropertyType::boolType, "singleInstance");
    rows.objectTable()
        .callback<&SoundEvent::playCallback>("play")
        .callback<&SoundEvent::stop>("stop")
        .callback<&SoundEvent::stopLoop>("stopLoop");
}

void SoundEvent::staticInitialise()
{
    // setSoundType reads these same labels as channel group names for types other than none and
    // positional.
    new Enum("SoundType", PropertyType::SoundType,
        {{NONE, "none"}, {ENVIRONMENT, "environment"}, {POSITIONAL, "positional"}, {MUSIC, "music"}, {MENU, "menu"}});
}

void SoundEvent::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Cleared at allocation so the first event setters start from no connection.
        m_channelGroup = nullptr;
        m_settings.playEvent = nullptr;
        m_settings.stopEvent = nullptr;
        m_playConnected = nullptr;
        m_stopConnected = nullptr;
        m_positional = false;
        m_playCount = 0;
        return;
    }
    if (stage == INIT_TREE_BUILT) {
        // The node's final path: connect again and name the positional group.
        setPlayEvent(m_settings.playEvent);
        setStopEvent(m_settings.stopEvent);
        setSoundType(m_settings.soundType);
    }
}

void SoundEvent::deInit()
{
    Component::deInit();
    stop();
    // A single-instance voice still counted would outlive the component.
    m_voice.stop();
    m_playCount = 0;
    // Leaves every event this receiver joined; the names are forgotten with them.
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    m_playConnected = nullptr;
    m_stopConnected = nullptr;
}

void SoundEvent::play(float volumeScale)
{
    // A voice still sounding is not restarted, and the call is not counted.
    if (m_voice.isPlaying())
        return;
    // With singleInstance and the count above 0, a play only raises the count, so stops must match
    // it before the voice ends.
    if (m_settings.singleInstance && m_playCount != 0) {
        ++m_playCount;
        return;
    }
    if (m_sound)
        m_sound->play(&m_voice, true);
    // volumeScale applies only to this start; a later setVolume sets the plain value.
    m_voice.setVolume(m_settings.volume * volumeScale);
    m_voice.setPitch(m_settings.pitch);
    // The event's pan reaches new voices too, not only live ones.
    m_voice.setPan(m_settings.pan);
    m_voice.setPositioned(m_positional);
    // Each start varies around the event's own values.
    m_voice.vary(m_settings.variations.x, m_settings.variations.y, m_settings.variations.z);
    // r is rand divided by 2147483647; with r 0.25 and offsetRange (1, 3), offset is 1 + 2*0.25 =
    // 1.5.
    const double r = double(std::rand()) / 2147483647.0;
    const glm::vec2 range = m_settings.offsetRange;
    const float offset = float(double(range.x) + double(range.y - range.x) * r);
    // Offsets at or below 1e-6, negative ones included, leave the start position alone.
    if (offset > ZERO_TOLERANCE)
        m_voice.setPosition(offset);
    if (m_positional)
        m_voice.setDistances(m_settings.distances.x, m_settings.distances.y);
    m_voice.setPriority(m_settings.priority);
    // The voice joins its group while still paused, before being heard.
    Singleton<SoundManager>::instance()->addToChannelGroup(m_voice, m_channelGroup);
    m_voice.setPaused(false);
    ++m_playCount;
}

void SoundEvent::stop()
{
    // The count can go below 0 when stop runs more often than play; without singleInstance every
    // stop ends the voice.
    --m_playCount;
    if (!m_settings.singleInstance || m_playCount <= 0)
        m_voice.stop();
}

void SoundEvent::stopLoop()
{
    m_voice.setLoopCount(0);
}

void SoundEvent::setSound(const char* name)
{
    m_settings.sound = name;
    // A name the manager returns no sound for changes the stored name but keeps the previous
    // sound.
    if (Sound* sound = Singleton<SoundManager>::instance()->getFor({this, "sound"}, name))
        m_sound = sound;
}

void SoundEvent::setPlayEvent(const char* name)
{
    m_settings.playEvent = name;
    NodeEvents::rejoin<SoundEvent, &SoundEvent::onPlay>(this, m_playConnected, name);
}

void SoundEvent::setStopEvent(const char* name)
{
    m_settings.stopEvent = name;
    NodeEvents::rejoin<SoundEvent, &SoundEvent::onStop>(this, m_stopConnected, name);
}

void SoundEvent::setVolume(float volume)
{
    m_settings.volume = volume;
    // Reaches a sounding voice at once, without the volumeScale of its play.
    m_voice.setVolume(volume);
}

void SoundEvent::setPan(float pan)
{
    m_settings.pan = pan;
    m_voice.setPan(pan);
}

void SoundEvent::setPitch(float pitch)
{
    m_settings.pitch = pitch;
    m_voice.setPitch(pitch);
}

void SoundEvent::setSoundType(int32_t type)
{
    m_positional = false;
    m_settings.soundType = type;
    if (type == POSITIONAL) {
        // The owner's path plus ".positional" names the group, so the node's positional voices
        // share one group.
        m_channelGroup = Symbolize((std::string(NodeEvents::ownerPath(*this)) + ".positional").c_str());
        m_positional = true;
    } else if (type == NONE) {
        m_channelGroup = FixedSymbolize("master");
    } else {
        const Enum* labels = Enum::find(PropertyType::SoundType);
        // Other types use their label as group name; without the registered enum the group is
        // null.
        m_channelGroup = labels ? labels->getLabel(uint32_t(type)) : nullptr;
    }
}

} // namespace VRN
