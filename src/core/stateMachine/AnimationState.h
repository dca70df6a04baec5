#pragma once

#include "core/stateMachine/State.h"

#include <map>
#include <utility>

namespace VRN {

// State of the animation state machines: besides its events and transitions
// it tells the animation controller which animations to play in its place.
class AnimationState : public State {
public:
    // Keyed by the state that was left (null: no other entry matched); the
    // pair names the change (first to second) whose animations are played.
    // Entries with equal keys keep insertion order.
    using Redirections = std::multimap<State*, std::pair<State*, State*>>;

    using State::State;

    // Adds the entry keyed by `third` with the pair (second, first).
    void redirectAnimation(State* first, State* second, State* third);

    Redirections redirections;
};

} // namespace VRN
