#pragma once

#include "componentsystem/Component.h"
#include "core/Symbols.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VRN {

class IComponentPool;
class PropertyBase;

// Registry of component types and owner of their pools. Types register during
// start-up and get consecutive ids; within an update stage, types run in
// registration order and the components of one type in pool order.
class ComponentManager {
public:
    static constexpr uint32_t MAX_TYPES = 1024;
    static constexpr unsigned POOL_CAPACITY = 2048;

    using ComponentList = VRN::ComponentList;

    ComponentManager();
    ~ComponentManager();

    // Registration.
    void registerType(ComponentInfo* info, IComponentPool* pool, uint32_t updateStages, uint32_t asyncStages);
    void registerType(ComponentInfo* info);

    // Life cycle.
    void init();
    void shutdown();
    void recreatePools();
    void recreatePool(uint32_t typeId, unsigned capacity);
    void levelLoaded();
    // Components of the next `count` unused slots of each pool in use made
    // ahead (IComponentPool::constructAhead).
    void constructAhead(unsigned count);
    void levelStarts();
    void updateComponents(uint32_t stage);
    void setActive(uint32_t typeId, bool active);

    // Allocation and handles.
    Component* allocate(uint32_t typeId, PoolHandle node, ComponentList* list, void* data);
    Component* allocate(Symbol typeName, PoolHandle node, ComponentList* list, void* data);
    // Allocates for a node given directly (before the node manager knows it).
    Component* allocateFor(uint32_t typeId, Node* node, void* data);
    void freeComponent(uint32_t typeId, PoolHandle handle, ComponentList* list);
    void freeChain(ComponentList& list);
    // Components refused so far because their type's pool was full (or
    // not sized yet), for the process's whole life.
    uint64_t componentsNotCreated() const;
    Component* resolveHandle(PoolHandle handle);
    Component* getComponent(uint32_t typeId, PoolHandle handle);
    // "nodePath:TypeName": the node's first component of exactly that type;
    // null without a ":" or when the node or the type does not exist.
    Component* getComponent(const char* path);
    bool isValid(uint32_t typeId, PoolHandle handle);

    // Queries over a node's component list, in attachment order.
    Component* getComponent(uint32_t typeId, const ComponentList& list) const;
    Component* getComponent(Symbol typeName, const ComponentList& list) const;
    Component* getComponentThatImplements(uint32_t typeId, const ComponentList& list) const;
    void getComponentsThatImplement(std::vector<Component*>& out, uint32_t typeId, const ComponentList& list) const;
    bool implements(uint32_t typeId, uint32_t baseTypeId, bool includeSelf) const;

    // Type information. Names are the types' fixed symbols.
    ComponentInfo* getInfo(Symbol typeName) const;
    ComponentInfo* getInfoSafe(Symbol typeName) const;
    ComponentInfo* getInfo(uint32_t typeId) const;
    ComponentInfo* getInfoSafe(uint32_t typeId) const;
    uint32_t typeSafe(Symbol typeName) const;
    const char* getNameSafe(uint32_t typeId) const;
    // The allocated components of the type in pool order, active or not:
    // appended, or as a new array owned by the caller with its length in
    // *count (null when there are none or the type is unknown).
    void getComponents(std::vector<Component*>& out, uint32_t typeId);
    std::unique_ptr<Component*[]> getComponents(uint32_t typeId, unsigned* count);
    unsigned getNumComponents(uint32_t typeId) const;
    uint32_t typeCount() const { return m_nextTypeId; }
    IComponentPool* pool(uint32_t typeId) const { return typeId < MAX_TYPES ? m_pools[typeId] : nullptr; }

    // Reflected properties along the parent chain, then "Component".
    PropertyBase* getComponentProperty(const char* typeName, const char* propertyName) const;
    PropertyBase* getComponentDefProperty(const char* typeName, const char* propertyName) const;
    void getComponentProperties(std::vector<PropertyBase*>& out, const char* typeName) const;
    void getComponentDefProperties(std::vector<PropertyBase*>& out, const char* typeName) const;
    unsigned getNumComponentProperties(const char* typeName) const;

    // Definition records.
    Component::Def* createDef(const char* typeName, const Component::Def* from);
    // The same copy built in `storage` (destroy it with ~Def, not delete);
    // null when the type is unknown or its record does not fit.
    Component::Def* copyDefInto(const char* typeName, void* storage, std::size_t size, std::size_t align,
                                const Component::Def* from);
    // The element's attributes into the record (see Component::xmlToDef).
    void xmlToDef(const char* typeName, const TiXmlElement* element, Component::Def* def);
    void xmlToDef(const char* typeName, const TiXmlElement* element, Component::Def* def, const ValueSource& source);
    void defToXml(const char* typeName, const Component::Def* def, TiXmlElement* element);

private:
    void mergeRequired(ComponentInfo* info, std::vector<bool>& merged);
    IComponentPool* poolByName(const char* typeName) const;
    // The type's class, then each ancestor's, then "Component"; suffix "::Def"
    // gives the definition-record classes.
    std::vector<const char*> classChain(const char* typeName, bool defs) const;
    // A type's properties by plain name, the class chain resolved once:
    // the property and its definition-record twin.
    struct PropertyPair {
        PropertyBase* property;
        PropertyBase* def;
    };
    const PropertyPair* propertyPair(const char* typeName, std::string_view propertyName) const;

    std::map<uint32_t, ComponentInfo*> m_typesByKey;
    std::vector<ComponentInfo*> m_infos;
    std::unordered_map<const char*, ComponentInfo*> m_typesByName; // by symbol address
    std::multimap<uint32_t, uint32_t> m_stageTypes;
    std::multimap<uint32_t, uint32_t> m_asyncStageTypes;
    uint32_t m_nextTypeId = 0;
    uint32_t m_nextAbstractKey = 1000;
    std::vector<IComponentPool*> m_pools;
    std::vector<Component*> m_levelComponents;
    // By type id; rebuilt when the property registry or the types change.
    struct TypeProperties {
        uint64_t generation = 0;
        bool built = false;
        std::unordered_map<std::string_view, PropertyPair> byName;
    };
    mutable std::vector<TypeProperties> m_propertyTables;
    mutable uint32_t m_propertyTableTypes = 0;
};

} // namespace VRN
