#pragma once
// The player menu as a level of its own, for the Ruridur mode: the knobs
// are in its level data, detection runs every second, and a random Ruridur
// level follows 2.5 s after everyone has chosen. No level of the registry
// uses it.
#include "core/gameManagement/LevelState.h"
#include "menus/PlayerSelection.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VarnelGames {

class PlayerMenuLevel : public VRN::LevelState, public PlayerSelection::Owner {
public:
    explicit PlayerMenuLevel(const std::vector<const char*>& environments);
    ~PlayerMenuLevel() override;
    void onEnter() override;
    void onExit() override;
    void update() override;

    // PlayerSelection::Owner
    void onSelectionComplete() override;
    void playMenuSound(const char* name, unsigned player) override;

    PlayerSelection selection{*this};

private:
    void loadRuridurLevel();
    VRN::PoolHandle m_loadTask{};
    bool m_hasLoadTask = false;
};

} // namespace VarnelGames
