/*
 * Scores the King of the Beacon mode frame by frame. Entry resets every bird's carry time and
 * derives the winning time from the player count. Each call of checkWinState adds matchStep()'s
 * value to the holder's carry time, moves its lower bar and adds to its session statistic. It
 * returns the holder once that time passes the winning time.
 */
#include "frame/KingOfTheBeaconLevel.h"

#include "bird/PlayableCharacter.h"
#include "platform/Logger.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "frame/SessionManager.h"
#include "grab/Beacon.h"

#include <algorithm>

namespace VarnelGames {

float matchStep();

namespace {

const char* const kKingHelp =
    "1. Steer your bird with the left stick.\n\n2. Snatch the beacon & evade other players\n once you have it.\n\n3. "
    "If you end up outside the screen, you'll die.\n\n4. You score as long as you carry the beacon.\nFirst player "
    "with a full score bar wins.\n\nPress X to continue.";

} // namespace

KingOfTheBeaconLevel::KingOfTheBeaconLevel(const std::vector<const char*>& environments)
    : MultiRespawnLevel(environments)
{
    group = VRN::FixedSymbolize("King");
}

void KingOfTheBeaconLevel::onEnter()
{
    MultiRespawnLevel::onEnter();
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->mode = SessionManager::King;
    // winningScore divides 240 by the player count, with zero counted as one: four players need 60
    // of carrying and one player needs 240.
    winScore = winningScore(session->numPlayers);
    modeTitle = "KING";
    modeHelpText = kKingHelp;
    std::fill(std::begin(carryTime), std::end(carryTime), 0.0f);
    m_beaconWarned = false;
    if (!beacon) {
        VRN_LOG(Warning, "KingOfTheBeaconLevel: no node \"beacon\" with a Beacon; nobody scores");
        m_beaconWarned = true;
    }
}

VRN::Node* KingOfTheBeaconLevel::checkWinState()
{
    if (!beacon)
        return nullptr;
    VRN::Node* holder = beacon->holder();
    // A beacon that is held but still attached to its stone earns nothing, and neither does a
    // beacon nobody holds.
    if (!holder || beacon->attachedToStone())
        return nullptr;
    auto* character = holder->getComponent<PlayableCharacter>();
    // A creature, or an id past the statistics, scores nothing.
    if (!character || character->characterID >= blockCount)
        return nullptr;
    const uint32_t id = character->characterID;
    const float step = matchStep();
    carryTime[id] += step;
    if (hasBlock(id))
        hudLower[id]->setPosition(glm::vec2(std::min(1.0f, carryTime[id] / winScore) * barLength, 0.0f));
    VRN::Singleton<SessionManager>::instance()->stats[id].kingScore += step;
    // The test is strictly greater, so reaching the winning time exactly is not yet a win.
    return carryTime[id] > winScore ? holder : nullptr;
}

} // namespace VarnelGames
