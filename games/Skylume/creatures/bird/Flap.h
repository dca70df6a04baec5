#pragma once
// Keeps a flying creature flapping: the flap intent is pressed whenever the
// bird's state machine enters its fly state and released once the flap has
// finished, so the creature beats its wings again at every return to flight.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class Pilot;

class Flap : public VRN::Component {
    VRN_COMPONENT(Flap)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    void enterFly(void*) { pressFlap(); }
    void exitFinishFlap(void*) { releaseFlap(); }
    void pressFlap();
    void releaseFlap();

private:
    Pilot* m_pilot = nullptr;
};

} // namespace VarnelGames
