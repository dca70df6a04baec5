#pragma once
// Puts out every Burnable whose node enters the trigger on its own node
// ("onEnter"). What catches fire while inside stays lit: only entering counts.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class Extinguisher : public VRN::Component {
    VRN_COMPONENT(Extinguisher)
public:
    struct Settings {
        // Kept with the definition; nothing depends on it.
        float extinguishSpeed = 20.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void onEnter(void* fixture);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    bool m_connected = false;
};

} // namespace VarnelGames
