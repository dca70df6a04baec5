#pragma once
// What the beacon modes (Tag, Domination, King of the Beacon) share: a dead
// bird waits longer with each respawn (none in sudden death), its block's
// bars show the wait and blink before it returns, the blocks glide into
// rank order every 2 s, the camera follows whoever holds the beacon, and
// the end panel lists the birds in rank order. Each mode adds its win check
// and score.
#include "frame/MatchLevel.h"
#include "frame/ModeRules.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <vector>

namespace VRN::Actions {
class Queue;
}

namespace VarnelGames {

class Beacon;

class RespawnRules : public ModeRules {
public:
    static constexpr uint32_t blockCount = MatchLevel::blockCount;
    static constexpr float respawnDelayMax = 15.0f;

    ~RespawnRules() override;

    void onEnter(MatchLevel& level) override;
    void onExit(MatchLevel& level) override;
    void afterExit(MatchLevel& level) override;
    void step(MatchLevel& level) override;
    void showEndPanel(MatchLevel& level) override;
    void onWin(MatchLevel& level, VRN::Node* winner) override;
    float respawnDuration(const MatchLevel& level, uint32_t characterId) const override;
    float respawnDurationMax(const MatchLevel&, uint32_t) const override { return respawnDelayMax; }
    float respawnPercent(const MatchLevel& level, uint32_t characterId) const override;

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

protected:
    // The frame's scaled time, capped, none while paused: what a scoring
    // mode credits per frame.
    static float matchStep();

    // The level these rules run, from entry to exit.
    MatchLevel* m_level = nullptr;

private:
    void updateHUDsTask() { updateHUDs(nullptr); }
    void cancelHudTask();
    void releaseHudQueue();
    void updateBars(MatchLevel& level);

    // The respawn count each bird had at its last "respawnStarted": a
    // respawn that did not add to it followed a quick re-death.
    uint32_t m_respawnsSeen[blockCount] = {};
};

} // namespace VarnelGames
