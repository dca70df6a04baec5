#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VRN {

// The game-state machine: level states by group and name, the start-up state.
class GameStateManager {
public:
    void init();
    void shutdown();
    void update();

    // Loads the registered level at that index; an index outside the
    // registered levels is logged and loads nothing (result false).
    bool loadLevel(uint32_t index);
    void setDefaultState(const char* name);

    uint32_t levelCount() const { return static_cast<uint32_t>(m_levelNames.size()); }
    const char* defaultStateName() const { return m_defaultState.empty() ? nullptr : m_defaultState.c_str(); }
    uint32_t currentLevelIndex() const { return m_currentLevelIndex; }

    // The level the start-up state loads.
    void setStartLevel(const char* group, const char* name)
    {
        m_startLevelGroup = group ? group : "";
        m_startLevelName = name ? name : "";
    }
    const std::string& startLevelGroup() const { return m_startLevelGroup; }
    const std::string& startLevelName() const { return m_startLevelName; }

    // Until level states exist: registers a level's full name.
    void registerLevelName(const char* fullName);

private:
    std::vector<std::string> m_levelNames;
    std::string m_defaultState;
    std::string m_startLevelGroup = "level";
    std::string m_startLevelName;
    uint32_t m_currentLevelIndex = 0;
};

} // namespace VRN
