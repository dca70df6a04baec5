/*
 * Answers contact questions from one body's side. A contact's fixture A either belongs to the
 * asking b2Body or it does not, and that single test picks which side is its own and which is the
 * other. The component overloads first unwrap the Box2dBody to its b2Body, giving null for a null
 * component. They read components back from the Box2D user data pointers.
 */
#include "components/box2d/Box2dUtils.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

namespace VRN {

namespace {

// Side A belongs to the body: the other side is B.
bool ownsSideA(const b2Body* body, b2Contact* contact)
{
    return contact->GetFixtureA()->GetBody() == body;
}

const b2Body* box2dBodyOf(const Box2dBody* body) { return body ? body->body() : nullptr; }

Box2dFixture* componentOfFixture(b2Fixture* fixture)
{
    // A fixture whose user data pointer is zero yields a null component.
    return reinterpret_cast<Box2dFixture*>(fixture->GetUserData().pointer);
}

} // namespace

Box2dBody* Box2dUtils::otherBody(const Box2dBody* body, b2Contact* contact)
{
    b2Fixture* other = otherFixture(box2dBodyOf(body), contact);
    // The other fixture's body is dereferenced, so both fixtures of the contact must be set; that
    // body's user data gives the body component.
    return reinterpret_cast<Box2dBody*>(other->GetBody()->GetUserData().pointer);
}

Box2dFixture* Box2dUtils::otherFixture(const Box2dBody* body, b2Contact* contact)
{
    return componentOfFixture(otherFixture(box2dBodyOf(body), contact));
}

Box2dFixture* Box2dUtils::myFixture(const Box2dBody* body, b2Contact* contact)
{
    b2Fixture* mine = ownsSideA(box2dBodyOf(body), contact) ? contact->GetFixtureA() : contact->GetFixtureB();
    return componentOfFixture(mine);
}

b2Fixture* Box2dUtils::otherFixture(const b2Body* body, b2Contact* contact)
{
    return ownsSideA(body, contact) ? contact->GetFixtureB() : contact->GetFixtureA();
}

bool Box2dUtils::overlap(b2Contact* contact)
{
    const b2Fixture* a = contact->GetFixtureA();
    const b2Fixture* b = contact->GetFixtureB();
    return b2TestOverlap(a->GetShape(), 0, b->GetShape(), 0, a->GetBody()->GetTransform(),
                         b->GetBody()->GetTransform());
}

} // namespace VRN
