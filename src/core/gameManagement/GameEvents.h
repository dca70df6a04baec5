#pragma once
// The global events of the game's developer keys (GameStateManager), stated
// once; heard by the game's session and levels. The texts are the data's
// and the tests' too, so they do not change.
namespace VRN::GameEvents {

// Ctrl+Shift+R: the whole game starts again, its session cleared.
inline constexpr char clearGame[] = "clearGame";
// Alt+Up and Alt+Down: the level moves its player to the next or the
// previous spawn point.
inline constexpr char jumpToNext[] = "jumpToNext";
inline constexpr char jumpToPrevious[] = "jumpToPrevious";

} // namespace VRN::GameEvents
