#pragma once

#include "core/stateMachine/PropertyTransition.h"

#include <string>
#include <vector>

namespace VRN {

template <typename R, typename A1>
class Signal1;

// Fires when one of its named events was sent since its state was entered
// (and its property conditions, if any, hold). Disconnects from its events
// when destroyed.
class EventTransition : public PropertyTransition {
public:
    EventTransition(State* target, const char* eventName);
    EventTransition(State* target, const char* scope, const char* eventName);
    ~EventTransition() override;

    // Connects to one more event; earlier connections stay.
    void setEvent(const char* eventName);
    void setEvent(const char* scope, const char* eventName);

    void onEvent(void* data);
    void activate() override;
    bool evaluate() override;

    bool triggered = false;

    // The full names of the events it listens to.
    const std::vector<std::string>& eventNames() const { return m_eventNames; }

private:
    void connectTo(Signal1<void, void*>* event);

    // Full names of the connected events: the signals themselves may be
    // destroyed by the event manager before this transition.
    std::vector<std::string> m_eventNames;
};

} // namespace VRN
