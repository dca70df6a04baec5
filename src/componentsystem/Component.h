#pragma once

#include "componentsystem/ComponentInfo.h"
#include "componentsystem/ComponentList.h"
#include "componentsystem/ComponentTypes.h"
#include "memory/PoolHandle.h"

#include <vector>

class TiXmlElement;

namespace VRN {

class Node;
class PropertyBase;
struct ValueSource;

// Empty polymorphic base shared by pooled objects (components, tasks).
class PooledObject {
public:
    virtual ~PooledObject() = default;
};

// Base of every component type. Components live in their type's pool and are
// attached to a node; all behaviour of a level lives in components.
class Component : public PooledObject, public ComponentListHook {
public:
    enum State : uint32_t { FREE = 0, ACTIVE = 1, INACTIVE = 2 };

    // Settings of a component while it is loaded, templated or copied.
    struct Def {
        Def() = default;
        Def(const Def&) = default;
        Def& operator=(const Def&) = default;
        virtual ~Def();

        const char* name = nullptr;
        bool active = true;
    };

    virtual void create() {}
    virtual void destroy() {}
    virtual void init(void* data, InitStage stage);
    virtual void deInit();
    virtual void setActive(bool active);
    virtual bool active() const { return state == ACTIVE; }
    // The element's attributes into the record, each through the door every
    // value from data passes (CheckedParse): a value that does not read as
    // its property's type, is not finite or lies outside the row's bounds
    // keeps the record's value (or takes the bound), with one line naming
    // `source` (its type and name are this type's and the element's "name"
    // when not given; its row the element's). Unknown attributes are logged.
    void xmlToDef(const TiXmlElement* element, Def* def, const ValueSource& source) const;
    void xmlToDef(const TiXmlElement* element, Def* def) const;
    virtual void defToXml(const Def* def, TiXmlElement* element) const;
    virtual void fromDef(const Def* def, bool callInit);
    virtual void toDef(Def* def);
    virtual Def* createDef() { return nullptr; }
    virtual const Def* defaultDef();

    void update(UpdateStage) {}
    // The settings declared in the rows of `type` (this component's type or
    // one of its ancestors) back to their defaults.
    void resetProperties(const ComponentInfo& type);
    void setOwner(Node* node);
    PropertyBase* getProperty(const char* propertyName) const;
    // Builds a definition record from the element's attributes and applies it.
    void loadFromXml(const TiXmlElement* element);

    const char* name() const { return m_name; }
    void setName(const char* text);

    // What a component owns beyond its fields: once it has joined events
    // through ownConnections, deInit leaves every event it joined; a task
    // handed to ownTask is killed by deInit. Nothing of a destroyed
    // component (or of the newcomer in its reused slot) then runs by them.
    void ownConnections() { m_ownsConnections = true; }
    PoolHandle ownTask(PoolHandle task);
    // Drops both now; deInit calls it.
    void dropOwned();

    // Logs the message with the prefix every component message has:
    // Type "name" on node path: message (see VRN_COMPONENT_LOG). Severity
    // as Logger::Severity.
    void logMessage(int severity, const char* file, int line, const char* format, ...) const
        __attribute__((format(printf, 5, 6)));

    PoolHandle handle = 0;
    ComponentInfo* info = nullptr;
    Node* owner = nullptr;
    uint32_t state = FREE;
    const char* m_name = nullptr;
    uint32_t initStage = INIT_ALLOCATED;
    static ComponentInfo _info;
    // Files the properties every type inherits; queued first by the
    // engine's type list.
    static void preMain();
    // A type's one-time set-up beyond its rows: a type declares its own only
    // when it has some (VRN_COMPONENT leaves it out).
    static void staticInitialise() {}
    static void addDefProperties();

private:
    static void registerProperties();

    bool m_ownsConnections = false;
    std::vector<PoolHandle> m_ownedTasks;
};

// The list's access to its components, which are its hooks.
template <typename Hook>
Component* ComponentList::Iterator<Hook>::operator*() const
{
    return static_cast<Component*>(const_cast<ComponentListHook*>(m_hook));
}
inline Component* ComponentList::front() const { return static_cast<Component*>(m_first); }
inline Component* ComponentList::back() const { return static_cast<Component*>(m_last); }

} // namespace VRN

// Inside a component's member function: VRN_COMPONENT_LOG(Warning, "no frames to play").
#define VRN_COMPONENT_LOG(severity, ...) this->logMessage(Logger::severity, __FILE__, __LINE__, __VA_ARGS__)
