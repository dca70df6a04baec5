#include "core/ResourceKinds.h"

#include "componentsystem/Component.h"
#include "core/Symbols.h"
#include "platform/Logger.h"
#include "platform/system/QuitRequest.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace VRN {

namespace {

// The order in which a level load processes the requests of each kind:
// textures before the animations, fonts and materials that use them,
// shaders before materials. A new kind adds its name here; kinds missing
// from the list follow the listed ones in registration order.
constexpr const char* loadOrder[] = {
    "texture", "animation", "font", "sound", "shader", "material", "forcegrid", "language",
};

std::size_t rank(const char* name)
{
    for (std::size_t i = 0; i < std::size(loadOrder); ++i) {
        if (std::strcmp(loadOrder[i], name) == 0)
            return i;
    }
    return std::size(loadOrder);
}

std::vector<ResourceKind>& kinds()
{
    static std::vector<ResourceKind> list;
    return list;
}

// The resource a manager is loading, innermost first.
const ResourceKinds::Loading* loadingNow = nullptr;

// Causes already said, by a hash of their texts (symbols of a level are
// gone after it, their addresses taken again by others).
LogOnce said;

uint64_t mix(uint64_t hash, const char* text)
{
    // FNV-1a, with a separator so that ("ab", "c") and ("a", "bc") differ.
    for (const char* c = text ? text : ""; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    return (hash ^ 0xffu) * 1099511628211ull;
}

uint64_t mix(uint64_t hash, uint64_t value)
{
    for (int i = 0; i < 8; ++i, value >>= 8)
        hash = (hash ^ (value & 0xffu)) * 1099511628211ull;
    return hash;
}

} // namespace

void ResourceManagerBase::noteSource(const char* name, const char* file, int row)
{
    if (name)
        m_sources.emplace(name, Source{FixedSymbolize(file && *file ? file : "?"), row});
}

const ResourceManagerBase::Source* ResourceManagerBase::source(const char* name) const
{
    auto it = m_sources.find(name);
    return it == m_sources.end() ? nullptr : &it->second;
}

ResourceKinds::Loading::Loading(const ResourceManagerBase* manager, const char* name)
    : m_kind(nullptr)
    , m_name(name)
    , m_source(manager ? manager->source(name) : nullptr)
    , m_outer(loadingNow)
{
    const ResourceKind* kind = ResourceKinds::of(manager);
    m_kind = kind ? kind->name : "resource";
    loadingNow = this;
}

ResourceKinds::Loading::~Loading() { loadingNow = m_outer; }

bool ResourceKinds::add(const ResourceKind& kind)
{
    if (!kind.name || !kind.manager || find(kind.name))
        return false;
    std::vector<ResourceKind>& list = kinds();
    auto it = list.begin();
    while (it != list.end() && rank(it->name) <= rank(kind.name))
        ++it;
    list.insert(it, kind);
    return true;
}

const std::vector<ResourceKind>& ResourceKinds::all()
{
    return kinds();
}

const ResourceKind* ResourceKinds::find(const char* name)
{
    if (!name)
        return nullptr;
    for (const ResourceKind& kind : kinds()) {
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    }
    return nullptr;
}

const ResourceKind* ResourceKinds::of(const ResourceManagerBase* manager)
{
    if (!manager)
        return nullptr;
    for (const ResourceKind& kind : kinds()) {
        if (kind.existing && kind.existing() == manager)
            return &kind;
    }
    return nullptr;
}

void ResourceKinds::sayMissing(const char* kind, const char* name, const ResourceAsker& asker, const char* instead)
{
    // A load cut short by a quit request leaves names unresolved that the
    // data defines.
    if (!name || !*name || QuitRequest::pending())
        return;
    kind = kind ? kind : "resource";
    instead = instead ? instead : "nothing stands in for it";
    const Loading* loading = asker.component || asker.who ? nullptr : loadingNow;

    // A component's cause is its type and property asking for the name, not
    // its node: the instances of a template (a dozen crates of a level, a
    // spawner's objects) carry one mistake, said once, with the first node.
    uint64_t key = mix(mix(mix(14695981039346656037ull, kind), name), asker.property);
    key = mix(key, reinterpret_cast<uintptr_t>(asker.component ? asker.component->info : nullptr));
    key = mix(key, asker.who);
    if (loading) {
        key = mix(mix(key, loading->m_kind), loading->m_name);
        key = mix(key, loading->m_source ? loading->m_source->file : nullptr);
        key = mix(key, static_cast<uint64_t>(loading->m_source ? loading->m_source->row : 0));
    }
    if (!said.first(key))
        return;

    // "texture" "crate" names no texture; "defaultTexture" stands in for it
    std::string what;
    if (asker.property && *asker.property) {
        what += '"';
        what += asker.property;
        what += "\" ";
    }
    what += '"';
    what += name;
    what += "\" names no ";
    what += kind;
    what += "; ";
    what += instead;

    if (asker.component) {
        asker.component->logMessage(Logger::Warning, __FILE__, __LINE__, "%s", what.c_str());
    } else if (asker.who) {
        VRN_LOG(Warning, "%s: %s", asker.who, what.c_str());
    } else if (loading && loading->m_source) {
        VRN_LOG(Warning, "\"%s\" row %d <%s> \"%s\": %s", loading->m_source->file, loading->m_source->row,
                loading->m_kind, loading->m_name ? loading->m_name : "", what.c_str());
    } else if (loading) {
        VRN_LOG(Warning, "<%s> \"%s\": %s", loading->m_kind, loading->m_name ? loading->m_name : "", what.c_str());
    } else {
        VRN_LOG(Warning, "%s", what.c_str());
    }
}

const char* ResourceKinds::filePath(const TiXmlElement* element, const char* attribute, const char* folder,
                                    const char* file)
{
    const std::string_view name = file ? file : "";
    const std::size_t cut = name.find_last_of("/\\");
    const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (last.empty() || last == "." || last == "..") {
        VRN_LOG(Warning, "<%s> row %d: \"%s\" \"%s\" names no file; the resource is refused",
                element ? element->Value() : "?", XmlUtils::row(element), attribute ? attribute : "?",
                file ? file : "");
        return nullptr;
    }
    std::string path = folder ? folder : "";
    path += name;
    return FixedSymbolize(path.c_str());
}

} // namespace VRN
