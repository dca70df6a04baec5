#pragma once
// The player screen of the front end: each attached pad picks one of the
// five birds on its knob, help panels cycle meanwhile, and "loadNextLevel"
// goes out once everyone has chosen.
#include "core/actions/ActionManager.h"
#include "menus/MenuState.h"
#include "menus/PlayerSelection.h"

namespace VarnelGames {

class PlayerMenu : public MenuState, public PlayerSelection::Owner {
public:
    PlayerMenu();
    void onEnter() override;
    void onExit() override;
    void update() override;
    void createWidgets() override;
    void showHelpPanel();

    // PlayerSelection::Owner
    void onPlayersDetected() override { showHelpPanel(); }
    void onSelectionComplete() override;
    void playMenuSound(const char* name, unsigned player) override { MenuState::playMenuSound(name, player); }

    PlayerSelection selection{*this};

private:
    // Left by the back button: nothing of the screen stays behind.
    void clearScreen();
    VRN::ActionHandle m_helpCycle;
};

} // namespace VarnelGames
