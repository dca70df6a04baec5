#include "frame/SkylumeLevel.h"

#include "core/Singleton.h"
#include "frame/LevelCaption.h"
#include "frame/SessionManager.h"

namespace VarnelGames {

SkylumeLevel::SkylumeLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
}

void SkylumeLevel::onEnter()
{
    VRN::Singleton<SessionManager>::instance()->clear();
    VRN::LevelState::onEnter();
    showLevelCaption(*this);
}

} // namespace VarnelGames
