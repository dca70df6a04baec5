#pragma once
// On a bird: a grab press while the bird holds the beacon lets the beacon go.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class BeaconSucker : public VRN::Component {
    VRN_COMPONENT(BeaconSucker)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // Handler of the bird's "onGrabPressed".
    void releaseBeacon(void* = nullptr);
};

} // namespace VarnelGames
