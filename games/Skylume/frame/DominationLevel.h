#pragma once
// The Domination mode: every frame a lit candle credits the frame's time to
// its owner's score; the candles' burn time follows the number of players.
#include "frame/MultiRespawnLevel.h"

#include <cstdint>
#include <vector>

namespace VarnelGames {

class DominationLevel : public MultiRespawnLevel {
public:
    explicit DominationLevel(const std::vector<const char*>& environments);

    void onEnter() override;
    void update() override;

    static constexpr float kScoreForAll = 200.0f;
    // The candles' burn time: the winning score over this.
    static constexpr float kBurnDivisor = 3.9f;
    static float winningScore(uint32_t players) { return kScoreForAll / static_cast<float>(players ? players : 1); }

protected:
    void levelStarted() override;
};

} // namespace VarnelGames
