#pragma once
// The Domination mode: every frame a lit candle credits the frame's time to
// its owner's score, whose lower bar grows with it (past full length when a
// win is noticed late); the first bird at the winning score wins, a
// same-frame tie going to the later player. The candles' burn time follows
// the number of players.
#include "frame/MultiRespawnLevel.h"

#include <cstdint>
#include <vector>

namespace VarnelGames {

class Candle;

class DominationLevel : public MultiRespawnLevel {
public:
    explicit DominationLevel(const std::vector<const char*>& environments);

    void onEnter() override;
    VRN::Node* checkWinState() override;
    void cancelWinning(void*) override {}
    void onIgnition(void*) {}

    static constexpr float kScoreForAll = 200.0f;
    // The candles' burn time: the winning score over this.
    static constexpr float kBurnDivisor = 3.9f;
    static float winningScore(uint32_t players) { return kScoreForAll / static_cast<float>(players ? players : 1); }

    float winScore = kScoreForAll;
    std::vector<Candle*> candles;
};

} // namespace VarnelGames
