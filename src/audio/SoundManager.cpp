/*
 * Owns the audio system and what is made in it: named channel groups under the mixer's master
 * group, three master effects, and the listener. init builds these once and publishes the system
 * through the static s_mixer so SoundChannel handles can find their voices. stop releases only the
 * groups registered as not persistent. shutdown and the destructor unload every sound before
 * closing the system. The file also converts between mixer samples and seconds, turns gains into
 * millibels for the reverb, and loads sounds from level XML records.
 */
#include "audio/SoundManager.h"

#include "core/ConfigurationManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReference.h"
#include "platform/Logger.h"
#include "platform/sound/Audio.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <string>

namespace VRN {

namespace {

constexpr unsigned MAX_VOICES = 1000;
// Given to the low-pass at init, so enabling the filter without setting a cutoff starts at 22000
// Hz.
constexpr float LOWPASS_OPEN_HZ = 22000.0f;

} // namespace

// Level files request these as <sound> elements.
VRN_REGISTER_RESOURCE_KIND(SoundManager, "sound", "sounds/")

SoundManager::SoundManager()
    : m_sampleRate(Audio::System::DEFAULT_RATE)
{
    defaultName = FixedSymbolize("defaultSound");
}

SoundManager::~SoundManager()
{
    // Sounds release their data through the system, so they are unloaded while it still exists.
    unloadAll();
    closeSystem();
}

void SoundManager::registerProperties()
{
    if (Singleton<PropertyManager>::instance()->get(FixedSymbolize("SoundManager.listenerDistance")))
        return;
    PropertyTable<SoundManager>("SoundManager")
        .readWrite<&SoundManager::listenerDistance, &SoundManager::setListenerDistance>(
            PropertyType::f32, "listenerDistance", 10.0f, "");
}

void SoundManager::setOutput(std::unique_ptr<Audio::Output> output)
{
    m_pendingOutput = std::move(output);
}

void SoundManager::init()
{
    defaultName = FixedSymbolize("defaultSound");
    if (m_system)
        return;
    m_system = std::make_unique<Audio::System>();
    // Moved into the system, so an init after shutdown uses the platform's output unless setOutput
    // is called again.
    if (m_pendingOutput)
        m_system->setOutput(std::move(m_pendingOutput));
    m_system->init(MAX_VOICES);
    // Published for SoundChannel::voice, which resolves ids without a manager instance.
    s_mixer = m_system.get();
    m_sampleRate = m_system->sampleRate();
    m_libraryMaster = m_system->masterGroup();

    // master comes first because the later groups look it up as their parent; with no parent it
    // hangs under the mixer's own master.
    registerChannelGroup(FixedSymbolize("master"), nullptr, true);
    const char* master = FixedSymbolize("master");
    registerChannelGroup(FixedSymbolize("menu"), master, true);
    registerChannelGroup(FixedSymbolize("music"), master, true);
    registerChannelGroup(FixedSymbolize("environment"), master, true);

    const Audio::EffectType types[EFFECT_COUNT] = {
        Audio::EffectType::LowPass, Audio::EffectType::Reverb, Audio::EffectType::PitchShift};
    // Each effect is created in the order of the Effect enumeration, so its value works as the
    // slot. Each starts bypassed and joins the master chain, and only the low-pass gets a starting
    // parameter.
    for (unsigned i = 0; i < EFFECT_COUNT; ++i) {
        m_effects[i] = m_system->createEffect(types[i]);
        m_effects[i]->setBypass(true);
        if (i == LOWPASS)
            m_effects[i]->setParameter(0, LOWPASS_OPEN_HZ);
        m_system->addMasterEffect(m_effects[i]);
    }

    m_listenerDistance = 10.0f;
    registerProperties();
    // Bound once: binding again would push the bound entry's empty text.
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    const ConfigurationManager::Entry* entry = config->getEntry("listenerDistance", "sound");
    if (!entry || !entry->property || entry->property->object != this)
        config->addConfigurationProperty("listenerDistance", "SoundManager.listenerDistance", this, "sound", true, true);
    m_system->setListenerOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    // The listener faces +z with +y up and sits listenerDistance above the 2D plane, at the
    // position given before init or at (0, 0).
    m_system->setListenerPosition({m_listenerPosition.x, m_listenerPosition.y, m_listenerDistance});
}

void SoundManager::update()
{
    if (m_system)
        m_system->update();
}

void SoundManager::stop()
{
    if (!m_system)
        return;
    m_libraryMaster->stop();
    for (Audio::Group* group : m_transientGroups) {
        // The group's user data is its name pointer, set in registerChannelGroup, which is exactly
        // the map key.
        m_groups.erase(static_cast<const char*>(group->userData()));
        m_system->releaseGroup(group);
    }
    m_transientGroups.clear();
}

void SoundManager::shutdown()
{
    unloadAll();
    closeSystem();
}

void SoundManager::closeSystem()
{
    if (!m_system)
        return;
    for (Audio::Effect*& effect : m_effects) {
        // Effects are released before the system closes, and the slots are nulled so effect() and
        // the setters find nothing after shutdown.
        m_system->releaseEffect(effect);
        effect = nullptr;
    }
    m_system->close();
    m_system.reset();
    s_mixer = nullptr;
    m_libraryMaster = nullptr;
    m_groups.clear();
    m_transientGroups.clear();
}

void SoundManager::registerChannelGroup(const char* name, const char* parent, bool persistent)
{
    if (!m_system || !name)
        return;
    Audio::Group* parentGroup = parent ? getChannelGroup(parent) : m_libraryMaster;
    // A name already present keeps its first group and its persistence.
    if (m_groups.count(name))
        return;
    Audio::Group* group = m_system->createGroup(name);
    m_groups[name] = group;
    // A parent that is not registered leaves the group under the mixer's master.
    if (parentGroup)
        parentGroup->addGroup(group);
    // Stored so that stop can find the map entry from the group alone.
    group->setUserData(const_cast<char*>(name));
    if (!persistent)
        m_transientGroups.push_back(group);
}

Audio::Group* SoundManager::getChannelGroup(const char* name) const
{
    // The map compares pointers, not text: a name with the same characters at another address is
    // not found.
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second;
}

void SoundManager::addToChannelGroup(SoundChannel& channel, const char* name)
{
    channel.voice().setGroup(getChannelGroup(name));
}

void SoundManager::set2DAttributes(glm::vec2 position, glm::vec2 /*velocity*/, const char* name)
{
    if (Audio::Group* group = getChannelGroup(name))
        group->override3DPosition({position.x, position.y, 0.0f});
}

void SoundManager::setVolume(float volume)
{
    if (m_libraryMaster)
        m_libraryMaster->setVolume(volume);
}

float SoundManager::getVolume() const
{
    return m_libraryMaster ? m_libraryMaster->volume() : 0.0f;
}

void SoundManager::setListenerPosition(glm::vec2 position, glm::vec2 /*velocity*/, unsigned index)
{
    // Only listener 0 is kept; other indices are ignored.
    if (index != 0)
        return;
    m_listenerPosition = position;
    // Without a system the position is only remembered, and init applies it.
    if (m_system)
        m_system->setListenerPosition({position.x, position.y, m_listenerDistance});
}

void SoundManager::setListenerOrientation(glm::vec3 forward, glm::vec3 up, unsigned index)
{
    if (m_system && index == 0)
        m_system->setListenerOrientation(forward, up);
}

float SoundManager::levelMillibels(float gain)
{
    // The natural log is scaled by 1000: gain 0.5 gives about -693 mB, gain 1 gives 0, and 0 or
    // below gives -10000.
    return gain > 0.0f ? 1000.0f * std::log(gain) : -10000.0f;
}

float SoundManager::wetMillibels(float gain)
{
    // Above unity the wet level grows linearly: gain 1.5 gives 1000 mB.
    if (gain >= 1.0f)
        return (gain - 1.0f) * 2000.0f;
    return levelMillibels(gain);
}

void SoundManager::setDSPEffect(Effect which, unsigned index, float value)
{
    if (Audio::Effect* e = effect(which))
        e->setParameter(index, value);
}

void SoundManager::setLowpassActive(bool active)
{
    // Active means the bypass is off.
    if (m_effects[LOWPASS])
        m_effects[LOWPASS]->setBypass(!active);
}

void SoundManager::setLowpassCutoff(float hz)
{
    setDSPEffect(LOWPASS, 0, hz);
}

float SoundManager::getLowpassCutoff() const
{
    return m_effects[LOWPASS] ? m_effects[LOWPASS]->parameter(0) : 0.0f;
}

void SoundManager::setPitchshiftActive(bool active)
{
    if (m_effects[PITCHSHIFT])
        m_effects[PITCHSHIFT]->setBypass(!active);
}

void SoundManager::setPitchshiftPitch(float ratio)
{
    setDSPEffect(PITCHSHIFT, 0, ratio);
}

void SoundManager::setReverbActive(bool active)
{
    if (m_effects[REVERB])
        m_effects[REVERB]->setBypass(!active);
}

void SoundManager::setReverbDryMix(float gain)
{
    setDSPEffect(REVERB, Audio::REVERB_DRY, levelMillibels(gain));
}

void SoundManager::setReverbRoom(float gain)
{
    setDSPEffect(REVERB, Audio::REVERB_ROOM, levelMillibels(gain));
}

void SoundManager::setReverbRoomHF(float gain)
{
    setDSPEffect(REVERB, Audio::REVERB_ROOM_HF, levelMillibels(gain));
}

void SoundManager::setReverbRoomLF(float gain)
{
    setDSPEffect(REVERB, Audio::REVERB_ROOM_LF, levelMillibels(gain));
}

void SoundManager::setReverbWetMix(float gain)
{
    setDSPEffect(REVERB, Audio::REVERB_LEVEL, wetMillibels(gain));
}

void SoundManager::setReverbDecayTime(float seconds)
{
    setDSPEffect(REVERB, Audio::REVERB_DECAY, seconds);
}

void SoundManager::setReverbDelay(float seconds)
{
    setDSPEffect(REVERB, Audio::REVERB_DELAY, seconds);
}

void SoundManager::setReverbDiffusion(float fraction)
{
    // Fractions go in as percent: 0.7 becomes 70.
    setDSPEffect(REVERB, Audio::REVERB_DIFFUSION, fraction * 100.0f);
}

void SoundManager::setReverbDensity(float fraction)
{
    setDSPEffect(REVERB, Audio::REVERB_DENSITY, fraction * 100.0f);
}

uint64_t SoundManager::getDSPClock() const
{
    return m_system ? m_system->clock() : 0;
}

float SoundManager::samplesInTime(uint64_t clock, bool relative) const
{
    const double rate = double(m_sampleRate);
    if (!relative)
        return float(double(clock) / rate);
    const uint64_t now = getDSPClock();
    // The difference is taken in unsigned order before the sign is applied, so a passed clock
    // never wraps. At 48000 Hz, now 96000 and clock 72000 give -0.5 s.
    if (now > clock)
        return float(-double(now - clock) / rate);
    return float(double(clock - now) / rate);
}

uint64_t SoundManager::timeInSamples(float seconds, bool relative) const
{
    // Rounded to the nearest sample for positive times: 0.5 s at 48000 Hz gives 24000.5, which is
    // kept as 24000.
    const float samples = float(m_sampleRate) * seconds + 0.5f;
    if (!std::isfinite(samples))
        return relative ? getDSPClock() : 0;
    if (!relative)
        return samples <= 0.0f ? 0 : uint64_t(samples);
    // Through int64_t a negative time moves back from now: -0.5 s at 48000 Hz gives -23999.5,
    // which is kept as -23999.
    return getDSPClock() + uint64_t(int64_t(samples));
}

Sound::Def* SoundManager::createDefFromXml(const TiXmlElement* element, const char* folder)
{
    if (!element)
        return nullptr;
    auto* def = new Sound::Def();
    if (const char* file = element->Attribute("filename")) {
        // The path is resolved against the scope's sound folder. When that fails the whole record
        // is dropped and null is returned; without the attribute the filename stays null.
        def->filename = ResourceKinds::filePath(element, "filename", folder, file);
        if (!def->filename) {
            delete def;
            return nullptr;
        }
    }
    if (const char* loop = element->Attribute("loop"))
        def->loop = std::strcmp(loop, "true") == 0;
    if (const char* stream = element->Attribute("stream"))
        def->stream = std::strcmp(stream, "true") == 0;
    return def;
}

bool SoundManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char* folder)
{
    return fileRequest(createDefFromXml(element, folder), name, scope);
}

Sound* SoundManager::load(const char* name, const Sound::Def* def)
{
    // A sound that is already loaded is returned as it is, and the new record is ignored.
    if (Sound* loaded = getIfLoaded(name))
        return loaded;
    auto* sound = new Sound(m_system.get());
    if (def) {
        sound->filename = def->filename;
        sound->loop = def->loop;
        sound->stream = def->stream;
    }
    // A failed load is still registered under its name, so requests find it and playing it uses
    // the default sound. The warning is skipped when there is no system.
    if (!sound->loadFromFile(sound->filename) && m_system)
        VRN_LOG(Warning, "Sound \"%s\": cannot open or decode \"%s\"; %s", name ? name : "",
            sound->filename ? sound->filename : "",
            name == defaultName ? "it plays nothing" : "\"defaultSound\" plays in its place");
    return registerResource(name, sound);
}

} // namespace VRN
