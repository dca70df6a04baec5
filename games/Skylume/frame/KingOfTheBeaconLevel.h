#pragma once
// The King of the Beacon mode: the bird carrying the beacon off its stone
// gains the frame's time, kept over drops, and fills its lower bar; it wins
// once it has carried the beacon longer than the winning time.
#include "frame/MultiRespawnLevel.h"

#include <cstdint>
#include <vector>

namespace VarnelGames {

class KingOfTheBeaconLevel : public MultiRespawnLevel {
public:
    explicit KingOfTheBeaconLevel(const std::vector<const char*>& environments);

    void onEnter() override;
    VRN::Node* checkWinState() override;
    void cancelWinning(void*) override {}

    static constexpr float kScoreForAll = 240.0f;
    static float winningScore(uint32_t players) { return kScoreForAll / static_cast<float>(players ? players : 1); }

    float winScore = kScoreForAll;
    float carryTime[blockCount] = {};

private:
    bool m_beaconWarned = false;
};

} // namespace VarnelGames
