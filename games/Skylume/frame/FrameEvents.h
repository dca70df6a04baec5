#pragma once
// The events of the game's levels and modes, stated once. Who raises each
// and who hears it is said beside it. The texts are the data's and the
// tests' too, so they do not change.
namespace VarnelGames::FrameEvents {

// The intro's last scene is over (MainMenuLevel, to itself): the front end
// opens.
inline constexpr char endOfIntro[] = "EndOfIntro";

// A match level's fade from black is over, as the environment
// "multiplayer" names its timer's alarm; heard by the match level.
inline constexpr char loadingFaded[] = "LoadingFaded";

// A campaign area's end (SinglePlayerLevel, TutorialLevel): the shards have
// merged into the beacon, the area is done; heard by the campaign level.
inline constexpr char mergeFinished[] = "mergeFinished";
inline constexpr char areaFinished[] = "areaFinished";
// The tutorial's dark sun bursts (TutorialLevel).
inline constexpr char explodeSun[] = "explodeSun";

// The petrify round's clock has run out, as the environment "multiplayer"
// names its timer's alarm; heard by the petrify mode (modes/RuridurRules).
inline constexpr char roundOver[] = "roundOver";
// A bird leaves the gool, as the petrify arenas' trigger notifiers name it
// on the bird's node; heard by the petrify mode. Its entering and staying
// are heard by the petrifier (life/LifeEvents.h).
inline constexpr char goolLeave[] = "onGoolLeave";

} // namespace VarnelGames::FrameEvents
