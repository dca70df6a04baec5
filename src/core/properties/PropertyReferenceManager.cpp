/*
 * Keeps property references, owned, in per-scope multimaps; m_scopes maps each scope symbol to a
 * heap-allocated map. init registers the two standard scopes. Every add, get and lookup first
 * resolves the scope and returns null when it is not registered, so init or
 * addPropertyReferenceMap must run first. References are created by add, or by get(Component...),
 * which resolves the property through the ComponentManager along the component's type chain.
 * References are deleted only through removePropertyReference, clearPropertyReferenceMap, clear,
 * shutdown and the destructor.
 */
#include "core/properties/PropertyReferenceManager.h"

#include "componentsystem/Component.h"
#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyReference.h"

#include <string>

namespace VRN {

PropertyReferenceManager::~PropertyReferenceManager()
{
    // Frees every reference and every scope map the manager owns.
    clear();
}

void PropertyReferenceManager::init()
{
    addPropertyReferenceMap(Symbols::configuration);
    addPropertyReferenceMap(Symbols::temp);
}

void PropertyReferenceManager::shutdown()
{
    // Same as clear: afterwards no scope is registered, so init must run again before references
    // can be filed.
    clear();
}

PropertyReference* PropertyReferenceManager::add(PropertyBase* property, void* object, const char* alias,
                                                 const char*, const char* scope)
{
    // The scope is compared by address, so a text equal to a scope's name but not its symbol finds
    // no map.
    PropertyReferenceMap* map = getPropertyReferenceMap(scope);
    if (!map || !property)
        return nullptr;
    // The name is symbolized so that getBySymbol, which compares addresses, can find it later;
    // emplace on a multimap always inserts, so the same name may be filed twice.
    const char* name = Symbolize(alias && *alias ? alias : property->fullName());
    auto* reference = new PropertyReference(property, object, name);
    map->emplace(name, reference);
    return reference;
}

PropertyReference* PropertyReferenceManager::add(PropertyReference* reference, const char* scope)
{
    PropertyReferenceMap* map = getPropertyReferenceMap(scope);
    if (!map || !reference)
        return nullptr;
    // The reference is filed under its own name as it stands, without symbolizing it; on a null
    // return the caller still owns it.
    map->emplace(reference->name, reference);
    return reference;
}

PropertyReference* PropertyReferenceManager::get(Node* node, const char* componentType, const char* property,
                                                 const char* scope)
{
    if (!node || !componentType)
        return nullptr;
    // Type names are fixed symbols; a text that is none names no type.
    Component* component = node->getComponentBySymbol(FindFixedSymbol(componentType));
    return component ? get(component, property, scope) : nullptr;
}

PropertyReference* PropertyReferenceManager::get(Component* component, const char* propertyName, const char* scope)
{
    PropertyReferenceMap* map = getPropertyReferenceMap(scope);
    if (!map || !component || !component->info || !propertyName)
        return nullptr;
    PropertyBase* property =
        Singleton<ComponentManager>::instance()->getComponentProperty(component->info->name, propertyName);
    if (!property)
        return nullptr;

    // The key joins owner path, type, optional component name and property with dots: owner
    // "level/door", type "Door", no component name and property "open" give
    // "level/door.Door.open"; without an owner path the key starts with the dot, ".Door.open".
    std::string key;
    if (component->owner && component->owner->pathName())
        key = component->owner->pathName();
    key += '.';
    key += component->info->name;
    if (component->name()) {
        key += '.';
        key += component->name();
    }
    key += '.';
    key += propertyName;
    if (PropertyReference* found = getBySymbol(Symbolize(key.c_str()), scope))
        return found;

    // Filed under the scope's own name, so the lookup above never finds it
    // again: each call hands out a reference of its own.
    const char* name = Symbolize(scope);
    auto* reference = new PropertyReference(property, component, name);
    map->emplace(name, reference);
    return reference;
}

PropertyReference* PropertyReferenceManager::getBySymbol(const char* name, const char* scope) const
{
    PropertyReferenceMap* map = getPropertyReferenceMap(scope);
    if (!map || !name)
        return nullptr;
    auto it = map->find(name);
    return it == map->end() ? nullptr : it->second;
}

void PropertyReferenceManager::removePropertyReference(const char* name, const char* scope)
{
    PropertyReferenceMap* map = getPropertyReferenceMap(scope);
    if (!map)
        return;
    // Symbolizing the plain text gives the address the map was keyed with.
    auto it = map->find(Symbolize(name));
    if (it == map->end())
        return;
    // The reference is deleted before its entry is erased, so every pointer handed out for it is
    // invalid afterwards.
    delete it->second;
    map->erase(it);
}

PropertyReferenceManager::PropertyReferenceMap* PropertyReferenceManager::getPropertyReferenceMap(
    const char* scope) const
{
    auto it = m_scopes.find(scope);
    return it == m_scopes.end() ? nullptr : it->second;
}

PropertyReferenceManager::PropertyReferenceMap* PropertyReferenceManager::addPropertyReferenceMap(const char* scope)
{
    if (!scope)
        return nullptr;
    // Emplacing null first and allocating only on insertion makes repeated calls return the
    // existing map without allocating another.
    auto [it, inserted] = m_scopes.emplace(scope, nullptr);
    if (inserted)
        it->second = new PropertyReferenceMap;
    return it->second;
}

void PropertyReferenceManager::clearPropertyReferenceMap(const char* scope)
{
    PropertyReferenceMap* map = getPropertyReferenceMap(scope);
    if (!map)
        return;
    // Swapping into a local empties the scope's map before any delete runs; the map object itself
    // stays registered for reuse.
    PropertyReferenceMap references;
    references.swap(*map);
    for (auto& entry : references)
        delete entry.second;
}

void PropertyReferenceManager::clear()
{
    // m_scopes is emptied first, then each reference and each scope map is deleted.
    std::map<const char*, PropertyReferenceMap*> scopes;
    scopes.swap(m_scopes);
    for (auto& scope : scopes) {
        for (auto& entry : *scope.second)
            delete entry.second;
        delete scope.second;
    }
}

} // namespace VRN
