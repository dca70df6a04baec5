#pragma once
// What player life's components ask of component types in the families
// above it (fire), which they may not include: each of those types installs
// its entry when it registers (its staticInitialise).
#include "session/TypeAbove.h"

namespace VarnelGames::LifeNeighbours {

// fire/Burnable: the start point's fire, lit at the level's load.
struct BurnableCalls {
    void (*setBurning)(VRN::Component& burnable, bool burning) = nullptr;
    bool filled() const { return setBurning; }
};
inline TypeAbove<BurnableCalls> burnable{"Burnable"};

} // namespace VarnelGames::LifeNeighbours
