#pragma once
// Box2D recomputes a dynamic body's mass whenever a fixture comes or goes,
// its density or type changes or it is let rotate again, and asserts that a
// body free to rotate keeps a positive rotational inertia about its centre
// of mass. That inertia is the sum of the pieces' inertias about the body's
// origin less mass times the squared distance to the centre, so for pieces
// small against their distance from the origin float rounding can take it
// to zero or below, and the debug library aborts. These checks let a change
// be made safely.

#include <box2d/b2_body.h>

class b2Fixture;
class b2Shape;

namespace VRN {

// Whether Box2D's mass computation for this body, as a dynamic body free to
// rotate, gives a positive inertia about the centre: with `added` of the
// given density as its newest fixture and without `removed`. A body whose
// pieces have no inertia at all passes (Box2D then skips the inertia).
bool KeepsPositiveInertia(const b2Body& body, const b2Shape* added = nullptr, float addedDensity = 0.0f,
                          const b2Fixture* removed = nullptr);

// Call before the change that makes Box2D recompute the mass. When the body
// is (or, with `becomingDynamic`, becomes) dynamic and free to rotate and the change
// would fail the check, the body is held at fixed rotation, with a log line,
// so that Box2D does not use the inertia; true when that was done.
bool HoldRotationIfInertiaFails(b2Body* body, const b2Shape* added = nullptr, float addedDensity = 0.0f,
                                const b2Fixture* removed = nullptr, bool becomingDynamic = false);

} // namespace VRN
