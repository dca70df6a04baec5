#pragma once
// The events of animation, stated once. The texts are the data's and the
// tests' too, so they do not change.
namespace VRN::AnimationEvents {

// A state machine on a node has changed its state, in the node's scope,
// the machine as payload: raised by the animation state machine
// (AnimationStateMachine) and by the game's own machines that animate,
// heard by the animation controller.
inline constexpr char stateChanged[] = "stateChanged";

} // namespace VRN::AnimationEvents
