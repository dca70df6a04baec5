#pragma once
// Where a bird's input finds its player: the session manager's
// participants and their records.

#include <cstdint>

namespace VarnelGames::PlayerSeat {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

// The player id (gamepad slot) of the participant playing the character,
// kNone when no participant plays it.
uint32_t playerOfCharacter(uint32_t characterID);
// Whether the session is a match of several players on one machine.
bool isMultiplayer();

} // namespace VarnelGames::PlayerSeat
