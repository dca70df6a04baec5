#pragma once

#include <map>

namespace VRN {

class Component;
class Node;
class PropertyBase;
class PropertyReference;

// Creates property references on request and keeps them, owned, in named
// scopes: "temp" holds the running level's references and is emptied when the
// level is unloaded; "configuration" exists beside it.
//
// Scope arguments, and the name given to getBySymbol, are symbols compared by
// address (pass Symbols::temp); property names and aliases are plain texts.
class PropertyReferenceManager {
public:
    // Reference name (symbol) to reference; names may repeat, in filing order.
    using PropertyReferenceMap = std::multimap<const char*, PropertyReference*>;

    PropertyReferenceManager() = default;
    ~PropertyReferenceManager();
    PropertyReferenceManager(const PropertyReferenceManager&) = delete;
    PropertyReferenceManager& operator=(const PropertyReferenceManager&) = delete;

    // Registers the scopes "configuration" and "temp".
    void init();
    void shutdown();

    // A new reference to the property of the object, filed in the scope under
    // the alias, or under the property's full name when the alias is null or
    // empty. `text` is not read. Null when the scope is not registered.
    PropertyReference* add(PropertyBase* property, void* object, const char* alias, const char* text,
                           const char* scope);
    // Files an existing reference under its own name; the scope takes
    // ownership. Null (nothing filed) when the scope is not registered.
    PropertyReference* add(PropertyReference* reference, const char* scope);

    // get(component, ...) on the node's first component of that type; null
    // when the node has none.
    PropertyReference* get(Node* node, const char* componentType, const char* property, const char* scope);
    // A reference to the component's property (searched along its type
    // chain); null when no type in the chain has it. Every call files a new
    // reference that lives until the scope is cleared.
    PropertyReference* get(Component* component, const char* property, const char* scope);

    // First reference filed under the name in the scope, or null.
    PropertyReference* getBySymbol(const char* name, const char* scope) const;
    // Deletes the first reference filed under the name's symbol in the scope.
    void removePropertyReference(const char* name, const char* scope);

    PropertyReferenceMap* getPropertyReferenceMap(const char* scope) const;
    // Registers the scope (empty) if needed; returns its map.
    PropertyReferenceMap* addPropertyReferenceMap(const char* scope);
    // Deletes every reference of the scope; the scope stays registered.
    void clearPropertyReferenceMap(const char* scope);
    // Deletes every reference and unregisters every scope.
    void clear();

private:
    std::map<const char*, PropertyReferenceMap*> m_scopes;
};

} // namespace VRN
