/*
 * Calls a callback property on a component of the owner node whenever a chosen event fires.
 * subscribeEvent turns the event name and level into the name actually joined, and connects
 * onEvent to it through NodeEvents. updatePropertyReference finds the target component by type and
 * optional name, then keeps a property reference together with the target's handle. Setters only
 * store values before the relevant init stage; tree-built init then subscribes and resolves.
 * onEvent calls the property only while the target still carries the recorded handle.
 */
#include "components/logic/EventPropertyCallback.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyReference.h"
#include "core/properties/PropertyReferenceManager.h"

#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(EventPropertyCallback, Component, UPDATE_NONE)

void EventPropertyCallback::describe(ComponentRows<EventPropertyCallback>& rows)
{
    using C = EventPropertyCallback;
    rows.bind<&Def::component, &C::component, &C::setComponent>(PropertyType::symbol, "component")
        .bind<&Def::componentName, &C::componentName, &C::setComponentName>(PropertyType::symbol, "componentName")
        .bind<&Def::property, &C::property, &C::setProperty>(PropertyType::symbol, "property")
        .bind<&Def::event, &C::event, &C::setEvent>(PropertyType::symbol, "event")
        .bind<&Def::eventLevel, &C::eventLevel, &C::setEventLevel>(PropertyType::EventLevel, "eventLevel");
}

// "EventLevel" is one of the kernel's reflected enumerations.

void EventPropertyCallback::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Resets to defaults, so eventLevel is EVENT_OWNER until data sets it.
        m_settings = Settings();
        m_subscribed = nullptr;
        m_reference = nullptr;
        m_targetHandle = 0;
    } else if (stage == INIT_TREE_BUILT) {
        // Passes true, so nothing is disconnected first and m_subscribed is simply overwritten.
        subscribeEvent(m_settings.event, m_settings.eventLevel, true);
        updatePropertyReference();
    }
}

void EventPropertyCallback::deInit()
{
    Component::deInit();
    NodeEvents::disconnectAll(this);
    m_subscribed = nullptr;
    m_reference = nullptr;
}

void EventPropertyCallback::setComponent(const char* type)
{
    m_settings.component = type;
    if (initStage >= INIT_TREE_BUILT)
        updatePropertyReference();
}

void EventPropertyCallback::setComponentName(const char* name)
{
    m_settings.componentName = name;
    if (initStage >= INIT_TREE_BUILT)
        updatePropertyReference();
}

void EventPropertyCallback::setProperty(const char* name)
{
    m_settings.property = name;
    if (initStage >= INIT_TREE_BUILT)
        updatePropertyReference();
}

void EventPropertyCallback::setEvent(const char* name)
{
    // Before INIT_DEF_APPLIED the name is only stored. From then on, setting it subscribes again
    // at once.
    if (initStage >= INIT_DEF_APPLIED)
        subscribeEvent(name, m_settings.eventLevel, false);
    else
        m_settings.event = name;
}

void EventPropertyCallback::setEventLevel(int32_t level)
{
    if (initStage >= INIT_DEF_APPLIED)
        subscribeEvent(m_settings.event, level, false);
    else
        m_settings.eventLevel = level;
}

void EventPropertyCallback::subscribeEvent(const char* name, int32_t level, bool skipUnsubscribe)
{
    if (!skipUnsubscribe && m_subscribed)
        NodeEvents::disconnectGlobal(this, m_subscribed);
    if (!skipUnsubscribe)
        m_subscribed = nullptr;
    m_settings.event = name;
    m_settings.eventLevel = level;
    // A null or empty name here, or an unknown level below, leaves the new values stored with no
    // subscription.
    if (!name || !*name)
        return;
    const Node* scope = nullptr;
    switch (level) {
    case EVENT_GLOBAL:
        break;
    case EVENT_ROOT:
        scope = owner ? owner->root() : nullptr;
        break;
    case EVENT_OWNER:
        scope = owner;
        break;
    default:
        return;
    }
    if (level != EVENT_GLOBAL) {
        // Example: level EVENT_OWNER on a node whose path is "Level.Door", with name "open", joins
        // "Level.Door.open". With no scope or no path, the joined name becomes ".open".
        std::string full(scope && scope->pathName() ? scope->pathName() : "");
        full += '.';
        full += name;
        m_subscribed = Symbolize(full.c_str());
    } else {
        m_subscribed = name;
    }
    NodeEvents::connectGlobal<EventPropertyCallback, &EventPropertyCallback::onEvent>(this, m_subscribed);
}

void EventPropertyCallback::updatePropertyReference()
{
    m_reference = nullptr;
    m_targetHandle = 0;
    if (!owner || !m_settings.component || !m_settings.property)
        return;
    Component* target = nullptr;
    if (m_settings.componentName) {
        target = owner->getComponent(m_settings.component, m_settings.componentName, false);
    } else if (const char* type = FindFixedSymbol(m_settings.component)) {
        target = owner->getComponentBySymbol(type);
    }
    if (!target)
        return;
    m_reference = Singleton<PropertyReferenceManager>::instance()->get(target, m_settings.property, Symbols::temp);
    m_targetHandle = target->handle;
}

void EventPropertyCallback::onEvent(void*)
{
    if (!m_reference || !m_reference->property)
        return;
    auto* target = static_cast<Component*>(m_reference->object);
    // A different handle means the component in that slot is no longer the one resolved, so
    // nothing is called.
    if (!target || target->handle != m_targetHandle)
        return;
    m_reference->property->call(target);
}

} // namespace VRN
