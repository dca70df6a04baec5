/*
 * Repeats Box2D's mass sum for a body to foresee whether its inertia about the centre of mass
 * stays positive, and fixes the body's rotation before a change that would break it.
 */
#include "components/geometry/BodyMass.h"

#include "platform/Logger.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>

namespace VRN {

namespace {

struct MassSum {
    float mass = 0.0f;
    b2Vec2 centre = b2Vec2_zero;
    float inertia = 0.0f;

    void add(const b2Shape& shape, float density)
    {
        // Zero-density pieces are skipped, as Box2D skips them, so they add neither mass nor
        // inertia.
        if (density == 0.0f)
            return;
        b2MassData data;
        shape.ComputeMass(&data, density);
        mass += data.mass;
        centre += data.mass * data.center;
        inertia += data.I;
    }
};

} // namespace

bool KeepsPositiveInertia(const b2Body& body, const b2Shape* added, float addedDensity, const b2Fixture* removed)
{
    // The same float operations in the same order as Box2D's own: a new
    // fixture is put at the head of the body's list.
    MassSum sum;
    if (added)
        sum.add(*added, addedDensity);
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f != removed)
            sum.add(*f->GetShape(), f->GetDensity());
    }
    if (sum.mass > 0.0f)
        sum.centre *= 1.0f / sum.mass;
    // Zero or NaN inertia passes, because Box2D checks the inertia about the centre only when the
    // summed inertia is positive.
    if (!(sum.inertia > 0.0f))
        return true;
    // Example: a 1x1 box of density 1 centred at x = 1000 has an inertia about the origin near 1e6
    // + 0.17, and floats near 1e6 step by 0.0625, so little of the 0.17 survives the subtraction.
    return sum.inertia - sum.mass * b2Dot(sum.centre, sum.centre) > 0.0f;
}

bool HoldRotationIfInertiaFails(b2Body* body, const b2Shape* added, float addedDensity, const b2Fixture* removed,
                                bool becomingDynamic)
{
    if (!body || body->IsFixedRotation())
        return false;
    if (body->GetType() != b2_dynamicBody && !becomingDynamic)
        return false;
    if (KeepsPositiveInertia(*body, added, addedDensity, removed))
        return false;
    const b2Vec2& at = body->GetPosition();
    VRN_LOG(Warning,
            "the body at (%g, %g) would have no rotational inertia about its centre (its pieces are too small for "
            "their distance from its origin); it is held at fixed rotation",
            static_cast<double>(at.x), static_cast<double>(at.y));
    // SetFixedRotation makes Box2D recompute the mass with rotation held, so the inertia is not
    // used.
    body->SetFixedRotation(true);
    return true;
}

} // namespace VRN
