#pragma once
// The King of the Beacon mode.
#include "frame/MultiRespawnLevel.h"

#include <vector>

namespace VarnelGames {

class KingOfTheBeaconLevel : public MultiRespawnLevel {
public:
    explicit KingOfTheBeaconLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
