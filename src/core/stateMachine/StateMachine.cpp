/*
 * Owns named states keyed by symbol address and moves between them, exiting and entering only the
 * part of the hierarchy that differs. changeState counts its nesting in m_changeDepth. When a
 * listener clears the machine mid-change, clearStates parks the states in m_retired, and the
 * outermost change deletes them last.
 */
#include "core/stateMachine/StateMachine.h"

#include "core/Signal.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "platform/Logger.h"

namespace VRN {

StateMachine::~StateMachine()
{
    // Deletes states still parked by a change, so none outlives the machine.
    clearStates();
    for (State* state : m_retired)
        delete state;
}

void StateMachine::changeState(State* state)
{
    if (!state) {
        VRN_LOG(Warning, "%s", "StateMachine: changeState without a state ignored");
        return;
    }
    ++m_changeDepth;

    // Kept locally: listeners may change the state again in between, and the
    // steps below go on with the states this change started from.
    State* previous = currentState;
    previousState = previous;
    currentState = state;

    // Only the new state's ancestors are checked. From Move to Walk, whose parent is Move, Move
    // stays entered; changing to the current state itself exits it.
    if (previous && !state->isDerivedFrom(previous->name, false))
        previous->onExit();
    if (stateChangedEvent)
        stateChangedEvent->emit(previous);
    // From Walk back to its parent Move, Move is not entered again.
    if (!previous || !previous->isDerivedFrom(state->name, false))
        state->onEnter();

    // Swapping first leaves m_retired empty before any destructor runs.
    if (--m_changeDepth == 0 && !m_retired.empty()) {
        std::vector<State*> retired;
        retired.swap(m_retired);
        for (State* s : retired)
            delete s;
    }
}

void StateMachine::changeState(const char* nameSymbol)
{
    // Keyed by address, so the text must be the interned symbol itself.
    auto it = m_states.find(nameSymbol);
    if (it != m_states.end())
        changeState(it->second);
}

void StateMachine::changeAssertedState(const char* nameSymbol)
{
    auto it = m_states.find(nameSymbol);
    if (it == m_states.end()) {
        VRN_LOG(Warning, "StateMachine: no state named \"%s\"", nameSymbol ? nameSymbol : "");
        return;
    }
    changeState(it->second);
}

bool StateMachine::registerState(const char* name, State* state)
{
    if (!state)
        return false;
    state->name = FixedSymbolize(name);
    return registerState(state);
}

bool StateMachine::registerState(State* state)
{
    if (!state)
        return false;
    // Bound before the name check, so a refused state still points at this machine.
    state->stateMachine = this;
    if (!state->name) {
        VRN_LOG(Warning, "%s", "StateMachine: a state without a name cannot be registered");
        return false;
    }
    // On a duplicate the map keeps the first state, and ownership of this one stays with the
    // caller.
    if (!m_states.emplace(state->name, state).second) {
        VRN_LOG(Warning, "StateMachine: a state named \"%s\" is already registered; the first one is kept",
                         state->name);
        return false;
    }
    return true;
}

State* StateMachine::getState(const char* name) const
{
    // State names are interned when registered: an unknown text cannot name one.
    const char* symbol = FindSymbol(name);
    if (!symbol)
        return nullptr;
    auto it = m_states.find(symbol);
    return it == m_states.end() ? nullptr : it->second;
}

State* StateMachine::ownState(const void* payload) const
{
    if (!payload)
        return nullptr;
    // Addresses are compared only; the payload is never read.
    for (const auto& entry : m_states)
        if (entry.second == payload)
            return entry.second;
    return nullptr;
}

void StateMachine::setDefaultState(const char* name)
{
    State* state = getState(name);
    if (!state) {
        VRN_LOG(Warning, "StateMachine: no state named \"%s\" to start in", name ? name : "");
        return;
    }
    setDefaultState(state);
}

void StateMachine::setDefaultState(State* state)
{
    if (!state)
        return;
    defaultState = state;
    changeState(state);
}

void StateMachine::update()
{
    if (currentState)
        currentState->update();
}

const char* StateMachine::currentStateName() const
{
    return currentState ? currentState->name : nullptr;
}

bool StateMachine::isInState(const char* nameSymbol, bool derived) const
{
    if (!currentState)
        return false;
    // With derived, a current Walk inside Move matches both Walk and Move.
    return derived ? currentState->isDerivedFrom(nameSymbol, true) : currentState->name == nameSymbol;
}

void StateMachine::clearStates()
{
    currentState = nullptr;
    previousState = nullptr;
    defaultState = nullptr;
    stateChangedEvent = nullptr;
    // Swapped out first, so the machine is already empty while states are deleted or retired; none
    // of them gets an exit event.
    StateMap states;
    states.swap(m_states);
    for (auto& entry : states) {
        // A listener inside a running change cleared the machine: the change
        // still holds its states, so they die when it has returned.
        if (m_changeDepth > 0)
            m_retired.push_back(entry.second);
        else
            delete entry.second;
    }
}

} // namespace VRN
