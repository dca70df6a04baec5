// Objects that break under a hard hit or go when their fire dies: the
// impulse-per-mass test on a real contact, the stun of a hitter with
// health, one destruction per step, and the node kept whole for the other
// listeners of its extinction.
#include "environment/DestroyedByCollision.h"
#include "components/box2d/ContactEvents.h"
#include "environment/DestroyedByFire.h"

#include "environment/EnvironmentEvents.h"
#include "fire/Burnable.h"
#include "game/environment/EnvironmentFixture.h"
#include "life/Health.h"
#include "life/LifeEvents.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace VRN;
using VarnelGames::DestroyedByCollision;
namespace EnvironmentEvents = VarnelGames::EnvironmentEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

class DestructibleTest : public EnvironmentFixture {
protected:
    // A static branch 4 × 1 at the origin that breaks at `strength`.
    Node* branch(const std::string& attributes, int32_t type = b2_staticBody)
    {
        Node* node = make("branch");
        addBody(node, type);
        EXPECT_TRUE(node->setProperty("Box2dBody", "usePostSolveEvent", true));
        addBox(node, {2.0f, 0.5f}, "collisionCategory=\"environment\" density=\"1\"");
        TestSupport::addFromXml<DestroyedByCollision>(node, ("<DestroyedByCollision " + attributes + "/>").c_str());
        build(node);
        loaded(node);
        return node;
    }

    // A ball of that density resting on the branch's top, touching it.
    Node* hitter(const char* name, float density, bool health, float x = 0.0f)
    {
        Node* node = make(name);
        node->setPosition({x, 1.45f});
        addBody(node);
        addCircle(node, 1.0f, false,
                  "collisionCategory=\"player\" density=\"" + std::to_string(density) + "\"");
        if (health)
            TestSupport::addFromXml<VarnelGames::Health>(node, "<Health/>");
        build(node);
        loaded(node);
        listen(node->pathName(), LifeEvents::stunByEnvironment);
        return node;
    }

    // The contact between the two after a step, found in the world.
    static b2Contact* contactOf(Node* a, Node* b)
    {
        b2Body* ba = a->getComponent<Box2dBody>()->body();
        b2Body* bb = b->getComponent<Box2dBody>()->body();
        for (b2Contact* c = world()->GetContactList(); c; c = c->GetNext())
            if ((c->GetFixtureA()->GetBody() == ba && c->GetFixtureB()->GetBody() == bb)
                || (c->GetFixtureA()->GetBody() == bb && c->GetFixtureB()->GetBody() == ba))
                return c;
        return nullptr;
    }
    static float massOf(Node* n) { return n->getComponent<Box2dBody>()->body()->GetMass(); }

    // The branch's post-solve event for that contact with the impulses
    // given, as the world's step raises it.
    static void postSolve(Node* own, b2Contact* contact, std::initializer_list<float> normalImpulses)
    {
        b2ContactImpulse impulse{};
        impulse.count = static_cast<int32>(normalImpulses.size());
        int i = 0;
        for (float n : normalImpulses)
            impulse.normalImpulses[i++] = n;
        ContactInfo info;
        info.contact = contact;
        info.impulse = &impulse;
        events()->emitEvent(own->pathName(), ContactEvents::postSolveCollision, &info);
    }
};

struct HitCase {
    const char* what;
    float density;    // of the hitter
    float perUnitMass; // the first point's impulse per unit mass of a hitter of density 1
    float second;     // the second point's, 0 for one point
    bool destroyed;
};

TEST_F(DestructibleTest, TheFirstPointsImpulsePerUnitMassOfTheHitterDecides)
{
    const HitCase cases[] = {
        {"equal to the strength", 1.0f, 10.0f, 0.0f, true},
        {"just below", 1.0f, 9.99f, 0.0f, false},
        {"a strong second point does not count", 1.0f, 5.0f, 100.0f, false},
        {"above", 1.0f, 20.0f, 0.0f, true},
        {"the same impulse from a hitter twice as heavy", 2.0f, 10.0f, 0.0f, false},
        {"no contact point", 1.0f, -1.0f, 0.0f, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* b = branch("collisionStrength=\"10\"");
        Node* ball = hitter("ball", c.density, false);
        step();
        b2Contact* contact = contactOf(b, ball);
        ASSERT_NE(contact, nullptr);
        // The impulse a ball of density 1 needs; the heavier one gets the same.
        const float lightMass = massOf(ball) / c.density;
        const float first = c.perUnitMass * lightMass;
        if (c.perUnitMass < 0.0f)
            postSolve(b, contact, {});
        else if (c.second > 0.0f)
            postSolve(b, contact, {first, c.second * lightMass});
        else
            postSolve(b, contact, {first});
        if (c.destroyed && c.density == 1.0f && c.perUnitMass == 10.0f)
            ASSERT_EQ(first / massOf(ball), 10.0f) << "the case needs an exact ratio";
        const PoolHandle handle = b->handle;
        EXPECT_TRUE(nodes()->isValid(handle)) << "never inside the step";
        nodes()->update();
        EXPECT_EQ(!nodes()->isValid(handle), c.destroyed);
        TearDown();
        SetUp();
    }
}

TEST_F(DestructibleTest, OnlyAHitterWithHealthIsStunnedAlongTheUnitNormalAndOnlyOnce)
{
    Node* b = branch("collisionStrength=\"10\" stunOnDestruction=\"true\"");
    Node* bird = hitter("bird", 1.0f, true, -1.0f);
    Node* stone = hitter("stone", 1.0f, false, 1.0f);
    step();
    b2Contact* withBird = contactOf(b, bird);
    b2Contact* withStone = contactOf(b, stone);
    ASSERT_TRUE(withBird && withStone);
    heard.clear();
    glm::vec2 normal(0.0f);
    struct Keep {
        glm::vec2* out;
        void fired(void* p) { *out = *static_cast<glm::vec2*>(p); }
    } keep{&normal};
    events()->getEvent(bird->pathName(), LifeEvents::stunByEnvironment)->connectMethod<Keep, &Keep::fired>(&keep);

    postSolve(b, withStone, {1000.0f}); // destroys; a stone is not stunned
    postSolve(b, withBird, {1000.0f}); // the same step: not seen any more
    EXPECT_TRUE(heard.empty());
    nodes()->update();
    EXPECT_FALSE(nodes()->isValid(b->handle));

    // Again, the bird first.
    Node* b2 = branch("collisionStrength=\"10\" stunOnDestruction=\"true\"");
    step();
    b2Contact* again = contactOf(b2, bird);
    ASSERT_NE(again, nullptr);
    postSolve(b2, again, {1000.0f});
    ASSERT_EQ(heardNames(), std::vector<std::string>{LifeEvents::stunByEnvironment});
    EXPECT_NEAR(glm::length(normal), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(normal.y), 1.0f, 1e-4f) << "the bird rests on the branch's top";
    events()->disconnectReceiver(&keep);
}

// As written, a dynamic destructible resting on static ground breaks at the
// first touch: the ground's mass is 0. The game's branches are static.
TEST_F(DestructibleTest, ADynamicDestructibleBreaksOnStaticGround)
{
    physics()->setGravity({0.0f, -10.0f});
    Node* ground = make("ground");
    ground->setPosition({0.0f, -2.0f});
    addBody(ground, b2_staticBody);
    addBox(ground, {10.0f, 1.0f}, "collisionCategory=\"environment\"");
    Node* b = branch("collisionStrength=\"1000000\"", b2_dynamicBody);
    run(0.5f);
    EXPECT_FALSE(nodes()->isValid(b->handle));
}

TEST_F(DestructibleTest, ABurntNodeStaysWholeForTheOtherListenersOfItsExtinction)
{
    Node* hedge = make("hedge");
    Node* thorns = make("thorns", hedge);
    auto* burnable = TestSupport::addFromXml<VarnelGames::Burnable>(hedge, "<Burnable isBurning=\"true\"/>");
    TestSupport::addFromXml<VarnelGames::DestroyedByFire>(hedge, "<DestroyedByFire/>");
    build(hedge);
    loaded(hedge);
    // A second listener after it, as a sound or an effect of the hedge.
    struct Witness {
        Node* hedge;
        PoolHandle thorns;
        bool whole = false;
        void fired(void*)
        {
            whole = nodes()->isValid(hedge->handle) && nodes()->isValid(thorns)
                    && hedge->getComponent<VarnelGames::Burnable>() != nullptr;
        }
    } witness{hedge, thorns->handle};
    events()->getEvent(hedge->pathName(), EnvironmentEvents::extinction)->connectMethod<Witness, &Witness::fired>(&witness);
    const PoolHandle handle = hedge->handle;
    burnable->extinguish();
    EXPECT_TRUE(witness.whole);
    EXPECT_TRUE(nodes()->isValid(handle));
    nodes()->update();
    EXPECT_FALSE(nodes()->isValid(handle)) << "gone in the same frame";
    EXPECT_FALSE(nodes()->isValid(witness.thorns));
    events()->disconnectReceiver(&witness);
}

} // namespace
