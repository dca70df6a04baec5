#pragma once
// Stand-ins for the bird's components that later families bring, under
// their type names and with the bool properties the bird's state machine
// reads; each is set from XML like the real one. Linked only into the
// bird's tests: once a real type of that name is registered, its probe goes.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VarnelGames::BirdProbes {

class BirdCollision : public VRN::Component {
    VRN_COMPONENT(BirdCollision)
public:
    struct Def : VRN::Component::Def {
        bool hasGroundCollision = false;
        bool isHardHeaded = false;
    };
    bool hasGroundCollision = false;
    bool isHardHeaded = false;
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

class Stunnable : public VRN::Component {
    VRN_COMPONENT(Stunnable)
public:
    struct Def : VRN::Component::Def {};
};

class PlayableCharacter : public VRN::Component {
    VRN_COMPONENT(PlayableCharacter)
public:
    struct Def : VRN::Component::Def {
        uint32_t characterID = 0xFFFFFFFFu;
    };
    uint32_t characterID = 0xFFFFFFFFu;
};

} // namespace VarnelGames::BirdProbes
