#pragma once
// A level of the game as a state of the game-state machine: entering it loads
// the level's data files through the scene manager, leaving it unloads them.
// Level states are registered under their full name "<group>.<name>".
#include "core/stateMachine/State.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VRN {

class LevelState : public State {
public:
    // The environments whose data files the level reads before its own, in
    // this order; their names become fixed symbols (they are data scopes).
    explicit LevelState(const std::vector<const char*>& environments = {});
    ~LevelState() override = default;

    // Longest short name a level may have (file names are built from it).
    static constexpr std::size_t maxShortName = 254;

    // Takes the short name from the state's full name and loads the level;
    // a short name beyond maxShortName loads nothing (logged).
    void onEnter() override;
    // Unloads the level.
    void onExit() override;
    // A level state sends no state events.
    void setEnterEvent(const char*) override {}
    void setEnterEvent(const char*, const char*) override {}

    std::vector<const char*> environments;
    // Short name (fixed symbol), set on entry.
    const char* levelName = nullptr;
    // Position in the game-state manager's level list, set at registration.
    uint32_t levelIndex = 0;
    // Fixed symbol; "level" unless the level's class sets its own before
    // registration.
    const char* group = nullptr;
};

} // namespace VRN
