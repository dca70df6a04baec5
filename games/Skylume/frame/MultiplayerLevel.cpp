/*
 * Builds the multiplayer base by handing its environments to the Skylume level.
 */
#include "frame/MultiplayerLevel.h"

namespace VarnelGames {

MultiplayerLevel::MultiplayerLevel(const std::vector<const char*>& environments)
    : SkylumeLevel(environments)
{
}

} // namespace VarnelGames
