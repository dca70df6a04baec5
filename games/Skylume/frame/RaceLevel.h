#pragma once
// The race mode; no level of the registry uses it.
#include "frame/MultiRespawnLevel.h"

#include <vector>

namespace VarnelGames {

class RaceLevel : public MultiRespawnLevel {
public:
    explicit RaceLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
