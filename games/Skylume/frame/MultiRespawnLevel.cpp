/*
 * Builds the Tag level on the multiplayer base and puts it in the "Tag" group.
 */
#include "frame/MultiRespawnLevel.h"

#include "core/Symbols.h"

namespace VarnelGames {

MultiRespawnLevel::MultiRespawnLevel(const std::vector<const char*>& environments)
    : MultiplayerLevel(environments)
{
    group = VRN::FixedSymbolize("Tag");
}

} // namespace VarnelGames
