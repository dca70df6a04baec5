#pragma once
// Named, reusable descriptions of nodes and components, read from a level's
// template files and instantiated from object files ("ref") or by spawning
// code. The manager also remembers, per created object, the template it came
// from and which reflected properties the instantiating XML overrode.
#include "componentsystem/Component.h"
#include "core/Node.h"
#include "core/ResourceKinds.h"
#include "memory/AddressTable.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class TiXmlElement;

namespace VRN {

class PropertyBase;

class TemplateBase {
public:
    enum Kind : uint32_t { COMPONENT = 0, NODE = 1 };

    explicit TemplateBase(uint32_t templateKind)
        : kind(templateKind)
    {
    }
    virtual ~TemplateBase() = default;
    TemplateBase(const TemplateBase&) = delete;
    TemplateBase& operator=(const TemplateBase&) = delete;

    uint32_t kind;
    // Level symbol of the "templateName" attribute; null without one.
    const char* templateName = nullptr;
    // A template nested in another (which has no name of its own): the name
    // of the template it is part of, for the lines about its values.
    const char* nestedIn = nullptr;
    // Where it was defined: the template file (a fixed symbol; null when
    // not read from a file) and the element's row.
    const char* file = nullptr;
    int row = 0;
    // Nodes and components made from this template and still linked (not
    // owned), in no particular order once links have gone. Read it only: the
    // template manager keeps it.
    std::vector<void*> linkedObjects;
};

class ComponentTemplate : public TemplateBase {
public:
    ComponentTemplate()
        : TemplateBase(COMPONENT)
    {
    }
    ~ComponentTemplate() override;

    // Gives the component the template's definition, with the attribute
    // overrides of `xml` when it is not null, and links it to the template.
    void loadComponent(Component* component, const TiXmlElement* xml);

    // Fixed symbol of the component type.
    const char* type = nullptr;
    // Owned; its name, when set, is the name of components made from it.
    Component::Def* def = nullptr;
};

class NodeTemplate : public TemplateBase {
public:
    NodeTemplate()
        : TemplateBase(NODE)
    {
    }
    ~NodeTemplate() override;

    // A new node (named `name`, or unnamed for null) filled from the template;
    // null when the node pool is full.
    Node* createObject(const char* name, const char* scope);
    // Fills an existing node: child nodes, the node's definition, its
    // components; the root of what was built is then initialised (stage 2,
    // and 3 and 4 too once the level has loaded).
    void loadObject(Node* node, const TiXmlElement* xml, const char* scope);

    Node::Def def;
    std::vector<ComponentTemplate*> componentTemplates; // owned, element order
    std::vector<NodeTemplate*> childTemplates;          // owned, element order
};

// A set of reflected properties in the order they were added. An object
// overrides a handful: those few are kept inline, more on the heap.
class OverrideList {
public:
    static constexpr std::size_t inlineCount = 4;

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    PropertyBase* const* begin() const { return spilled() ? m_spill.data() : m_inline; }
    PropertyBase* const* end() const { return begin() + m_count; }
    bool contains(const PropertyBase* property) const;
    // A property already in the list is not added again.
    void add(PropertyBase* property);
    void remove(const PropertyBase* property);
    // Keeps the heap block, if any, for the next use.
    void clear();

private:
    bool spilled() const { return m_count > inlineCount; }

    PropertyBase* m_inline[inlineCount] = {};
    uint32_t m_count = 0;
    std::vector<PropertyBase*> m_spill; // all of them, once there are more than inlineCount
};

// What links one created object to its template.
struct TemplateLinkInfo {
    TemplateBase* templateBase = nullptr;
    // The reflected properties whose value the instantiating XML gave.
    OverrideList overridden;
};

class TemplateManager {
public:
    TemplateManager() = default;
    ~TemplateManager();
    TemplateManager(const TemplateManager&) = delete;
    TemplateManager& operator=(const TemplateManager&) = delete;

    // Reads `first` and its following siblings (the children of a template
    // file's root; `file` its path, for the lines). The first template of a
    // name stands; a later one is dropped, with a line naming both places.
    // `scope` is not used.
    void parseScene(const TiXmlElement* first, const char* scope, const char* file = nullptr);
    // Build one template (null when the element cannot make one); they do
    // not register it.
    NodeTemplate* createNodeTemplate(const TiXmlElement* element);
    ComponentTemplate* createComponentTemplate(const TiXmlElement* element);

    // Lookups by text; a text that is not a symbol finds nothing. The
    // "asserted" forms are for data that must name an existing template:
    // they log when it does not.
    TemplateBase* getTemplate(const char* name) const;
    TemplateBase* getAssertedTemplate(const char* name) const;
    // Null when absent or of the other kind.
    NodeTemplate* getNodeTemplate(const char* name) const;
    NodeTemplate* getAssertedNodeTemplate(const char* name) const;
    // For a name that data gives: one that no node template has is said
    // (ResourceKinds::sayMissing, once per cause) with the asker and
    // `instead`, what the asker does without it.
    NodeTemplate* getNodeTemplateFor(const ResourceAsker& asker, const char* name, const char* instead) const;
    ComponentTemplate* getComponentTemplate(const char* name) const;
    ComponentTemplate* getAssertedComponentTemplate(const char* name) const;

    // Links `object` to `base` with no overrides yet: the link info to record
    // them in, or null when the object already has link info (it keeps it)
    // or either is null.
    TemplateLinkInfo* link(void* object, TemplateBase* base);
    // Starts fetching the table entry a link of the object would take; no
    // effect on what is linked.
    void prefetchLink(const void* object) const { m_links.prefetch(object); }
    // Takes ownership of `info`. An object that already has link info keeps
    // it and `info` is deleted.
    void addLinkInfo(void* object, TemplateLinkInfo* info);
    // The same with the link info moved in.
    void addLinkInfo(void* object, TemplateLinkInfo&& info);
    // Call when the object (a node, a component or a definition record) goes.
    void removeLinkInfo(void* object);
    // Stays valid until the object's link is removed or the manager cleared.
    TemplateLinkInfo* getLinkInfo(const void* object) const;
    bool checkOverridden(void* object, PropertyBase* property) const;
    void setOverridden(void* object, PropertyBase* property, bool flag);

    // Destroys every template and forgets every link (level unload); the
    // link storage is kept for the next level.
    void clear();
    // After a load: room for `links` more links (objects made from templates
    // while the level runs, a spawned crate and its components), and linked
    // lists for the templates whose objects outgrow theirs, so that linking
    // them allocates nothing.
    void reserveSpares(uint32_t links);

    std::size_t templateCount() const { return m_templates.size(); }
    const std::map<const char*, TemplateBase*>& templates() const { return m_templates; }
    std::size_t linkCount() const { return m_links.size(); }

private:
    // The same for a template nested in the one named `nestedIn`.
    NodeTemplate* createNodeTemplate(const TiXmlElement* element, const char* nestedIn);
    ComponentTemplate* createComponentTemplate(const TiXmlElement* element, const char* nestedIn);

    // Link infos live in fixed blocks that never move, so a link info's
    // address holds while it is in use; freed slots are reused.
    struct LinkSlot {
        TemplateLinkInfo info;
        // Where the object sits in its template's linkedObjects.
        std::size_t linkedIndex = 0;
    };
    static constexpr uint32_t slotsPerBlock = 256;

    TemplateBase* find(const char* name) const;
    LinkSlot& slot(uint32_t index) const { return m_blocks[index / slotsPerBlock][index % slotsPerBlock]; }
    uint32_t takeSlot();
    // Keeps the template's linkedObjects block, and those of the templates
    // nested in it, for the next level's templates.
    void keepLinkedLists(TemplateBase* base);
    // A full linked list moves into a spare block with room for one more,
    // when there is one; the smaller block stays a spare.
    void takeSpareLinkedList(std::vector<void*>& linked);

    std::map<const char*, TemplateBase*> m_templates; // by symbol address
    AddressTable<uint32_t> m_links;                   // object address -> slot
    std::vector<std::unique_ptr<LinkSlot[]>> m_blocks;
    uint32_t m_slotsUsed = 0;       // slots handed out since the last clear
    std::vector<uint32_t> m_freeSlots; // of those, the ones given back
    std::vector<std::vector<void*>> m_spareLinkedLists; // empty, with their blocks
};

} // namespace VRN
