#include "components/logic/Activator.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"

#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(Activator, Component, UPDATE_NONE)

void Activator::describe(ComponentRows<Activator>& rows)
{
    rows.bind<&Def::activationEvent, &Activator::activationEvent, &Activator::setActivationEvent>(
            PropertyType::symbol, "activationEvent")
        .bind<&Def::deactivationEvent, &Activator::deactivationEvent, &Activator::setDeactivationEvent>(
            PropertyType::symbol, "deactivationEvent")
        .bind<&Def::ownerEvents, &Activator::m_ownerEvents>(PropertyType::boolType, "ownerEvents")
        .bind<&Def::rootEvents, &Activator::m_rootEvents>(PropertyType::boolType, "rootEvents")
        .bind<&Def::callOnComponentTypes, &Activator::callOnComponentTypes, &Activator::setcallOnComponentTypes>(
            PropertyType::symbol, "callOnComponentTypes")
        .bind<&Def::autoDeactivation, &Activator::m_autoDeactivation>(PropertyType::boolType, "autoDeactivation");
}

void Activator::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        m_activationEvent = nullptr;
        m_deactivationEvent = nullptr;
        m_callOnComponentTypes = nullptr;
        m_connectedActivation = nullptr;
        m_connectedDeactivation = nullptr;
        m_ownerEvents = false;
        m_rootEvents = false;
        m_treeBuilt = false;
        m_targets.clear();
        break;
    case INIT_TREE_BUILT:
        // Every component of the node exists now.
        setcallOnComponentTypes(m_callOnComponentTypes);
        m_treeBuilt = true;
        break;
    case INIT_LEVEL_LOADED:
        // The scope flags were copied after the names: connect again with
        // the scope (and the node's final path).
        if (m_ownerEvents || m_rootEvents) {
            setActivationEvent(m_activationEvent);
            setDeactivationEvent(m_deactivationEvent);
        }
        break;
    case INIT_LEVEL_STARTED:
        if (m_activationEvent && m_autoDeactivation)
            setAllActive(false);
        break;
    default:
        break;
    }
}

void Activator::deInit()
{
    Component::deInit();
    NodeEvents::disconnectAll(this);
    m_connectedActivation = nullptr;
    m_connectedDeactivation = nullptr;
    m_targets.clear();
}

void Activator::activate(void*)
{
    setAllActive(true);
}

void Activator::deactivate(void*)
{
    setAllActive(false);
}

void Activator::setAllActive(bool active)
{
    if (m_targets.empty()) {
        if (owner)
            owner->setActive(active);
        return;
    }
    for (const Target& target : m_targets) {
        // A component that left the node gave its slot away.
        if (target.component == this || target.component->handle != target.handle || target.component->owner != owner)
            continue;
        target.component->setActive(active);
    }
}

void Activator::setActivationEvent(const char* name)
{
    if (!name || !*name)
        return;
    NodeEvents::disconnectGlobal(this, m_connectedActivation);
    m_connectedActivation = nullptr;
    m_activationEvent = name;
    if (m_treeBuilt && m_autoDeactivation)
        setAllActive(false);
    m_connectedActivation = prefixEventName(name);
    NodeEvents::connectGlobal<Activator, &Activator::activate>(this, m_connectedActivation);
}

void Activator::setDeactivationEvent(const char* name)
{
    if (!name || !*name)
        return;
    NodeEvents::disconnectGlobal(this, m_connectedDeactivation);
    m_connectedDeactivation = nullptr;
    m_deactivationEvent = name;
    m_connectedDeactivation = prefixEventName(name);
    NodeEvents::connectGlobal<Activator, &Activator::deactivate>(this, m_connectedDeactivation);
}

const char* Activator::prefixEventName(const char* name) const
{
    const Node* scope = nullptr;
    if (m_ownerEvents)
        scope = owner;
    else if (m_rootEvents && owner)
        scope = owner->root();
    if (!scope || !name)
        return name;
    // Any length: paths and names are data.
    std::string full(scope->pathName() ? scope->pathName() : "");
    full += '.';
    full += name;
    return Symbolize(full.c_str());
}

void Activator::setcallOnComponentTypes(const char* types)
{
    m_callOnComponentTypes = types;
    if (!types || !*types)
        return;
    m_targets.clear();
    if (!owner)
        return;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    std::vector<Component*> found;
    const std::string text(types);
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(' ', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(begin, end - begin);
        begin = end + 1;
        const char* symbol = Symbolize(piece.c_str());
        if (!symbol)
            continue;
        const ComponentInfo* info = components->getInfoSafe(Symbol::findFixed(symbol));
        if (!info)
            continue;
        found.clear();
        owner->getComponentsThatImplement(&found, info->id);
        for (Component* component : found)
            m_targets.push_back(Target{component, component->handle});
    }
}

} // namespace VRN
