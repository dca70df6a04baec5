#include "core/stateMachine/State.h"

#include "core/EventManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/Transition.h"

#include <cctype>
#include <cstdio>

namespace VRN {

namespace {

// "enter"/"exit" and the name with its first letter in upper case, cut to 63
// characters as the event names have always been.
void buildEventName(char (&buffer)[64], const char* prefix, const char* name)
{
    const int length = std::snprintf(buffer, sizeof buffer, "%s%s", prefix, name);
    const std::size_t prefixLength = std::char_traits<char>::length(prefix);
    if (length > 0 && prefixLength < sizeof buffer - 1)
        buffer[prefixLength] = static_cast<char>(std::toupper(static_cast<unsigned char>(buffer[prefixLength])));
}

// Registers the event; a missing or empty scope registers the plain name
// rather than the event manager's empty-named event.
std::string registerNamedEvent(const char* scope, const char* name)
{
    if (!name || !*name)
        return {};
    EventManager* events = Singleton<EventManager>::instance();
    EventSignal* event = (scope && *scope) ? events->registerEvent(scope, name) : events->registerEvent(name);
    return (event && event->name) ? std::string(event->name) : std::string();
}

void unregisterNamedEvent(const std::string& fullName)
{
    if (fullName.empty() || !Singleton<EventManager>::exists())
        return;
    // The registry is keyed by symbol; no symbol means no event.
    if (const char* symbol = FindSymbol(fullName.c_str()))
        Singleton<EventManager>::instance()->unregisterEvent(symbol);
}

// The handle of a registered event; switched off for none.
EventHandle resolveNamedEvent(const std::string& fullName)
{
    if (fullName.empty())
        return {};
    return Singleton<EventManager>::instance()->resolveEvent(fullName.c_str());
}

} // namespace

State::State(const char* stateName, bool createEvents, const char* scope)
    : name(FixedSymbolize(stateName))
{
    if (createEvents && name) {
        char enterName[64];
        char exitName[64];
        buildEventName(enterName, "enter", name);
        buildEventName(exitName, "exit", name);
        // Non-virtual on purpose: a derived class is not constructed yet.
        State::setEnterEvent(scope, enterName);
        State::setExitEvent(scope, exitName);
    }
}

State::~State()
{
    for (Transition* transition : transitions) {
        if (--transition->referenceCount <= 0)
            delete transition;
    }
}

void State::setEnterEvent(const char* eventName)
{
    setEnterEvent(nullptr, eventName);
}

void State::setEnterEvent(const char* scope, const char* eventName)
{
    unregisterNamedEvent(m_enterEventName);
    m_enterEventName = registerNamedEvent(scope, eventName);
    m_enterEvent = resolveNamedEvent(m_enterEventName);
}

void State::setExitEvent(const char* eventName)
{
    setExitEvent(nullptr, eventName);
}

void State::setExitEvent(const char* scope, const char* eventName)
{
    unregisterNamedEvent(m_exitEventName);
    m_exitEventName = registerNamedEvent(scope, eventName);
    m_exitEvent = resolveNamedEvent(m_exitEventName);
}

State::Event* State::enterEvent() const
{
    return Singleton<EventManager>::instance()->getEvent(m_enterEvent);
}

State::Event* State::exitEvent() const
{
    return Singleton<EventManager>::instance()->getEvent(m_exitEvent);
}

Transition* State::addTransition(Transition* transition)
{
    if (!transition)
        return nullptr;
    transitions.push_back(transition);
    ++transition->referenceCount;
    return transition;
}

Transition* State::insertTransition(Transition* transition)
{
    if (!transition)
        return nullptr;
    auto at = transitions.end();
    while (at != transitions.begin() && (*(at - 1))->priority > transition->priority)
        --at;
    transitions.insert(at, transition);
    ++transition->referenceCount;
    return transition;
}

bool State::isDerivedFrom(const char* nameSymbol, bool includeSelf) const
{
    for (const State* state = includeSelf ? this : parent; state; state = state->parent) {
        if (state->name == nameSymbol)
            return true;
    }
    return false;
}

void State::onEnter()
{
    // Events sent before the state was entered must not fire its transitions.
    for (std::size_t i = 0; i < transitions.size(); ++i)
        transitions[i]->activate();

    Singleton<EventManager>::instance()->emitEvent(m_enterEvent, stateMachine ? stateMachine->previousState : nullptr);

    // Enter the ancestors that do not also contain the state just left.
    State* previous = stateMachine ? stateMachine->previousState : nullptr;
    if (parent && previous && !previous->isDerivedFrom(parent->name, true))
        parent->onEnter();
}

void State::onExit()
{
    Singleton<EventManager>::instance()->emitEvent(m_exitEvent, stateMachine ? stateMachine->currentState : nullptr);

    State* current = stateMachine ? stateMachine->currentState : nullptr;
    if (parent && !(current && current->isDerivedFrom(parent->name, true)))
        parent->onExit();
}

void State::update()
{
    if (!stateMachine)
        return;
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        Transition* transition = transitions[i];
        if (!transition->target || transition->target == stateMachine->currentState)
            continue;
        if (transition->evaluate()) {
            // The change may delete or rebuild states: touch nothing after it.
            stateMachine->changeState(transition->target);
            return;
        }
    }
    if (parent)
        parent->update();
}

} // namespace VRN
