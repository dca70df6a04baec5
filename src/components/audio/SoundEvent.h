#pragma once
// Plays one sound resource for level data: when one of two named events of
// its node arrives, through its callbacks, or when code calls play/stop. It
// keeps at most one voice; with "singleInstance" a play count lets several
// requesters share it, and the voice stops when the last one stops.
#include "audio/Sound.h"
#include "componentsystem/ComponentRegistration.h"
#include "core/Symbols.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace VRN {

class SoundEvent : public Component {
    VRN_COMPONENT(SoundEvent)
    static void staticInitialise();
public:
    // Labels of the enumeration "SoundType"; the type chooses the channel
    // group and whether the voice is positional.
    enum SoundType : int32_t { NONE = 0, ENVIRONMENT = 1, POSITIONAL = 2, MUSIC = 3, MENU = 4 };

    struct Settings {
        const char* sound = Symbols::defaultSound;
        const char* playEvent = nullptr;
        const char* stopEvent = nullptr;
        float volume = 1.0f;
        float pan = 0.0f;
        float pitch = 1.0f;
        // Each start varies volume, pitch and pan by up to these.
        glm::vec3 variations{0.0f};
        // Seconds into the sound a start begins, drawn from this range.
        glm::vec2 offsetRange{0.0f};
        int32_t soundType = ENVIRONMENT;
        // Nearest and farthest distance of a positional voice.
        glm::vec2 distances{5.0f, 150.0f};
        uint8_t priority = 128;
        bool singleInstance = false;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Stops the voice, counted or not: nothing of it outlives the component.
    void deInit() override;
    void update(UpdateStage) {}

    // Starts the voice at volume × scale unless it plays already; with
    // "singleInstance" and a count above 0 only counts.
    virtual void play(float volumeScale);
    // Lowers the count; stops the voice unless single-instance and still counted.
    void stop();
    // A looping voice ends after its current pass.
    void stopLoop();
    bool isPlaying() const { return m_voice.isPlaying(); }

    const char* sound() const { return m_settings.sound; }
    void setSound(const char* name);
    const char* playEvent() const { return m_settings.playEvent; }
    void setPlayEvent(const char* name);
    const char* stopEvent() const { return m_settings.stopEvent; }
    void setStopEvent(const char* name);
    float volume() const { return m_settings.volume; }
    void setVolume(float volume);
    float pan() const { return m_settings.pan; }
    void setPan(float pan);
    float pitch() const { return m_settings.pitch; }
    void setPitch(float pitch);
    int32_t soundType() const { return m_settings.soundType; }
    void setSoundType(int32_t type);

    void onPlay(void*) { play(1.0f); }
    void onStop(void*) { stop(); }
    void playCallback() { play(1.0f); }

    const SoundChannel& voice() const { return m_voice; }
    const char* channelGroup() const { return m_channelGroup; }
    bool positional() const { return m_positional; }
    int32_t playCount() const { return m_playCount; }
    Sound* resolvedSound() const { return m_sound; }

    const Settings& settings() const { return m_settings; }

protected:
    // The sound the next started voice plays (a multiplexer's pick).
    void useSound(Sound* sound) { m_sound = sound; }

private:
    Settings m_settings;
    SoundChannel m_voice;
    Sound* m_sound = nullptr; // owned by the sound manager
    // Full names of the node events connected to, for leaving them.
    const char* m_playConnected = nullptr;
    const char* m_stopConnected = nullptr;
    const char* m_channelGroup = nullptr;
    bool m_positional = false;
    int32_t m_playCount = 0;
};

} // namespace VRN
