#pragma once
// Joining and leaving the events of a component's own node
// ("<node path>.<name>") by name, for the components that data wires.
// Only their sources include this.
#include "componentsystem/Component.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"

#include <string>

namespace VRN::NodeEvents {

// The owner node's path; the empty text without a node.
inline const char* ownerPath(const Component& component)
{
    const char* path = component.owner ? component.owner->pathName() : nullptr;
    return path ? path : "";
}

// Connects the receiver's method to "<scope>.<name>", created when absent;
// nothing for no name.
template <class C, auto Method>
void connect(C* receiver, const char* scope, const char* name)
{
    if (!name || !*name)
        return;
    if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(scope, name))
        signal->template connectMethod<C, Method>(receiver);
}

inline void disconnect(void* receiver, const char* scope, const char* name)
{
    if (!name || !*name)
        return;
    if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(scope, name))
        signal->disconnect(receiver);
}

// Moves the receiver's method from the event it joined before to
// "<owner path>.<name>", created when absent. `joined` holds the full name of
// the event joined (a symbol), null when none; no name leaves it joined to
// nothing. Called again once the owner has its final path.
template <class C, auto Method>
void rejoin(C* receiver, const char*& joined, const char* name)
{
    EventManager* events = Singleton<EventManager>::instance();
    if (joined) {
        if (EventSignal* old = events->getEvent(joined))
            old->disconnect(receiver);
        joined = nullptr;
    }
    if (!name || !*name)
        return;
    const char* path = ownerPath(*receiver);
    EventSignal* signal = events->getEvent(path, name);
    if (!signal)
        return;
    signal->template connectMethod<C, Method>(receiver);
    joined = Symbolize((std::string(path) + "." + name).c_str());
}

// The same for an unscoped (global) name.
template <class C, auto Method>
void connectGlobal(C* receiver, const char* name)
{
    if (!name || !*name)
        return;
    if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(name))
        signal->template connectMethod<C, Method>(receiver);
}

inline void disconnectGlobal(void* receiver, const char* name)
{
    if (!name || !*name)
        return;
    if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(name))
        signal->disconnect(receiver);
}

// Leaves every event: a component in a reused pool slot has the same
// address, so a connection left behind would reach the newcomer.
inline void disconnectAll(void* receiver)
{
    Singleton<EventManager>::instance()->disconnectReceiver(receiver);
}

} // namespace VRN::NodeEvents
