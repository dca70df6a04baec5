#pragma once
// The resource kinds that level files request by element name ("texture",
// "material" ...), each described in its manager's source with
//     VRN_REGISTER_RESOURCE_KIND(TextureManager, "texture", "textures/")
// registered from the engine's type list (registerResourceKind<Manager>)
// and kept in the order level loading processes them (ResourceKinds.cpp).
// The scene manager loops over this list and names no manager.
#include "core/Singleton.h"

#include <map>
#include <vector>

class TiXmlElement;

namespace VRN {

class Component;

// Who asks a manager for a resource by name, for the line a name that no
// resource has gets: a component and its property, or a text naming the
// asker (a level, a menu) and what it wants the resource for. While a
// manager loads a requested resource, that resource (its kind, name, file
// and row) stands for an asker that names neither.
struct ResourceAsker {
    ResourceAsker(const Component* asking, const char* propertyName)
        : component(asking)
        , property(propertyName)
    {
    }
    // A text names the asker; null for the resource being loaded.
    static ResourceAsker named(const char* who, const char* property)
    {
        ResourceAsker asker(nullptr, property);
        asker.who = who;
        return asker;
    }

    const Component* component = nullptr;
    // The property or attribute that holds the name; null for none.
    const char* property = nullptr;
    const char* who = nullptr;
};

// What the level loader asks of every resource manager.
class ResourceManagerBase {
public:
    virtual ~ResourceManagerBase() = default;

    // Files a request for the element under the name (a fixed symbol) with
    // the record's scope; `folder` is the scope's folder for the kind. False
    // when the manager makes no record of the element.
    virtual bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                                const char* folder) = 0;
    // Unloads what was not requested, loads what is new.
    virtual void processRequests() = 0;

    // Where the request of a name was read (the first request's file and
    // row), for the lines about what the resource names in turn while it
    // loads. Kept until the batch has been processed.
    void noteSource(const char* name, const char* file, int row);

    // The file and row the request of the name was read from; null for none.
    struct Source {
        const char* file; // a fixed symbol
        int row;
    };
    const Source* source(const char* name) const;

protected:
    void dropSources() { m_sources.clear(); }

private:
    std::map<const char*, Source> m_sources; // by name symbol
};

struct ResourceKind {
    const char* name;   // the element name
    const char* folder; // sub-folder of the scope's data folder; "" for none
    ResourceManagerBase* (*manager)();
    // The manager when it exists, else null; never makes it.
    ResourceManagerBase* (*existing)();
};

class ResourceKinds {
public:
    // Files the kind at its place in the load order. A name registered
    // twice keeps its first kind.
    static bool add(const ResourceKind& kind);
    // In load order.
    static const std::vector<ResourceKind>& all();
    // By element name; null for none.
    static const ResourceKind* find(const char* name);

    // The fixed symbol of `folder` + `file`, the file a resource element
    // names in its attribute. Null, with a log line naming the element, the
    // attribute and the value, when the value names no file: empty, or a
    // folder (ends in a separator, or in "." or ".."). Opening a folder as a
    // file reads it forever in some decoders.
    static const char* filePath(const TiXmlElement* element, const char* attribute, const char* folder,
                                const char* file);

    // The kind whose manager this is; null for a manager of no listed kind.
    static const ResourceKind* of(const ResourceManagerBase* manager);

    // The one line for a name that leads nowhere: `name` names no `kind`
    // (what it should name: a kind's element name such as "texture", or
    // "node template", "state", "node"), who asked and what happens instead
    // (`instead`, a clause: "\"defaultTexture\" stands in for it"). Once per
    // cause: the kind, the name and the asker (its component's type and
    // property, naming the first node that asked; the text of a named asker;
    // or the resource being loaded, its file and row): the instances of a
    // template, however many, say it once. Null or empty names name nothing
    // and say nothing, and neither does a load cut short by a quit request.
    // For load time and setters, never for a per-frame path.
    static void sayMissing(const char* kind, const char* name, const ResourceAsker& asker, const char* instead);

    // While a manager loads or reconfigures a requested resource: its kind,
    // name and the file and row of its request stand for the asker of the
    // resources it names (a material's shader, a font's page texture).
    class Loading {
    public:
        Loading(const ResourceManagerBase* manager, const char* name);
        ~Loading();
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

    private:
        friend class ResourceKinds;
        const char* m_kind;
        const char* m_name;
        const ResourceManagerBase::Source* m_source;
        const Loading* m_outer;
    };
};

// Files the manager's kind; defined by VRN_REGISTER_RESOURCE_KIND in the
// manager's source and queued by the engine's type list.
template <class Manager>
void registerResourceKind();

} // namespace VRN

// In the manager's source, inside namespace VRN.
#define VRN_REGISTER_RESOURCE_KIND(MANAGER, NAME, FOLDER)                                                        \
    template <>                                                                                                  \
    void registerResourceKind<MANAGER>()                                                                         \
    {                                                                                                            \
        ::VRN::ResourceKinds::add(                                                                               \
            {NAME, FOLDER, []() -> ::VRN::ResourceManagerBase* { return ::VRN::Singleton<MANAGER>::instance(); },     \
             []() -> ::VRN::ResourceManagerBase* {                                                               \
                 return ::VRN::Singleton<MANAGER>::exists() ? ::VRN::Singleton<MANAGER>::instance() : nullptr;  \
             }});                                                                                                \
    }
