#pragma once
// What grabbing's components ask of component types in the families above
// it (environment), which they may not include: each of those types installs
// its entry when it registers (its staticInitialise).
#include "session/TypeAbove.h"

namespace VarnelGames::GrabNeighbours {

// environment/Daytime: the hour the pedestal moves on each returned shard.
struct DaytimeCalls {
    float (*hour)(const VRN::Component& daytime) = nullptr;
    void (*fadeTo)(VRN::Component& daytime, float hour) = nullptr;
    float (*fadeDuration)(const VRN::Component& daytime) = nullptr;
    void (*setFadeDuration)(VRN::Component& daytime, float seconds) = nullptr;
    bool filled() const { return hour && fadeTo && fadeDuration && setFadeDuration; }
};
inline TypeAbove<DaytimeCalls> daytime{"Daytime"};

} // namespace VarnelGames::GrabNeighbours
