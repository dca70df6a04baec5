/*
 * Builds the Ruridur level on the multiplayer base, in the "Ruridur" level group.
 */
#include "frame/RuridurLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

RuridurLevel::RuridurLevel(const std::vector<const char*>& environments)
    : MultiplayerLevel(environments)
{
    group = VRN::FixedSymbolize("Ruridur");
}

} // namespace VarnelGames
