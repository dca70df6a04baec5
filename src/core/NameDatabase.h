#pragma once
// A searchable list of the names of everything in the running scene:
// materials, templates, nodes, components and properties (as name paths,
// see NamePath.h). Tools refresh it as a whole, then search it fuzzily.
#include "core/Singleton.h"
#include "core/NamePath.h"

#include <vector>

namespace VRN {

class Component;
class Node;
class PropertyBase;
class TemplateBase;

class NameDatabase {
public:
    using Entry = ItemTypeNamePair;

    NameDatabase() = default;
    ~NameDatabase() = default;
    NameDatabase(const NameDatabase&) = delete;
    NameDatabase& operator=(const NameDatabase&) = delete;

    // Each appends one entry; paths are interned (level symbols).
    void addNode(const Node* node);
    void addNodeProperty(const Node* node, const PropertyBase* property);
    void addComponent(const Component* component);
    void addProperty(const Component* component, const PropertyBase* property);
    void addMaterial(const char* name);
    void addTemplate(const TemplateBase* templ);

    // Lists the materials into a database. The material manager installs
    // it while it exists; without one there are no materials to list.
    using MaterialLister = void (*)(NameDatabase& database);
    static void setMaterialLister(MaterialLister lister);

    // The component path's symbol if it exists; nothing is interned.
    const char* getPath(const Component* component) const;

    // Rebuilds the list: materials, templates, then every live node with its
    // listed properties, its components and theirs; sorted by name,
    // case-insensitively.
    void refresh();

    // The name itself when no node is registered under it; otherwise the
    // first free "<stem>_NNN" (a trailing "_<digits>" is the counter to
    // continue from), interned.
    const char* getNewNodeName(const char* name) const;

    // Fuzzy search in list order. Without the separator in the filter,
    // names containing it are left out (a separator of 0 leaves nothing
    // out). maxResults 0: no limit. Returns the number of results.
    int find(const char* filter, char separator, std::vector<Entry>* out, int maxResults) const;
    // Ranked fuzzy search: short names with early matches first. Names
    // holding a character of `excluded` that the filter lacks are dropped.
    int find(const char* filter, const char* excluded, std::vector<Entry>* out, int maxResults) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // Filter texts that the search fields show as their placeholder.
    static bool isPlaceholderFilter(const char* filter, bool ranked);
    // Whether every filter character is found in order in the name (both
    // lower-cased; a character may match where the previous one did). The
    // match positions go to `positions` when given.
    static bool fuzzyMatch(const char* filter, const char* name, std::vector<unsigned>* positions);

private:
    std::vector<Entry> m_entries;
};

} // namespace VRN
