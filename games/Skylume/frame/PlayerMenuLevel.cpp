#include "frame/PlayerMenuLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

PlayerMenuLevel::PlayerMenuLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
    group = VRN::FixedSymbolize("Menu");
}

} // namespace VarnelGames
