// Building a node subtree from its XML element, the definition record, and
// access to component properties through the node by type and property name.
#include "core/Node.h"

#include "componentsystem/Component.h"
#include "componentsystem/ComponentManager.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"
#include "utils/DataLimits.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstring>

namespace VRN {

namespace {

bool isNodeElement(const TiXmlElement* element)
{
    return std::strcmp(element->Value(), "node") == 0;
}

} // namespace

void Node::loadFromXml(const TiXmlElement* element, const char* scope)
{
    if (!element)
        return;
    const DataLimits::LoadDepth depth;
    if (DataLimits::LoadDepth::exceeded()) {
        VRN_LOG(Warning, "Node %s: nested deeper than %u levels; nothing below row %d is loaded",
                         m_pathName ? m_pathName : m_idText, DataLimits::xmlDepth, XmlUtils::row(element));
        return;
    }
    NodeManager* manager = Singleton<NodeManager>::instance();
    ComponentManager* components = Singleton<ComponentManager>::instance();

    if (const char* templateName = element->Attribute("ref")) {
        // The template builds the node from the element, overrides included.
        // A missing template is logged by the lookup; the element then loads
        // as a plain node.
        if (NodeTemplate* nodeTemplate = Singleton<TemplateManager>::instance()->getAssertedNodeTemplate(templateName)) {
            nodeTemplate->loadObject(this, element, scope);
            return;
        }
    }

    // Children first, each subtree complete before the next.
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!isNodeElement(child))
            continue;
        // Named from the start, so that what its components resolve by the
        // node's path while they load (event scopes) is the final path.
        Node* node = manager->createChild(this, child->Attribute("name"), scope);
        if (!node)
            continue; // pool full, logged
        node->loadFromXml(child, scope);
    }

    // The node's own values; being recursive, the active flag also reaches
    // the children just built.
    Def def;
    ValueSource source;
    source.node = m_pathName ? m_pathName : m_idText;
    xmlToDef(&def, element, source);
    fromDef(&def);

    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (isNodeElement(child))
            continue;
        const char* typeName = FindFixedSymbol(child->Value());
        const uint32_t typeId = typeName ? components->typeSafe(Symbol::interned(typeName)) : ComponentInfo::NONE;
        if (typeId == ComponentInfo::NONE) {
            VRN_LOG(Warning, "Node %s: unknown element <%s> skipped (row %d)", m_pathName ? m_pathName : m_idText,
                child->Value(), XmlUtils::row(child));
            continue;
        }
        // An abstract type or a full pool gives no component (logged).
        Component* component = addComponent(typeId, nullptr);
        if (!component)
            continue;
        const char* ref = child->Attribute("ref");
        ComponentTemplate* componentTemplate =
            ref ? Singleton<TemplateManager>::instance()->getAssertedComponentTemplate(ref) : nullptr;
        if (componentTemplate)
            componentTemplate->loadComponent(component, child);
        else
            component->loadFromXml(child);
    }

    if (!m_parent) {
        callInit(nullptr, INIT_TREE_BUILT);
        if (manager->sceneState() > 0) {
            callInit(nullptr, INIT_LEVEL_LOADED);
            callInit(nullptr, INIT_LEVEL_STARTED);
        }
    }
}

void Node::xmlToDef(Def* def, const TiXmlElement* element)
{
    xmlToDef(def, element, ValueSource());
}

void Node::xmlToDef(Def* def, const TiXmlElement* element, const ValueSource& given)
{
    if (!def || !element)
        return;
    ValueSource source = given;
    source.holder = ValueSource::Holder::node;
    if (source.row == 0)
        source.row = XmlUtils::row(element);
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        PropertyBase* property = defProperty(attribute->Name());
        if (property && property->hasValue())
            CheckedParse::read(*property, def, attribute->Value(), source);
    }
}

PropertyBase* Node::defProperty(const char* attributeName)
{
    if (!attributeName)
        return nullptr;
    // The class symbol is made with the engine's names; a registry filled
    // without them is asked by text.
    const char* nodeDef = Symbols::NodeDef ? Symbols::NodeDef : FindFixedSymbol("Node::Def");
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    // Every attribute of every node element is looked up here, twice while a
    // level loads (its check, then the build): the record's few properties
    // are scanned by name instead of hashing it. The table follows the
    // registry's generation, so it answers as the registry would.
    struct Entry {
        char first;
        const char* name;
        PropertyBase* property;
    };
    struct Table {
        uint64_t generation = 0;
        const char* classSymbol = nullptr;
        std::vector<Entry> entries;
    };
    static Table table;
    if (table.generation != properties->generation() || table.classSymbol != nodeDef) {
        std::vector<PropertyBase*> members;
        if (nodeDef)
            properties->getClassProperties(&members, nodeDef);
        table.entries.clear();
        for (PropertyBase* property : members) {
            if (const char* name = property->name())
                table.entries.push_back(Entry{name[0], name, property});
        }
        table.generation = properties->generation();
        table.classSymbol = nodeDef;
    }
    const char first = attributeName[0];
    for (const Entry& entry : table.entries) {
        if (entry.first == first && std::strcmp(entry.name, attributeName) == 0)
            return entry.property;
    }
    return nullptr;
}

void Node::fromDef(const Def* def)
{
    if (!def)
        return;
    if (def->name) {
        const char* given = Symbolize(def->name);
        if (given == m_givenName && m_pathName) {
            // The name the node was made with (a template instance): the
            // path names below stand; only their registration is renewed.
            renewNameRegistration();
        } else {
            m_givenName = given;
            updatePathName();
        }
    }
    setActive(def->active);
    m_position = def->position;
    m_scale = def->scale;
    m_rotation = def->rotation;
    m_shear = def->shear;
    setLayer(def->layer);
    m_useParentTransform = def->useParentTransform;
    // One walk of the subtree for all transform values at once.
    transformChanged();
}

void Node::toDef(Def* def) const
{
    if (!def)
        return;
    def->name = m_givenName;
    def->active = m_active;
    def->position = m_position;
    def->scale = m_scale;
    def->rotation = m_rotation;
    def->shear = m_shear;
    def->layer = m_layer;
    def->useParentTransform = m_useParentTransform;
}

// ---- Property access by name ---------------------------------------------------------

Component* Node::propertyTarget(const char* typeName, const char* componentName, bool byName,
    const char* propertyName, PropertyBase** property) const
{
    const char* typeSymbol = typeName ? FindFixedSymbol(typeName) : nullptr;
    if (!typeSymbol || !propertyName)
        return nullptr;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    const uint32_t typeId = components->typeSafe(Symbol::interned(typeSymbol));
    if (typeId == ComponentInfo::NONE)
        return nullptr;
    *property = components->getComponentProperty(typeSymbol, propertyName);
    if (!*property)
        return nullptr;
    return byName ? getComponentThatImplements(typeId, componentName) : getComponentThatImplements(typeId);
}

bool Node::readProperty(const char* typeName, const char* componentName, bool byName, const char* propertyName,
                        ValueFits fits, void* out) const
{
    PropertyBase* property = nullptr;
    Component* component = propertyTarget(typeName, componentName, byName, propertyName, &property);
    if (!component || !property->hasValue())
        return false;
    if (!fits(property->type())) {
        VRN_LOG(Warning, "Node %s: %s.%s (type %u) does not hold the value asked for; it is not read",
                m_pathName ? m_pathName : m_idText, typeName, propertyName, static_cast<unsigned>(property->type()));
        return false;
    }
    property->getValue(component, out);
    return true;
}

bool Node::writeProperty(const char* typeName, const char* componentName, bool byName, const char* propertyName,
                         ValueFits fits, const void* value)
{
    PropertyBase* property = nullptr;
    Component* component = propertyTarget(typeName, componentName, byName, propertyName, &property);
    if (!component || !property->hasValue())
        return false;
    if (!fits(property->type())) {
        VRN_LOG(Warning, "Node %s: %s.%s (type %u) does not hold the value given; it is not written",
                m_pathName ? m_pathName : m_idText, typeName, propertyName, static_cast<unsigned>(property->type()));
        return false;
    }
    // The numbers given pass the door every value passes: one that is not
    // finite, or outside the row's bounds, is replaced with its line (the
    // value the component has is the fallback).
    alignas(16) unsigned char checked[16];
    alignas(16) unsigned char current[16];
    if (CheckedParse::checks(property->type(), sizeof checked)) {
        property->getValue(component, current);
        std::memcpy(checked, value, CheckedParse::size(property->type()));
        ValueSource source;
        source.type = component->info ? component->info->name : typeName;
        source.name = component->name();
        source.node = m_pathName ? m_pathName : m_idText;
        source.setter = "set by Node::setPropertyValue";
        source.once = m_givenName ? static_cast<const void*>(m_givenName) : static_cast<const void*>(component);
        CheckedParse::check(property->type(), property->bounds(), property->name(), checked, current, source);
        property->setValue(component, checked);
        return true;
    }
    property->setValue(component, value);
    return true;
}

bool Node::propertyFits(const char* typeName, const char* propertyName, ValueFits fits, const Node* where)
{
    const char* type = typeName && *typeName ? FindFixedSymbol(typeName) : nullptr;
    PropertyBase* property = type && propertyName && *propertyName
                                 ? Singleton<ComponentManager>::instance()->getComponentProperty(type, propertyName)
                                 : nullptr;
    const char* node = where ? (where->m_pathName ? where->m_pathName : where->m_idText) : "?";
    if (!property || !property->hasValue()) {
        VRN_LOG(Warning, "Node %s: no property %s.%s; not used", node, typeName ? typeName : "",
                propertyName ? propertyName : "");
        return false;
    }
    if (!fits(property->type())) {
        VRN_LOG(Warning, "Node %s: %s.%s (type %u) does not hold the value asked for; not used", node, typeName,
                propertyName, static_cast<unsigned>(property->type()));
        return false;
    }
    return true;
}

bool Node::triggerPropertyCallback(const char* typeName, const char* propertyName)
{
    PropertyBase* property = nullptr;
    Component* component = propertyTarget(typeName, nullptr, false, propertyName, &property);
    if (!component || !property->isCallback())
        return false;
    property->call(component);
    return true;
}

bool Node::triggerPropertyCallback(const char* typeName, const char* componentName, const char* propertyName)
{
    PropertyBase* property = nullptr;
    Component* component = propertyTarget(typeName, componentName, true, propertyName, &property);
    if (!component || !property->isCallback())
        return false;
    property->call(component);
    return true;
}

} // namespace VRN
