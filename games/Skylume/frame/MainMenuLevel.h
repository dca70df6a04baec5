#pragma once
// The front end: the intro, the title with its "press start", the menu
// screens in a machine of their own, and the loading animation that leads
// into the chosen level. It sends "detectPlayers" every 3 s for the player
// screen and can show the build's revision text in a pop-up.
#include "audio/Sound.h"
#include "core/gameManagement/LevelState.h"
#include "core/stateMachine/StateMachine.h"
#include "input/Joy.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VRN::Actions {
class ActionBase;
}

namespace VarnelGames {

class MainMenuLevel : public VRN::LevelState {
public:
    explicit MainMenuLevel(const std::vector<const char*>& environments);
    ~MainMenuLevel() override;

    void onEnter() override;
    void onExit() override;
    void update() override;

    void onEndOfIntro(void* data);
    void showMenu();
    void showRevision();
    void onGamepadButtonPressed(unsigned gamepad, VRN::Joy::Button button);
    void onGamepadButtonReleased(unsigned gamepad, VRN::Joy::Button button);
    void onLoadNextLevel(void* data);

    VRN::StateMachine& menu() { return m_menu; }
    bool introRunning() const { return m_intro != nullptr; }

    VRN::SoundChannel music;

private:
    // Back (13, Escape on the keyboard pad): from each screen to the one
    // before it, from the main menu to the title.
    void goBack(unsigned gamepad);
    void startPressed();
    void loadNextLevel();
    void killTask(VRN::PoolHandle& task);

    VRN::PoolHandle m_revisionTask{};
    VRN::PoolHandle m_loadTask{};
    bool m_hasRevisionTask = false;
    bool m_hasLoadTask = false;
    VRN::StateMachine m_menu;
    VRN::Actions::ActionBase* m_detection = nullptr;
    VRN::Actions::ActionBase* m_intro = nullptr;
    const char* m_nextGroup = nullptr;
    const char* m_nextLevel = nullptr;
};

} // namespace VarnelGames
