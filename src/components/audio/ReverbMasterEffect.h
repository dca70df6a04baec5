#pragma once
// One set of values for the sound manager's master reverb, which level logic
// switches on and off through the callbacks "switchOn" and "switchOff". The
// reverb is shared: it stays active while any component is live, with the
// values pushed last by a live one.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VRN {

class ReverbMasterEffect : public Component {
    VRN_COMPONENT(ReverbMasterEffect)
public:
    struct Settings {
        float dryLevel = 1.0f;
        float wetLevel = 1.0f;
        float room = 0.0f;
        float decayTime = 1.0f;
        float delay = 0.04f;
        float diffusion = 1.0f;
        float density = 1.0f;
    };
    struct Def : Component::Def, Settings {};

    // Live components of every level; never reset.
    static inline uint32_t referenceCount = 0;

    void init(void* data, InitStage stage) override;
    // A live component switches itself off, so that it does not keep the
    // reverb on into later levels.
    void deInit() override;
    void update(UpdateStage) {}

    void switchOn() { setLive(true); }
    void switchOff() { setLive(false); }
    void setLive(bool on);
    bool live() const { return m_live; }
    // Hands all seven values to the sound manager.
    void useParameters();

    // Each setter also reaches the sound manager while the component is live.
    float dryLevel() const { return m_settings.dryLevel; }
    void setDryLevel(float gain);
    float wetLevel() const { return m_settings.wetLevel; }
    void setWetLevel(float gain);
    float room() const { return m_settings.room; }
    void setRoom(float gain);
    float decayTime() const { return m_settings.decayTime; }
    void setDecayTime(float seconds);
    float delay() const { return m_settings.delay; }
    void setDelay(float seconds);
    float diffusion() const { return m_settings.diffusion; }
    void setDiffusion(float fraction);
    float density() const { return m_settings.density; }
    void setDensity(float fraction);

private:
    Settings m_settings;
    bool m_live = false;
};

} // namespace VRN
