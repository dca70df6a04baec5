#pragma once
// The King of the Beacon mode: the bird carrying the beacon off its stone
// gains the frame's time, kept over drops, and fills its lower bar; it wins
// once it has carried the beacon longer than the winning time. A bird ranks
// by its milliseconds of carrying.
#include "frame/modes/RespawnRules.h"

#include <cstdint>

namespace VarnelGames {

class KingRules : public RespawnRules {
public:
    const char* name() const override { return "King"; }
    KnobFace knobFace() const override { return {2, 2, "King of the Beacon"}; }
    const char* title() const override { return "KING"; }
    const char* helpText() const override;

    void onEnter(MatchLevel& level) override;
    VRN::Node* checkWinState(MatchLevel& level) override;
    void cancelWinning(MatchLevel&) override {}
    int32_t score(uint32_t characterId, const SessionManager::CharacterStats& stats) const override;

    static constexpr float kScoreForAll = 240.0f;
    static float winningScore(uint32_t players) { return kScoreForAll / static_cast<float>(players ? players : 1); }

    float winScore = kScoreForAll;
    // Each bird's time with the beacon this round: its score.
    float carryTime[blockCount] = {};

private:
    bool m_beaconWarned = false;
};

} // namespace VarnelGames
