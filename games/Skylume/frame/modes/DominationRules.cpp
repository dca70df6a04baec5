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
    candles = Candle::lit();
    Candle::_burnDuration = winScore / kBurnDivisor;
}

VRN::Node* DominationRules::checkWinState(MatchLevel& level)
{
    const float step = matchStep();
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    // Owners are character ids: one past the statistics scores nothing.
    for (const Candle* candle : Candle::lit())
        if (candle->active() && candle->ownerId() < SessionManager::characterCount)
            session->stats[candle->ownerId()].dominationScore += step;
    VRN::Node* candidate = nullptr;
    for (PlayableCharacter* bird : level.roundBirds) {
        const uint32_t id = bird->characterID();
        if (id >= blockCount)
            continue;
        const float score = session->stats[id].dominationScore;
        if (score >= winScore)
            candidate = bird->owner;
        if (level.hasBlock(id))
            level.hudLower[id]->setPosition(glm::vec2(level.barLength * score / winScore, 0.0f));
    }
    return candidate;
}

int32_t DominationRules::score(const SessionManager::CharacterStats& stats) const
{
    return static_cast<int32_t>(std::floor(stats.dominationScore));
}

} // namespace VarnelGames
