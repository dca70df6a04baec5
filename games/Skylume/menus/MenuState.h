#pragma once
// A screen of the front end's menu machine: its own voice, the pop-up text
// and the menu sounds. The plain states "connectingState" and
// "loadingState" are of this class; the screens derive from it.
#include "audio/Sound.h"
#include "core/stateMachine/State.h"
#include "memory/PoolHandle.h"

#include <cstdint>

namespace VarnelGames {

class MenuState : public VRN::State {
public:
    explicit MenuState(const char* name);
    ~MenuState() override;

    // Starts no music: the front-end level plays "introMusic" once on its
    // own voice, which the loading fade turns down.
    void onEnter() override;
    void onExit() override;
    void update() override;
    virtual void createWidgets() {}

    // The text (translated when the language has it) in a bezel at the
    // root; hidden again after the duration when it is above 0.
    void showPopUp(const char* text, float duration);
    void hidePopUp();
    // "menu_<name>_<player>" once, without a voice.
    void playMenuSound(const char* name, unsigned player);

    VRN::SoundChannel voice;

private:
    void killHideTask();
    VRN::PoolHandle m_hideTask{};
    bool m_hasHideTask = false;
};

} // namespace VarnelGames
