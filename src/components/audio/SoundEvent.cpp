#include "components/audio/SoundEvent.h"

#include "audio/SoundManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "utils/Enum.h"

#include <cstdlib>
#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(SoundEvent, "", UPDATE_NONE)

namespace {

// Below this an offset counts as none.
constexpr double ZERO_TOLERANCE = 1e-6;

std::string ownerPath(const Component& component)
{
    const char* path = component.owner ? component.owner->pathName() : nullptr;
    return path ? path : "";
}

} // namespace

SoundEvent::Def::Def()
    : sound(Symbols::defaultSound)
{
}

void SoundEvent::staticInitialise()
{
    new Enum("SoundType", PropertyType::SoundType,
        {{NONE, "none"}, {ENVIRONMENT, "environment"}, {POSITIONAL, "positional"}, {MUSIC, "music"}, {MENU, "menu"}});
    PropertyTable<SoundEvent>("SoundEvent")
        .readWrite<&SoundEvent::sound, &SoundEvent::setSound>(PropertyType::symbol, "sound", Symbols::defaultSound)
        .readWrite<&SoundEvent::playEvent, &SoundEvent::setPlayEvent>(PropertyType::symbol, "playEvent", nullptr)
        .readWrite<&SoundEvent::stopEvent, &SoundEvent::setStopEvent>(PropertyType::symbol, "stopEvent", nullptr)
        .readWrite<&SoundEvent::volume, &SoundEvent::setVolume>(PropertyType::f32, "volume", 1.0f, "min=0 max=1 step=0.05")
        .readWrite<&SoundEvent::pan, &SoundEvent::setPan>(PropertyType::f32, "pan", 0.0f, "min=-1 max=1 step=0.1")
        .readWrite<&SoundEvent::pitch, &SoundEvent::setPitch>(PropertyType::f32, "pitch", 1.0f, "min=0 max=10 step=0.1")
        .member(&SoundEvent::m_variations, PropertyType::V3f, "variations", glm::vec3(0.0f))
        .member(&SoundEvent::m_offsetRange, PropertyType::V2f, "offsetRange", glm::vec2(0.0f))
        .readWrite<&SoundEvent::soundType, &SoundEvent::setSoundType>(PropertyType::SoundType, "soundType", ENVIRONMENT)
        .member(&SoundEvent::m_distances, PropertyType::V2f, "distances", glm::vec2(5.0f, 150.0f))
        .member(&SoundEvent::m_priority, PropertyType::u8, "priority", uint8_t(128))
        .member(&SoundEvent::m_singleInstance, PropertyType::boolType, "singleInstance", false)
        .callback<&SoundEvent::playCallback>("play")
        .callback<&SoundEvent::stop>("stop")
        .callback<&SoundEvent::stopLoop>("stopLoop");
}

void SoundEvent::addDefProperties()
{
    PropertyTable<Def>("SoundEvent::Def")
        .member(&Def::sound, PropertyType::symbol, "sound", Symbols::defaultSound)
        .member(&Def::playEvent, PropertyType::symbol, "playEvent", nullptr)
        .member(&Def::stopEvent, PropertyType::symbol, "stopEvent", nullptr)
        .member(&Def::volume, PropertyType::f32, "volume", 1.0f, "min=0 max=1 step=0.05")
        .member(&Def::pan, PropertyType::f32, "pan", 0.0f, "min=-1 max=1 step=0.1")
        .member(&Def::pitch, PropertyType::f32, "pitch", 1.0f, "min=0 max=10 step=0.1")
        .member(&Def::variations, PropertyType::V3f, "variations", glm::vec3(0.0f))
        .member(&Def::offsetRange, PropertyType::V2f, "offsetRange", glm::vec2(0.0f))
        .member(&Def::soundType, PropertyType::SoundType, "soundType", int32_t(ENVIRONMENT))
        .member(&Def::distances, PropertyType::V2f, "distances", glm::vec2(5.0f, 150.0f))
        .member(&Def::priority, PropertyType::u8, "priority", uint8_t(128))
        .member(&Def::singleInstance, PropertyType::boolType, "singleInstance", false);
}

void SoundEvent::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_channelGroup = nullptr;
        m_playEvent = nullptr;
        m_stopEvent = nullptr;
        m_playConnected = nullptr;
        m_stopConnected = nullptr;
        m_positional = false;
        m_playCount = 0;
        return;
    }
    if (stage == INIT_TREE_BUILT) {
        // The node's final path: connect again and name the positional group.
        setPlayEvent(m_playEvent);
        setStopEvent(m_stopEvent);
        setSoundType(m_soundType);
    }
}

void SoundEvent::deInit()
{
    Component::deInit();
    stop();
    // A single-instance voice still counted would outlive the component.
    m_voice.stop();
    m_playCount = 0;
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    m_playConnected = nullptr;
    m_stopConnected = nullptr;
}

void SoundEvent::fromDef(const Component::Def* def, bool callInit)
{
    Component::fromDef(def, false);
    const Def* own = static_cast<const Def*>(def);
    setSound(own->sound);
    setPlayEvent(own->playEvent);
    setStopEvent(own->stopEvent);
    setVolume(own->volume);
    setPan(own->pan);
    setPitch(own->pitch);
    m_variations = own->variations;
    m_offsetRange = own->offsetRange;
    setSoundType(own->soundType);
    m_distances = own->distances;
    m_priority = own->priority;
    m_singleInstance = own->singleInstance;
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void SoundEvent::toDef(Component::Def* def)
{
    Component::toDef(def);
    Def* own = static_cast<Def*>(def);
    own->sound = m_soundName;
    own->playEvent = m_playEvent;
    own->stopEvent = m_stopEvent;
    own->volume = m_volume;
    own->pan = m_pan;
    own->pitch = m_pitch;
    own->variations = m_variations;
    own->offsetRange = m_offsetRange;
    own->soundType = m_soundType;
    own->distances = m_distances;
    own->priority = m_priority;
    own->singleInstance = m_singleInstance;
}

void SoundEvent::play(float volumeScale)
{
    if (m_voice.isPlaying())
        return;
    if (m_singleInstance && m_playCount != 0) {
        ++m_playCount;
        return;
    }
    if (m_sound)
        m_sound->play(&m_voice, true);
    m_voice.setVolume(m_volume * volumeScale);
    m_voice.setPitch(m_pitch);
    // The event's pan reaches new voices too, not only live ones.
    m_voice.setPan(m_pan);
    m_voice.setPositioned(m_positional);
    const double r = double(std::rand()) / 2147483647.0;
    const float offset = float(double(m_offsetRange.x) + double(m_offsetRange.y - m_offsetRange.x) * r);
    if (offset > ZERO_TOLERANCE)
        m_voice.setPosition(offset);
    if (m_positional)
        m_voice.setDistances(m_distances.x, m_distances.y);
    m_voice.setPriority(m_priority);
    Singleton<SoundManager>::instance()->addToChannelGroup(m_voice, m_channelGroup);
    m_voice.setPaused(false);
    ++m_playCount;
}

void SoundEvent::stop()
{
    --m_playCount;
    if (!m_singleInstance || m_playCount <= 0)
        m_voice.stop();
}

void SoundEvent::stopLoop()
{
    m_voice.setLoopCount(0);
}

void SoundEvent::setSound(const char* name)
{
    m_soundName = name;
    if (Sound* sound = Singleton<SoundManager>::instance()->get(name))
        m_sound = sound;
}

void SoundEvent::connect(const char*& connected, const char* name, bool play)
{
    EventManager* events = Singleton<EventManager>::instance();
    if (connected) {
        if (EventSignal* old = events->getEvent(connected))
            old->disconnect(this);
        connected = nullptr;
    }
    if (!name || !*name)
        return;
    const std::string path = ownerPath(*this);
    EventSignal* signal = events->getEvent(path.c_str(), name);
    if (!signal)
        return;
    if (play)
        signal->connectMethod<SoundEvent, &SoundEvent::onPlay>(this);
    else
        signal->connectMethod<SoundEvent, &SoundEvent::onStop>(this);
    connected = Symbolize((path + "." + name).c_str());
}

void SoundEvent::setPlayEvent(const char* name)
{
    m_playEvent = name;
    connect(m_playConnected, name, true);
}

void SoundEvent::setStopEvent(const char* name)
{
    m_stopEvent = name;
    connect(m_stopConnected, name, false);
}

void SoundEvent::setVolume(float volume)
{
    m_volume = volume;
    m_voice.setVolume(volume);
}

void SoundEvent::setPan(float pan)
{
    m_pan = pan;
    m_voice.setPan(pan);
}

void SoundEvent::setPitch(float pitch)
{
    m_pitch = pitch;
    m_voice.setPitch(pitch);
}

void SoundEvent::setSoundType(int32_t type)
{
    m_positional = false;
    m_soundType = type;
    if (type == POSITIONAL) {
        m_channelGroup = Symbolize((ownerPath(*this) + ".positional").c_str());
        m_positional = true;
    } else if (type == NONE) {
        m_channelGroup = FixedSymbolize("master");
    } else {
        const Enum* labels = Enum::find(PropertyType::SoundType);
        m_channelGroup = labels ? labels->getLabel(uint32_t(type)) : nullptr;
    }
}

} // namespace VRN
