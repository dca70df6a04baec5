#pragma once
// Death by water: a bird that stays under water sees its ring
// ("dyingOverlay_" + the bird's name) close in and blink red while game time
// slows and the sound is muffled, and at the end of that real-time sequence
// it loses a heart ("drowned", then "damage"). Leaving the water or letting
// go of what it holds ("stopDeath") ends it; after the grace time the ring,
// the low-pass and the volume fade back over a second.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"

namespace VRN {
class Node;
}

namespace VarnelGames {

class Drownable : public VRN::Component {
    VRN_COMPONENT(Drownable)
public:
    struct Settings {
        float surviveDuration = 3.0f;
        float fadeInDuration = 2.0f;
        float blinkDuration = 1.4f;
        float dyingTimeScale = 0.1f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void onWaterEntered(void*);
    void onWaterLeft(void*);
    void onTargetReleased(void*);
    void onStopDeath(void*);
    void onDrowned(void*);
    void onHideOverlay(void*);

    bool dying() const { return m_dying; }
    VRN::Node* overlay() const { return m_overlay; }
    // True while one of its sequences or its fade-out holds the overlay and
    // the master sound; the death director then leaves them alone.
    bool holdsOverlay() const;
    const Settings& settings() const { return m_settings; }

private:
    void findOverlay();
    void startDying(float graceDelay);
    void startFadeOut();
    // Hides the ring and switches the low-pass off at once, unless the death
    // director is staging a hit or a death on them.
    void putAway();
    bool directorBusy() const;

    Settings m_settings;
    VRN::Node* m_overlay = nullptr;
    float m_fadeOutDuration = 1.0f;
    bool m_dying = false;
    bool m_everLeft = false;
    float m_waterEnteredTime = 0.0f;
    float m_waterLeftTime = 0.0f;
    // Real time at which the dying phases begin (the grace delay over).
    double m_phasesBegin = 0.0;
    VRN::ActionHandle m_dyingAction;
    VRN::ActionHandle m_drownedAction;
    VRN::ActionHandle m_fadeOutAction;
};

} // namespace VarnelGames
