#include "componentsystem/Component.h"

#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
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
    _info.defSize = sizeof(Def);
    _info.defAlign = alignof(Def);
    addDefProperties();
    registerProperties();
}

void Component::init(void*, InitStage stage)
{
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
        void* whole = dynamic_cast<void*>(this);
        if (whole != static_cast<void*>(this))
            events->disconnectReceiver(whole);
    }
    m_ownsConnections = false;
    if (!m_ownedTasks.empty() && Singleton<TaskManager>::exists()) {
        TaskManager* tasks = Singleton<TaskManager>::instance();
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
    if (type.defaults)
        applyRows(type.rows, this, static_cast<const Def*>(type.defaults));
}

const Component::Def* Component::defaultDef()
{
    static const Def defaults;
    return &defaults;
}

PropertyBase* Component::getProperty(const char* propertyName) const
{
    if (!info)
        return nullptr;
    return Singleton<ComponentManager>::instance()->getComponentProperty(info->name, propertyName);
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads `count` numbers separated by blanks (and optional commas) and
// nothing else; integers only for integer tags.
bool readsAsNumbers(const char* text, int count, bool integer)
{
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        while (isBlank(*p) || (i > 0 && *p == ','))
            ++p;
        char* end = nullptr;
        if (integer)
            (void)std::strtoll(p, &end, 10);
        else
            (void)std::strtod(p, &end);
        if (end == p)
            return false;
        p = end;
    }
    while (isBlank(*p))
        ++p;
    return *p == '\0';
}

// Whether the text reads as a value of the tag the way the text conversion
// reads it; texts of other tags are taken as they come.
bool readsAsValue(PropertyType type, const char* text)
{
    using P = PropertyType;
    switch (type) {
    case P::boolType: return std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0;
    case P::i8: case P::u8: case P::i16: case P::u16: case P::i32: case P::u32: case P::i64: case P::u64:
        return readsAsNumbers(text, 1, true);
    case P::f32: case P::f64: return readsAsNumbers(text, 1, false);
    case P::V2f: return readsAsNumbers(text, 2, false);
    case P::V3f: return readsAsNumbers(text, 3, false);
    case P::V4f: case P::color4f: return readsAsNumbers(text, 4, false);
    case P::V2u: return readsAsNumbers(text, 2, true);
    case P::V3u: return readsAsNumbers(text, 3, true);
    default: return true;
    }
}

} // namespace

void Component::xmlToDef(const TiXmlElement* element, Def* def) const
{
    if (!element || !def || !info)
        return;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        PropertyBase* property = components->getComponentDefProperty(info->name, attribute->Name());
        if (!property) {
            VRN_LOG(Warning, "%s: unknown attribute \"%s\" ignored (row %d)", info->name, attribute->Name(),
                             XmlUtils::row(element));
            continue;
        }
        if (!property->hasValue())
            continue;
        // The text conversion reads what it can (a number from no number is
        // 0); the level's author learns which attribute was not understood.
        if (!readsAsValue(property->type(), attribute->Value()))
            VRN_LOG(Warning, "%s: attribute \"%s\" has a bad value \"%s\" (row %d)", info->name, attribute->Name(),
                             attribute->Value(), XmlUtils::row(element));
        property->setString(def, attribute->Value());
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
    std::unique_ptr<Def> def(components->createDef(info->name, nullptr));
    if (!def)
        return;
    components->xmlToDef(info->name, element, def.get());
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
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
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
