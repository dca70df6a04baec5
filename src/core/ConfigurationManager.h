#pragma once

#include <cstdint>

namespace VRN {

// Configuration entries read from the level's configuration files.
class ConfigurationManager {
public:
    void init();
    void shutdown();
};

} // namespace VRN
