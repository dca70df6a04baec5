#include "bird/PlayerSeat.h"

#include "core/Singleton.h"
#include "session/SessionManager.h"

namespace VarnelGames::PlayerSeat {

namespace {
const SessionManager& session()
{
    return *VRN::Singleton<SessionManager>::instance();
}
} // namespace

uint32_t playerOfCharacter(uint32_t characterID)
{
    if (characterID >= SessionManager::characterCount)
        return kNone;
    const SessionManager& s = session();
    // The participants map player ids to character ids; the first entry
    // naming the character seats it, at the player id its record holds.
    for (uint32_t entry : s.participants)
        if (entry == characterID)
            return s.stats[characterID].playerId;
    return kNone;
}

bool isMultiplayer()
{
    return session().isMultiplayer;
}

} // namespace VarnelGames::PlayerSeat
