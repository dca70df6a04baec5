#pragma once
// The engine's top state machine: one level state per level of the game,
// registered under "<group>.<name>", plus the start-up state "startup". It
// knows the levels' registration order and groups (load by index, next,
// previous, random, start level) and carries the debug keys and gamepad holds.
//
// A level change unloads every named event and task, so it never runs inside
// the call that asks for it (often an event listener or a task): the request
// is kept and carried out by the next update(), at a fixed point of the frame.
// Several requests before that update: the last one wins.
#include "core/stateMachine/StateMachine.h"
#include "input/Joy.h"
#include "input/Key.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <map>
#include <vector>

namespace VRN {

class LevelState;

class GameStateManager : public StateMachine {
public:
    GameStateManager();
    ~GameStateManager() override;

    // Registers the start-up state (once), resets the level index and the
    // start level and connects the debug keys and gamepad holds.
    void init();
    // Forgets the level lists and any pending change, disconnects the input
    // handlers and exits (unloads) the current state, which stays current.
    void shutdown();
    // Carries out a pending level change, then runs the current state's
    // transitions.
    void update();

    // Registers the state under "<state's group>.<name>" and takes ownership.
    // A second state under a registered full name is deleted (logged) and the
    // first one stays; re-registering after shutdown lists the first again.
    bool registerLevel(const char* name, LevelState* state);
    // A plain level state under "<group>.<name>" (no environments).
    bool registerLevelName(const char* fullName);

    // Level changes: each asks for the change, carried out by the next
    // update(). False (logged) when nothing names a registered level.
    bool loadLevel(const char* fullName);
    bool loadLevel(uint32_t index);
    bool loadLevel(const char* group, const char* name);
    // The level at currentLevelIndex again (unload and reload).
    void resetLevel();
    // The level after `name` in its group, the first after the last; a name
    // that is not in the group loads nothing.
    void loadNextLevel(const char* group, const char* name);
    void loadNextLevel();
    // The level registered before the current one; the last from index 0.
    void loadPreviousLevel();
    // A random level of the group (rand()); without allowRepeat, not the
    // current one unless the group has only that one.
    void loadRandomLevel(const char* group, bool allowRepeat);
    void loadRandomLevel(bool allowRepeat);
    // The group's start level when one was set, else the level at index 0.
    void loadStartLevel();
    // The profiler writes its report and starts again.
    void resetProfiling();

    // Sets startLevelGroup and startLevelName.
    void setStartLevel(const char* group, const char* name);

    // Full name at the index, null outside the list.
    const char* levelName(uint32_t index) const;
    uint32_t levelCount() const { return static_cast<uint32_t>(m_levelNames.size()); }
    const std::vector<const char*>& levelNames() const { return m_levelNames; }
    // Short names of the group in registration order; null for an unknown group.
    const std::vector<const char*>* levelsOfGroup(const char* group) const;
    // Index of the level last asked for (by any load); 0 at start.
    uint32_t currentLevelIndex() const { return m_currentLevelIndex; }
    // The current state when it is a level state.
    LevelState* currentLevel() const;
    // The level the next update() changes to, or null.
    LevelState* pendingLevel() const { return m_pendingLevel; }

    // Input handlers (connected by init).
    void handleKeyEvents(Key::Code key, bool alt, bool control, bool shift);
    void handleButtonPressEvents(unsigned int inputId, Joy::Button button);
    void handleButtonReleaseEvents(unsigned int inputId, Joy::Button button);

    // The start level: group "level" (the default) means none was set.
    const char* startLevelName = nullptr;
    const char* startLevelGroup = nullptr;

    // Debug tasks, made anew at every level change; never repeating. Invalid
    // handles until then.
    PoolHandle startLevelTask;
    PoolHandle calibrateTask;
    PoolHandle profilingTask;

private:
    void requestLevel(LevelState* level);
    void changeLevel(LevelState* level);
    void createDebugTasks();
    void ensureDebugTasks();
    LevelState* registeredLevel(const char* fullName) const;
    void connectInput();
    void disconnectInput();

    std::vector<const char*> m_levelNames;
    uint32_t m_currentLevelIndex = 0;
    std::map<const char*, std::vector<const char*>> m_levelsByGroup;
    LevelState* m_pendingLevel = nullptr;
};

} // namespace VRN
