#pragma once
// Stand-ins for the bird's components that later families bring, under
// their type names and with the bool properties the bird's state machine
// reads; each is set from XML like the real one. Linked only into the
// bird's tests: once a real type of that name is registered, its probe goes.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VarnelGames::BirdProbes {

};

class BirdDashMovement : public VRN::Component {
    VRN_COMPONENT(BirdDashMovement)
public:
    struct Def : VRN::Component::Def {
        bool canDash = false;
    };
    bool canDash = false;
};

class Grabber : public VRN::Component {
    VRN_COMPONENT(Grabber)
public:
    struct Def : VRN::Component::Def {
        bool hasTarget = false;
        bool canDragTarget = false;
    };
    bool hasTarget = false;
    bool canDragTarget = false;
};

class Grabable : public VRN::Component {
    VRN_COMPONENT(Grabable)
public:
    struct Def : VRN::Component::Def {
        bool isGrabbed = false;
    };
    bool isGrabbed = false;
};

};

} // namespace VarnelGames::BirdProbes
