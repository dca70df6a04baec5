#pragma once
// The flap-button prompt: a sprite of the button that blinks (fade in, stay,
// fade out, pause) while the component is active, and counts the flaps of
// the bird of character 0 from its activation on. Once the bird has flapped
// "playerFlapsNeeded" times the prompt hides for good and the session
// remembers it, so that later prompts of the run stay hidden until the
// game's progress is cleared. A prompt loaded active blinks but does not
// count: the count starts with an activation from inactive.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <cstdint>

namespace VRN {
class SpriteRenderer;
}

namespace VarnelGames {

class FlapButtonHUD : public VRN::Component {
    VRN_COMPONENT(FlapButtonHUD)
public:
    struct Settings {
        // Widest-aligned first: the record's base leaves no gap before it.
        // The record's default is a symbol, set by Def() once symbols exist.
        const char* dawName = nullptr;
        float pauseDuration = 0.2f;
        float fadeDuration = 0.1f;
        float stayDuration = 0.3f;
        uint16_t playerFlapsNeeded = 10;
    };
    struct Def : VRN::Component::Def, Settings {
        Def();
    };

    enum Phase : uint32_t { FadeIn = 0, Stay = 1, FadeOut = 2, Pause = 3 };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    void onFlapPressed(void*);

    uint32_t phase() const { return m_phase; }
    uint32_t flapCount() const { return m_flapCount; }
    bool done() const { return m_done; }

    const Settings& settings() const { return m_settings; }

private:
    void setAlpha(float alpha);
    void connectFlaps(bool on);

    Settings m_settings;

    float m_phaseStart = 0.0f;
    uint32_t m_phase = FadeIn;
    uint32_t m_flapCount = 0;
    bool m_done = false;
    VRN::SpriteRenderer* m_sprite = nullptr;
    VRN::EventHandle m_flapEvent;
};

// A head-up display type that does nothing of its own.
class EventOnPilot : public VRN::Component {
    VRN_COMPONENT(EventOnPilot)
public:
    struct Def : VRN::Component::Def {};
};

} // namespace VarnelGames
