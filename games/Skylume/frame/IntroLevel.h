#pragma once
// A plain intro level; no level of the registry uses it.
#include "core/gameManagement/LevelState.h"

#include <vector>

namespace VarnelGames {

class IntroLevel : public VRN::LevelState {
public:
    explicit IntroLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
