#pragma once
// The sound service: the mixer, its named channel groups, the three master
// effects, the listener, the sample-clock conversions, and the sounds that
// levels request by name.
#include "audio/Sound.h"
#include "core/ResourceManager.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TiXmlElement;

namespace VRN {

namespace Audio {
class Effect;
class Group;
class Output;
} // namespace Audio

class SoundManager : public ResourceManager<Sound> {
public:
    enum Effect { LOWPASS, REVERB, PITCHSHIFT, EFFECT_COUNT };

    SoundManager();
    ~SoundManager() override;

    // The output the next init mixes into; without one init takes the
    // platform's (the device, or silence in real time when there is none).
    void setOutput(std::unique_ptr<Audio::Output> output);
    // Makes the mixer, the groups, the effects and the listener; registers
    // "SoundManager.listenerDistance" and binds it to the group "sound".
    // Calling it again while running does nothing.
    void init();
    bool initialised() const { return m_system != nullptr; }
    // Delivers voice ends: channels whose voice ended are emptied here.
    void update();
    // Stops every voice and releases the groups registered as not persistent.
    void stop();
    // Unloads every sound, releases the effects and closes the mixer.
    void shutdown() override;

    // The running mixer, or null; for the layer's handles.
    Audio::System* system() const { return m_system.get(); }
    static Audio::System* mixer() { return s_mixer; }
    // Hz; never 0, also before init and without a device.
    unsigned sampleRate() const { return m_sampleRate; }

    // A second registration of a name keeps the first group.
    void registerChannelGroup(const char* name, const char* parent, bool persistent);
    Audio::Group* getChannelGroup(const char* name) const;
    // An unregistered name puts the voice in the mixer's own master group.
    void addToChannelGroup(SoundChannel& channel, const char* name);
    // Places every voice of the group at (x, y, 0); the velocity is not used.
    void set2DAttributes(glm::vec2 position, glm::vec2 velocity, const char* name);

    void setVolume(float volume);
    float getVolume() const;

    // The listener at (x, y, listenerDistance); velocities are not used.
    void setListenerPosition(glm::vec2 position, glm::vec2 velocity, unsigned index);
    void setListenerOrientation(glm::vec3 forward, glm::vec3 up, unsigned index);
    // The last position given to listener 0; (0, 0) before any.
    glm::vec2 listenerPosition() const { return m_listenerPosition; }
    float listenerDistance() const { return m_listenerDistance; }
    void setListenerDistance(float distance) { m_listenerDistance = distance; }

    void setLowpassActive(bool active);
    void setLowpassCutoff(float hz);
    float getLowpassCutoff() const;
    void setPitchshiftActive(bool active);
    void setPitchshiftPitch(float ratio);
    void setReverbActive(bool active);
    void setReverbDryMix(float gain);
    void setReverbRoom(float gain);
    void setReverbRoomHF(float gain);
    void setReverbRoomLF(float gain);
    void setReverbWetMix(float gain);
    void setReverbDecayTime(float seconds);
    void setReverbDelay(float seconds);
    void setReverbDiffusion(float fraction);
    void setReverbDensity(float fraction);
    void setDSPEffect(Effect effect, unsigned index, float value);
    // The effect in the mixer, for reading its state back; null before init.
    Audio::Effect* effect(Effect which) const { return which < EFFECT_COUNT ? m_effects[which] : nullptr; }

    // Millibels of a gain: 1000 ln g, -10000 for silence.
    static float levelMillibels(float gain);
    // Wet level: 2000 mB per unit above 1, else as levelMillibels.
    static float wetMillibels(float gain);

    // Samples mixed so far.
    uint64_t getDSPClock() const;
    // Seconds of a clock value; relative: from now (negative when passed).
    float samplesInTime(uint64_t clock, bool relative) const;
    // The clock value of a time; relative: from now.
    uint64_t timeInSamples(float seconds, bool relative) const;

    // A record from a "sound" element; `folder` is the scope's sound folder.
    // The caller owns it.
    Sound::Def* createDefFromXml(const TiXmlElement* element, const char* folder);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    Sound* load(const char* name, const Sound::Def* def) override;
    // A sound requested again keeps the flags it was loaded with.
    void reconfigure(const char* name, const Sound::Def* def) override {}

private:
    static void registerProperties();
    void closeSystem();

    static inline Audio::System* s_mixer = nullptr;

    std::unique_ptr<Audio::Output> m_pendingOutput;
    std::unique_ptr<Audio::System> m_system;
    Audio::Group* m_libraryMaster = nullptr;
    Audio::Effect* m_effects[EFFECT_COUNT] = {nullptr, nullptr, nullptr};
    unsigned m_sampleRate;
    float m_listenerDistance = 10.0f;
    glm::vec2 m_listenerPosition{0.0f, 0.0f};
    std::map<const char*, Audio::Group*> m_groups;
    std::vector<Audio::Group*> m_transientGroups;
};

} // namespace VRN
