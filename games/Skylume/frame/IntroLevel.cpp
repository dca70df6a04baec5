/*
 * Runs the intro level: on entry the base level is entered first and both pad signals are then
 * connected to the empty handlers; on exit every running action is killed and both signals are
 * disconnected before the base level is left.
 */
#include "frame/IntroLevel.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "input/InputEvents.h"

namespace VarnelGames {

IntroLevel::IntroLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
    group = VRN::FixedSymbolize("Intro");
}

IntroLevel::~IntroLevel()
{
    // The destructor disconnects both signals again, so a level destroyed while still entered
    // leaves no pad connection pointing at it.
    VRN::InputEvents::OnGamepadButtonPressed.disconnect(this);
    VRN::InputEvents::OnGamepadButtonReleased.disconnect(this);
}

void IntroLevel::onEnter()
{
    VRN::LevelState::onEnter();
    VRN::InputEvents::OnGamepadButtonPressed.connectMethod<IntroLevel, &IntroLevel::onGamepadButtonPressed>(this);
    VRN::InputEvents::OnGamepadButtonReleased.connectMethod<IntroLevel, &IntroLevel::onGamepadButtonReleased>(this);
}

void IntroLevel::onExit()
{
    VRN::Singleton<VRN::ActionManager>::instance()->killAll();
    VRN::InputEvents::OnGamepadButtonPressed.disconnect(this);
    VRN::InputEvents::OnGamepadButtonReleased.disconnect(this);
    VRN::LevelState::onExit();
}

} // namespace VarnelGames
