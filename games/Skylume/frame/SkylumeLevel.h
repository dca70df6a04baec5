#pragma once
// The base of every playable level, campaign and multiplayer alike; it keeps
// the mode "level". Entering it clears the session's per-level records
// before the level's files load.
#include "core/gameManagement/LevelState.h"

#include <vector>

namespace VarnelGames {

class SkylumeLevel : public VRN::LevelState {
public:
    explicit SkylumeLevel(const std::vector<const char*>& environments);
    void onEnter() override;
};

} // namespace VarnelGames
