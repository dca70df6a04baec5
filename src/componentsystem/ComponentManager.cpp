/*
 * Keeps the registry of component types and the pools behind them, and runs their level life
 * cycle. Each type is registered once with a consecutive id (concrete ones with a pool and update
 * stages, abstract ones without), and init must then run to resolve parent ids and copy required
 * components down from ancestors. A level load calls levelLoaded, which gathers every allocated
 * component and sends it INIT_LEVEL_LOADED; levelStarts then sends the same set INIT_LEVEL_STARTED
 * and forgets it. Node queries walk a node's ComponentList, and property lookups walk the class
 * chain through a per-type table cached against the property registry's generation.
 */
#include "componentsystem/ComponentManager.h"

#include "componentsystem/ComponentPool.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "platform/Logger.h"
#include "platform/system/QuitRequest.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace VRN {

namespace detail {
// Total of refused components for the process's whole life, read by componentsNotCreated; it is a
// plain tally, so relaxed ordering is enough.
std::atomic<uint64_t> componentsRefused{0};

// Every call counts one refusal, but only a call with `first` set writes the warning, so a full
// pool can warn once while still counting each component it turns away.
void logPoolFull(const char* typeName, uint64_t capacity, const Node* owner, bool first)
{
    componentsRefused.fetch_add(1, std::memory_order_relaxed);
    if (!first)
        return;
    const char* type = typeName ? typeName : "?";
    // A node without a path name is named by its id text; with no owner at all, "(none)" is used.
    const char* path = owner ? (owner->pathName() ? owner->pathName() : owner->idText()) : "(none)";
    // A node made from a template (a chain's link) is named by it too.
    const char* made = owner ? owner->templateName() : nullptr;
    // The last three arguments either wrap the template name as ` (template "name")` or are all
    // empty strings, so the format needs no second variant.
    VRN_LOG(Warning, "ComponentManager: pool of %s is full (%llu components); %s on node %s%s%s%s is not created, "
                     "nor is any later one until the next level",
        type, static_cast<unsigned long long>(capacity), type, path, made ? " (template \"" : "", made ? made : "",
        made ? "\")" : "");
}
} // namespace detail

// One slot for every possible id, all null, so pool(typeId) can index any id below MAX_TYPES; a
// null slot means an abstract or unregistered type.
ComponentManager::ComponentManager()
    : m_pools(MAX_TYPES, nullptr)
{
}

ComponentManager::~ComponentManager()
{
    // shutdown nulls each slot after deleting it, so calling it again here deletes nothing twice.
    shutdown();
}

// Concrete registration; the manager takes ownership of `pool`, which is why the overflow path
// deletes it.
void ComponentManager::registerType(ComponentInfo* info, IComponentPool* pool, uint32_t updateStages, uint32_t asyncStages)
{
    if (m_nextTypeId >= MAX_TYPES) {
        VRN_LOG(Warning, "ComponentManager: more than %u component types; %s not registered", MAX_TYPES, info->name);
        delete pool;
        return;
    }
    // Names become fixed symbols so that m_typesByName, keyed by address, matches lookups made
    // through Symbol text.
    info->name = FixedSymbolize(info->name);
    info->parentName = FixedSymbolize(info->parentName);
    info->id = m_nextTypeId;
    m_typesByKey[info->id] = info;
    m_typesByName[info->name] = info;
    // Each set bit becomes its own stage entry: updateStages 0b101 files this type under stage 1
    // and stage 4. Equal keys in a multimap keep insertion order, so a stage runs its types in
    // registration order.
    for (uint32_t bit = 1; bit <= UPDATE_1024; bit <<= 1) {
        if (updateStages & bit)
            m_stageTypes.emplace(bit, info->id);
    }
    // Async stages stop one bit lower, at UPDATE_512.
    for (uint32_t bit = 1; bit <= UPDATE_512; bit <<= 1) {
        if (asyncStages & bit)
            m_asyncStageTypes.emplace(bit, info->id);
    }
    // Both registerType overloads push exactly once per id they hand out, so m_infos[id] is always
    // that id's info; getInfoSafe(uint32_t) relies on this.
    m_infos.push_back(info);
    m_pools[info->id] = pool;
    ++m_nextTypeId;
    logger.print("registered type %d (%s)", static_cast<int>(info->id), info->name);
}

// An abstract type takes an id and a place in m_infos but no pool, so allocation refuses it and it
// has no update stages; its key in m_typesByKey comes from a separate counter that starts at 1000.
void ComponentManager::registerType(ComponentInfo* info)
{
    if (m_nextTypeId >= MAX_TYPES) {
        VRN_LOG(Warning, "ComponentManager: more than %u component types; %s not registered", MAX_TYPES, info->name);
        return;
    }
    info->name = FixedSymbolize(info->name);
    info->parentName = FixedSymbolize(info->parentName);
    m_typesByKey[m_nextAbstractKey] = info;
    m_typesByName[info->name] = info;
    m_infos.push_back(info);
    info->id = m_nextTypeId;
    ++m_nextTypeId;
    ++m_nextAbstractKey;
    logger.print("registered abstract type %d (%s)", static_cast<int>(info->id), info->name);
}

// Must run after all registration: parent names are resolved to ids only here, and a parent name
// that is not registered leaves parentId at NONE, which ends the chain.
void ComponentManager::init()
{
    // The class chains change with the parents resolved here.
    m_propertyTables.clear();
    for (ComponentInfo* info : m_infos) {
        if (!info->parentName)
            continue;
        ComponentInfo* parent = getInfo(Symbol::interned(info->parentName));
        info->parentId = parent ? parent->id : ComponentInfo::NONE;
    }
    // Indexed by type id, which is also the index into m_infos.
    std::vector<bool> merged(m_infos.size(), false);
    for (ComponentInfo* info : m_infos)
        mergeRequired(info, merged);
}

// Depth-first, so the parent's list already holds the grandparent's entries before they are copied
// down. The flag is set before recursing, so each type is merged once and a parent loop cannot
// recurse forever. Example: parent requires {A} and child {B}; child ends with {B, A}.
void ComponentManager::mergeRequired(ComponentInfo* info, std::vector<bool>& merged)
{
    if (merged[info->id])
        return;
    merged[info->id] = true;
    ComponentInfo* parent = getInfoSafe(info->parentId);
    if (!parent)
        return;
    mergeRequired(parent, merged);
    for (const char* required : parent->requiredComponents) {
        bool present = false;
        // Entries are compared by address, as the names are kept as const char*.
        for (const char* own : info->requiredComponents)
            present = present || own == required;
        if (!present)
            info->requiredComponents.push_back(required);
    }
}

void ComponentManager::shutdown()
{
    for (IComponentPool*& pool : m_pools) {
        delete pool;
        pool = nullptr;
    }
    // The gathered components belong to the pools just deleted, so the list would otherwise hold
    // dangling pointers.
    m_levelComponents.clear();
}

void ComponentManager::recreatePools()
{
    // Null slots (abstract or unregistered types) are skipped; every other pool is rebuilt at
    // POOL_CAPACITY.
    for (IComponentPool* pool : m_pools) {
        if (pool)
            pool->recreate(POOL_CAPACITY);
    }
}

void ComponentManager::recreatePool(uint32_t typeId, unsigned capacity)
{
    if (IComponentPool* p = pool(typeId))
        p->recreate(capacity);
}

void ComponentManager::levelLoaded()
{
    // A load that was never started leaves its list behind; those components
    // may be gone by now.
    m_levelComponents.clear();
    // Counting first lets the list reserve once, so gathering the components does not reallocate
    // it.
    size_t total = 0;
    for (IComponentPool* pool : m_pools)
        total += pool ? pool->numActiveComponents() : 0;
    m_levelComponents.reserve(total);
    for (IComponentPool* pool : m_pools) {
        if (pool)
            pool->getActiveComponents(m_levelComponents);
    }
    // Types in id order, the components of each in pool order; the list is kept for levelStarts.
    for (Component* component : m_levelComponents)
        component->init(nullptr, INIT_LEVEL_LOADED);
}

void ComponentManager::constructAhead(unsigned count)
{
    for (IComponentPool* pool : m_pools)
        if (pool)
            pool->constructAhead(count);
}

void ComponentManager::levelStarts()
{
    // Only components gathered by levelLoaded get this stage; any allocated between the two calls
    // do not.
    for (Component* component : m_levelComponents)
        component->init(nullptr, INIT_LEVEL_STARTED);
    m_levelComponents.clear();
}

void ComponentManager::updateComponents(uint32_t stage)
{
    // `stage` is matched as a key, so it must be exactly one stage bit, as registerType filed it.
    auto range = m_stageTypes.equal_range(stage);
    for (auto it = range.first; it != range.second; ++it) {
        // A quit request ends the frame early, however slow its updates are.
        if (QuitRequest::pending())
            return;
        if (IComponentPool* p = m_pools[it->second])
            p->updateComponents(static_cast<UpdateStage>(stage));
    }
}

void ComponentManager::setActive(uint32_t typeId, bool active)
{
    // The pool's components are copied into a local list first, and setActive is then called on
    // each one.
    std::vector<Component*> components;
    getComponents(components, typeId);
    for (Component* component : components)
        component->setActive(active);
}

Component* ComponentManager::allocate(uint32_t typeId, PoolHandle node, ComponentList*, void* data)
{
    // The list argument is not used; the node is looked up through the NodeManager by handle.
    return allocateFor(typeId, Singleton<NodeManager>::instance()->getNode(node), data);
}

Component* ComponentManager::allocate(Symbol typeName, PoolHandle node, ComponentList* list, void* data)
{
    ComponentInfo* info = getInfoSafe(typeName);
    if (!info)
        return nullptr;
    return allocate(info->id, node, list, data);
}

Component* ComponentManager::allocateFor(uint32_t typeId, Node* node, void* data)
{
    IComponentPool* p = pool(typeId);
    // A pool that exists but has capacity 0 is counted as a refusal; an unknown or abstract type
    // only logs.
    if (!p || p->capacity() == 0) {
        if (p)
            detail::componentsRefused.fetch_add(1, std::memory_order_relaxed);
        VRN_LOG(Warning, "ComponentManager: cannot allocate a component of type %u: %s", typeId,
            p ? "its pool has no room before a level load" : "no such concrete type");
        return nullptr;
    }
    return p->allocateBase(data, node);
}

void ComponentManager::freeComponent(uint32_t typeId, PoolHandle handle, ComponentList*)
{
    if (IComponentPool* p = pool(typeId))
        p->freeComponentBase(handle);
}

void ComponentManager::freeChain(ComponentList& list)
{
    while (!list.empty()) {
        // Unlinked before it is freed, so the list never holds a freed component; a component with
        // no info gets NONE, which pool() maps to null, so nothing is freed for it.
        Component* component = list.front();
        list.pop_front();
        // The owner stays set through deInit (components leave their node's
        // events and bodies there); the free's setOwner(null) then finds the
        // entry already unlinked.
        freeComponent(component->info ? component->info->id : ComponentInfo::NONE, component->handle, nullptr);
    }
}

uint64_t ComponentManager::componentsNotCreated() const
{
    return detail::componentsRefused.load(std::memory_order_relaxed);
}

Component* ComponentManager::resolveHandle(PoolHandle handle)
{
    // The type comes from the handle itself and, unlike getComponent(typeId, handle), isValid is
    // not asked first.
    IComponentPool* p = pool(Handle::typeId(handle));
    return p ? p->getComponentBase(handle) : nullptr;
}

Component* ComponentManager::getComponent(uint32_t typeId, PoolHandle handle)
{
    IComponentPool* p = pool(typeId);
    return p && p->isValid(handle) ? p->getComponentBase(handle) : nullptr;
}

Component* ComponentManager::getComponent(const char* path)
{
    if (!path)
        return nullptr;
    // Split at the last colon, so a node path may contain colons: "level:door:Hinge" gives node
    // "level:door" and type "Hinge".
    const char* colon = std::strrchr(path, ':');
    if (!colon)
        return nullptr;
    const std::string nodePath(path, colon);
    Node* node = Singleton<NodeManager>::instance()->getNode(nodePath.c_str());
    return node ? node->getComponentBySymbol(FindFixedSymbol(colon + 1)) : nullptr;
}

bool ComponentManager::isValid(uint32_t typeId, PoolHandle handle)
{
    IComponentPool* p = pool(typeId);
    return p && p->isValid(handle);
}

Component* ComponentManager::getComponent(uint32_t typeId, const ComponentList& list) const
{
    for (Component* component : list) {
        if (component->info && component->info->id == typeId)
            return component;
    }
    return nullptr;
}

Component* ComponentManager::getComponent(Symbol typeName, const ComponentList& list) const
{
    for (Component* component : list) {
        // Compares name addresses; both sides are fixed symbols, so equal names share one address.
        if (component->info && component->info->name == typeName.text())
            return component;
    }
    return nullptr;
}

Component* ComponentManager::getComponentThatImplements(uint32_t typeId, const ComponentList& list) const
{
    for (Component* component : list) {
        if (component->info && implements(component->info->id, typeId, true))
            return component;
    }
    return nullptr;
}

void ComponentManager::getComponentsThatImplement(std::vector<Component*>& out, uint32_t typeId, const ComponentList& list) const
{
    for (Component* component : list) {
        if (component->info && implements(component->info->id, typeId, true))
            out.push_back(component);
    }
}

bool ComponentManager::implements(uint32_t typeId, uint32_t baseTypeId, bool includeSelf) const
{
    if (typeId == ComponentInfo::NONE || baseTypeId == ComponentInfo::NONE)
        return false;
    if (includeSelf && typeId == baseTypeId)
        return true;
    // The chain is bounded by the number of types, so a broken parent link cannot loop forever.
    const ComponentInfo* info = getInfoSafe(typeId);
    for (uint32_t steps = 0; info && steps < m_nextTypeId; ++steps) {
        if (info->parentId == baseTypeId)
            return true;
        info = getInfoSafe(info->parentId);
    }
    return false;
}

ComponentInfo* ComponentManager::getInfo(Symbol typeName) const
{
    auto it = m_typesByName.find(typeName.text());
    return it == m_typesByName.end() ? nullptr : it->second;
}

ComponentInfo* ComponentManager::getInfoSafe(Symbol typeName) const
{
    // A null or empty symbol never matches a type.
    if (!typeName || !*typeName.text())
        return nullptr;
    return getInfo(typeName);
}

ComponentInfo* ComponentManager::getInfo(uint32_t typeId) const
{
    return getInfoSafe(typeId);
}

ComponentInfo* ComponentManager::getInfoSafe(uint32_t typeId) const
{
    return typeId < m_infos.size() ? m_infos[typeId] : nullptr;
}

uint32_t ComponentManager::typeSafe(Symbol typeName) const
{
    ComponentInfo* info = getInfoSafe(typeName);
    return info ? info->id : ComponentInfo::NONE;
}

const char* ComponentManager::getNameSafe(uint32_t typeId) const
{
    ComponentInfo* info = getInfoSafe(typeId);
    return info ? info->name : nullptr;
}

void ComponentManager::getComponents(std::vector<Component*>& out, uint32_t typeId)
{
    if (IComponentPool* p = pool(typeId))
        p->getActiveComponents(out);
}

std::unique_ptr<Component*[]> ComponentManager::getComponents(uint32_t typeId, unsigned* count)
{
    if (IComponentPool* p = pool(typeId))
        return p->getActiveComponents(count);
    if (count)
        *count = 0;
    return nullptr;
}

unsigned ComponentManager::getNumComponents(uint32_t typeId) const
{
    IComponentPool* p = pool(typeId);
    return p ? p->numActiveComponents() : 0;
}

std::vector<const char*> ComponentManager::classChain(const char* typeName, bool defs) const
{
    std::vector<const char*> chain;
    const ComponentInfo* info = getInfoSafe(Symbol::interned(typeName));
    if (!info)
        return chain;
    // With defs, "Sprite" becomes the symbol "Sprite::Def", matching the definition-record
    // classes.
    auto className = [defs](const char* name) {
        return defs ? FixedSymbolize((std::string(name) + "::Def").c_str()) : name;
    };
    // The same bound as implements, so a broken parent loop yields a finite chain.
    for (uint32_t steps = 0; info && steps <= m_nextTypeId; ++steps) {
        chain.push_back(className(info->name));
        info = getInfoSafe(info->parentId);
    }
    chain.push_back(FixedSymbolize(defs ? "Component::Def" : "Component"));
    return chain;
}

const ComponentManager::PropertyPair* ComponentManager::propertyPair(const char* typeName,
    std::string_view propertyName) const
{
    const ComponentInfo* info = getInfoSafe(Symbol::interned(typeName));
    if (!info || info->id >= m_infos.size())
        return nullptr;
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    // Types registered since the tables were made: start over.
    if (m_propertyTableTypes != m_nextTypeId || m_propertyTables.size() != m_infos.size()) {
        m_propertyTables.clear();
        m_propertyTables.resize(m_infos.size());
        m_propertyTableTypes = m_nextTypeId;
    }
    TypeProperties& table = m_propertyTables[info->id];
    if (!table.built || table.generation != properties->generation()) {
        table.byName.clear();
        // The first class of the chain that has the name gives it, as a
        // walk up the chain would.
        std::vector<PropertyBase*> members;
        for (const char* className : classChain(typeName, false)) {
            members.clear();
            properties->getClassProperties(&members, className);
            for (PropertyBase* property : members) {
                if (property->name())
                    table.byName.emplace(property->name(), PropertyPair{property, properties->getDef(property)});
            }
        }
        table.generation = properties->generation();
        table.built = true;
    }
    auto it = table.byName.find(propertyName);
    // The pointer points into the table's map and stays valid until that table is cleared by a
    // rebuild.
    return it == table.byName.end() ? nullptr : &it->second;
}

PropertyBase* ComponentManager::getComponentProperty(const char* typeName, const char* propertyName) const
{
    // Rejected here because a string_view cannot be built from a null pointer.
    if (!propertyName)
        return nullptr;
    const PropertyPair* pair = propertyPair(typeName, propertyName);
    return pair ? pair->property : nullptr;
}

PropertyBase* ComponentManager::getComponentDefProperty(const char* typeName, const char* propertyName) const
{
    if (!propertyName)
        return nullptr;
    const PropertyPair* pair = propertyPair(typeName, propertyName);
    return pair ? pair->def : nullptr;
}

void ComponentManager::getComponentProperties(std::vector<PropertyBase*>& out, const char* typeName) const
{
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    auto chain = classChain(typeName, false);
    // Reserves with a count taken over the same chain, which walks the chain a second time.
    out.reserve(out.size() + getNumComponentProperties(typeName));
    for (const char* className : chain)
        properties->getClassProperties(&out, className);
}

void ComponentManager::getComponentDefProperties(std::vector<PropertyBase*>& out, const char* typeName) const
{
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    for (const char* className : classChain(typeName, true))
        properties->getClassProperties(&out, className);
}

unsigned ComponentManager::getNumComponentProperties(const char* typeName) const
{
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    unsigned count = 0;
    for (const char* className : classChain(typeName, false))
        count += properties->getNumClassProperties(className);
    return count;
}

IComponentPool* ComponentManager::poolByName(const char* typeName) const
{
    ComponentInfo* info = getInfoSafe(Symbol::interned(typeName));
    return info ? pool(info->id) : nullptr;
}

Component::Def* ComponentManager::createDef(const char* typeName, const Component::Def* from)
{
    // Routed by name to the type's pool; an abstract or unknown type has none and yields null.
    IComponentPool* p = poolByName(typeName);
    return p ? p->createDef(from) : nullptr;
}

Component::Def* ComponentManager::copyDefInto(const char* typeName, void* storage, std::size_t size,
                                              std::size_t align, const Component::Def* from)
{
    IComponentPool* p = poolByName(typeName);
    return p ? p->copyDefInto(storage, size, align, from) : nullptr;
}

void ComponentManager::xmlToDef(const char* typeName, const TiXmlElement* element, Component::Def* def)
{
    // Same as the four-argument form with a default ValueSource.
    xmlToDef(typeName, element, def, ValueSource());
}

void ComponentManager::xmlToDef(const char* typeName, const TiXmlElement* element, Component::Def* def,
                                const ValueSource& source)
{
    // An unknown or abstract type leaves the record as it is.
    if (IComponentPool* p = poolByName(typeName))
        p->xmlToDef(element, def, source);
}

// As with xmlToDef, nothing is written for a type without a pool.
void ComponentManager::defToXml(const char* typeName, const Component::Def* def, TiXmlElement* element)
{
    if (IComponentPool* p = poolByName(typeName))
        p->defToXml(def, element);
}

} // namespace VRN
