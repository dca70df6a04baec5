#pragma once
// A physics contact seen from one body: which body and fixture are on the
// other side, which fixture is one's own, and whether the shapes overlap.

class b2Body;
class b2Contact;
class b2Fixture;

namespace VRN {

class Box2dBody;
class Box2dFixture;

class Box2dUtils {
public:
    // When fixture A belongs to the asking body, side B is the other side;
    // otherwise side A is. Components come from the Box2D user data (null
    // for bodies and fixtures that carry none).
    static Box2dBody* otherBody(const Box2dBody* body, b2Contact* contact);
    static Box2dFixture* otherFixture(const Box2dBody* body, b2Contact* contact);
    static Box2dFixture* myFixture(const Box2dBody* body, b2Contact* contact);
    // The other Box2D fixture itself, by the same test against the given body.
    static b2Fixture* otherFixture(const b2Body* body, b2Contact* contact);
    // Whether the two shapes (child 0 of each) overlap at their bodies'
    // current transforms.
    static bool overlap(b2Contact* contact);
};

} // namespace VRN
