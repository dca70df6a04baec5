#pragma once
// The Tag mode, base also of Domination and King of the Beacon: a dead
// bird waits longer with each respawn (none in sudden death), its block's
// bars show the wait and blink before it returns, the blocks glide into
// rank order every 2 s, and the camera follows whoever holds the beacon.
// In Tag the one bird left on the screen while every other is off it or
// waiting to respawn wins after the 3-2-1 countdown.
#include "frame/MultiplayerLevel.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VRN::Actions {
class Queue;
}

namespace VarnelGames {

class Beacon;

class MultiRespawnLevel : public MultiplayerLevel {
public:
    static constexpr float respawnDelayMax = 15.0f;

    explicit MultiRespawnLevel(const std::vector<const char*>& environments);
    ~MultiRespawnLevel() override;

    void onEnter() override;
    void onExit() override;
    void update() override;
    void showEndPanel() override;
    void onWin(VRN::Node* winner) override;
    float respawnDuration(uint32_t characterId) const override;
    float respawnDurationMax(uint32_t) const override { return respawnDelayMax; }
    float respawnPercent(uint32_t characterId) const override;
    VRN::Node* checkWinState() override;
    void cancelWinning(void* data) override;

    // The wait of a bird with that many respawns.
    static float delayForRespawns(uint32_t respawns);

    void updateHUDs(void*);
    void onRespawnStarted(void* respawn);
    void onRespawn(void*) {}
    void onIndicatingRespawn(void*);
    void onTorchAttach(void* holder);
    void onTorchDetach(void* data);

    float hudSlotY[blockCount] = {};
    float respawnStart[blockCount] = {};
    float blinkWindow = 1.0f;
    VRN::Actions::Queue* hudQueue = nullptr;
    VRN::PoolHandle hudTask = 0;
    VRN::Node* beaconNode = nullptr;
    Beacon* beacon = nullptr;

private:
    void updateHUDsTask() { updateHUDs(nullptr); }
    void cancelHudTask();
    void releaseHudQueue();
    void updateBars();

    // The respawn count each bird had at its last "respawnStarted": a
    // respawn that did not add to it followed a quick re-death.
    uint32_t m_respawnsSeen[blockCount] = {};
    // The bird whose win countdown runs (Tag).
    PlayableCharacter* m_lastAlone = nullptr;
};

} // namespace VarnelGames
