#pragma once
// The player menu as a level of its own; no level of the registry uses it.
#include "core/gameManagement/LevelState.h"

#include <vector>

namespace VarnelGames {

class PlayerMenuLevel : public VRN::LevelState {
public:
    explicit PlayerMenuLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
