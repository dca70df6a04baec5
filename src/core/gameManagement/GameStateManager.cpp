/*
 * Keeps the game's levels in the base state map under a fixed symbol "<group>.<name>".
 * m_levelNames holds them in registration order, where a level's levelIndex is its position, and
 * m_levelsByGroup holds each group's short names. Every load path resolves to a LevelState and
 * ends in requestLevel, which stores the pending level and its index. The next update() then runs
 * changeLevel before the base state machine's update: it switches state, rebuilds the debug tasks
 * and tells the component and scene managers. Key presses map to loads or global events. A gamepad
 * press schedules a delayed task that the matching release cancels, so the task runs only if the
 * button is held long enough.
 */
#include "core/gameManagement/GameStateManager.h"

#include "core/GameClock.h"
#include "core/Profiler.h"
#include "core/SceneManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameEvents.h"
#include "core/gameManagement/LevelState.h"
#include "core/gameManagement/StartupState.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "input/InputEvents.h"
#include "input/GamepadHandler.h"
#include "input/InputManager.h"
#include "platform/gamepad/keyboard/KeyboardPad.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VRN {

namespace {

// The default group for states that set none. setStartLevel also uses this symbol to mean that no
// start level is set.
const char* levelGroupSymbol() { return FixedSymbolize("level"); }

// "<group>.<name>" as a fixed symbol when it already is one (registered
// names are), else null.
const char* findFullName(const char* group, const char* name)
{
    if (!group || !name)
        return nullptr;
    std::string full(group);
    full += '.';
    full += name;
    // FindFixedSymbol only looks the name up, so a name that registerLevel never symbolized
    // returns null without creating a symbol. For example, "level" and "intro" give "level.intro"
    // only if that level was registered.
    return FindFixedSymbol(full.c_str());
}

TaskManager* tasks() { return Singleton<TaskManager>::instance(); }

// The buttons of the calibration chord on the first player's pad.
constexpr Joy::Button calibrationChord[] = {
    Joy::Circle, Joy::Square, Joy::Cross, Joy::L1, Joy::R1, Joy::L2, Joy::R2, Joy::DPadDown,
};

bool isChordButton(Joy::Button button)
{
    // A linear search over the eight chord buttons.
    return std::find(std::begin(calibrationChord), std::end(calibrationChord), button) != std::end(calibrationChord);
}

// Delays given to addTask for each hold. A release before the delay ends cancels the task.
constexpr float startLevelHold = 3.0f;
constexpr float calibrateHold = 1.0f;
constexpr float profilingHold = 1.0f;

} // namespace

// The handles start invalid, so the first gamepad press, through ensureDebugTasks, or the first
// level change creates the tasks.
GameStateManager::GameStateManager()
    : startLevelGroup(levelGroupSymbol())
    , startLevelTask(TaskManager::invalidHandle)
    , calibrateTask(TaskManager::invalidHandle)
    , profilingTask(TaskManager::invalidHandle)
{
}

GameStateManager::~GameStateManager()
{
    // Disconnecting in the destructor keeps the input signals from calling a destroyed manager.
    disconnectInput();
}

void GameStateManager::connectInput()
{
    InputEvents::OnKeyPressed.connectMethod<GameStateManager, &GameStateManager::handleKeyEvents>(this);
    InputEvents::OnGamepadButtonPressed.connectMethod<GameStateManager, &GameStateManager::handleButtonPressEvents>(
        this);
    InputEvents::OnGamepadButtonReleased
        .connectMethod<GameStateManager, &GameStateManager::handleButtonReleaseEvents>(this);
}

void GameStateManager::disconnectInput()
{
    InputEvents::OnKeyPressed.disconnect(this);
    InputEvents::OnGamepadButtonPressed.disconnect(this);
    InputEvents::OnGamepadButtonReleased.disconnect(this);
}

void GameStateManager::init()
{
    // The start-up state is created only when absent, so a second init keeps the first one. If
    // registerState refuses it, the new state is deleted because nothing else holds it.
    if (!getState("startup")) {
        auto* startup = new StartupState();
        if (!registerState("startup", startup))
            delete startup;
    }
    m_currentLevelIndex = 0;
    m_pendingLevel = nullptr;
    startLevelGroup = levelGroupSymbol();
    startLevelName = nullptr;
    connectInput();
}

void GameStateManager::shutdown()
{
    m_levelNames.clear();
    m_levelsByGroup.clear();
    m_pendingLevel = nullptr;
    disconnectInput();
    // The state is exited but currentState is not reset.
    if (currentState)
        currentState->onExit();
}

void GameStateManager::update()
{
    if (LevelState* level = m_pendingLevel) {
        // Cleared first: loading the level may ask for another change, which
        // then waits for the next update.
        m_pendingLevel = nullptr;
        // A null pending level means no request was made since the last update.
        changeLevel(level);
    }
    StateMachine::update();
}

// ---- Registration ---------------------------------------------------------------------

bool GameStateManager::registerLevel(const char* name, LevelState* state)
{
    // A null state returns false without a log and has nothing to delete.
    if (!state)
        return false;
    if (!name || !*name) {
        VRN_LOG(Warning, "%s", "GameStateManager: a level without a name cannot be registered");
        delete state;
        return false;
    }
    // This is the same limit LevelState::onEnter checks. For example, a 255-byte name is rejected
    // and its state deleted. "%.60s" prints only the first 60 bytes.
    if (std::strlen(name) > LevelState::maxShortName) {
        VRN_LOG(Warning, "GameStateManager: the level \"%.60s...\" is not registered: its name has %zu bytes, more "
            "than %zu", name, std::strlen(name), LevelState::maxShortName);
        delete state;
        return false;
    }
    const char* group = state->group ? state->group : levelGroupSymbol();
    std::string full(group);
    full += '.';
    full += name;
    // FixedSymbolize creates the symbol, so later FindFixedSymbol lookups find it. The map keys
    // and both lists compare these pointers, not the text.
    const char* fullName = FixedSymbolize(full.c_str());

    LevelState* level = state;
    auto existing = states().find(fullName);
    if (existing != states().end()) {
        const bool listed = std::find(m_levelNames.begin(), m_levelNames.end(), fullName) != m_levelNames.end();
        auto* registered = dynamic_cast<LevelState*>(existing->second);
        // Listed means it was registered in this session, which makes it a duplicate. A non-level
        // state under the name also blocks it. An unlisted level state is one left in the map
        // after shutdown cleared the lists, so it is reused.
        if (listed || !registered) {
            VRN_LOG(Warning, "GameStateManager: a level named \"%s\" is already registered; the first one is kept",
                fullName);
            // The passed state is deleted only when it is not the object the map already owns.
            if (existing->second != state)
                delete state;
            return false;
        }
        // Registered before a shutdown: list the state that is already there.
        if (registered != state)
            delete state;
        level = registered;
    } else if (!registerState(fullName, state)) {
        delete state;
        return false;
    }
    // The index is the list's size before the push, so the third registered level gets 2.
    level->levelIndex = static_cast<uint32_t>(m_levelNames.size());
    m_levelNames.push_back(fullName);
    m_levelsByGroup[group].push_back(FixedSymbolize(name));
    return true;
}

bool GameStateManager::registerLevelName(const char* fullName)
{
    const char* dot = fullName ? std::strchr(fullName, '.') : nullptr;
    // The name needs a dot that is neither first nor last. "menu.intro" gives group "menu" and
    // name "intro", while ".intro", "menu." and "menu" are rejected. Only the first dot splits, so
    // "a.b.c" gives group "a" and name "b.c".
    if (!dot || dot == fullName || !dot[1]) {
        VRN_LOG(Warning, "GameStateManager: \"%s\" is not a level name of the form group.name",
            fullName ? fullName : "");
        return false;
    }
    auto* level = new LevelState();
    level->group = FixedSymbolize(std::string(fullName, dot).c_str());
    // registerLevel takes ownership and deletes the state if it fails.
    return registerLevel(dot + 1, level);
}

// ---- Level changes ----------------------------------------------------------------------

LevelState* GameStateManager::registeredLevel(const char* fullName) const
{
    const char* symbol = fullName ? FindFixedSymbol(fullName) : nullptr;
    if (!symbol)
        return nullptr;
    auto it = states().find(symbol);
    // The dynamic_cast makes non-level states such as "startup" give null.
    return it == states().end() ? nullptr : dynamic_cast<LevelState*>(it->second);
}

LevelState* GameStateManager::currentLevel() const
{
    // Null while the start-up state, or no state, is current.
    return dynamic_cast<LevelState*>(currentState);
}

void GameStateManager::requestLevel(LevelState* level)
{
    // The index is recorded at request time, so currentLevelIndex reports the last level asked for
    // even before update carries the change out.
    m_currentLevelIndex = level->levelIndex;
    m_pendingLevel = level;
}

void GameStateManager::changeLevel(LevelState* level)
{
    // Exits (unloads) the old level, which kills every task and named
    // event, then enters (loads) the new one.
    changeState(level);
    // Runs after the state change, whose onEnter has loaded the new level. The debug tasks are
    // rebuilt first, then the component and scene managers are told.
    createDebugTasks();
    Singleton<ComponentManager>::instance()->levelStarts();
    Singleton<SceneManager>::instance()->reserveSpares();
}

bool GameStateManager::loadLevel(const char* fullName)
{
    LevelState* level = registeredLevel(fullName);
    if (!level) {
        VRN_LOG(Warning, "GameStateManager: no level named \"%s\"", fullName ? fullName : "");
        return false;
    }
    requestLevel(level);
    return true;
}

bool GameStateManager::loadLevel(uint32_t index)
{
    if (index >= m_levelNames.size()) {
        VRN_LOG(Warning, "GameStateManager: no level with index %u (%zu levels registered)", index,
            m_levelNames.size());
        return false;
    }
    // The indexed name goes back through the full-name overload, so every load resolves the same
    // way.
    return loadLevel(m_levelNames[index]);
}

bool GameStateManager::loadLevel(const char* group, const char* name)
{
    const char* fullName = findFullName(group, name);
    if (!fullName) {
        VRN_LOG(Warning, "GameStateManager: no level named \"%s.%s\"", group ? group : "", name ? name : "");
        return false;
    }
    return loadLevel(fullName);
}

void GameStateManager::resetLevel()
{
    // Skipped when no level is registered. An index 0 with an empty list loads nothing.
    if (m_currentLevelIndex < m_levelNames.size())
        loadLevel(m_currentLevelIndex);
}

void GameStateManager::loadNextLevel(const char* group, const char* name)
{
    const std::vector<const char*>* levels = levelsOfGroup(group);
    const char* shortName = name ? FindFixedSymbol(name) : nullptr;
    // An unknown or empty group, or a name that was never symbolized, loads nothing.
    if (!levels || levels->empty() || !shortName)
        return;
    auto it = std::find(levels->begin(), levels->end(), shortName);
    if (it == levels->end())
        return;
    ++it;
    // Wraps around: in group [a, b, c], c is followed by a and a by b.
    loadLevel(group, it == levels->end() ? levels->front() : *it);
}

void GameStateManager::loadNextLevel()
{
    LevelState* level = currentLevel();
    if (!level) {
        VRN_LOG(Warning, "%s", "GameStateManager: no level is running; there is no next level");
        return;
    }
    loadNextLevel(level->group, level->levelName);
}

void GameStateManager::loadPreviousLevel()
{
    if (m_levelNames.empty())
        return;
    const auto count = static_cast<uint32_t>(m_levelNames.size());
    // This follows the global registration order, not the group. With 3 levels, index 0 gives 2,
    // index 2 gives 1, and an out-of-range 5 gives 2.
    const uint32_t index = (m_currentLevelIndex == 0 || m_currentLevelIndex >= count) ? count - 1
                                                                                       : m_currentLevelIndex - 1;
    loadLevel(index);
}

void GameStateManager::loadRandomLevel(const char* group, bool allowRepeat)
{
    const std::vector<const char*>* levels = levelsOfGroup(group);
    if (!levels || levels->empty())
        return;
    const LevelState* current = currentLevel();
    // Avoiding the current level needs it to be in this same group and the group to have more than
    // one level. Otherwise the redraw loop below could never end.
    const bool avoidCurrent = !allowRepeat && current && current->group == FindFixedSymbol(group)
        && levels->size() > 1;
    // Redraws with rand() until the pick differs from the current level's short name.
    std::size_t i = static_cast<std::size_t>(std::rand()) % levels->size();
    while (avoidCurrent && (*levels)[i] == current->levelName)
        i = static_cast<std::size_t>(std::rand()) % levels->size();
    loadLevel(group, (*levels)[i]);
}

void GameStateManager::loadRandomLevel(bool allowRepeat)
{
    LevelState* level = currentLevel();
    if (!level) {
        VRN_LOG(Warning, "%s", "GameStateManager: no level is running; there is no group to choose from");
        return;
    }
    loadRandomLevel(level->group, allowRepeat);
}

void GameStateManager::loadStartLevel()
{
    // The default "level" group marks an unset start level, so a start name under that group is
    // not tried.
    if (startLevelGroup != levelGroupSymbol() && startLevelName) {
        if (loadLevel(startLevelGroup, startLevelName))
            return;
        // A start level that was never registered would leave the game in
        // the start-up state for good.
        VRN_LOG(Warning, "%s", "GameStateManager: the start level is not registered; loading the first level instead");
    }
    if (!m_levelNames.empty())
        loadLevel(0u);
    else
        VRN_LOG(Warning, "%s", "GameStateManager: no level is registered; nothing to start");
}

void GameStateManager::resetProfiling()
{
    Profiler& profiler = Profiler::instance();
    profiler.report(0.0f);
    profiler.clear();
    profiler.start();
}

void GameStateManager::setStartLevel(const char* group, const char* name)
{
    // A null group falls back to "level", which loadStartLevel treats as no start level.
    startLevelGroup = group ? FixedSymbolize(group) : levelGroupSymbol();
    startLevelName = FixedSymbolize(name);
}

const char* GameStateManager::levelName(uint32_t index) const
{
    return index < m_levelNames.size() ? m_levelNames[index] : nullptr;
}

const std::vector<const char*>* GameStateManager::levelsOfGroup(const char* group) const
{
    const char* symbol = group ? FindFixedSymbol(group) : nullptr;
    if (!symbol)
        return nullptr;
    auto it = m_levelsByGroup.find(symbol);
    return it == m_levelsByGroup.end() ? nullptr : &it->second;
}

// ---- Debug controls ---------------------------------------------------------------------

void GameStateManager::createDebugTasks()
{
    TaskManager* taskManager = tasks();
    // The unload killed the previous ones; a first level has none yet.
    for (PoolHandle handle : {startLevelTask, calibrateTask, profilingTask}) {
        // Still-valid handles from a previous level are killed before new tasks replace them.
        if (taskManager->isValid(handle))
            taskManager->kill(handle);
    }
    startLevelTask = (new Task0(this, &GameStateManager::loadStartLevel))->handle();
    // The bound 0u is the first player's pad, the same pad the chord check reads.
    calibrateTask = (new Task1(Singleton<InputManager>::instance(), &InputManager::gamepadCalibrateSticks, 0u))->handle();
    profilingTask = (new Task0(this, &GameStateManager::resetProfiling))->handle();
}

void GameStateManager::ensureDebugTasks()
{
    // Before the first level, or after someone killed every task.
    TaskManager* taskManager = tasks();
    // Only handles that are no longer valid are replaced, so pending holds keep their tasks.
    if (!taskManager->isValid(startLevelTask))
        startLevelTask = (new Task0(this, &GameStateManager::loadStartLevel))->handle();
    if (!taskManager->isValid(calibrateTask))
        calibrateTask
            = (new Task1(Singleton<InputManager>::instance(), &InputManager::gamepadCalibrateSticks, 0u))->handle();
    if (!taskManager->isValid(profilingTask))
        profilingTask = (new Task0(this, &GameStateManager::resetProfiling))->handle();
}

void GameStateManager::handleKeyEvents(Key::Code key, bool alt, bool control, bool shift)
{
    EventManager* events = Singleton<EventManager>::instance();
    // Ctrl+Shift+R must be tested before Ctrl+R, or the Ctrl+R branch would catch it and only
    // reset the level.
    if (key == Key::R && control && shift) {
        events->emitEvent(GameEvents::clearGame, this);
        // The event goes out first. loadStartLevel only requests the change, which happens at the
        // next update.
        loadStartLevel();
    } else if (key == Key::R && control) {
        resetLevel();
    } else if (key == Key::N && control) {
        loadNextLevel();
    } else if (key == Key::B && control) {
        loadPreviousLevel();
    } else if (key == Key::J && control) {
        // true lets the random pick land on the current level again.
        loadRandomLevel(true);
    } else if (key == Key::Up && alt) {
        events->emitEvent(GameEvents::jumpToNext, this);
    } else if (key == Key::Down && alt) {
        events->emitEvent(GameEvents::jumpToPrevious, this);
    } else if (key == Key::P) {
        // P toggles the pause with any modifiers.
        GameClock* clock = GameClock::get();
        clock->setPaused(!clock->isPaused());
    }
}

void GameStateManager::handleButtonPressEvents(unsigned int inputId, Joy::Button button)
{
    // Handles are made valid before isPending and addTask use them.
    ensureDebugTasks();
    TaskManager* taskManager = tasks();
    // A press while the task is pending does not schedule it again.
    if (button == Joy::Home && !taskManager->isPending(startLevelTask))
        taskManager->addTask(startLevelHold, startLevelTask, false, false);

    if (isChordButton(button) && !taskManager->isPending(calibrateTask)) {
        InputManager* input = Singleton<InputManager>::instance();
        // Any chord button's press checks that all eight are down on pad 0, so whichever button
        // completes the chord starts the hold.
        const bool chordHeld = std::all_of(std::begin(calibrationChord), std::end(calibrationChord),
            [input](Joy::Button b) { return input->isGamepadButtonDown(0, b); });
        if (chordHeld)
            taskManager->addTask(calibrateHold, calibrateTask, false, false);
    }

    // Down on the keyboard pad is the arrow a player holds to steer.
    const bool keyboardPad = Singleton<GamePadHandler>::instance()->gamepadType(inputId) == Gamepad::kKeyboardProduct;
    // The keyboard pad's Down is excluded because its player holds it to steer.
    if (button == Joy::DPadDown && !keyboardPad && !taskManager->isPending(profilingTask))
        taskManager->addTask(profilingHold, profilingTask, false, false);
}

void GameStateManager::handleButtonReleaseEvents(unsigned int /*inputId*/, Joy::Button button)
{
    TaskManager* taskManager = tasks();
    if (button == Joy::Home)
        taskManager->cancel(startLevelTask, false);
    if (isChordButton(button))
        taskManager->cancel(calibrateTask, false);
    // Releasing before the delay ends cancels the task, so the profiler reset runs only after a
    // full hold.
    if (button == Joy::DPadDown)
        taskManager->cancel(profilingTask, false);
}

} // namespace VRN
