#pragma once

namespace VRN {

// Base of every resource a ResourceManager loads and shares by name.
class Resource {
public:
    Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;
    // Managers destroy their resources through this.
    virtual ~Resource() = default;

    // Symbol under which the resource is loaded; set by the manager's load.
    const char* name = nullptr;
    // Survives processRequests; only unloadAll or an explicit unload remove it.
    bool persistent = false;
};

} // namespace VRN
