#pragma once
// The session's seats as the bird's input reads them: which character each
// player id plays, each character's player id, and whether the session is a
// match. Filled by whoever seats the players (the front end, a level, a
// test); cleared with the session.

#include <array>
#include <cstdint>

namespace VarnelGames {

struct SessionSeats {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr unsigned kPlayers = 5;

    // Character id per player id, kNone for an empty seat.
    std::array<uint32_t, kPlayers> participants{kNone, kNone, kNone, kNone, kNone};
    // Player id per character id.
    std::array<uint32_t, kPlayers> playerOfCharacter{kNone, kNone, kNone, kNone, kNone};
    bool isMultiplayer = false;

    // Seats the character at the player id.
    void seat(uint32_t playerID, uint32_t characterID);
    void clear() { *this = SessionSeats(); }

    static SessionSeats& current();
};

} // namespace VarnelGames
