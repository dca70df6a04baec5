#pragma once
// Reads and writes of another component's property by name that insist on
// the property's value type: a property copies its whole size, so a bool
// read of an f32 or a V2f would write past the bool. A mismatch is refused
// with one log line naming the node, and nothing is read or written.
#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "platform/Logger.h"

namespace VarnelGames::TypedProperty {

// The property of the named component type (inherited ones included), or
// null when the type or the property is unknown.
inline VRN::PropertyBase* find(const char* typeName, const char* propertyName)
{
    const char* type = typeName && *typeName ? VRN::FindFixedSymbol(typeName) : nullptr;
    if (!type || !propertyName || !*propertyName)
        return nullptr;
    return VRN::Singleton<VRN::ComponentManager>::instance()->getComponentProperty(type, propertyName);
}

// Whether the named property exists and holds a value of the type; logs
// what is wrong, naming the node (may be null) and the fallback.
inline bool is(const VRN::Node* node, const char* typeName, const char* propertyName, VRN::PropertyType type)
{
    using namespace VRN;
    const PropertyBase* property = find(typeName, propertyName);
    const char* where = node && node->pathName() ? node->pathName() : "?";
    if (!property) {
        VRN_LOG(Warning, "Node %s: no property %s.%s; not used", where, typeName ? typeName : "",
                     propertyName ? propertyName : "");
        return false;
    }
    if (property->type() != type) {
        VRN_LOG(Warning, "Node %s: %s.%s is of type %u, not %u; not used", where, typeName, propertyName,
                     static_cast<unsigned>(property->type()), static_cast<unsigned>(type));
        return false;
    }
    return true;
}

// False (and nothing read) when the node has no such component or the
// property is of another type.
inline bool get(const VRN::Node* node, const char* typeName, const char* propertyName, VRN::PropertyType type,
                void* out)
{
    if (!node)
        return false;
    const VRN::PropertyBase* property = find(typeName, propertyName);
    if (!property)
        return false;
    if (property->type() != type)
        return is(node, typeName, propertyName, type);
    return node->getPropertyValue(typeName, propertyName, out);
}

inline bool set(VRN::Node* node, const char* typeName, const char* propertyName, VRN::PropertyType type,
                const void* value)
{
    if (!node)
        return false;
    const VRN::PropertyBase* property = find(typeName, propertyName);
    if (!property)
        return false;
    if (property->type() != type)
        return is(node, typeName, propertyName, type);
    return node->setPropertyValue(typeName, propertyName, value);
}

} // namespace VarnelGames::TypedProperty
