#include "frame/TutorialLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

TutorialLevel::TutorialLevel(const std::vector<const char*>& environments)
    : SinglePlayerLevel(environments)
{
    group = VRN::FixedSymbolize("Campaign");
}

} // namespace VarnelGames
