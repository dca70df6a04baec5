#include "core/ResourceKinds.h"

#include "core/Symbols.h"
#include "platform/Logger.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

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

} // namespace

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
