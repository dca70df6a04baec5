/*
 * Implements the Tag win rule on top of RespawnRules. Each win check counts the birds in view,
 * starts the level's win countdown when exactly one remains, and returns that bird's owner once
 * the countdown action has run out. m_lastAlone ties the running countdown to the bird it was
 * started for, and is cleared on entry, exit and cancel so that a countdown from an earlier round
 * never names a winner. Scores are negated death counts.
 */
#include "frame/modes/TagRules.h"

#include "bird/PlayableCharacter.h"

#include "core/Node.h"
#include "core/Singleton.h"
#include "core/actions/ActionManager.h"

namespace VarnelGames {

namespace {

// On the screen for the Tag rule: alive, in play and not counting down off it.
bool inView(const PlayableCharacter* bird)
{
    return bird && bird->owner && bird->owner->active() && !bird->isDead() && !bird->offscreenPending();
}

} // namespace

const char* TagRules::helpText() const
{
    return "1. Steer your bird with the left stick.\n\n2. Snatch the beacon & evade other players\n"
           " once you have it.\n\n3. If you end up outside the screen, you'll die.\n\n"
           "4. The first player alone on the screen for 3 seconds\n wins the game.\n\n"
           "Press X to continue.";
}

void TagRules::onEnter(MatchLevel& level)
{
    RespawnRules::onEnter(level);
    m_lastAlone = nullptr;
}

void TagRules::afterExit(MatchLevel& level)
{
    RespawnRules::afterExit(level);
    m_lastAlone = nullptr;
}

VRN::Node* TagRules::checkWinState(MatchLevel& level)
{
    // No win is judged after a win, while a hint shows, or with fewer than two birds, since a lone
    // bird would be alone from the start.
    if (level.won || level.hintShown || level.roundBirds.size() < 2)
        return nullptr;
    PlayableCharacter* alone = nullptr;
    int inside = 0;
    for (PlayableCharacter* bird : level.roundBirds)
        if (inView(bird)) {
            ++inside;
            alone = bird;
        }
    // Zero or several birds in view leave no candidate. For example, with three birds and two off
    // the screen, inside is 1 and the remaining bird is the candidate.
    if (inside != 1)
        alone = nullptr;
    // Only the countdown this rule started is watched here.
    if (m_lastAlone) {
        // The countdown ended or was cleared elsewhere, so the bird is forgotten.
        if (!level.winCountdown)
            m_lastAlone = nullptr;
        else if (alone != m_lastAlone) {
            // A second bird came back into view, or the candidate left, so the running countdown
            // stops.
            level.stopWinCountdown();
            m_lastAlone = nullptr;
        } else if (!VRN::Singleton<VRN::ActionManager>::instance()->contains(level.winCountdown)) {
            return alone->owner;
        }
    }
    if (alone && !level.winCountdown) {
        level.startWinCountdown();
        // startWinCountdown may leave winCountdown unset; then no bird is tracked, and the next
        // call tries again.
        m_lastAlone = level.winCountdown ? alone : nullptr;
    }
    return nullptr;
}

void TagRules::cancelWinning(MatchLevel& level)
{
    RespawnRules::cancelWinning(level);
    m_lastAlone = nullptr;
}

int32_t TagRules::score(uint32_t, const SessionManager::CharacterStats& stats) const
{
    // For example, 2 deaths give -2, which ranks above a bird with 5 deaths at -5.
    return -static_cast<int32_t>(stats.deaths);
}

} // namespace VarnelGames
