#include "frame/IntroLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

IntroLevel::IntroLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
    group = VRN::FixedSymbolize("Intro");
}

} // namespace VarnelGames
