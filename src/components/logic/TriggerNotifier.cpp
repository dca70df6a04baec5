#include "components/logic/TriggerNotifier.h"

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
        m_stay.clear();
        return;
    }
    if (stage != INIT_TREE_BUILT || !owner)
        return;
    notifierEvents()->disconnectReceiver(this);
    // Names of any length: the trigger reports under the full name.
    const std::string trigger = m_settings.triggerName ? m_settings.triggerName : "";
    const char* scope = nodeScope(*owner);
    EventManager* events = notifierEvents();
    events->getEvent(scope, (trigger + ".onEnter").c_str())
        ->connectMethod<TriggerNotifier, &TriggerNotifier::onEnter>(this);
    if (named(m_settings.notifyStay))
        events->getEvent(scope, (trigger + ".onStay").c_str())
            ->connectMethod<TriggerNotifier, &TriggerNotifier::onStay>(this);
    events->getEvent(scope, (trigger + ".onLeave").c_str())
        ->connectMethod<TriggerNotifier, &TriggerNotifier::onLeave>(this);
}

void TriggerNotifier::deInit()
{
    notifierEvents()->disconnectReceiver(this);
    m_stay.clear();
    Component::deInit();
}

void TriggerNotifier::notify(void* visitorComponent, const char* name)
{
    Node* visitor = visitorOf(visitorComponent);
    if (visitor && named(name))
        notifierEvents()->emitEvent(nodeScope(*visitor), name, this);
}

void TriggerNotifier::forgetGone()
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    m_stay.erase(std::remove_if(m_stay.begin(), m_stay.end(), [nodes](const Staying& s) { return !nodes->getNode(s.node); }),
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
    if (std::any_of(m_stay.begin(), m_stay.end(), [node](const Staying& s) { return s.node == node; }))
        return;
    Staying staying;
    staying.node = node;
    staying.event = notifierEvents()->resolveEvent(nodeScope(*visitor), m_settings.notifyStay);
    m_stay.push_back(staying);
}

void TriggerNotifier::onStay(void* data)
{
    auto* node = static_cast<Node*>(data);
    if (!node)
        return;
    const PoolHandle handle = node->handle;
    auto it = std::find_if(m_stay.begin(), m_stay.end(), [handle](const Staying& s) { return s.node == handle; });
    if (it != m_stay.end())
        notifierEvents()->emitEvent(it->event, this);
}

void TriggerNotifier::onLeave(void* data)
{
    notify(data, m_settings.notifyLeave);
    Node* visitor = visitorOf(data);
    if (!visitor)
        return;
    const PoolHandle node = visitor->handle;
    m_stay.erase(std::remove_if(m_stay.begin(), m_stay.end(), [node](const Staying& s) { return s.node == node; }),
                 m_stay.end());
}

} // namespace VRN
