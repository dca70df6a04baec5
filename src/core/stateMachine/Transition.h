#pragma once

#include <cstdint>

namespace VRN {

class State;

// A way out of a state. States hold counted references: the last state to let
// go of a transition deletes it.
class Transition {
public:
    explicit Transition(State* target = nullptr)
        : target(target)
    {
    }
    virtual ~Transition() = default;

    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    // Whether the machine should change to `target` now.
    virtual bool evaluate() { return false; }
    // Called when the owning state is entered.
    virtual void activate() {}

    State* target;
    int32_t referenceCount = 0;
    // Where State::insertTransition places it: after every transition of the
    // same or a lower priority.
    int32_t priority = 0;
};

} // namespace VRN
