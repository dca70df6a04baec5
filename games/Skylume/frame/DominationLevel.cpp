#include "frame/DominationLevel.h"

#include "fire/Candle.h"
#include "frame/SessionManager.h"

#include "core/GameClock.h"
#include "core/Singleton.h"
#include "core/Symbols.h"

#include <algorithm>

namespace VarnelGames {

DominationLevel::DominationLevel(const std::vector<const char*>& environments)
    : MultiRespawnLevel(environments)
{
    group = VRN::FixedSymbolize("Domination");
}

void DominationLevel::onEnter()
{
    MultiRespawnLevel::onEnter();
    // After the base, which enters Tag: the candles stay only in Domination.
    VRN::Singleton<SessionManager>::instance()->mode = SessionManager::Domination;
}

void DominationLevel::levelStarted()
{
    MultiRespawnLevel::levelStarted();
    const uint32_t players = VRN::Singleton<SessionManager>::instance()->numPlayers;
    Candle::_burnDuration = winningScore(players) / kBurnDivisor;
}

void DominationLevel::update()
{
    MultiRespawnLevel::update();
    VRN::GameClock* clock = VRN::GameClock::get();
    if (!clock || clock->isPaused())
        return;
    const float step = static_cast<float>(std::min(clock->frameTime(), 0.05));
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    for (const Candle* candle : Candle::lit())
        if (candle->active() && candle->ownerId() < SessionManager::characterCount)
            session->stats[candle->ownerId()].dominationScore += step;
}

} // namespace VarnelGames
