#pragma once
// Joining and leaving the events of a component's own node
// ("<node path>.<name>") by name, for the logic components that data wires.
// Only their sources include this.
#include "componentsystem/Component.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"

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
