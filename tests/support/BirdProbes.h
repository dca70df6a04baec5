#pragma once
// Stand-ins for the bird's components that later families bring, under
// their type names and with the bool properties the bird's state machine
// reads; each is set from XML like the real one. Linked only into the
// bird's tests: once a real type of that name is registered, its probe goes.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames::BirdProbes {

class BirdDashMovement : public VRN::Component {
    VRN_COMPONENT(BirdDashMovement)
public:
    struct Def : VRN::Component::Def {
        bool canDash = false;
    };
    bool canDash = false;
};

} // namespace VarnelGames::BirdProbes
