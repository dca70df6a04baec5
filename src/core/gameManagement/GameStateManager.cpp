#include "core/gameManagement/GameStateManager.h"

#include "platform/Logger.h"

namespace VRN {

void GameStateManager::init()
{
    m_currentLevelIndex = 0;
}

void GameStateManager::shutdown()
{
    m_levelNames.clear();
}

void GameStateManager::update()
{
}

bool GameStateManager::loadLevel(uint32_t index)
{
    if (index >= m_levelNames.size()) {
        logger.logFormat("GameStateManager: no level with index %u (%zu levels registered)", index, m_levelNames.size());
        return false;
    }
    m_currentLevelIndex = index;
    return true;
}

void GameStateManager::setDefaultState(const char* name)
{
    m_defaultState = name ? name : "";
}

void GameStateManager::registerLevelName(const char* fullName)
{
    m_levelNames.emplace_back(fullName);
}

} // namespace VRN
