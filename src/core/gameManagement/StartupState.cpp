/*
 * Entering the startup state asks the game-state manager singleton to load the start level.
 */
#include "core/gameManagement/StartupState.h"

#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"

namespace VRN {

void StartupState::onEnter()
{
    Singleton<GameStateManager>::instance()->loadStartLevel();
}

} // namespace VRN
