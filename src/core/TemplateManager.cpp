/*
 * Builds templates from scene XML and stamps nodes and components out of them, recording which
 * object came from which template. parseScene turns each top-level node or component element into
 * a NodeTemplate, which owns nested node and component templates, or a ComponentTemplate. It
 * registers each one under its templateName symbol. NodeTemplate::loadObject fills a node by
 * matching the element's children to nested templates, applying attribute overrides to copies of
 * the definitions, and linking each object. A link is a pooled slot holding the template and its
 * overridden properties, while each template lists its linked objects for swap removal. clear
 * deletes the templates but keeps slot blocks and list buffers.
 */
#include "core/TemplateManager.h"

#include "componentsystem/ComponentManager.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"
#include "utils/DataLimits.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace VRN {

namespace {

// Linked lists kept spare after a load, each with room for this many
// objects of a template.
constexpr std::size_t SpareLinkedLists = 64;
// reserveSpares uses both constants: it tops the spare pool up to 64 vectors, each with capacity
// of at least 32.
constexpr std::size_t SpareLinkedRoom = 32;

ComponentManager* components() { return Singleton<ComponentManager>::instance(); }
TemplateManager* templates() { return Singleton<TemplateManager>::instance(); }

// The tag must equal "node" exactly; any other tag is tried as a component type.
bool isTemplateNodeElement(const TiXmlElement* element) { return std::strcmp(element->Value(), "node") == 0; }

// The registered component type an element names (its fixed symbol), or null.
const char* componentType(const TiXmlElement* element)
{
    // Only the fixed set is searched, so an unknown tag creates no symbol. The returned pointer is
    // the fixed symbol, which lets callers compare types by address.
    const char* type = FindFixedSymbol(element->Value());
    return type && components()->typeSafe(Symbol::interned(type)) != ComponentInfo::NONE ? type : nullptr;
}

// Which of a template's nested templates elements have matched: inline for
// up to 64, as templates have a few.
class UsedFlags {
public:
    // With count of 64 or less the vector stays empty and the 64 bits are used; for example, 70
    // nested templates get a vector of 70 flags. Indexes must be below count.
    explicit UsedFlags(std::size_t count)
    {
        if (count > 64)
            m_many.assign(count, false);
    }
    // The storage is chosen by whether the vector is empty, which matches the choice made in the
    // constructor.
    bool test(std::size_t i) const { return m_many.empty() ? (m_bits >> i) & 1u : m_many[i]; }
    void set(std::size_t i)
    {
        if (m_many.empty())
            m_bits |= uint64_t{1} << i;
        else
            m_many[i] = true;
    }

private:
    uint64_t m_bits = 0;
    std::vector<bool> m_many;
};

// A copy of a component definition on the stack when the type's record fits,
// on the heap when not; destroyed with the scope.
class DefCopy {
public:
    // copyDefInto gets the 512 aligned bytes and returns null when the type's record does not fit;
    // createDef then makes the copy on the heap. Either way the copy starts from the passed
    // definition.
    DefCopy(ComponentManager* manager, const char* type, const Component::Def* from)
    {
        m_def = manager->copyDefInto(type, m_storage, sizeof m_storage, alignof(std::max_align_t), from);
        if (!m_def) {
            m_heap.reset(manager->createDef(type, from));
            m_def = m_heap.get();
        }
    }
    // A copy built inside m_storage has no owner to delete it, so only its destructor is run. A
    // heap copy is freed by the unique_ptr, and when no copy was made nothing happens.
    ~DefCopy()
    {
        if (m_def && !m_heap)
            m_def->~Def();
    }
    // A copy would point m_def into the other object's storage and run the destructor twice.
    DefCopy(const DefCopy&) = delete;
    DefCopy& operator=(const DefCopy&) = delete;

    Component::Def* get() const { return m_def; }

private:
    alignas(std::max_align_t) unsigned char m_storage[512];
    Component::Def* m_def = nullptr;
    std::unique_ptr<Component::Def> m_heap;
};

// Prefers the path name and falls back to the id text; used in log messages and as the value
// source's node.
const char* nodeText(const Node* node) { return node->pathName() ? node->pathName() : node->idText(); }

} // namespace

// ---- Templates ------------------------------------------------------------------------

ComponentTemplate::~ComponentTemplate()
{
    // The template owns the definition made by createDef in createComponentTemplate.
    delete def;
}

// A node template owns its nested templates, so deleting a root frees the whole tree.
NodeTemplate::~NodeTemplate()
{
    for (ComponentTemplate* component : componentTemplates)
        delete component;
    for (NodeTemplate* child : childTemplates)
        delete child;
}

void ComponentTemplate::loadComponent(Component* component, const TiXmlElement* xml)
{
    // A null component, or a template without a definition, returns before any link is recorded.
    if (!component || !def)
        return;
    ComponentManager* manager = components();
    TemplateManager* links = templates();
    // The link's table entry is fetched while the definition is applied.
    links->prefetchLink(component);
    OverrideList overrides;
    if (xml) {
        // Overrides go to a copy: the template's definition stays as read.
        DefCopy copy(manager, type, def);
        if (copy.get()) {
            // Each through the door a plain component's attribute passes; one
            // refused keeps the template's value.
            ValueSource source;
            source.type = type;
            // Messages name the component by the element's name attribute, or else by the
            // template's own name.
            source.name = xml->Attribute("name") ? xml->Attribute("name") : def->name;
            if (const Node* node = component->owner)
                source.node = nodeText(node);
            source.from = ValueSource::Template::instance;
            source.templateName = templateName ? templateName : nestedIn;
            source.row = XmlUtils::row(xml);
            for (const TiXmlAttribute* attribute = xml->FirstAttribute(); attribute; attribute = attribute->Next()) {
                // "ref" and other texts that name no property are not overrides.
                PropertyBase* property = manager->getComponentDefProperty(type, attribute->Name());
                // Attributes that are not properties of this type, or whose property holds no
                // value, are left out of both the override list and the copy.
                if (!property || !property->hasValue())
                    continue;
                overrides.add(property);
                // The property counts as overridden before the read, whatever the read's outcome.
                CheckedParse::read(*property, copy.get(), attribute->Value(), source);
            }
            // The copy is applied while still in scope; it is destroyed when the block ends.
            component->fromDef(copy.get(), true);
        }
    } else {
        // With no element, the template's own definition is applied unchanged.
        component->fromDef(def, true);
    }
    // link returns null when the component is already linked, and the overrides are then dropped.
    // With no overrides, the link keeps the empty list that link set.
    if (TemplateLinkInfo* info = links->link(component, this); info && !overrides.empty())
        info->overridden = std::move(overrides);
}

Node* NodeTemplate::createObject(const char* name, const char* scope)
{
    // An instance with no element to match: everything comes from the template. The result is null
    // when NodeManager makes no node.
    Node* node = Singleton<NodeManager>::instance()->create(name, scope);
    if (node)
        loadObject(node, nullptr, scope);
    return node;
}

void NodeTemplate::loadObject(Node* node, const TiXmlElement* xml, const char* scope)
{
    if (!node)
        return;
    // The guard spans the whole call, including the loads of child templates below. Once
    // exceeded() reports too deep, the node stays as created, with no template applied.
    const DataLimits::LoadDepth depth;
    if (DataLimits::LoadDepth::exceeded()) {
        VRN_LOG(Warning, "Node %s: nested deeper than %u levels; template \"%s\" is not loaded into it", nodeText(node),
                         DataLimits::xmlDepth, templateName ? templateName : "");
        return;
    }
    NodeManager* nodes = Singleton<NodeManager>::instance();
    ComponentManager* manager = components();
    // The link's table entry is fetched while the node is filled.
    templates()->prefetchLink(node);

    // 1. Child nodes: the element's own, each matched to a nested template by
    // name; then the nested templates no element named.
    UsedFlags childUsed(childTemplates.size());
    // Each child is made under this node in the same scope; a null result means it was not made.
    auto attach = [&](const char* name) -> Node* {
        return nodes->createChild(node, name, scope);
    };
    if (xml) {
        for (const TiXmlElement* element = xml->FirstChildElement(); element; element = element->NextSiblingElement()) {
            if (!isTemplateNodeElement(element))
                continue;
            const char* nameAttribute = element->Attribute("name");
            // Named at once, as its values name it anyway: its path is made
            // once, and is final while its components load.
            const char* given = nameAttribute ? Symbolize(nameAttribute) : nullptr;
            // The symbol of the text as written, for matching: a name that
            // needed no trimming is the one just made or found (a symbol new
            // here names no nested template).
            const char* name = given && std::strcmp(given, nameAttribute) == 0
                ? given
                : (nameAttribute ? FindSymbol(nameAttribute) : nullptr);
            // The child is named with the trimmed symbol; a missing or blank name attribute gives
            // null.
            Node* child = attach(given);
            if (!child)
                continue; // pool full, logged
            // Matching compares symbol addresses with def.name. For example, name=" door " names
            // the child "door", but it is matched through FindSymbol(" door ") only, which finds
            // nothing unless that untrimmed text was interned.
            NodeTemplate* match = nullptr;
            if (name) {
                // The first unused nested template with the name wins, so two elements named
                // "wheel" take the first two nested templates named "wheel", in order.
                for (std::size_t i = 0; i < childTemplates.size(); ++i) {
                    if (!childUsed.test(i) && childTemplates[i]->def.name == name) {
                        childUsed.set(i);
                        match = childTemplates[i];
                        break;
                    }
                }
            }
            // A matched child gets its nested template plus the element's overrides; an unmatched
            // child is loaded from the element alone.
            if (match)
                match->loadObject(child, element, scope);
            else
                child->loadFromXml(element, scope);
        }
    }
    // Nested templates no element claimed each become a child named by their definition, loaded
    // with no element.
    for (std::size_t i = 0; i < childTemplates.size(); ++i) {
        if (childUsed.test(i))
            continue;
        if (Node* child = attach(childTemplates[i]->def.name))
            childTemplates[i]->loadObject(child, nullptr, scope);
    }

    // 2. The node's definition with the element's overrides.
    OverrideList overrides;
    if (xml) {
        // Overrides go into a copy of the node definition, so the template's own definition stays
        // as read.
        Node::Def copy = def;
        // Each through the door a plain node's attribute passes; one refused
        // keeps the template's value.
        ValueSource source;
        source.holder = ValueSource::Holder::node;
        source.node = nodeText(node);
        source.from = ValueSource::Template::instance;
        source.templateName = templateName ? templateName : nestedIn;
        source.row = XmlUtils::row(xml);
        for (const TiXmlAttribute* attribute = xml->FirstAttribute(); attribute; attribute = attribute->Next()) {
            PropertyBase* property = Node::defProperty(attribute->Name());
            if (!property || !property->hasValue())
                continue;
            // A new name is what makes an instance, not an override.
            if (std::strcmp(attribute->Name(), "name") != 0)
                overrides.add(property);
            CheckedParse::read(*property, &copy, attribute->Value(), source);
        }
        // The copy is applied here, once all attributes have been read into it.
        node->fromDef(&copy);
    } else {
        node->fromDef(&def);
    }
    // Recorded the same way as in loadComponent: an object already linked keeps its old link, and
    // these overrides are dropped.
    if (TemplateLinkInfo* info = templates()->link(node, this); info && !overrides.empty())
        info->overridden = std::move(overrides);

    // 3. Components: the element's own, each matched to a component template
    // by type and name; then the component templates no element matched.
    UsedFlags componentUsed(componentTemplates.size());
    if (xml) {
        for (const TiXmlElement* element = xml->FirstChildElement(); element; element = element->NextSiblingElement()) {
            if (isTemplateNodeElement(element))
                continue;
            // Node elements were handled in stage 1; tags that are not registered component types
            // are logged and skipped.
            const char* type = componentType(element);
            if (!type) {
                VRN_LOG(Warning, "Node %s: unknown element <%s> skipped (row %d)", nodeText(node), element->Value(),
                    XmlUtils::row(element));
                continue;
            }
            const char* nameAttribute = element->Attribute("name");
            // The lookup neither trims nor creates, so a name never interned gives null and
            // matches only unnamed templates.
            const char* name = nameAttribute ? FindSymbol(nameAttribute) : nullptr;
            ComponentTemplate* match = nullptr;
            for (std::size_t i = 0; i < componentTemplates.size(); ++i) {
                ComponentTemplate* candidate = componentTemplates[i];
                if (componentUsed.test(i) || candidate->type != type)
                    continue;
                const char* templateName = candidate->def ? candidate->def->name : nullptr;
                // A named template matches only an element with a name attribute whose symbol is
                // the template's name. An unnamed template, or one without a definition, matches
                // only an element with no name attribute. For example, a template named "body"
                // takes name="body" but not an element without a name.
                if (templateName ? (nameAttribute && name == templateName) : !nameAttribute) {
                    componentUsed.set(i);
                    match = candidate;
                    break;
                }
            }
            // The component is added whether or not a template matched; without a match it is read
            // from the element alone.
            Component* component = node->addComponent(manager->typeSafe(Symbol::interned(type)), nullptr);
            if (!component)
                continue; // abstract type or full pool, logged
            if (match)
                match->loadComponent(component, element);
            else
                component->loadFromXml(element);
        }
    }
    // Component templates no element matched are each added with the template's values only.
    for (std::size_t i = 0; i < componentTemplates.size(); ++i) {
        if (componentUsed.test(i))
            continue;
        ComponentTemplate* componentTemplate = componentTemplates[i];
        if (Component* component = node->addComponent(manager->typeSafe(Symbol::interned(componentTemplate->type)), nullptr))
            componentTemplate->loadComponent(component, nullptr);
    }

    // 4. The root of what was built initialises the tree; objects made while a
    // level loads get stages 3 and 4 from the component manager later.
    if (!node->parent()) {
        // Only a node without a parent makes these calls, so the child nodes loaded above make
        // none of their own.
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
    // Deletes the templates through clear, which also resets the link registry.
    clear();
}

// The file name is interned as a fixed symbol so templates can keep it for messages; a null or
// empty name gives null.
void TemplateManager::parseScene(const TiXmlElement* first, const char* /*scope*/, const char* file)
{
    const char* path = file && *file ? FixedSymbolize(file) : nullptr;
    for (const TiXmlElement* element = first; element; element = element->NextSiblingElement()) {
        // Elements that are neither node elements nor registered component types are skipped
        // without a message.
        TemplateBase* created = nullptr;
        if (isTemplateNodeElement(element))
            created = createNodeTemplate(element);
        else if (componentType(element))
            created = createComponentTemplate(element);
        if (!created)
            continue;
        created->file = path;
        created->row = XmlUtils::row(element);
        // The first definition of a name stands: global before project before
        // the environments.
        auto [it, added] = m_templates.emplace(created->templateName, created);
        if (!added) {
            const TemplateBase* kept = it->second;
            if (created->templateName)
                VRN_LOG(Warning, "TemplateManager: template \"%s\" is defined twice: \"%s\" row %d stands, \"%s\" "
                                 "row %d is dropped",
                        created->templateName, kept->file ? kept->file : "", kept->row, path ? path : "",
                        created->row);
            // The dropped template is deleted here, so nothing refers to it afterwards.
            delete created;
        }
    }
}

ComponentTemplate* TemplateManager::createComponentTemplate(const TiXmlElement* element)
{
    // A top-level template is nested in nothing.
    return createComponentTemplate(element, nullptr);
}

ComponentTemplate* TemplateManager::createComponentTemplate(const TiXmlElement* element, const char* nestedIn)
{
    if (!element)
        return nullptr;
    // Unknown tags make no template and log nothing here.
    const char* type = componentType(element);
    if (!type)
        return nullptr;
    ComponentManager* manager = components();
    // createDef returns null for abstract types, which are logged and make no template.
    Component::Def* def = manager->createDef(type, nullptr);
    if (!def) {
        VRN_LOG(Warning, "TemplateManager: <%s> (row %d) is an abstract component type and makes no template", type,
            XmlUtils::row(element));
        return nullptr;
    }
    // Symbolize returns null for a missing attribute, so the template is unnamed.
    const char* templateName = Symbolize(element->Attribute("templateName"));
    ValueSource source;
    source.from = ValueSource::Template::definition;
    source.templateName = templateName ? templateName : nestedIn;
    source.row = XmlUtils::row(element);
    // The type's reader logs attributes it does not know: hand it the element
    // without the template's own attributes.
    if (element->Attribute("templateName") || element->Attribute("ref")) {
        // The element is copied, so the parsed document keeps both attributes.
        TiXmlElement bare(*element);
        bare.RemoveAttribute("templateName");
        bare.RemoveAttribute("ref");
        manager->xmlToDef(type, &bare, def, source);
    } else {
        manager->xmlToDef(type, element, def, source);
    }
    auto* result = new ComponentTemplate;
    result->type = type;
    result->def = def;
    result->templateName = templateName;
    // nestedIn is kept only for unnamed templates; messages use templateName or else nestedIn.
    result->nestedIn = templateName ? nullptr : nestedIn;
    return result;
}

NodeTemplate* TemplateManager::createNodeTemplate(const TiXmlElement* element)
{
    return createNodeTemplate(element, nullptr);
}

NodeTemplate* TemplateManager::createNodeTemplate(const TiXmlElement* element, const char* nestedIn)
{
    if (!element)
        return nullptr;
    // Same depth guard as in loadObject, here bounding the recursion over nested node templates.
    const DataLimits::LoadDepth depth;
    if (DataLimits::LoadDepth::exceeded()) {
        VRN_LOG(Warning, "TemplateManager: node templates nested deeper than %u levels; row %d and below skipped",
                         DataLimits::xmlDepth, XmlUtils::row(element));
        return nullptr;
    }
    // Allocated before the children are read, so nested templates are attached as they are built.
    auto* result = new NodeTemplate;
    result->templateName = Symbolize(element->Attribute("templateName"));
    result->nestedIn = result->templateName ? nullptr : nestedIn;
    // What the templates nested in this one are part of.
    const char* named = result->templateName ? result->templateName : nestedIn;
    ValueSource source;
    source.holder = ValueSource::Holder::node;
    source.from = ValueSource::Template::definition;
    source.templateName = named;
    // Unnamed templates are reported by their node name attribute instead.
    if (!result->templateName)
        source.name = element->Attribute("name");
    Node::xmlToDef(&result->def, element, source);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (isTemplateNodeElement(child)) {
            // Nested templates are reached through their parent only, and a
            // template is not built from another one here: say so, since the
            // node reads as if it were.
            if (const char* ref = child->Attribute("ref"))
                VRN_LOG(Warning, "TemplateManager: node template \"%s\": the nested node at row %d names the "
                                 "template \"%s\" with \"ref\", which is not read inside a template",
                        result->templateName ? result->templateName : "(nested)", XmlUtils::row(child), ref);
            // A nested template that returns null, as when too deep, is left out and the rest of
            // the template is kept.
            if (NodeTemplate* nested = createNodeTemplate(child, named))
                result->childTemplates.push_back(nested);
        } else if (componentType(child)) {
            if (ComponentTemplate* component = createComponentTemplate(child, named))
                result->componentTemplates.push_back(component);
        }
    }
    // Returned even when some children made no template.
    return result;
}

TemplateBase* TemplateManager::find(const char* name) const
{
    // Lookups never create a symbol: a text never interned names no template.
    const char* symbol = name ? FindSymbol(name) : nullptr;
    if (!symbol)
        return nullptr;
    // The map compares pointers, so the search works only with the symbol address found above.
    auto it = m_templates.find(symbol);
    return it == m_templates.end() ? nullptr : it->second;
}

TemplateBase* TemplateManager::getTemplate(const char* name) const
{
    return find(name);
}

// Same lookup as getTemplate, with a warning when nothing is found.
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
    // A component template registered under the name gives null here.
    return found && found->kind == TemplateBase::NODE ? static_cast<NodeTemplate*>(found) : nullptr;
}

NodeTemplate* TemplateManager::getAssertedNodeTemplate(const char* name) const
{
    TemplateBase* found = find(name);
    if (!found)
        VRN_LOG(Warning, "TemplateManager: no node template named \"%s\"", name ? name : "");
    else if (found->kind != TemplateBase::NODE)
        VRN_LOG(Warning, "TemplateManager: \"%s\" is a component template, not a node template", name);
    // Both messages are only warnings; the result follows the same rule as getNodeTemplate.
    return found && found->kind == TemplateBase::NODE ? static_cast<NodeTemplate*>(found) : nullptr;
}

NodeTemplate* TemplateManager::getNodeTemplateFor(const ResourceAsker& asker, const char* name,
                                                 const char* instead) const
{
    // On a miss, ResourceKinds::sayMissing reports it with the asker and the name given as
    // instead.
    NodeTemplate* found = getNodeTemplate(name);
    if (!found)
        ResourceKinds::sayMissing("node template", name, asker, instead);
    return found;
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

bool OverrideList::contains(const PropertyBase* property) const
{
    // Linear search over the inline or spilled entries.
    return std::find(begin(), end(), property) != end();
}

// Duplicates are ignored. The first inlineCount entries go into m_inline. The next one copies
// those into m_spill and appends itself, and from then on m_spill holds every entry in order.
void OverrideList::add(PropertyBase* property)
{
    if (contains(property))
        return;
    if (m_count < inlineCount) {
        m_inline[m_count++] = property;
        return;
    }
    if (m_count == inlineCount)
        m_spill.assign(m_inline, m_inline + inlineCount);
    m_spill.push_back(property);
    ++m_count;
}

void OverrideList::remove(const PropertyBase* property)
{
    // The search runs over whichever array currently holds the entries.
    PropertyBase** data = spilled() ? m_spill.data() : m_inline;
    PropertyBase** last = data + m_count;
    PropertyBase** position = std::find(data, last, property);
    if (position == last)
        return;
    if (spilled()) {
        m_spill.erase(m_spill.begin() + (position - data));
        // When a removal brings the count from inlineCount + 1 back to inlineCount, the entries
        // move back inline and the spill is emptied.
        if (--m_count == inlineCount) {
            std::copy(m_spill.begin(), m_spill.end(), m_inline);
            m_spill.clear();
        }
        return;
    }
    // Later entries shift down one place, so the order is kept.
    std::copy(position + 1, last, position);
    --m_count;
}

// The inline entries are left in place; a count of zero makes them unreachable.
void OverrideList::clear()
{
    m_count = 0;
    m_spill.clear();
}

// The most recently freed index is reused first. Otherwise the next unused index is taken, and a
// new block is appended when every slot in the existing blocks has been handed out.
uint32_t TemplateManager::takeSlot()
{
    if (!m_freeSlots.empty()) {
        const uint32_t index = m_freeSlots.back();
        m_freeSlots.pop_back();
        return index;
    }
    if (m_slotsUsed == m_blocks.size() * slotsPerBlock)
        m_blocks.push_back(std::make_unique<LinkSlot[]>(slotsPerBlock));
    return m_slotsUsed++;
}

TemplateLinkInfo* TemplateManager::link(void* object, TemplateBase* base)
{
    // A null object, a null template or an object that is already linked gives null, and the
    // existing link stays as it was.
    if (!object || !base || m_links.find(object))
        return nullptr;
    const uint32_t index = takeSlot();
    LinkSlot& entry = slot(index);
    entry.info.templateBase = base;
    // A reused slot may still hold the overrides of its previous object.
    entry.info.overridden.clear();
    // Before push_back would reallocate, a spare vector with more room is swapped in if one
    // exists.
    if (base->linkedObjects.size() == base->linkedObjects.capacity())
        takeSpareLinkedList(base->linkedObjects);
    // The position is remembered so removeLinkInfo can remove the object without a search.
    entry.linkedIndex = base->linkedObjects.size();
    base->linkedObjects.push_back(object);
    m_links.insert(object, index);
    return &entry.info;
}

// Takes ownership of info and deletes it even when the link is refused; null is ignored.
void TemplateManager::addLinkInfo(void* object, TemplateLinkInfo* info)
{
    if (!info)
        return;
    addLinkInfo(object, std::move(*info));
    delete info;
}

void TemplateManager::addLinkInfo(void* object, TemplateLinkInfo&& info)
{
    // The overrides are moved in only when a new link is made; otherwise info keeps them.
    if (TemplateLinkInfo* linked = link(object, info.templateBase))
        linked->overridden = std::move(info.overridden);
}

void TemplateManager::removeLinkInfo(void* object)
{
    const uint32_t* found = m_links.find(object);
    if (!found)
        return;
    const uint32_t index = *found;
    m_links.erase(object);
    LinkSlot& entry = slot(index);
    // The last linked object takes the place of this one.
    std::vector<void*>& linked = entry.info.templateBase->linkedObjects;
    const std::size_t position = entry.linkedIndex;
    // The stored position is used only if it still holds this object; otherwise the list is left
    // as it is.
    if (position < linked.size() && linked[position] == object) {
        void* moved = linked.back();
        linked[position] = moved;
        linked.pop_back();
        // When the removed object was the last one, it is its own replacement and no other slot
        // changes.
        if (moved != object) {
            if (const uint32_t* other = m_links.find(moved))
                slot(*other).linkedIndex = position;
        }
    }
    // The slot goes back to the free list; its overrides stay until link reuses the slot.
    entry.info.templateBase = nullptr;
    m_freeSlots.push_back(index);
}

TemplateLinkInfo* TemplateManager::getLinkInfo(const void* object) const
{
    const uint32_t* found = m_links.find(object);
    // Slots live in blocks held by pointer, so adding a block does not move existing slots and
    // this pointer survives later links.
    return found ? &slot(*found).info : nullptr;
}

bool TemplateManager::checkOverridden(void* object, PropertyBase* property) const
{
    const TemplateLinkInfo* info = getLinkInfo(object);
    return info && info->overridden.contains(property);
}

void TemplateManager::setOverridden(void* object, PropertyBase* property, bool flag)
{
    // Objects without a link are ignored.
    TemplateLinkInfo* info = getLinkInfo(object);
    if (!info)
        return;
    if (flag)
        info->overridden.add(property);
    else
        info->overridden.remove(property);
}

void TemplateManager::clear()
{
    // Nothing is freed per link: the table and the slots stay for the next
    // level's objects.
    m_links.clear();
    // Slot numbering restarts at zero, and the blocks are kept for reuse.
    m_slotsUsed = 0;
    m_freeSlots.clear();
    // Swapped out first, so m_templates is already empty while the templates are deleted.
    std::map<const char*, TemplateBase*> all;
    all.swap(m_templates);
    for (auto& entry : all) {
        // The linked-object buffers are saved before the template that owns them is deleted.
        keepLinkedLists(entry.second);
        delete entry.second;
    }
}

void TemplateManager::takeSpareLinkedList(std::vector<void*>& linked)
{
    // Searches from the back for a spare whose capacity exceeds the current size. For example, a
    // new template's empty list meeting a spare of capacity 32 gets that buffer, and the spare's
    // entry is dropped. With no such spare nothing changes, and push_back grows the list itself.
    for (std::size_t i = m_spareLinkedLists.size(); i-- > 0;) {
        std::vector<void*>& spare = m_spareLinkedLists[i];
        if (spare.capacity() <= linked.size())
            continue;
        spare.assign(linked.begin(), linked.end());
        // After the swap, the spare holds the old, smaller buffer; it is kept unless it had no
        // capacity.
        linked.swap(spare);
        spare.clear();
        if (spare.capacity() == 0) {
            spare.swap(m_spareLinkedLists.back());
            m_spareLinkedLists.pop_back();
        }
        return;
    }
}

void TemplateManager::reserveSpares(uint32_t links)
{
    // Room for the new links is made in the object map at once.
    m_links.reserve(m_links.size() + links);
    // Free slots: those given back and those never handed out.
    std::size_t free = m_freeSlots.size() + (m_blocks.size() * slotsPerBlock - m_slotsUsed);
    // Whole blocks are added until the free slots cover the requested links.
    for (; free < links; free += slotsPerBlock)
        m_blocks.push_back(std::make_unique<LinkSlot[]>(slotsPerBlock));
    // Every slot may be given back at once.
    m_freeSlots.reserve(m_blocks.size() * slotsPerBlock);
    std::size_t roomy = 0;
    for (const std::vector<void*>& spare : m_spareLinkedLists)
        roomy += spare.capacity() >= SpareLinkedRoom ? 1 : 0;
    for (; roomy < SpareLinkedLists; ++roomy) {
        m_spareLinkedLists.emplace_back();
        m_spareLinkedLists.back().reserve(SpareLinkedRoom);
    }
}

// Recurses through nested templates, so every buffer in a template tree is kept. Lists with no
// capacity have nothing to keep.
void TemplateManager::keepLinkedLists(TemplateBase* base)
{
    if (base->linkedObjects.capacity() > 0) {
        base->linkedObjects.clear();
        // The move hands the vector's buffer to the spare pool before the template is deleted.
        m_spareLinkedLists.push_back(std::move(base->linkedObjects));
    }
    if (base->kind != TemplateBase::NODE)
        return;
    auto* node = static_cast<NodeTemplate*>(base);
    for (ComponentTemplate* component : node->componentTemplates)
        keepLinkedLists(component);
    for (NodeTemplate* child : node->childTemplates)
        keepLinkedLists(child);
}

} // namespace VRN
