/*
 * Forwards any of a list of owner-node events to one send event. The listened names are connected
 * to demux through NodeEvents under the owner's path. The send event is kept as a resolved handle,
 * so demux emits it without a lookup. Both setters keep the send name out of the listen list, and
 * tree-built init rebuilds every connection and resolves the handle again under the final path.
 */
#include "components/logic/EventDemux.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(EventDemux, Component, UPDATE_NONE)

void EventDemux::describe(ComponentRows<EventDemux>& rows)
{
    rows.bind<&Def::listenToEvents, &EventDemux::listenToEvents, &EventDemux::setListenToEvents>(
            PropertyType::symbolArray, "listenToEvents")
        .bind<&Def::sendEvent, &EventDemux::sendEvent, &EventDemux::setSendEvent>(PropertyType::symbol, "sendEvent");
}

void EventDemux::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_settings.listenToEvents.clear();
        m_settings.sendEvent = nullptr;
        m_send.reset();
    } else if (stage == INIT_TREE_BUILT) {
        // The node's final path (a child is loaded before its parent is
        // named): join again under it.
        NodeEvents::disconnectAll(this);
        connectAll();
        if (m_settings.sendEvent)
            m_send = Singleton<EventManager>::instance()->resolveEvent(NodeEvents::ownerPath(*this),
                                                                       m_settings.sendEvent);
    }
}

void EventDemux::deInit()
{
    Component::deInit();
    NodeEvents::disconnectAll(this);
}

void EventDemux::setListenToEvents(const std::vector<const char*>& names)
{
    const char* path = NodeEvents::ownerPath(*this);
    // Leaves the old names before the list is replaced, using the current owner path.
    for (const char* name : m_settings.listenToEvents)
        NodeEvents::disconnect(this, path, name);
    m_settings.listenToEvents.clear();
    for (const char* name : names) {
        // Names are compared as pointers, so only the identical symbol is refused. A refused name
        // is logged and dropped.
        if (name && name == m_settings.sendEvent) {
            VRN_COMPONENT_LOG(Warning, "does not listen to its own send event \"%s\"", name);
            continue;
        }
        m_settings.listenToEvents.push_back(name);
    }
    connectAll();
}

void EventDemux::setSendEvent(const char* name)
{
    if (name) {
        std::vector<const char*>& listened = m_settings.listenToEvents;
        if (std::find(listened.begin(), listened.end(), name) != listened.end()) {
            VRN_COMPONENT_LOG(Warning, "does not listen to its own send event \"%s\"", name);
            NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), name);
            // Removes every copy of the name from the list, after disconnecting it once.
            std::erase(m_settings.listenToEvents, name);
        }
        m_send = Singleton<EventManager>::instance()->resolveEvent(NodeEvents::ownerPath(*this), name);
    }
    m_settings.sendEvent = name;
}

void EventDemux::connectAll()
{
    const char* path = NodeEvents::ownerPath(*this);
    for (const char* name : m_settings.listenToEvents)
        NodeEvents::connect<EventDemux, &EventDemux::demux>(this, path, name);
}

void EventDemux::demux(void* data)
{
    // Wirings that lead back here are cut by the event manager's bounds.
    if (m_send)
        Singleton<EventManager>::instance()->emitEvent(m_send, data);
}

} // namespace VRN
