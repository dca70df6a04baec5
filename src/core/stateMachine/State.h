#pragma once

#include "core/EventHandle.h"

#include <string>
#include <vector>

namespace VRN {

class StateMachine;
class Transition;
template <typename R, typename A1>
class Signal1;

// A named state of a StateMachine, optionally nested in a parent state. It
// raises "enter<Name>" and "exit<Name>" events and owns counted references to
// its transitions, which are evaluated in the order they were added.
class State {
public:
    using Event = Signal1<void, void*>;

    // With createEvents, the events "enter" and "exit" followed by the name
    // with its first letter in upper case are registered, scoped by `scope`
    // (a node's path name) when one is given.
    explicit State(const char* name = nullptr, bool createEvents = false, const char* scope = nullptr);
    // Releases the transitions; the enter and exit events stay registered.
    virtual ~State();

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void onEnter();
    virtual void onExit();
    // Fires the first transition of this state, or else of its nearest
    // ancestor, that holds.
    virtual void update();
    // Replacing an event unregisters the previous one by its name, which
    // destroys it for every listener.
    virtual void setEnterEvent(const char* name);
    virtual void setEnterEvent(const char* scope, const char* name);
    virtual void setExitEvent(const char* name);
    virtual void setExitEvent(const char* scope, const char* name);

    // Takes a counted reference; returns the transition.
    Transition* addTransition(Transition* transition);
    // As addTransition, placed by the transition's priority: after every
    // transition of the same or a lower priority.
    Transition* insertTransition(Transition* transition);
    // Whether this state (with includeSelf) or one of its ancestors has the
    // name symbol.
    bool isDerivedFrom(const char* nameSymbol, bool includeSelf) const;

    // The events as the event manager holds them now (recreated when the
    // event manager was cleared since); null when the state has none.
    Event* enterEvent() const;
    Event* exitEvent() const;
    const std::string& enterEventName() const { return m_enterEventName; }
    const std::string& exitEventName() const { return m_exitEventName; }

    std::vector<Transition*> transitions;
    StateMachine* stateMachine = nullptr;
    const char* name = nullptr;
    State* parent = nullptr;

private:
    // The events are kept by their full names and handles, not by signal,
    // since the event manager destroys every event at level unload while a
    // state may live on (a handle finds its event again).
    std::string m_enterEventName;
    std::string m_exitEventName;
    EventHandle m_enterEvent;
    EventHandle m_exitEvent;
};

} // namespace VRN
