#pragma once
// Marks a big fish that fights the bird grabbing it: a grabber holding it
// (or that last held it) cannot drag it. Its dive itself comes later.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class DiveOnGrabbed : public VRN::Component {
    VRN_COMPONENT(DiveOnGrabbed)
public:
    struct Def : VRN::Component::Def {};
};

} // namespace VarnelGames
