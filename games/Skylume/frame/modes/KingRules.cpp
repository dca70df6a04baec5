/*
 * Scores King of the Beacon: each call to checkWinState credits the capped frame time to the bird
 * holding the beacon off its stone, and names it the winner once its total passes the winning
 * score. Totals persist across drops and are zeroed only by onEnter. onEnter also sets the winning
 * score from the player count and warns when RespawnRules::onEnter, which it runs first, found no
 * beacon.
 */
#include "frame/modes/KingRules.h"

#include "bird/PlayableCharacter.h"
#include "frame/MatchLevel.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"

#include "core/Node.h"
#include "core/Singleton.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cmath>

namespace VarnelGames {

const char* KingRules::helpText() const
{
    return "1. Steer your bird with the left stick.\n\n2. Snatch the beacon & evade other players\n once you have it.\n\n"
           "3. If you end up outside the screen, you'll die.\n\n4. You score as long as you carry the beacon.\nFirst "
           "player with a full score bar wins.\n\nPress X to continue.";
}

void KingRules::onEnter(MatchLevel& level)
{
    RespawnRules::onEnter(level);
    // With 3 players the winning score is 240 / 3 = 80 s of carrying; zero players count as one.
    winScore = winningScore(VRN::Singleton<SessionManager>::instance()->numPlayers);
    std::fill(std::begin(carryTime), std::end(carryTime), 0.0f);
    m_beaconWarned = false;
    if (!beacon) {
        VRN_LOG(Warning, "KingOfTheBeaconLevel: no node \"beacon\" with a Beacon; nobody scores");
        m_beaconWarned = true;
    }
}

VRN::Node* KingRules::checkWinState(MatchLevel& level)
{
    if (!beacon)
        return nullptr;
    VRN::Node* holder = beacon->holder();
    if (!holder || beacon->attachedToStone())
        return nullptr;
    auto* character = holder->getComponent<PlayableCharacter>();
    // A creature, or an id past the statistics, scores nothing.
    if (!character || character->characterID() >= blockCount)
        return nullptr;
    const uint32_t id = character->characterID();
    const float step = matchStep();
    carryTime[id] += step;
    if (level.hasBlock(id))
        level.hudLower[id]->setPosition(glm::vec2(std::min(1.0f, carryTime[id] / winScore) * level.barLength, 0.0f));
    return carryTime[id] > winScore ? holder : nullptr;
}

int32_t KingRules::score(uint32_t characterId, const SessionManager::CharacterStats&) const
{
    // Milliseconds, floored: 12.3456 s of carrying ranks as 12345.
    return characterId < blockCount ? static_cast<int32_t>(std::floor(carryTime[characterId] * 1000.0f)) : 0;
}

} // namespace VarnelGames
