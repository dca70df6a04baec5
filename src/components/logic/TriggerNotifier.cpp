#include "components/logic/TriggerNotifier.h"

#include "components/logic/TriggerEvents.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "componentsystem/ComponentRows.h"

#include <algorithm>
#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(TriggerNotifier, Component, UPDATE_NONE)

namespace {

EventManager* notifierEvents() { return Singleton<EventManager>::instance(); }

bool named(const char* name) { return name && *name; }

// The node a trigger report is about: the owner of the component it carries.
Node* visitorOf(void* component)
{
    auto* c = static_cast<Component*>(component);
    return c && c->state != Component::FREE ? c->owner : nullptr;
}

const char* nodeScope(const Node& node) { return node.pathName() ? node.pathName() : node.idText(); }

} // namespace

void TriggerNotifier::describe(ComponentRows<TriggerNotifier>& rows)
{
    rows.settings<&TriggerNotifier::m_settings>()
        .bind<&Settings::triggerName>(PropertyType::symbol, "triggerName")
        .bind<&Settings::notifyEnter>(PropertyType::symbol, "notifyEnter")
        .bind<&Settings::notifyStay>(PropertyType::symbol, "notifyStay")
        .bind<&Settings::notifyLeave>(PropertyType::symbol, "notifyLeave");
}

void TriggerNotifier::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Room for the visitors a trigger usually holds at once, made while
        // the level loads.
        m_stay.clear();
        m_stay.reserve(StayReserve);
        return;
    }
    if (stage != INIT_TREE_BUILT || !owner)
        return;
    notifierEvents()->disconnectReceiver(this);
    // Names of any length: the trigger reports under the full name.
    const std::string trigger = m_settings.triggerName ? m_settings.triggerName : "";
    const char* scope = nodeScope(*owner);
    EventManager* events = notifierEvents();
    events->getEvent(scope, (trigger + "." + TriggerEvents::enter).c_str())
        ->connectMethod<TriggerNotifier, &TriggerNotifier::onEnter>(this);
    if (named(m_settings.notifyStay))
        events->getEvent(scope, (trigger + "." + TriggerEvents::stay).c_str())
            ->connectMethod<TriggerNotifier, &TriggerNotifier::onStay>(this);
    events->getEvent(scope, (trigger + "." + TriggerEvents::leave).c_str())
        ->connectMethod<TriggerNotifier, &TriggerNotifier::onLeave>(this);
}

void TriggerNotifier::deInit()
{
    notifierEvents()->disconnectReceiver(this);
    m_stay.clear();
    Component::deInit();
}

void TriggerNotifier::send(const Node& visitor, const char* name)
{
    EventManager* events = notifierEvents();
    // A visitor's path is interned and the names are symbols: the event is
    // found by their addresses, nothing is built, and a visitor nobody
    // listens to is sent nothing.
    if (const char* path = visitor.pathName())
        events->emitFound(events->findFixedEvent(path, name), this);
    else
        events->emitEvent(nodeScope(visitor), name, this);
}

void TriggerNotifier::notify(void* visitorComponent, const char* name)
{
    Node* visitor = visitorOf(visitorComponent);
    if (visitor && named(name))
        send(*visitor, name);
}

void TriggerNotifier::forgetGone()
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    m_stay.erase(std::remove_if(m_stay.begin(), m_stay.end(), [nodes](PoolHandle node) { return !nodes->getNode(node); }),
                 m_stay.end());
}

void TriggerNotifier::onEnter(void* data)
{
    notify(data, m_settings.notifyEnter);
    // The trigger forgets a visitor destroyed inside without a leave.
    forgetGone();
    Node* visitor = visitorOf(data);
    if (!visitor || !named(m_settings.notifyStay))
        return;
    const PoolHandle node = visitor->handle;
    if (std::find(m_stay.begin(), m_stay.end(), node) == m_stay.end())
        m_stay.push_back(node);
}

void TriggerNotifier::onStay(void* data)
{
    auto* node = static_cast<Node*>(data);
    if (!node)
        return;
    if (std::find(m_stay.begin(), m_stay.end(), node->handle) != m_stay.end())
        send(*node, m_settings.notifyStay);
}

void TriggerNotifier::onLeave(void* data)
{
    notify(data, m_settings.notifyLeave);
    Node* visitor = visitorOf(data);
    if (!visitor)
        return;
    const PoolHandle node = visitor->handle;
    m_stay.erase(std::remove(m_stay.begin(), m_stay.end(), node), m_stay.end());
}

} // namespace VRN
