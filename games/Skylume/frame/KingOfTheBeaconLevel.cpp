#include "frame/KingOfTheBeaconLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

KingOfTheBeaconLevel::KingOfTheBeaconLevel(const std::vector<const char*>& environments)
    : MultiRespawnLevel(environments)
{
    group = VRN::FixedSymbolize("King");
}

} // namespace VarnelGames
