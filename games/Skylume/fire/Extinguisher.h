#pragma once
// Puts out every Burnable whose node enters the trigger on its own node
// ("onEnter"). What catches fire while inside stays lit: only entering counts.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class Extinguisher : public VRN::Component {
    VRN_COMPONENT(Extinguisher)
public:
    struct Def : VRN::Component::Def {
        float extinguishSpeed = 20.0f;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void onEnter(void* fixture);

    // Kept with the definition; nothing depends on it.
    float m_extinguishSpeed = 20.0f;

private:
    bool m_connected = false;
};

} // namespace VarnelGames
