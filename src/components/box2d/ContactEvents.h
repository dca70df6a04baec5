#pragma once
// The events of bodies touching, stated once, in the scope of the node whose
// body or fixture touches ("<node path>.<name>"). Who raises each is said
// beside it; triggers, sounds and the game's components hear them. The
// texts are the data's and the tests' too, so they do not change.
namespace VRN::ContactEvents {

// A fixture starts and stops touching another: the fixture's events
// (Box2dFixture), sent by the world's contact listener (Box2dManager).
inline constexpr char beginContact[] = "onBeginContact";
inline constexpr char endContact[] = "onEndContact";

// A body's contact before and after the solver: the body's events
// (Box2dBody), for bodies that ask for them, sent by the world's contact
// listener (Box2dManager).
inline constexpr char preSolveCollision[] = "onPreSolveCollision";
inline constexpr char postSolveCollision[] = "onPostSolveCollision";

// A contact listener's answer for its body or a named fixture
// (Box2dContactListener).
inline constexpr char collision[] = "onCollision";

} // namespace VRN::ContactEvents
