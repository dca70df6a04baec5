/*
 * Keeps one table of seats for the whole process, reached through current(), mapping player ids to
 * character ids and back. seat() writes both directions together. playerOfCharacter first checks
 * that some seat holds the character before it reads the reverse table.
 */
#include "frame/SessionSeats.h"

#include "bird/PlayerSeat.h"

namespace VarnelGames {

void SessionSeats::seat(uint32_t playerID, uint32_t characterID)
{
    // Ids of kPlayers or more are ignored without notice, so neither array is written out of
    // range.
    if (playerID >= kPlayers || characterID >= kPlayers)
        return;
    participants[playerID] = characterID;
    playerOfCharacter[characterID] = playerID;
}

SessionSeats& SessionSeats::current()
{
    static SessionSeats seats;
    return seats;
}

namespace PlayerSeat {

uint32_t playerOfCharacter(uint32_t characterID)
{
    const SessionSeats& seats = SessionSeats::current();
    // The first participant entry naming the character, then that
    // character's player id.
    for (uint32_t entry : seats.participants)
        if (entry == characterID)
            return characterID < SessionSeats::kPlayers ? seats.playerOfCharacter[characterID] : kNone;
    return kNone;
}

bool isMultiplayer()
{
    return SessionSeats::current().isMultiplayer;
}

} // namespace PlayerSeat

} // namespace VarnelGames
