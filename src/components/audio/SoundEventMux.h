#pragma once
// A sound event that picks one sound of a pool at random for every play, so
// that repeated events (footsteps, wing beats, impacts) do not sound alike.
// Everything else is the sound event's.
#include "components/audio/SoundEvent.h"

#include <vector>

namespace VRN {

class SoundEventMux : public SoundEvent {
    VRN_COMPONENT(SoundEventMux)
public:
    struct Settings {
        // Written as names separated by commas.
        std::vector<const char*> soundPool;
    };
    struct Def : SoundEvent::Def, Settings {};

    // Room for a few sounds, made with the slot's object.
    SoundEventMux()
    {
        m_settings.soundPool.reserve(4);
        m_poolSounds.reserve(4);
    }

    void update(UpdateStage) {}

    // Draws rand() at every call, also when the sound event then starts no
    // voice; with an empty pool the event's own "sound" plays.
    void play(float volumeScale) override;

    std::vector<const char*> soundPool() const { return m_settings.soundPool; }
    // Resolves every name at once (an unknown one to "defaultSound", or none).
    void setSoundPool(const std::vector<const char*>& names);
    const std::vector<Sound*>& poolSounds() const { return m_poolSounds; }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    std::vector<Sound*> m_poolSounds; // owned by the sound manager
};

} // namespace VRN
