#pragma once
// Named, reusable descriptions of nodes and components, read from a level's
// template files and instantiated from object files ("ref") or by spawning
// code. The manager also remembers, per created object, the template it came
// from and which reflected properties the instantiating XML overrode.
#include "componentsystem/Component.h"
#include "core/Node.h"

#include <cstdint>
#include <map>
#include <unordered_map>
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
    // Nodes and components made from this template and still linked (not owned).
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

// What links one created object to its template.
struct TemplateLinkInfo {
    TemplateBase* templateBase = nullptr;
    // The reflected properties whose value the instantiating XML gave, each
    // once (an object overrides a handful).
    std::vector<PropertyBase*> overridden;
};

class TemplateManager {
public:
    TemplateManager() = default;
    ~TemplateManager();
    TemplateManager(const TemplateManager&) = delete;
    TemplateManager& operator=(const TemplateManager&) = delete;

    // Reads `first` and its following siblings (the children of a template
    // file's root). The first template of a name stands; later ones are
    // dropped. `scope` is not used.
    void parseScene(const TiXmlElement* first, const char* scope);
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
    ComponentTemplate* getComponentTemplate(const char* name) const;
    ComponentTemplate* getAssertedComponentTemplate(const char* name) const;

    // Takes ownership of `info`. An object that already has link info keeps
    // it and `info` is deleted.
    void addLinkInfo(void* object, TemplateLinkInfo* info);
    // The same with the link info moved in.
    void addLinkInfo(void* object, TemplateLinkInfo&& info);
    // Call when the object (a node, a component or a definition record) goes.
    void removeLinkInfo(void* object);
    TemplateLinkInfo* getLinkInfo(const void* object) const;
    bool checkOverridden(void* object, PropertyBase* property) const;
    void setOverridden(void* object, PropertyBase* property, bool flag);

    // Destroys every template and every link info (level unload).
    void clear();

    std::size_t templateCount() const { return m_templates.size(); }
    const std::map<const char*, TemplateBase*>& templates() const { return m_templates; }
    std::size_t linkCount() const { return m_links.size(); }

private:
    TemplateBase* find(const char* name) const;

    std::map<const char*, TemplateBase*> m_templates; // by symbol address
    std::unordered_map<const void*, TemplateLinkInfo> m_links; // by object address
};

} // namespace VRN
