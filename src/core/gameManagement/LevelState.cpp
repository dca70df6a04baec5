#include "core/gameManagement/LevelState.h"

#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "platform/Logger.h"

#include <cstring>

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
    const char* dot = name ? std::strchr(name, '.') : nullptr;
    const char* shortName = dot ? dot + 1 : (name ? name : "");
    // Cut short, it could name another level's files.
    if (std::strlen(shortName) > maxShortName) {
        VRN_LOG(Warning, "LevelState: the level \"%.60s...\" has a name of %zu bytes, more than %zu; nothing is loaded",
            name, std::strlen(shortName), maxShortName);
        levelName = nullptr;
        return;
    }
    levelName = FixedSymbolize(shortName);
    VRN_LOG(Info, "LevelState: entering level \"%s\" (index %u)", name ? name : "", levelIndex);
    Singleton<SceneManager>::instance()->loadScene(this);
}

void LevelState::onExit()
{
    // No action may outlive the level it acts on.
    Singleton<ActionManager>::instance()->killAll();
    Singleton<SceneManager>::instance()->unloadCurrentScene();
}

} // namespace VRN
