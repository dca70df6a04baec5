#include "frame/SinglePlayerLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

SinglePlayerLevel::SinglePlayerLevel(const std::vector<const char*>& environments)
    : SkylumeLevel(environments)
{
    group = VRN::FixedSymbolize("Campaign");
}

} // namespace VarnelGames
