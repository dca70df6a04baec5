#pragma once
// Which transition a state machine's next decision takes, read from its own
// states as the decision reads them: the current state's transitions in
// order, then its parent's, skipping those into the current state; an event
// transition only once its event has come. A table test collects what its
// cases took and checks that every transition the machine holds was taken.
#include "core/stateMachine/EventTransition.h"
#include "core/stateMachine/PropertyTransition.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"

#include <cstddef>
#include <set>
#include <string>
#include <utility>

namespace TestSupport {

// The state that holds a transition and its place there.
using TransitionKey = std::pair<std::string, std::size_t>;

inline TransitionKey nextTransition(const VRN::StateMachine& machine)
{
    for (VRN::State* s = machine.currentState; s; s = s->parent)
        for (std::size_t i = 0; i < s->transitions.size(); ++i) {
            VRN::Transition* t = s->transitions[i];
            if (!t->target || t->target == machine.currentState)
                continue;
            auto* byProperty = dynamic_cast<VRN::PropertyTransition*>(t);
            if (!byProperty)
                continue;
            bool holds = byProperty->conditions.empty() || byProperty->requireAll;
            for (const VRN::PropertyTransition::PropertyCondition* c : byProperty->conditions)
                holds = byProperty->requireAll ? holds && c->matches() : holds || c->matches();
            if (auto* byEvent = dynamic_cast<VRN::EventTransition*>(t))
                holds = holds && byEvent->triggered;
            if (holds)
                return {s->name ? s->name : "", i};
        }
    return {"(none)", 0};
}

// Every transition of the machine's states that is not among those taken,
// as "<state> #<place> to <target>".
inline std::set<std::string> transitionsNotTaken(const VRN::StateMachine& machine,
                                                 const std::set<TransitionKey>& taken)
{
    std::set<std::string> missing;
    for (const auto& [name, state] : machine.states())
        for (std::size_t i = 0; i < state->transitions.size(); ++i)
            if (!taken.count({state->name ? state->name : "", i}))
                missing.insert(std::string(state->name ? state->name : "") + " #" + std::to_string(i) + " to "
                               + (state->transitions[i]->target && state->transitions[i]->target->name
                                      ? state->transitions[i]->target->name
                                      : "?"));
    return missing;
}

inline std::size_t transitionCount(const VRN::StateMachine& machine)
{
    std::size_t n = 0;
    for (const auto& [name, state] : machine.states())
        n += state->transitions.size();
    return n;
}

} // namespace TestSupport
