#pragma once
// A plain intro level; no level of the registry uses it. It loads its scene
// and listens to the pads without acting on them.
#include "core/gameManagement/LevelState.h"
#include "input/Joy.h"

#include <vector>

namespace VarnelGames {

class IntroLevel : public VRN::LevelState {
public:
    explicit IntroLevel(const std::vector<const char*>& environments);
    ~IntroLevel() override;
    void onEnter() override;
    void onExit() override;
    void onGamepadButtonPressed(unsigned, VRN::Joy::Button) {}
    void onGamepadButtonReleased(unsigned, VRN::Joy::Button) {}
};

} // namespace VarnelGames
