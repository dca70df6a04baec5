#pragma once
// The knob screens of the front end: campaign or multiplayer, then the
// multiplayer mode. A choice writes the session's mode and sends
// "loadNextLevel"; the front-end level decides what follows.
#include "menus/MenuState.h"

namespace VRN {
class Knob;
}

namespace VarnelGames {

class MainMenu : public MenuState {
public:
    MainMenu();
    void onEnter() override;
    void onExit() override;
    void update() override;
    void createWidgets() override;
    void onModeSelected(void* knob);
    // The session mode of a notch: 2 (on to the mode menu) for 1, else 1.
    static uint32_t modeOfNotch(int32_t notch);
};

class MultiplayerModeMenu : public MenuState {
public:
    MultiplayerModeMenu();
    void onEnter() override;
    void onExit() override;
    void update() override;
    void createWidgets() override;
    void onModeSelected(void* knob);
    // Domination for 0, King of the Beacon for 2, Tag for any other.
    static uint32_t modeOfNotch(int32_t notch);
};

} // namespace VarnelGames
