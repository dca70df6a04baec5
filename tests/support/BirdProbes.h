#pragma once
// Stand-ins for the bird's components that later families bring, under
// their type names and with the bool properties the bird's state machine
// reads; each is set from XML like the real one. Linked only into the
// bird's tests: once a real type of that name is registered, its probe goes.
#include "componentsystem/ComponentRegistration.h"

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

class BirdFlyingMovement : public VRN::Component {
    VRN_COMPONENT(BirdFlyingMovement)
public:
    struct Def : VRN::Component::Def {
        bool idleAirFlap = false;
    };
    bool idleAirFlap = false;
};

class BirdFoldMovement : public VRN::Component {
    VRN_COMPONENT(BirdFoldMovement)
public:
    struct Def : VRN::Component::Def {
        bool isAboveClouds = false;
    };
    bool isAboveClouds = false;
};

class BirdDashMovement : public VRN::Component {
    VRN_COMPONENT(BirdDashMovement)
public:
    struct Def : VRN::Component::Def {
        bool canDash = false;
    };
    bool canDash = false;
};

class Buoyancy : public VRN::Component {
    VRN_COMPONENT(Buoyancy)
public:
    struct Def : VRN::Component::Def {
        bool isInsideWater = false;
        bool canFlap = false;
    };
    bool isInsideWater = false;
    bool canFlap = false;
};

class Stunnable : public VRN::Component {
    VRN_COMPONENT(Stunnable)
public:
    struct Def : VRN::Component::Def {};
};

class PlayableCharacter : public VRN::Component {
    VRN_COMPONENT(PlayableCharacter)
public:
    struct Def : VRN::Component::Def {};
};

} // namespace VarnelGames::BirdProbes
