#pragma once
// The Tag mode, base also of Domination and King of the Beacon.
#include "frame/MultiplayerLevel.h"

#include <vector>

namespace VarnelGames {

class MultiRespawnLevel : public MultiplayerLevel {
public:
    explicit MultiRespawnLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
