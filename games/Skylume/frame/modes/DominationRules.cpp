/*
 * Scores the Domination mode by crediting each frame's capped time to the owner of every active
 * lit candle, and reports a bird whose total has reached the winning score. onEnter must run
 * before checkWinState: it sets the winning score from the player count, zeroes the totals and
 * derives the candles' burn time from that score. checkWinState both accrues and checks on each
 * call, and score reads the totals back.
 */
#include "frame/modes/DominationRules.h"

#include "bird/PlayableCharacter.h"
#include "fire/Candle.h"
#include "frame/MatchLevel.h"
#include "session/SessionManager.h"

#include "core/Node.h"
#include "core/Singleton.h"

#include <algorithm>
#include <cmath>

namespace VarnelGames {

const char* DominationRules::helpText() const
{
    return "1. Steer your bird with the left stick.\n\n2. Snatch the beacon & evade other players\n once you have it. "
           "If you end up outside \n the screen, you'll die.\n\n3. Light up the Domination symbols with the beacon."
           "\n\n 4. Keep them burning until your bar is full to win\n the game.\n\nPress X to continue.";
}

void DominationRules::onEnter(MatchLevel& level)
{
    RespawnRules::onEnter(level);
    winScore = winningScore(VRN::Singleton<SessionManager>::instance()->numPlayers);
    std::fill(std::begin(candleTime), std::end(candleTime), 0.0f);
    candles = Candle::lit();
    // With 4 players the winning score is 200 / 4 = 50, so each candle burns 50 / 3.9, about 12.8
    // s.
    Candle::_burnDuration = winScore / kBurnDivisor;
}

VRN::Node* DominationRules::checkWinState(MatchLevel& level)
{
    // Each candle credits on its own, so a bird owning two active candles gains twice the step per
    // frame.
    const float step = matchStep();
    // Owners are character ids: one past the blocks scores nothing.
    for (const Candle* candle : Candle::lit())
        if (candle->active() && candle->ownerId() < blockCount)
            candleTime[candle->ownerId()] += step;
    VRN::Node* candidate = nullptr;
    for (PlayableCharacter* bird : level.roundBirds) {
        const uint32_t id = bird->characterID();
        if (id >= blockCount)
            continue;
        const float score = candleTime[id];
        if (score >= winScore)
            candidate = bird->owner;
        if (level.hasBlock(id))
            level.hudLower[id]->setPosition(glm::vec2(level.barLength * score / winScore, 0.0f));
    }
    return candidate;
}

int32_t DominationRules::score(uint32_t characterId, const SessionManager::CharacterStats&) const
{
    // Whole seconds, floored: 49.9 s of candle time gives 49.
    return characterId < blockCount ? static_cast<int32_t>(std::floor(candleTime[characterId])) : 0;
}

} // namespace VarnelGames
