#pragma once
// The base of every playable level, campaign and multiplayer alike; it keeps
// the mode "level". Entering it clears the session's per-level records
// before the level's files load.
#include "core/gameManagement/LevelState.h"

#include <cstdint>
#include <vector>

namespace VarnelGames {

class SkylumeLevel : public VRN::LevelState {
public:
    explicit SkylumeLevel(const std::vector<const char*>& environments);
    void onEnter() override;

    static constexpr float defaultRespawnDuration = 1.5f;
    // Seconds a dead bird of that character waits before it comes back.
    virtual float respawnDuration(uint32_t characterId) const
    {
        (void)characterId;
        return defaultRespawnDuration;
    }
};

} // namespace VarnelGames
