#include "components/geometry/ForceGridResourceManager.h"

#include "core/Symbols.h"

#include <tinyxml.h>

namespace VRN {

// Level files request these as <forcegrid> elements.
VRN_REGISTER_RESOURCE_KIND(ForceGridResourceManager, "forcegrid", "")

ForceGridResourceManager::ForceGridResourceManager()
{
    defaultName = FixedSymbolize("defaultForceGridResource");
    // Built in, so lookups of unknown names always answer a grid.
    auto* grid = new ForceGridResource();
    grid->persistent = true;
    registerResource(defaultName, grid);
}

ForceGridResourceManager::~ForceGridResourceManager()
{
    unloadAll();
}

ForceGridResource::Def* ForceGridResourceManager::createDefFromXml(const TiXmlElement* element)
{
    if (!element)
        return nullptr;
    auto* def = new ForceGridResource::Def();
    def->filename = FixedSymbolize(element->Attribute("filename"));
    return def;
}

bool ForceGridResourceManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char*)
{
    return fileRequest(createDefFromXml(element), name, scope);
}

ForceGridResource* ForceGridResourceManager::load(const char* name, const ForceGridResource::Def* def)
{
    if (ForceGridResource* loaded = getIfLoaded(name))
        return loaded;
    auto* grid = new ForceGridResource();
    grid->filename = def ? def->filename : nullptr;
    return registerResource(name, grid);
}

void ForceGridResourceManager::reconfigure(const char* name, const ForceGridResource::Def* def)
{
    ForceGridResource* grid = getIfLoaded(name);
    if (grid && def && def->filename)
        grid->filename = def->filename;
}

void ForceGridResourceManager::shutdown()
{
    unloadAll();
}

} // namespace VRN
