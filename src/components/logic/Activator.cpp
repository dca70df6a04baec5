/*
 * Switches targets on and off when its activation or deactivation event fires, connecting both
 * handlers through NodeEvents under names that prefixEventName may scope by a node path. Targets
 * are resolved from callOnComponentTypes and checked by handle on every switch; with none
 * resolved, the owner node itself is switched. The init stages order the work: targets at
 * INIT_TREE_BUILT, reconnection with scope at INIT_LEVEL_LOADED, and the first switch-off at
 * INIT_LEVEL_STARTED.
 */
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
            PropertyType::symbol, "deactivationEvent");
    rows.settings<&Activator::m_settings>()
        .bind<&Settings::ownerEvents>(PropertyType::boolType, "ownerEvents")
        .bind<&Settings::rootEvents>(PropertyType::boolType, "rootEvents");
    rows.bind<&Def::callOnComponentTypes, &Activator::callOnComponentTypes, &Activator::setcallOnComponentTypes>(
        PropertyType::symbol, "callOnComponentTypes");
    rows.settings<&Activator::m_settings>().bind<&Settings::autoDeactivation>(PropertyType::boolType,
                                                                               "autoDeactivation");
}

void Activator::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        m_settings.activationEvent = nullptr;
        m_settings.deactivationEvent = nullptr;
        m_settings.callOnComponentTypes = nullptr;
        m_connectedActivation = nullptr;
        m_connectedDeactivation = nullptr;
        m_settings.ownerEvents = false;
        m_settings.rootEvents = false;
        m_treeBuilt = false;
        m_targets.clear();
        break;
    case INIT_TREE_BUILT:
        // Every component of the node exists now.
        setcallOnComponentTypes(m_settings.callOnComponentTypes);
        // From here on, setActivationEvent may switch the targets off at once.
        m_treeBuilt = true;
        break;
    case INIT_LEVEL_LOADED:
        // The scope flags were copied after the names: connect again with
        // the scope (and the node's final path).
        if (m_settings.ownerEvents || m_settings.rootEvents) {
            setActivationEvent(m_settings.activationEvent);
            setDeactivationEvent(m_settings.deactivationEvent);
        }
        break;
    case INIT_LEVEL_STARTED:
        // Targets start off only when there is an event to switch them back on.
        if (m_settings.activationEvent && m_settings.autoDeactivation)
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
    // No resolved targets: the whole owner node is switched.
    if (m_targets.empty()) {
        if (owner)
            owner->setActive(active);
        return;
    }
    // The Activator skips itself, which a listed base type it implements could include.
    for (const Target& target : m_targets) {
        // A component that left the node gave its slot away.
        if (target.component == this || target.component->handle != target.handle || target.component->owner != owner)
            continue;
        target.component->setActive(active);
    }
}

void Activator::setActivationEvent(const char* name)
{
    // A null or empty name is ignored, and the current connection stays.
    if (!name || !*name)
        return;
    NodeEvents::disconnectGlobal(this, m_connectedActivation);
    m_connectedActivation = nullptr;
    m_settings.activationEvent = name;
    // Before the tree is built there are no targets yet; INIT_LEVEL_STARTED switches them off
    // instead.
    if (m_treeBuilt && m_settings.autoDeactivation)
        setAllActive(false);
    // With ownerEvents and owner path "level.door", the name "open" connects as "level.door.open".
    m_connectedActivation = prefixEventName(name);
    NodeEvents::connectGlobal<Activator, &Activator::activate>(this, m_connectedActivation);
}

void Activator::setDeactivationEvent(const char* name)
{
    if (!name || !*name)
        return;
    NodeEvents::disconnectGlobal(this, m_connectedDeactivation);
    m_connectedDeactivation = nullptr;
    m_settings.deactivationEvent = name;
    m_connectedDeactivation = prefixEventName(name);
    NodeEvents::connectGlobal<Activator, &Activator::deactivate>(this, m_connectedDeactivation);
}

const char* Activator::prefixEventName(const char* name) const
{
    const Node* scope = nullptr;
    // ownerEvents takes precedence over rootEvents.
    if (m_settings.ownerEvents)
        scope = owner;
    else if (m_settings.rootEvents && owner)
        scope = owner->root();
    if (!scope || !name)
        return name;
    // Any length: paths and names are data.
    std::string full(scope->pathName() ? scope->pathName() : "");
    full += '.';
    full += name;
    // Returned as a symbol rather than full.c_str(), since full is destroyed on return.
    return Symbolize(full.c_str());
}

void Activator::setcallOnComponentTypes(const char* types)
{
    m_settings.callOnComponentTypes = types;
    // A null or empty list returns before m_targets is cleared, so earlier targets stay.
    if (!types || !*types)
        return;
    m_targets.clear();
    if (!owner)
        return;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    std::vector<Component*> found;
    const std::string text(types);
    std::size_t begin = 0;
    // Splits on blanks: "Light Sound" yields "Light" and "Sound"; a name that is not a known
    // component type is skipped.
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
        // Collects components implementing the type, derived ones included; the handle is kept so
        // that setAllActive can tell when the slot has passed to another component.
        owner->getComponentsThatImplement(&found, info->id);
        for (Component* component : found)
            m_targets.push_back(Target{component, component->handle});
    }
}

} // namespace VRN
