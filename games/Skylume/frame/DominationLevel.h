#pragma once
// The Domination mode.
#include "frame/MultiRespawnLevel.h"

#include <vector>

namespace VarnelGames {

class DominationLevel : public MultiRespawnLevel {
public:
    explicit DominationLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
