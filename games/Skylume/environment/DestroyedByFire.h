#pragma once
// Removes its node once the fire on it has gone out ("onExtinction" of its
// Burnable). The node goes at the node manager's next update of the same
// frame, so the other listeners of that extinction still find it whole.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class DestroyedByFire : public VRN::Component {
    VRN_COMPONENT(DestroyedByFire)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    void burned(void* burnable);
};

} // namespace VarnelGames
