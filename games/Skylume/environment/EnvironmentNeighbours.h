#pragma once
// What the environment's components ask of component types in the families
// above it (creatures), which they may not include: each of those types
// installs its entry when it registers (its staticInitialise).
#include "session/TypeAbove.h"

namespace VRN {
class StateMachine;
}

namespace VarnelGames::EnvironmentNeighbours {

// creatures/CreatureBrain: a creature's machine, whose states a fish's
// water events carry.
struct CreatureBrainCalls {
    VRN::StateMachine* (*stateMachine)(const VRN::Component& brain) = nullptr;
    bool filled() const { return stateMachine; }
};
inline TypeAbove<CreatureBrainCalls> creatureBrain{"CreatureBrain"};

} // namespace VarnelGames::EnvironmentNeighbours
