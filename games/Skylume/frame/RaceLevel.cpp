/*
 * Sets up the Race level. The Tag level's entry runs under the "Race" group, and then the session
 * mode and the rules panel's title and text become Race's.
 */
#include "frame/RaceLevel.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "frame/SessionManager.h"

namespace VarnelGames {

RaceLevel::RaceLevel(const std::vector<const char*>& environments)
    : MultiRespawnLevel(environments)
{
}

void RaceLevel::onEnter()
{
    // Set on entry, replacing the "Tag" group that the base constructor gave.
    group = VRN::FixedSymbolize("Race");
    MultiRespawnLevel::onEnter();
    VRN::Singleton<SessionManager>::instance()->mode = SessionManager::Race;
    modeTitle = "Race";
    modeHelpText = "1. Steer your bird with the left stick.\n\n2. Snatch the beacon & evade other players\n once you "
                   "have it.\n\n3. If you end up outside the screen, you'll die.\n\n4. Light up the Domination "
                   "Symbols with the beacon\n and keep them burning until your bar is full to win the game.\n\n"
                   "Press X to continue.";
}

} // namespace VarnelGames
