#include "DefaultGame.h"

#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"
#include "platform/System.h"

namespace VarnelGames {

void DefaultGame::init()
{
    VRN::System::setProjectName("Skylume");
    // Level registrations until the level states exist.
    auto* states = VRN::Singleton<VRN::GameStateManager>::instance();
    states->registerLevelName("Menu.gameIntro");
    states->setStartLevel("Menu", "gameIntro");
}

} // namespace VarnelGames
