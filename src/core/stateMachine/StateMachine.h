#pragma once

#include <map>
#include <vector>

namespace VRN {

class State;
template <typename R, typename A1>
class Signal1;

// A hierarchical state machine over named states, which it owns. Names are
// symbols and are compared by address; operations taking text intern it.
class StateMachine {
public:
    using StateMap = std::map<const char*, State*>;

    StateMachine() = default;
    // Deletes every registered state.
    virtual ~StateMachine();

    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Exits the current state unless `state` lies inside it, then enters
    // `state` unless the current state lies inside it. Listeners of the enter
    // and exit events may change the state again; the nested change runs to
    // completion first.
    virtual void changeState(State* state);
    // By name symbol (not interned); a name that is not registered changes
    // nothing.
    virtual void changeState(const char* nameSymbol);
    // As changeState by name, for names that must be registered: a missing
    // one is logged.
    virtual void changeAssertedState(const char* nameSymbol);
    // Interns the name into the state, binds it to this machine and takes
    // ownership. False, with the earlier state kept and `state` left to the
    // caller, when the name is taken.
    virtual bool registerState(const char* name, State* state);
    virtual bool registerState(State* state);

    // Interns the text; the registered state or null.
    State* getState(const char* name) const;
    // Makes the state the default and changes to it; an unknown name is
    // logged and changes nothing.
    void setDefaultState(const char* name);
    void setDefaultState(State* state);
    // Runs the current state's transitions; nothing without a current state.
    void update();
    const char* currentStateName() const;
    // With derived, also true for every ancestor's name of the current state.
    bool isInState(const char* nameSymbol, bool derived = false) const;
    // Deletes every state without exit events and forgets current, previous
    // and default state and the state-changed event.
    void clearStates();

    const StateMap& states() const { return m_states; }
    // The registered state at that address, or null. For listeners of enter,
    // exit and change events: other emitters may raise an event of the same
    // name with another payload, which is compared here and never read.
    State* ownState(const void* payload) const;

    State* currentState = nullptr;
    State* previousState = nullptr;
    State* defaultState = nullptr;
    // Not owned; emitted on every change with the previous state as payload.
    Signal1<void, void*>* stateChangedEvent = nullptr;

private:
    StateMap m_states;
    // Depth of running changeState calls; states cleared by a listener are
    // kept in m_retired until the outermost change has returned.
    int m_changeDepth = 0;
    std::vector<State*> m_retired;
};

} // namespace VRN
