#include "core/stateMachine/EventTransition.h"

#include "core/EventManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"

namespace VRN {

EventTransition::EventTransition(State* target, const char* eventName)
    : PropertyTransition(target, true)
{
    setEvent(eventName);
}

EventTransition::EventTransition(State* target, const char* scope, const char* eventName)
    : PropertyTransition(target, true)
{
    setEvent(scope, eventName);
}

EventTransition::~EventTransition()
{
    // Leave no connection behind: the event may outlive this transition (a
    // machine cleared or a node destroyed before the level's events).
    if (!Singleton<EventManager>::exists())
        return;
    EventManager* events = Singleton<EventManager>::instance();
    for (const std::string& name : m_eventNames) {
        // Events are keyed by symbol: without one the event is gone already.
        const char* symbol = FindSymbol(name.c_str());
        if (!symbol)
            continue;
        if (EventSignal* event = events->getEvent(symbol))
            event->disconnect(this);
    }
    // Events unregistered during a running emit stay alive until it returns,
    // and that emit may still reach this transition.
    if (events->retiredCount() > 0)
        events->disconnectReceiver(this);
}

void EventTransition::setEvent(const char* eventName)
{
    connectTo(Singleton<EventManager>::instance()->getEvent(eventName));
}

void EventTransition::setEvent(const char* scope, const char* eventName)
{
    if (!eventName || !*eventName)
        return;
    // Without a scope the event manager would join the empty name, which all
    // unscoped transitions would then share.
    EventManager* events = Singleton<EventManager>::instance();
    connectTo((scope && *scope) ? events->getEvent(scope, eventName) : events->getEvent(eventName));
}

void EventTransition::connectTo(EventSignal* event)
{
    if (!event)
        return;
    event->connectMethod<EventTransition, &EventTransition::onEvent>(this);
    if (!event->name)
        return;
    for (const std::string& known : m_eventNames) {
        if (known == event->name)
            return;
    }
    m_eventNames.emplace_back(event->name);
}

void EventTransition::onEvent(void*)
{
    triggered = true;
}

void EventTransition::activate()
{
    triggered = false;
}

bool EventTransition::evaluate()
{
    const bool fired = triggered && (conditions.empty() || conditionsHold());
    triggered = false;
    return fired;
}

} // namespace VRN
