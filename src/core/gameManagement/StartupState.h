#pragma once
// The game-state machine's first state, "startup": entering it asks for the
// game's start level.
#include "core/stateMachine/State.h"

namespace VRN {

class StartupState : public State {
public:
    StartupState() = default;
    ~StartupState() override = default;

    void onEnter() override;
    void onExit() override {}
    void setEnterEvent(const char*) override {}
    void setEnterEvent(const char*, const char*) override {}
};

} // namespace VRN
