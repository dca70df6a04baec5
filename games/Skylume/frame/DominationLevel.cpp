#include "frame/DominationLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

DominationLevel::DominationLevel(const std::vector<const char*>& environments)
    : MultiRespawnLevel(environments)
{
    group = VRN::FixedSymbolize("Domination");
}

} // namespace VarnelGames
