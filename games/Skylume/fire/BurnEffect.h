#pragma once
// How a creature, a dummy or a tuft of grass looks while it burns: dark
// sprites, its "fireEffect" and "smokeEffect" running, its flight, fold,
// animation and brain off, a random spin and its fixtures in the collision
// group `groupWhileOnFire`. Going out restores all but the spin.
#include "componentsystem/ComponentRegistration.h"

#include <string>
#include <vector>

namespace VarnelGames {

class BurnEffect : public VRN::Component {
    VRN_COMPONENT(BurnEffect)
public:
    struct Settings {
        std::string groupWhileOnFire = "dead";
    };
    struct Def : VRN::Component::Def, Settings {};

    static constexpr float kBurntBrightness = 0.1f;
    // The spin's angular impulse is drawn from -kSpin..kSpin.
    static constexpr double kSpin = 6.0;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void burn(void* = nullptr) { show(true); }
    void extinguish(void* = nullptr) { show(false); }
    void show(bool burning);

    const Settings& settings() const { return m_settings; }

private:
    void reportMissingParts();
    // Whether groupWhileOnFire names a configured group (an empty name is
    // no group); an unknown one is said once and changes no fixture.
    bool groupKnown();

    Settings m_settings;
    std::vector<VRN::Component*> m_found;
    bool m_connected = false;
    bool m_reportedGroup = false;
};

} // namespace VarnelGames
