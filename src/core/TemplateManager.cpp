#include "core/TemplateManager.h"

#include "componentsystem/ComponentManager.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"
#include "utils/DataLimits.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace VRN {

namespace {

ComponentManager* components() { return Singleton<ComponentManager>::instance(); }
TemplateManager* templates() { return Singleton<TemplateManager>::instance(); }

bool isNodeElement(const TiXmlElement* element) { return std::strcmp(element->Value(), "node") == 0; }

// The registered component type an element names (its fixed symbol), or null.
const char* componentType(const TiXmlElement* element)
{
    const char* type = FindFixedSymbol(element->Value());
    return type && components()->typeSafe(Symbol::interned(type)) != ComponentInfo::NONE ? type : nullptr;
}

void addOverride(TemplateLinkInfo* info, PropertyBase* property)
{
    std::vector<PropertyBase*>& overridden = info->overridden;
    if (std::find(overridden.begin(), overridden.end(), property) != overridden.end())
        return;
    // One allocation for the few an element overrides, not one per growth.
    if (overridden.empty())
        overridden.reserve(4);
    overridden.push_back(property);
}

const char* nodeText(const Node* node) { return node->pathName() ? node->pathName() : node->idText(); }

} // namespace

// ---- Templates ------------------------------------------------------------------------

ComponentTemplate::~ComponentTemplate()
{
    delete def;
}

NodeTemplate::~NodeTemplate()
{
    for (ComponentTemplate* component : componentTemplates)
        delete component;
    for (NodeTemplate* child : childTemplates)
        delete child;
}

void ComponentTemplate::loadComponent(Component* component, const TiXmlElement* xml)
{
    if (!component || !def)
        return;
    TemplateLinkInfo info{this, {}};
    ComponentManager* manager = components();
    if (xml) {
        std::unique_ptr<Component::Def> copy(manager->createDef(type, def));
        if (copy) {
            for (const TiXmlAttribute* attribute = xml->FirstAttribute(); attribute; attribute = attribute->Next()) {
                // "ref" and other texts that name no property are not overrides.
                PropertyBase* property = manager->getComponentDefProperty(type, attribute->Name());
                if (!property || !property->hasValue())
                    continue;
                addOverride(&info, property);
                property->setString(copy.get(), attribute->Value());
            }
            component->fromDef(copy.get(), true);
        }
    } else {
        component->fromDef(def, true);
    }
    templates()->addLinkInfo(component, std::move(info));
}

Node* NodeTemplate::createObject(const char* name, const char* scope)
{
    Node* node = Singleton<NodeManager>::instance()->create(name, scope);
    if (node)
        loadObject(node, nullptr, scope);
    return node;
}

void NodeTemplate::loadObject(Node* node, const TiXmlElement* xml, const char* scope)
{
    if (!node)
        return;
    const DataLimits::LoadDepth depth;
    if (DataLimits::LoadDepth::exceeded()) {
        VRN_LOG(Warning, "Node %s: nested deeper than %u levels; template \"%s\" is not loaded into it", nodeText(node),
                         DataLimits::xmlDepth, templateName ? templateName : "");
        return;
    }
    NodeManager* nodes = Singleton<NodeManager>::instance();
    ComponentManager* manager = components();

    // 1. Child nodes: the element's own, each matched to a nested template by
    // name; then the nested templates no element named.
    std::vector<bool> childUsed(childTemplates.size(), false);
    auto attach = [&](const char* name) -> Node* {
        return nodes->createChild(node, name, scope);
    };
    if (xml) {
        for (const TiXmlElement* element = xml->FirstChildElement(); element; element = element->NextSiblingElement()) {
            if (!isNodeElement(element))
                continue;
            const char* nameAttribute = element->Attribute("name");
            const char* name = nameAttribute ? FindSymbol(nameAttribute) : nullptr;
            // Named at once, as its values name it anyway: its path is made
            // once, and is final while its components load.
            Node* child = attach(nameAttribute ? Symbolize(nameAttribute) : nullptr);
            if (!child)
                continue; // pool full, logged
            NodeTemplate* match = nullptr;
            if (name) {
                for (std::size_t i = 0; i < childTemplates.size(); ++i) {
                    if (!childUsed[i] && childTemplates[i]->def.name == name) {
                        childUsed[i] = true;
                        match = childTemplates[i];
                        break;
                    }
                }
            }
            if (match)
                match->loadObject(child, element, scope);
            else
                child->loadFromXml(element, scope);
        }
    }
    for (std::size_t i = 0; i < childTemplates.size(); ++i) {
        if (childUsed[i])
            continue;
        if (Node* child = attach(childTemplates[i]->def.name))
            childTemplates[i]->loadObject(child, nullptr, scope);
    }

    // 2. The node's definition with the element's overrides.
    TemplateLinkInfo info{this, {}};
    Node::Def copy = def;
    if (xml) {
        for (const TiXmlAttribute* attribute = xml->FirstAttribute(); attribute; attribute = attribute->Next()) {
            PropertyBase* property = Node::defProperty(attribute->Name());
            if (!property || !property->hasValue())
                continue;
            // A new name is what makes an instance, not an override.
            if (std::strcmp(attribute->Name(), "name") != 0)
                addOverride(&info, property);
            property->setString(&copy, attribute->Value());
        }
    }
    node->fromDef(&copy);
    templates()->addLinkInfo(node, std::move(info));

    // 3. Components: the element's own, each matched to a component template
    // by type and name; then the component templates no element matched.
    std::vector<bool> componentUsed(componentTemplates.size(), false);
    if (xml) {
        for (const TiXmlElement* element = xml->FirstChildElement(); element; element = element->NextSiblingElement()) {
            if (isNodeElement(element))
                continue;
            const char* type = componentType(element);
            if (!type) {
                VRN_LOG(Warning, "Node %s: unknown element <%s> skipped (row %d)", nodeText(node), element->Value(),
                    XmlUtils::row(element));
                continue;
            }
            const char* nameAttribute = element->Attribute("name");
            const char* name = nameAttribute ? FindSymbol(nameAttribute) : nullptr;
            ComponentTemplate* match = nullptr;
            for (std::size_t i = 0; i < componentTemplates.size(); ++i) {
                ComponentTemplate* candidate = componentTemplates[i];
                if (componentUsed[i] || candidate->type != type)
                    continue;
                const char* templateName = candidate->def ? candidate->def->name : nullptr;
                if (templateName ? (nameAttribute && name == templateName) : !nameAttribute) {
                    componentUsed[i] = true;
                    match = candidate;
                    break;
                }
            }
            Component* component = node->addComponent(manager->typeSafe(Symbol::interned(type)), nullptr);
            if (!component)
                continue; // abstract type or full pool, logged
            if (match)
                match->loadComponent(component, element);
            else
                component->loadFromXml(element);
        }
    }
    for (std::size_t i = 0; i < componentTemplates.size(); ++i) {
        if (componentUsed[i])
            continue;
        ComponentTemplate* componentTemplate = componentTemplates[i];
        if (Component* component = node->addComponent(manager->typeSafe(Symbol::interned(componentTemplate->type)), nullptr))
            componentTemplate->loadComponent(component, nullptr);
    }

    // 4. The root of what was built initialises the tree; objects made while a
    // level loads get stages 3 and 4 from the component manager later.
    if (!node->parent()) {
        node->callInit(nullptr, INIT_TREE_BUILT);
        if (nodes->sceneState() > 0) {
            node->callInit(nullptr, INIT_LEVEL_LOADED);
            node->callInit(nullptr, INIT_LEVEL_STARTED);
        }
    }
}

// ---- The registry ---------------------------------------------------------------------

TemplateManager::~TemplateManager()
{
    clear();
}

void TemplateManager::parseScene(const TiXmlElement* first, const char* /*scope*/)
{
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        TemplateBase* created = nullptr;
        if (isNodeElement(element))
            created = createNodeTemplate(element);
        else if (componentType(element))
            created = createComponentTemplate(element);
        if (!created)
            continue;
        // The first definition of a name stands: global before project before
        // the environments.
        if (!m_templates.emplace(created->templateName, created).second)
            delete created;
    }
}

ComponentTemplate* TemplateManager::createComponentTemplate(const TiXmlElement* element)
{
    if (!element)
        return nullptr;
    const char* type = componentType(element);
    if (!type)
        return nullptr;
    ComponentManager* manager = components();
    Component::Def* def = manager->createDef(type, nullptr);
    if (!def) {
        VRN_LOG(Warning, "TemplateManager: <%s> (row %d) is an abstract component type and makes no template", type,
            XmlUtils::row(element));
        return nullptr;
    }
    // The type's reader logs attributes it does not know: hand it the element
    // without the template's own attributes.
    if (element->Attribute("templateName") || element->Attribute("ref")) {
        TiXmlElement bare(*element);
        bare.RemoveAttribute("templateName");
        bare.RemoveAttribute("ref");
        manager->xmlToDef(type, &bare, def);
    } else {
        manager->xmlToDef(type, element, def);
    }
    auto* result = new ComponentTemplate;
    result->type = type;
    result->def = def;
    result->templateName = Symbolize(element->Attribute("templateName"));
    return result;
}

NodeTemplate* TemplateManager::createNodeTemplate(const TiXmlElement* element)
{
    if (!element)
        return nullptr;
    const DataLimits::LoadDepth depth;
    if (DataLimits::LoadDepth::exceeded()) {
        VRN_LOG(Warning, "TemplateManager: node templates nested deeper than %u levels; row %d and below skipped",
                         DataLimits::xmlDepth, XmlUtils::row(element));
        return nullptr;
    }
    auto* result = new NodeTemplate;
    result->templateName = Symbolize(element->Attribute("templateName"));
    Node::xmlToDef(&result->def, element);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (isNodeElement(child)) {
            // Nested templates are reached through their parent only.
            if (NodeTemplate* nested = createNodeTemplate(child))
                result->childTemplates.push_back(nested);
        } else if (componentType(child)) {
            if (ComponentTemplate* component = createComponentTemplate(child))
                result->componentTemplates.push_back(component);
        }
    }
    return result;
}

TemplateBase* TemplateManager::find(const char* name) const
{
    // Lookups never create a symbol: a text never interned names no template.
    const char* symbol = name ? FindSymbol(name) : nullptr;
    if (!symbol)
        return nullptr;
    auto it = m_templates.find(symbol);
    return it == m_templates.end() ? nullptr : it->second;
}

TemplateBase* TemplateManager::getTemplate(const char* name) const
{
    return find(name);
}

TemplateBase* TemplateManager::getAssertedTemplate(const char* name) const
{
    TemplateBase* found = find(name);
    if (!found)
        VRN_LOG(Warning, "TemplateManager: no template named \"%s\"", name ? name : "");
    return found;
}

NodeTemplate* TemplateManager::getNodeTemplate(const char* name) const
{
    TemplateBase* found = find(name);
    return found && found->kind == TemplateBase::NODE ? static_cast<NodeTemplate*>(found) : nullptr;
}

NodeTemplate* TemplateManager::getAssertedNodeTemplate(const char* name) const
{
    TemplateBase* found = find(name);
    if (!found)
        VRN_LOG(Warning, "TemplateManager: no node template named \"%s\"", name ? name : "");
    else if (found->kind != TemplateBase::NODE)
        VRN_LOG(Warning, "TemplateManager: \"%s\" is a component template, not a node template", name);
    return found && found->kind == TemplateBase::NODE ? static_cast<NodeTemplate*>(found) : nullptr;
}

ComponentTemplate* TemplateManager::getComponentTemplate(const char* name) const
{
    TemplateBase* found = find(name);
    return found && found->kind == TemplateBase::COMPONENT ? static_cast<ComponentTemplate*>(found) : nullptr;
}

ComponentTemplate* TemplateManager::getAssertedComponentTemplate(const char* name) const
{
    TemplateBase* found = find(name);
    if (!found)
        VRN_LOG(Warning, "TemplateManager: no component template named \"%s\"", name ? name : "");
    else if (found->kind != TemplateBase::COMPONENT)
        VRN_LOG(Warning, "TemplateManager: \"%s\" is a node template, not a component template", name);
    return found && found->kind == TemplateBase::COMPONENT ? static_cast<ComponentTemplate*>(found) : nullptr;
}

// ---- Link info ------------------------------------------------------------------------

void TemplateManager::addLinkInfo(void* object, TemplateLinkInfo* info)
{
    if (!info)
        return;
    addLinkInfo(object, std::move(*info));
    delete info;
}

void TemplateManager::addLinkInfo(void* object, TemplateLinkInfo&& info)
{
    TemplateBase* base = info.templateBase;
    if (!object || !base || !m_links.try_emplace(object, std::move(info)).second)
        return;
    base->linkedObjects.push_back(object);
}

void TemplateManager::removeLinkInfo(void* object)
{
    auto it = m_links.find(object);
    if (it == m_links.end())
        return;
    std::vector<void*>& linked = it->second.templateBase->linkedObjects;
    auto position = std::find(linked.begin(), linked.end(), object);
    if (position != linked.end())
        linked.erase(position);
    m_links.erase(it);
}

TemplateLinkInfo* TemplateManager::getLinkInfo(const void* object) const
{
    auto it = m_links.find(object);
    return it == m_links.end() ? nullptr : const_cast<TemplateLinkInfo*>(&it->second);
}

bool TemplateManager::checkOverridden(void* object, PropertyBase* property) const
{
    const TemplateLinkInfo* info = getLinkInfo(object);
    return info && std::find(info->overridden.begin(), info->overridden.end(), property) != info->overridden.end();
}

void TemplateManager::setOverridden(void* object, PropertyBase* property, bool flag)
{
    TemplateLinkInfo* info = getLinkInfo(object);
    if (!info)
        return;
    if (flag)
        addOverride(info, property);
    else
        info->overridden.erase(std::remove(info->overridden.begin(), info->overridden.end(), property),
            info->overridden.end());
}

void TemplateManager::clear()
{
    // Clearing in place keeps the buckets for the next level's objects.
    m_links.clear();
    std::map<const char*, TemplateBase*> all;
    all.swap(m_templates);
    for (auto& entry : all)
        delete entry.second;
}

} // namespace VRN
