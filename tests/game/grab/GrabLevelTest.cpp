// The grab yard of "Campaign.test_pedestal" (level=25) in a real window on
// the fake clock, the player's bird steered by keys: d held takes the shard
// beside it (before a nearer crate), the bird carries it, d released drops
// it, and the bird does not take it again at once.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/spatial/AnimationController.h"
#include "core/EventManager.h"
#include "grab/GrabEvents.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/Stunnable.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_fixture.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <string>
#include <tuple>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// The bird's full reach (the template's "grabberRadius"); it starts at half.
constexpr float Reach = 8.0f;

struct Counter {
    int count = 0;
    void fired(void*) { ++count; }
};

class GrabLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<SessionManager>::instance()->init();
        ASSERT_TRUE(run.loadLevel(25u));
        bird = LevelHarness::node("hoopoe");
        shard = LevelHarness::node("yardShard");
        crate = LevelHarness::node("smallCrate");
        ASSERT_NE(bird, nullptr) << "the player's bird above the grab yard";
        ASSERT_NE(shard, nullptr);
        ASSERT_NE(crate, nullptr);
        grabber = bird->getComponent<Grabber>();
        ASSERT_NE(grabber, nullptr) << "the player template grabs";
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        for (const auto& [scope, name, counter] :
             {std::tuple{"hoopoe", GrabEvents::targetGrabbed, &grabbed}, std::tuple{"hoopoe", GrabEvents::targetReleased, &released},
              std::tuple{"yardShard", GrabEvents::shardTaken, &taken}, std::tuple{"yardShard", GrabEvents::shardReleased, &dropped}})
            Singleton<EventManager>::instance()->getEvent(scope, name)->connectMethod<Counter, &Counter::fired>(
                counter);
        // The yard settles.
        frames(1.0);
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    void frames(double seconds)
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i)
            run.frame();
    }
    // The bird at rest at a point.
    void place(glm::vec2 at)
    {
        Box2dBody* body = bird->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    // From a point to the nearest solid outline of a node's body, as the
    // grabber measures (a circle by its centre).
    static float distance(glm::vec2 point, Node* node)
    {
        const b2Body* body = node->getComponent<Box2dBody>()->body();
        b2CircleShape dot;
        dot.m_radius = 0.0f;
        b2Transform at;
        at.Set(b2Vec2(point.x, point.y), 0.0f);
        float best = FLT_MAX;
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (f->IsSensor())
                continue;
            b2DistanceInput input;
            input.proxyA.Set(&dot, 0);
            input.proxyB.Set(f->GetShape(), 0);
            input.transformA = at;
            input.transformB = body->GetTransform();
            input.useRadii = false;
            b2SimplexCache cache;
            cache.count = 0;
            b2DistanceOutput output;
            b2Distance(&output, &cache, &input);
            best = std::min(best, output.distance);
        }
        return best;
    }
    float speedOf(Node* node) const
    {
        const b2Vec2 v = node->getComponent<Box2dBody>()->body()->GetLinearVelocity();
        return v.Length();
    }
    bool holdsShard() const { return shard->getComponent<Grabable>()->holder() == bird; }
    // Holds d until the grabber holds something; false after a second.
    bool grabWithin(double seconds)
    {
        run.keyDown(Key::D);
        for (int i = 0; i < int(seconds * 60.0) && !grabber->hasTarget(); ++i)
            run.frame();
        return grabber->hasTarget();
    }

    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = nullptr;
    Node* shard = nullptr;
    Node* crate = nullptr;
    Grabber* grabber = nullptr;
    Counter grabbed, released, taken, dropped;
};

TEST_F(GrabLevel, TheBirdCarriesTheShardAndDropsItNotTakingItAgainAtOnce)
{
    // Beside the shard, clear of it: above its top.
    const b2AABB box = shard->getComponent<Box2dBody>()->body()->GetFixtureList()->GetAABB(0);
    const glm::vec2 start = shard->worldPosition();
    place(glm::vec2(0.5f * (box.lowerBound.x + box.upperBound.x), box.upperBound.y + 2.6f));
    ASSERT_TRUE(grabWithin(1.0)) << "the bird takes something within a second";
    EXPECT_TRUE(holdsShard());
    run.keyDown(Key::Up);
    run.keyDown(Key::Right);
    frames(2.0);
    run.keyUp(Key::Up);
    run.keyUp(Key::Right);
    EXPECT_EQ(grabbed.count, 1) << "taken once, not again and again while held";
    EXPECT_EQ(taken.count, 1);
    EXPECT_TRUE(holdsShard());
    EXPECT_LT(glm::length(shard->worldPosition() - bird->worldPosition()), Reach) << "it hangs within reach";
    EXPECT_GE(glm::length(shard->worldPosition() - start), 6.0f) << "carried away from where it lay";

    // Let go: dropped once, no faster than the cap.
    run.keyUp(Key::D);
    run.frame();
    EXPECT_EQ(released.count, 1);
    EXPECT_EQ(dropped.count, 1);
    EXPECT_FALSE(shard->getComponent<Grabable>()->isGrabbed());
    EXPECT_LE(speedOf(shard), 200.0f + 1e-3f);

    // Grabbing again at once: not this shard for half a second.
    run.keyDown(Key::D);
    for (int i = 0; i < 24; ++i) {
        run.frame();
        ASSERT_FALSE(holdsShard()) << "taken again after " << i + 1 << " frames";
    }
    EXPECT_EQ(taken.count, 1);
}

// Turned round, the bird's rig is mirrored across its length and the grab
// anchor between its feet goes to the other side of the body: the shard goes
// across with it, its joint never opened by the turn.
TEST_F(GrabLevel, TheShardGoesAcrossWithTheBirdTurningRoundAndBackAndIsKept)
{
    const b2AABB box = shard->getComponent<Box2dBody>()->body()->GetFixtureList()->GetAABB(0);
    place(glm::vec2(0.5f * (box.lowerBound.x + box.upperBound.x), box.upperBound.y + 2.6f));
    ASSERT_TRUE(grabWithin(1.0));
    ASSERT_TRUE(holdsShard());
    auto* controller = bird->getComponent<AnimationController>();
    ASSERT_NE(controller, nullptr);
    int turns = 0;
    float widest = 0.0f;
    bool flipped = controller->isFlipped();
    run.keyDown(Key::Up);
    for (Key::Code way : {Key::Right, Key::Left, Key::Right}) {
        run.keyDown(way);
        for (int i = 0; i < 90; ++i) {
            run.frame();
            turns += controller->isFlipped() != flipped ? 1 : 0;
            flipped = controller->isFlipped();
            for (const Box2dRevoluteJoint* joint : grabber->grabJoints())
                if (joint->joint())
                    widest = std::max(widest, glm::length(joint->globalAnchorA() - joint->globalAnchorB()));
        }
        run.keyUp(way);
    }
    run.keyUp(Key::Up);
    EXPECT_GE(turns, 2) << "turned round and back";
    EXPECT_TRUE(holdsShard());
    EXPECT_EQ(released.count, 0);
    EXPECT_LT(widest, 0.5f) << "the grab joint stays closed through the turns";
}

TEST_F(GrabLevel, AStunnedBirdDropsTheShardDead)
{
    const b2AABB box = shard->getComponent<Box2dBody>()->body()->GetFixtureList()->GetAABB(0);
    place(glm::vec2(0.5f * (box.lowerBound.x + box.upperBound.x), box.upperBound.y + 2.6f));
    ASSERT_TRUE(grabWithin(1.0));
    run.keyDown(Key::Up);
    run.keyDown(Key::Right);
    frames(1.0);
    ASSERT_TRUE(holdsShard());
    ASSERT_GT(speedOf(shard), 10.0f) << "carried along at speed";
    const b2Vec2 carried = shard->getComponent<Box2dBody>()->body()->GetLinearVelocity();
    // The shard's speed as the grabber lets go.
    struct AtRelease {
        const b2Body* body;
        float speed = -1.0f;
        void fired(void*) { speed = body->GetLinearVelocity().Length(); }
    } atRelease{shard->getComponent<Box2dBody>()->body()};
    Singleton<EventManager>::instance()->getEvent("hoopoe", GrabEvents::targetReleased)->connectMethod<AtRelease,
                                                                                             &AtRelease::fired>(
        &atRelease);
    glm::vec2 push(-1.0f, 0.0f);
    auto* stunnable = bird->getComponent<Stunnable>();
    ASSERT_NE(stunnable, nullptr);
    stunnable->stunByEnvironment(&push);
    for (int i = 0; i < 30 && grabber->hasTarget(); ++i)
        run.frame();
    Singleton<EventManager>::instance()->getEvent("hoopoe", GrabEvents::targetReleased)->disconnect(&atRelease);
    ASSERT_FALSE(grabber->hasTarget()) << "a stunned bird lets go";
    EXPECT_EQ(atRelease.speed, 0.0f) << "stopped dead, not thrown";
    // The stun stops the bird and throws it back against its flight, into
    // the shard trailing below it: the shard may be knocked about, but it
    // does not fly on the way it was carried.
    const b2Vec2 after = shard->getComponent<Box2dBody>()->body()->GetLinearVelocity();
    EXPECT_LT(b2Dot(after, carried) / carried.Length(), 1.0f) << after.x << " " << after.y;
}

TEST_F(GrabLevel, TheShardIsTakenBeforeANearerCrate)
{
    // A spot clear of everything from which the crate is nearer than the
    // shard and both are within the starting reach.
    const glm::vec2 c = crate->worldPosition();
    glm::vec2 spot(0.0f);
    bool found = false;
    for (float y = c.y + 2.0f; y < c.y + 7.0f && !found; y += 0.1f) {
        for (float x = c.x - 5.0f; x < c.x + 5.0f && !found; x += 0.1f) {
            const glm::vec2 p(x, y);
            const float toCrate = distance(p, crate);
            const float toShard = distance(p, shard);
            const float toGround = distance(p, LevelHarness::node("ground"));
            if (toCrate > 2.5f && toGround > 2.5f && toCrate + 0.2f < toShard && toShard < 0.5f * Reach - 0.3f) {
                spot = p;
                found = true;
            }
        }
    }
    ASSERT_TRUE(found) << "no spot beside the small crate with the shard in reach behind it";
    place(spot);
    ASSERT_TRUE(grabWithin(1.0));
    EXPECT_TRUE(holdsShard()) << "the shard before the crate";
    EXPECT_FALSE(crate->getComponent<Grabable>()->isGrabbed());
}

TEST_F(GrabLevel, TheCranesClawLiftsTheCrateAtTheFirstGateAndDropsItAtTheSecond)
{
    Node* load = LevelHarness::node("craneCrate");
    Node* crane = LevelHarness::node("crane");
    ASSERT_NE(load, nullptr);
    ASSERT_NE(crane, nullptr);
    auto* claw = crane->getComponent<Grabber>();
    ASSERT_NE(claw, nullptr);
    const float ground = load->worldPosition().y;
    bool lifted = false;
    float highest = ground;
    for (int i = 0; i < 60 * 12 && !lifted; ++i) {
        run.frame();
        if (load->getComponent<Grabable>()->holder() == crane) {
            highest = std::max(highest, load->worldPosition().y);
            lifted = highest > ground + 1.5f;
        }
    }
    ASSERT_TRUE(lifted) << "the claw lifts the crate below the first gate";
    for (int i = 0; i < 60 * 12 && load->getComponent<Grabable>()->isGrabbed(); ++i)
        run.frame();
    EXPECT_FALSE(load->getComponent<Grabable>()->isGrabbed()) << "the second gate drops it";
    EXPECT_GT(load->worldPosition().x, crane->worldPosition().x - 20.0f);
    frames(2.0);
    EXPECT_NEAR(load->worldPosition().y, ground, 0.5f) << "back on the floor";
}

} // namespace
