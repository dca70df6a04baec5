#pragma once
// The knob screens of the front end: campaign or multiplayer, then the
// multiplayer mode. A choice writes the session's mode (and the match's) and
// sends "loadNextLevel"; the front-end level decides what follows.
#include "menus/MenuState.h"

#include <cstdint>

namespace VRN {
class Knob;
}

namespace VarnelGames {

class MatchMode;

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
    // The mode on the notch: the session's modes on the knob, by notch
    // (MatchMode::onKnob). A notch past them takes the first; null when no
    // mode is on the knob.
    static const MatchMode* modeOfNotch(int32_t notch);
};

} // namespace VarnelGames
