#pragma once
// The ramming creature. Whatever enters its trigger "hitAreaTrigger" is
// stunned with a push away from the ram ("stunByEnvironment", a V2f of
// length 3); a body whose node carries a Ram breaks crushable objects.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class Ram : public VRN::Component {
    VRN_COMPONENT(Ram)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;

    // The payload is the entering node's fixture component.
    void onEnterRamBorder(void* fixture);

    static constexpr float pushStrength = 3.0f;
};

} // namespace VarnelGames
