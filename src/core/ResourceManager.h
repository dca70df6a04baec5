#pragma once

#include "core/ResourceKinds.h"
#include "platform/system/QuitRequest.h"

#include <map>
#include <string>
#include <vector>

namespace VRN {

// Loads resources of type T by name, shares them with everyone who asks and
// swaps the loaded set once per level load.
//
// While a level's resource files are read, each resource element only files a
// request (name and T::Def record); processRequests then unloads what is no
// longer requested (unless persistent), reconfigures what stays and loads what
// is new. Names are symbols and both tables are keyed by symbol identity, so a
// text must be interned (FixedSymbolize) before it is used as a name.
//
// T derives from Resource and has a nested plain record T::Def whose first
// field is `scope` (the data scope that defined it). A concrete manager derives
// from ResourceManager<T>, sets defaultName in its constructor or init,
// implements load (which must call registerResource) and requestFromXml
// (its reader's record handed to fileRequest), and registers its kind
// (VRN_REGISTER_RESOURCE_KIND) when level files name it.
template <typename T>
class ResourceManager : public ResourceManagerBase {
public:
    using Def = typename T::Def;
    using RequestMap = std::map<const char*, Def*>;
    using ResourceMap = std::map<const char*, T*>;
    using iterator = typename ResourceMap::iterator;

    ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Frees pending records and the tables' nodes only: resources are destroyed
    // by shutdown/unloadAll, while the derived manager still exists (a
    // resource's destructor may call back into its manager).
    virtual ~ResourceManager() { dropRequests(); }

    // Unloads what is neither requested nor persistent, then reconfigures the
    // requested names already loaded and loads the others, then frees the
    // request records. Every unload happens before the first load. A quit
    // request pending stops the loads.
    void processRequests() override
    {
        for (iterator it = m_resources.begin(); it != m_resources.end();) {
            T* resource = it->second;
            if (!resource->persistent && m_requests.find(it->first) == m_requests.end())
                it = unload(it->first);
            else
                ++it;
        }
        for (auto& request : m_requests) {
            // Each load may take long (a large image): a quit request ends
            // the batch, and the level load, early.
            if (QuitRequest::pending())
                break;
            // What the resource names in turn is said with its row.
            const ResourceKinds::Loading loading(this, request.first);
            if (m_resources.find(request.first) != m_resources.end())
                reconfigure(request.first, request.second);
            else
                load(request.first, request.second);
        }
        dropRequests();
    }

    // The resource of that name, else the default resource, else null.
    virtual T* get(const char* name)
    {
        if (T* resource = getIfLoaded(name))
            return resource;
        return getIfLoaded(defaultName);
    }

    // For callers whose data guarantees the name: no default fallback.
    virtual T* getAsserted(const char* name) { return getIfLoaded(name); }

    // As get, for a name that data gives: one that no resource has is said
    // (ResourceKinds::sayMissing), with the asker and the resource that
    // stands in for it. For load time and setters, not for a frame's work.
    T* getFor(const ResourceAsker& asker, const char* name)
    {
        if (T* resource = getIfLoaded(name))
            return resource;
        T* used = get(name);
        if (name && *name) {
            std::string instead = "nothing stands in for it";
            if (used && used->name)
                instead = std::string("\"") + used->name + "\" stands in for it";
            ResourceKinds::sayMissing(kindName(), name, asker, instead.c_str());
        }
        return used;
    }

    // As getIfLoaded, for a name that data gives: one that no resource has
    // is said, with the asker and `instead` (what the asker does without it).
    T* getLoadedFor(const ResourceAsker& asker, const char* name, const char* instead)
    {
        T* resource = getIfLoaded(name);
        if (!resource)
            ResourceKinds::sayMissing(kindName(), name, asker, instead);
        return resource;
    }

    virtual T* getIfLoaded(const char* name)
    {
        auto it = m_resources.find(name);
        return it == m_resources.end() ? nullptr : it->second;
    }

    virtual void shutdown() { unloadAll(); }

    // Destroys every loaded resource, persistent ones included; requests stay.
    virtual void unloadAll()
    {
        ResourceMap resources;
        resources.swap(m_resources);
        for (auto& entry : resources)
            delete entry.second;
    }

    // Files a request for the next processRequests; the manager owns `def`
    // from here on. The first request of a name stands: a later record for the
    // same name is ignored, but kept alive until the requests are processed
    // because the caller still writes its scope after filing it.
    virtual void requestResource(const char* name, Def* def)
    {
        if (!def)
            return;
        if (!name || !m_requests.emplace(name, def).second)
            m_refused.push_back(def);
    }

    // Files the record read from a level element (requestResource); the
    // record's scope is written after filing, as the managers expect. False
    // for no record.
    bool fileRequest(Def* def, const char* name, const char* scope)
    {
        if (!def)
            return false;
        requestResource(name, def);
        def->scope = scope;
        return true;
    }

    // Creates the resource from the record, enters it with registerResource
    // and returns it (null when it cannot be made). The record stays owned by
    // the request table.
    virtual T* load(const char* name, const Def* def) = 0;

    // Called for a requested name that is already loaded.
    virtual void reconfigure(const char* /*name*/, const Def* /*def*/) {}

    // Destroys the resource of that name, if loaded; returns the position that
    // followed its entry (end() when nothing is loaded under the name).
    virtual iterator unload(const char* name)
    {
        auto it = m_resources.find(name);
        if (it == m_resources.end())
            return m_resources.end();
        T* resource = it->second;
        iterator next = unregisterResource(name);
        delete resource;
        return next;
    }

    // Removes the name from the resource table without destroying the
    // resource; returns the following position.
    iterator unregisterResource(const char* name)
    {
        auto it = m_resources.find(name);
        if (it == m_resources.end())
            return m_resources.end();
        return m_resources.erase(it);
    }

    // The element name of the manager's kind ("texture"); "resource" for a
    // manager of no listed kind.
    const char* kindName() const
    {
        const ResourceKind* kind = ResourceKinds::of(this);
        return kind ? kind->name : "resource";
    }

    const RequestMap& requests() const { return m_requests; }
    const ResourceMap& resources() const { return m_resources; }
    iterator end() { return m_resources.end(); }

    // Name of the resource that get answers for names not loaded.
    const char* defaultName = nullptr;

protected:
    // Sets the resource's name and enters it under that name (for load). A
    // resource already loaded under the name is replaced and destroyed.
    T* registerResource(const char* name, T* resource)
    {
        if (!resource)
            return nullptr;
        resource->name = name;
        auto [it, inserted] = m_resources.emplace(name, resource);
        if (!inserted && it->second != resource) {
            delete it->second;
            it->second = resource;
        }
        return resource;
    }

    RequestMap m_requests;
    ResourceMap m_resources;

private:
    void dropRequests()
    {
        RequestMap requests;
        requests.swap(m_requests);
        for (auto& request : requests)
            delete request.second;
        std::vector<Def*> refused;
        refused.swap(m_refused);
        for (Def* def : refused)
            delete def;
        dropSources();
    }

    // Records refused by requestResource, freed with the next batch.
    std::vector<Def*> m_refused;
};

} // namespace VRN
