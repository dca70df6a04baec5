#pragma once
// The events of a level's life, stated once. Who raises each and who hears
// it is said beside it. The texts are the data's and the tests' too, so they
// do not change.
namespace VRN::SceneEvents {

// Global: the level's nodes are loaded and about to start
// (SceneManager::loadScene).
inline constexpr char levelLoaded[] = "levelLoaded";
// Global: the level is about to be unloaded (SceneManager), heard by the
// object state events, each of which passes it on on its own node.
inline constexpr char unloadLevel[] = "unloadLevel";
// On a node with an object state event: the level has started
// (ObjectStateEvent).
inline constexpr char levelStarts[] = "levelStarts";

// Global: the engine's pause switched, with the pause flag as payload
// (Varnel::setPaused).
inline constexpr char pauseToggled[] = "onPauseToggled";

} // namespace VRN::SceneEvents
