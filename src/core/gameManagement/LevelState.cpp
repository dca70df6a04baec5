#include "core/gameManagement/LevelState.h"

#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"

#include <cstring>
#include <string>

namespace VRN {

LevelState::LevelState(const std::vector<const char*>& environmentNames)
    : group(FixedSymbolize("level"))
{
    environments.reserve(environmentNames.size());
    for (const char* environment : environmentNames) {
        if (const char* symbol = FixedSymbolize(environment))
            environments.push_back(symbol);
    }
}

void LevelState::onEnter()
{
    // The short name is what follows the group: "Menu.gameIntro" -> "gameIntro".
    constexpr std::size_t maxShortName = 254;
    const char* dot = name ? std::strchr(name, '.') : nullptr;
    std::string shortName(dot ? dot + 1 : (name ? name : ""));
    if (shortName.size() > maxShortName)
        shortName.resize(maxShortName);
    levelName = FixedSymbolize(shortName.c_str());
    Singleton<SceneManager>::instance()->loadScene(this);
}

void LevelState::onExit()
{
    // No action may outlive the level it acts on.
    Singleton<ActionManager>::instance()->killAll();
    Singleton<SceneManager>::instance()->unloadCurrentScene();
}

} // namespace VRN
