/*
 * Base of every component: holds its name, active state, owner and init stage, and copies its
 * properties between the live object and its Def record. Copying walks the type chain from the
 * root down, applying each type's property rows, so a type's rows follow its parent's. XML is read
 * attribute by attribute through the manager's Def property table into a fresh Def, which fromDef
 * then applies before running the INIT_DEF_APPLIED stage. deInit drops the event connections and
 * tasks the component owns and removes its link info from the template manager.
 */
#include "componentsystem/Component.h"

#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyRows.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace VRN {

ComponentInfo Component::_info("Component", "");

Component::Def::~Def()
{
    // Static default records die at exit, after the manager.
    if (Singleton<TemplateManager>::exists())
        Singleton<TemplateManager>::instance()->removeLinkInfo(this);
}

// "Component" is not a registered component type: it only files the
// properties every type inherits.
void Component::preMain()
{
    // The Def's size and alignment are filed with the type's info before its properties are
    // registered.
    _info.defSize = sizeof(Def);
    _info.defAlign = alignof(Def);
    addDefProperties();
    registerProperties();
}

void Component::init(void*, InitStage stage)
{
    // Every stage is recorded; at INIT_LEVEL_LOADED an inactive owner deactivates the component
    // through the virtual setActive, so overrides in derived types run too.
    initStage = stage;
    if (stage == INIT_LEVEL_LOADED && owner && !owner->active())
        setActive(false);
}

void Component::deInit()
{
    dropOwned();
    if (Singleton<TemplateManager>::exists())
        Singleton<TemplateManager>::instance()->removeLinkInfo(this);
}

PoolHandle Component::ownTask(PoolHandle task)
{
    // The handle is returned unchanged, so a call that schedules a task can be wrapped in ownTask
    // directly.
    m_ownedTasks.push_back(task);
    return task;
}

void Component::dropOwned()
{
    if (m_ownsConnections && Singleton<EventManager>::exists()) {
        EventManager* events = Singleton<EventManager>::instance();
        // A receiver is keyed by the address its connecting class had, which
        // is the whole object's for a type with a second base.
        events->disconnectReceiver(this);
        // dynamic_cast to void* yields the address of the most derived object; it differs from
        // this only when Component is not the object's first base.
        void* whole = dynamic_cast<void*>(this);
        if (whole != static_cast<void*>(this))
            events->disconnectReceiver(whole);
    }
    // The flag and the list are cleared even when their managers are gone, so a second call does
    // nothing.
    m_ownsConnections = false;
    if (!m_ownedTasks.empty() && Singleton<TaskManager>::exists()) {
        TaskManager* tasks = Singleton<TaskManager>::instance();
        // Only handles the task manager still counts as valid are killed, so tasks that already
        // ended are skipped.
        for (PoolHandle task : m_ownedTasks)
            if (tasks->isValid(task))
                tasks->kill(task);
    }
    m_ownedTasks.clear();
}

void Component::setActive(bool isActive)
{
    state = isActive ? ACTIVE : INACTIVE;
}

void Component::setOwner(Node* node)
{
    if (node) {
        // A component is listed by one node only: its last owner's.
        if (owner)
            owner->components().remove(*this);
        owner = node;
        node->components().push_back(*this);
        return;
    }
    // A null node detaches the component from its current owner, if any.
    if (owner)
        owner->components().remove(*this);
    owner = nullptr;
}

void Component::setName(const char* text)
{
    m_name = Symbolize(text);
}

namespace {

// Rows of the ancestors first, as each type's copy follows its parent's.
void copyFromRecord(const ComponentInfo* type, Component* component, const Component::Def* def)
{
    if (!type)
        return;
    // The recursion reaches the root, whose parentInfo is null, first, so base rows are applied
    // before those of the derived type.
    copyFromRecord(type->parentInfo, component, def);
    applyRows(type->rows, component, def);
}

void copyToRecord(const ComponentInfo* type, Component* component, Component::Def* def)
{
    if (!type)
        return;
    copyToRecord(type->parentInfo, component, def);
    storeRows(type->rows, component, def);
}

} // namespace

void Component::fromDef(const Def* def, bool callInit)
{
    // Name and active state are set before the type's rows are copied.
    m_name = Symbolize(def->name);
    setActive(def->active);
    copyFromRecord(info, this, def);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void Component::toDef(Def* def)
{
    def->name = m_name;
    def->active = active();
    copyToRecord(info, this, def);
}

void Component::resetProperties(const ComponentInfo& type)
{
    // A type without a defaults record leaves the properties as they are.
    if (type.defaults)
        applyRows(type.rows, this, static_cast<const Def*>(type.defaults));
}

const Component::Def* Component::defaultDef()
{
    // A function-local static, built once on first use and shared by every caller.
    static const Def defaults;
    return &defaults;
}

PropertyBase* Component::getProperty(const char* propertyName) const
{
    if (!info)
        return nullptr;
    return Singleton<ComponentManager>::instance()->getComponentProperty(info->name, propertyName);
}

void Component::xmlToDef(const TiXmlElement* element, Def* def) const
{
    xmlToDef(element, def, ValueSource());
}

void Component::xmlToDef(const TiXmlElement* element, Def* def, const ValueSource& given) const
{
    if (!element || !def || !info)
        return;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    // Fields already set in the given source are kept; only the empty ones are filled from the
    // component's type, the element's name attribute and its row (0 counts as unset).
    ValueSource source = given;
    source.holder = ValueSource::Holder::component;
    if (!source.type)
        source.type = info->name;
    if (!source.name)
        source.name = element->Attribute("name");
    if (source.row == 0)
        source.row = XmlUtils::row(element);
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        PropertyBase* property = components->getComponentDefProperty(info->name, attribute->Name());
        // An unknown attribute is logged and skipped; the remaining attributes are still read.
        if (!property) {
            VRN_LOG(Warning, "%s: unknown attribute \"%s\" ignored (row %d)", info->name, attribute->Name(),
                             XmlUtils::row(element));
            continue;
        }
        // Properties that carry no value are not parsed from text.
        if (property->hasValue())
            CheckedParse::read(*property, def, attribute->Value(), source);
    }
}

void Component::defToXml(const Def* def, TiXmlElement* element) const
{
    if (!element || !def || !info)
        return;
    std::vector<PropertyBase*> properties;
    Singleton<ComponentManager>::instance()->getComponentDefProperties(properties, info->name);
    std::string text;
    for (PropertyBase* property : properties) {
        if (!property->hasValue())
            continue;
        text.clear();
        property->getString(def, text);
        element->SetAttribute(property->name(), text.c_str());
    }
}

void Component::loadFromXml(const TiXmlElement* element)
{
    if (!info)
        return;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    // The unique_ptr deletes the Def once fromDef has copied its values into the component.
    std::unique_ptr<Def> def(components->createDef(info->name, nullptr));
    if (!def)
        return;
    ValueSource source;
    // The source node is the owner's path name, or its id text when it has no path.
    if (owner)
        source.node = owner->pathName() ? owner->pathName() : owner->idText();
    xmlToDef(element, def.get(), source);
    fromDef(def.get(), true);
}

void Component::registerProperties()
{
    PropertyTable<Component>("Component")
        .readWrite<&Component::name, &Component::setName>(PropertyType::objectName, "name", FixedSymbolize("unnamed"))
        .readWrite<&Component::active, &Component::setActive>(PropertyType::boolType, "active", true);
}

void Component::addDefProperties()
{
    PropertyTable<Def>("Component::Def")
        .member(&Def::name, PropertyType::objectName, "name", nullptr)
        .member(&Def::active, PropertyType::boolType, "active", true);
}

void Component::logMessage(int severity, const char* file, int line, const char* format, ...) const
{
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    // A longer message is cut to 511 characters plus the terminator.
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    // Log lines fall back to "Component" when the type has no name.
    const char* type = info && info->name ? info->name : "Component";
    const char* path = "(none)";
    if (owner)
        path = owner->pathName() ? owner->pathName() : owner->idText();
    // An unnamed component (most are) is named by its type alone.
    if (m_name && *m_name)
        logger.log(static_cast<Logger::Severity>(severity), file, line, "%s \"%s\" on node %s: %s", type, m_name,
                   path, message);
    else
        logger.log(static_cast<Logger::Severity>(severity), file, line, "%s on node %s: %s", type, path, message);
}

} // namespace VRN
