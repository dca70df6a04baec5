#pragma once
// The events of the front end's menus, and those of the level above that
// the menus hear (they may not include it), stated once. Who raises each
// and who hears it is said beside it. The texts are the tests' too, so they
// do not change.
namespace VarnelGames::MenuEvents {

// A menu has chosen what comes next (MainMenu, PlayerMenu), heard by the
// front end's level (frame/MainMenuLevel), which loads it.
inline constexpr char loadNextLevel[] = "loadNextLevel";

// The front end's level asks the seats to look for pads again, every few
// seconds while it waits for players (frame/MainMenuLevel); heard by the
// player selection.
inline constexpr char detectPlayers[] = "detectPlayers";

} // namespace VarnelGames::MenuEvents
