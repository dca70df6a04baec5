/*
 * Adds the Domination mode's scoring to the multi-respawn level. onEnter switches the session to
 * Domination and sets the winning score and the candles' burn time from the player count.
 * checkWinState, run each frame, credits each active lit candle's owner with the frame's time. It
 * then moves each bird's lower HUD bar and returns a bird that has reached the winning score.
 */
#include "frame/DominationLevel.h"

#include "bird/PlayableCharacter.h"
#include "core/Node.h"
#include "fire/Candle.h"
#include "frame/SessionManager.h"

#include "core/GameClock.h"
#include "core/Singleton.h"
#include "core/Symbols.h"

#include <algorithm>

namespace VarnelGames {

namespace {

const char* const kDominationHelp =
    "1. Steer your bird with the left stick.\n\n2. Snatch the beacon & evade other players\n once you have it. If you "
    "end up outside \n the screen, you'll die.\n\n3. Light up the Domination symbols with the beacon.\n\n 4. Keep them "
    "burning until your bar is full to win\n the game.\n\nPress X to continue.";

} // namespace

// The frame's scaled time, capped, none while paused.
float matchStep()
{
    VRN::GameClock* clock = VRN::GameClock::get();
    if (!clock || clock->isPaused())
        return 0.0f;
    // The step is capped at 0.05 s, so a 0.2 s hitch credits only 0.05 to each lit candle.
    return static_cast<float>(std::min(clock->frameTime(), 0.05));
}

DominationLevel::DominationLevel(const std::vector<const char*>& environments)
    : MultiRespawnLevel(environments)
{
    group = VRN::FixedSymbolize("Domination");
}

void DominationLevel::onEnter()
{
    MultiRespawnLevel::onEnter();
    // After the base, which enters Tag: the candles stay only in Domination.
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->mode = SessionManager::Domination;
    // With 4 players winScore is 200 / 4 = 50 and the candles burn 50 / 3.9 ≈ 12.8; a player count
    // of 0 is treated as 1.
    winScore = winningScore(session->numPlayers);
    modeTitle = "Domination";
    modeHelpText = kDominationHelp;
    candles = Candle::lit();
    Candle::_burnDuration = winScore / kBurnDivisor;
}

VRN::Node* DominationLevel::checkWinState()
{
    const float step = matchStep();
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    // Owners are character ids: one past the statistics scores nothing.
    for (const Candle* candle : Candle::lit())
        if (candle->active() && candle->ownerId() < SessionManager::characterCount)
            session->stats[candle->ownerId()].dominationScore += step;
    VRN::Node* candidate = nullptr;
    for (PlayableCharacter* bird : roundBirds) {
        const uint32_t id = bird->characterID;
        // A bird whose id lies beyond the HUD blocks neither wins nor moves a bar.
        if (id >= blockCount)
            continue;
        const float score = session->stats[id].dominationScore;
        // A later bird in roundBirds overwrites an earlier candidate, so a tie in the same frame
        // goes to the later player.
        if (score >= winScore)
            candidate = bird->owner;
        if (hasBlock(id))
            hudLower[id]->setPosition(glm::vec2(barLength * score / winScore, 0.0f));
    }
    return candidate;
}

} // namespace VarnelGames
