#include "frame/MainMenuLevel.h"

#include "core/Symbols.h"
#include "frame/LevelCaption.h"

namespace VarnelGames {

MainMenuLevel::MainMenuLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
    group = VRN::FixedSymbolize("Menu");
}

void MainMenuLevel::onEnter()
{
    VRN::LevelState::onEnter();
    showLevelCaption(*this);
}

} // namespace VarnelGames
