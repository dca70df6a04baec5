#pragma once
// The events of a trigger (Trigger), stated once, in the scope of its node
// ("<node path>.<name>") unless its data names them otherwise: something
// enters it, stays in it (every step) and leaves it. Heard by trigger
// notifiers, the cameras and the game's zones, creatures and levels. The
// texts are the data's and the tests' too, so they do not change.
namespace VRN::TriggerEvents {

inline constexpr char enter[] = "onEnter";
inline constexpr char stay[] = "onStay";
inline constexpr char leave[] = "onLeave";

} // namespace VRN::TriggerEvents
