#pragma once
// The events of the wind, and those of the families above that the wind
// hears (it may not include them), stated once. Who raises each and who
// hears it is said beside it.
namespace VarnelGames::WindEvents {

// A local gust starts and stops blowing, in its node's scope (LocalWindGust).
inline constexpr char blowStarted[] = "blowStarted";
inline constexpr char blowStopped[] = "blowStopped";

// A twister catches a body (Twister), heard by its stunnable (life).
inline constexpr char freeze[] = "freeze";

// The beacon held and let go, as its node "beacon" announces it (the
// grabable's attach and detach), heard by a wind-carried body, the player
// logger and the respawn mode.
inline constexpr char beaconAttach[] = "beacon.onAttach";
inline constexpr char beaconDetach[] = "beacon.onDetach";

} // namespace VarnelGames::WindEvents
