#pragma once
// The Domination mode: every frame a lit candle credits the frame's time to
// its owner's score, whose lower bar grows with it (past full length when a
// win is noticed late); the first bird at the winning score wins, a
// same-frame tie going to the later player. The candles' burn time follows
// the number of players; they stay in the level only in this mode. A bird
// ranks by its whole seconds of candle time.
#include "frame/modes/RespawnRules.h"

#include <cstdint>
#include <vector>

namespace VarnelGames {

class Candle;

class DominationRules : public RespawnRules {
public:
    const char* name() const override { return "Domination"; }
    KnobFace knobFace() const override { return {0, 0, "Domination"}; }
    const char* title() const override { return "Domination"; }
    const char* helpText() const override;
    bool keepsCandles() const override { return true; }

    void onEnter(MatchLevel& level) override;
    VRN::Node* checkWinState(MatchLevel& level) override;
    void cancelWinning(MatchLevel&) override {}
    int32_t score(uint32_t characterId, const SessionManager::CharacterStats& stats) const override;

    static constexpr float kScoreForAll = 200.0f;
    // The candles' burn time: the winning score over this.
    static constexpr float kBurnDivisor = 3.9f;
    static float winningScore(uint32_t players) { return kScoreForAll / static_cast<float>(players ? players : 1); }

    float winScore = kScoreForAll;
    // Each bird's candle time this round: its score.
    float candleTime[blockCount] = {};
    std::vector<Candle*> candles;
};

} // namespace VarnelGames
