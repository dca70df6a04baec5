#pragma once
// Force-grid resources (the wind field's static forces). Until the force
// grids exist, a resource is a name with a file: levels can request them and
// lookups answer them or the default grid, which holds no forces.
#include "core/Resource.h"
#include "core/ResourceManager.h"

class TiXmlElement;

namespace VRN {

class ForceGridResource : public Resource {
public:
    struct Def {
        const char* scope = nullptr;
        // Fixed symbol of the "filename" attribute (relative to the project's
        // data folder); null without one.
        const char* filename = nullptr;
    };

    const char* filename = nullptr;
};

class ForceGridResourceManager : public ResourceManager<ForceGridResource> {
public:
    // defaultName <- "defaultForceGridResource", which is always loaded.
    ForceGridResourceManager();
    ~ForceGridResourceManager() override;

    // A record from a "forcegrid" element. The caller owns it.
    ForceGridResource::Def* createDefFromXml(const TiXmlElement* element);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    ForceGridResource* load(const char* name, const ForceGridResource::Def* def) override;
    void reconfigure(const char* name, const ForceGridResource::Def* def) override;
    // Unloads every force grid, the default one included.
    void shutdown() override;
};

} // namespace VRN
