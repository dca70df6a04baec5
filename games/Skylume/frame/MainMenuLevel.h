#pragma once
// The front end: the intro and the menu screens.
#include "core/gameManagement/LevelState.h"

#include <vector>

namespace VarnelGames {

class MainMenuLevel : public VRN::LevelState {
public:
    explicit MainMenuLevel(const std::vector<const char*>& environments);
    void onEnter() override;
};

} // namespace VarnelGames
