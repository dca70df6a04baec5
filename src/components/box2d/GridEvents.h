#pragma once
// The events of the physics grids, stated once. The texts are the data's and
// the tests' too, so they do not change.
namespace VRN::GridEvents {

// A force grid or a collision grid has been built, in its node's scope, the
// grid as payload (ForceGrid, CollisionGrid); heard by the streams on the
// node "forceGrid" and by path finding on its collision grid's node.
inline constexpr char addToScene[] = "onAddToScene";

} // namespace VRN::GridEvents
