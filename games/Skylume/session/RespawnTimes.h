#pragma once
// How long a dead bird waits before it comes back, as the running level
// rules it: the game's levels (frame/) implement it, and the families below
// them (the respawn) ask the current level for it through this.
#include <cstdint>

namespace VarnelGames {

class RespawnTimes {
public:
    static constexpr float defaultRespawnDuration = 1.5f;

    // Seconds a dead bird of that character waits before it comes back.
    virtual float respawnDuration(uint32_t characterId) const
    {
        (void)characterId;
        return defaultRespawnDuration;
    }

protected:
    ~RespawnTimes() = default;
};

} // namespace VarnelGames
