#pragma once
// The resource kinds that level files request by element name ("texture",
// "material" ...), each described in its manager's source with
//     VRN_REGISTER_RESOURCE_KIND(TextureManager, "texture", "textures/")
// registered from the engine's type list (registerResourceKind<Manager>)
// and kept in the order level loading processes them (ResourceKinds.cpp).
// The scene manager loops over this list and names no manager.
#include "core/Singleton.h"

#include <vector>

class TiXmlElement;

namespace VRN {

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
};

struct ResourceKind {
    const char* name;   // the element name
    const char* folder; // sub-folder of the scope's data folder; "" for none
    ResourceManagerBase* (*manager)();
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
            {NAME, FOLDER, []() -> ::VRN::ResourceManagerBase* { return ::VRN::Singleton<MANAGER>::instance(); }}); \
    }
