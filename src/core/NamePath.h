#pragma once
// Text paths naming a node, a component of a node and a reflected property
// of either, for tools that name and search scene objects:
//
//     a.b                   node (its path name)
//     a.b:T                 component of type T on node a.b
//     a.b:T#c/visible       property "visible" of the component named c
//     a.b:T/visible         the same for an unnamed component
//     a.b/position          property of the node itself
#include <cstdint>
#include <string>
#include <utility>

namespace VRN {

class Component;
class Node;
class PropertyBase;

// What a name-database entry names.
enum class ItemType : uint32_t {
    Material = 0,
    Node = 1,
    Template = 2,
    Component = 3,
    Property = 4,
};

using ItemTypeNamePair = std::pair<ItemType, const char*>;

class NameUtils {
public:
    // Longest path text the builders produce (they cut longer ones).
    static constexpr std::size_t PATH_CHARACTERS = 199;

    // The builders return a text from malloc; the caller releases it with
    // free. Null for a null node, component or property.
    static char* newNodePath(const Node* node);
    static char* newComponentPath(const Component* component);
    static char* newPropertyPath(const Component* component, const PropertyBase* property);
    static char* newNodePropertyPath(const Node* node, const PropertyBase* property);

    // Splitters: `out` is emptied, then receives the part (a null path reads
    // as the empty text).
    // The text before the first ':'; empty without one.
    static void getNodeName(std::string* out, const char* path);
    // The text before the last '/'; the whole path without one.
    static void getComponentPath(std::string* out, const char* path);
    // The text after the last '/'; empty without one.
    static void getPropertyName(std::string* out, const char* path);
    // Empty without a '/'; else the text between the first ':' and the last
    // '/', or, without a ':', the text before the last '/'.
    static void getComponentName(std::string* out, const char* path);

    // Only A-Z, a-z, 0-9, '-', '.' and '_' (the empty text is valid).
    static bool checkValidity(const char* name);

    // Case-insensitive order of the names; the item types are not compared.
    static bool compareItemTypeNamePair(const ItemTypeNamePair& a, const ItemTypeNamePair& b);
};

} // namespace VRN
