#pragma once
// What the bird's components ask of component types in the families above
// the bird (grab, creatures), which the bird may not include: each of those
// types installs its entry when it registers (its staticInitialise). Until
// then the bird finds none of them. What the families above tell the bird
// (the wind, a waterfall, a dash's hit, a respawn, the spawn point, the
// indicator) they push to it instead.
#include "session/TypeAbove.h"

namespace VRN {
class Component;
class Node;
} // namespace VRN

namespace VarnelGames::BirdNeighbours {

// grab/Grabable: who holds the bird.
struct GrabableCalls {
    VRN::Node* (*holder)(const VRN::Component& grabable) = nullptr;
    bool filled() const { return holder; }
};
inline TypeAbove<GrabableCalls> grabable{"Grabable"};

// creatures/MammalMovement: a ground creature, whose grip a flap barely
// jolts; only the type is asked for.
struct NoCalls {
    bool filled() const { return true; }
};
inline TypeAbove<NoCalls> mammalMovement{"MammalMovement"};

// grab/Beacon: the level's beacon and who holds it.
struct BeaconCalls {
    const VRN::Component* (*current)() = nullptr;
    VRN::Node* (*holder)(const VRN::Component& beacon) = nullptr;
    bool filled() const { return current && holder; }
};
inline TypeAbove<BeaconCalls> beacon{"Beacon"};

} // namespace VarnelGames::BirdNeighbours
