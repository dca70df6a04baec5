#pragma once
// Two wind loops for a flying body: the rush of its own flight, loud with its
// speed, and the ambient wind, loud with the wind force its CarriedByWind
// measured. Both volumes follow their targets at a bounded rate. Diving into
// water silences them at once and muffles the whole mix with the master
// low-pass; surfacing opens the filter again and lets the loops fade back.
// It counts no volumes: every entry sweeps down, the first exit opens.
#include "audio/Sound.h"
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class CarriedByWind;

class WindSound : public VRN::Component {
    VRN_COMPONENT(WindSound)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        glm::vec2 flightVelocityRange{5.0f, 100.0f};
        glm::vec2 windForceRange{1.0f, 10.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    // Volume change per second of game time at most.
    static constexpr float VolumeRate = 2.0f;
    static constexpr float OpenCutoff = 44100.0f;
    static constexpr float MuffledCutoff = 500.0f;
    static constexpr float MuffleDuration = 0.25f;
    static constexpr float OpenDuration = 0.5f;
    static constexpr unsigned char Priority = 20;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    float getFlightVolume() const { return m_flightVolume; }
    float getAmbientVolume() const { return m_ambientVolume; }
    const VRN::SoundChannel& flightChannel() const { return m_flightChannel; }
    const VRN::SoundChannel& ambientChannel() const { return m_ambientChannel; }

    // x into (lo, hi) as 0 to 1; lo > hi maps downwards, lo = hi gives 1.
    static float mapToRange(float x, glm::vec2 range);

    void onWaterEntered(void*);
    void onWaterLeft(void*);
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    float m_flightVolume = 0.0f;
    float m_ambientVolume = 0.0f;
    VRN::SoundChannel m_flightChannel;
    VRN::SoundChannel m_ambientChannel;
    VRN::Box2dBody* m_body = nullptr;
    CarriedByWind* m_carriedByWind = nullptr;
    bool m_connected = false;
};

} // namespace VarnelGames
