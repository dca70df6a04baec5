#pragma once
// A thing that burns away: when the fire on its node goes out (the node's
// "onExtinction"), the node is removed whole, its children and components
// with it, at the start of the next update, so that the other listeners of
// that extinction and the running step never meet freed components.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class DestroyedByFire : public VRN::Component {
    VRN_COMPONENT(DestroyedByFire)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void burned(void* burnable);

private:
    const char* m_joined = nullptr;
};

} // namespace VarnelGames
