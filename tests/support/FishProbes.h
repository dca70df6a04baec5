#pragma once
// A stand-in for the fish's motor, under its type name, so that buoyancy's
// fish mode can be shown before the fish exist. Linked only into the
// environment's tests: once a real type of that name is registered, this
// probe goes.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames::FishProbes {

class FishMovement : public VRN::Component {
    VRN_COMPONENT(FishMovement)
public:
    struct Def : VRN::Component::Def {};
};

} // namespace VarnelGames::FishProbes
