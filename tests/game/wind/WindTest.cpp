// The wind carrier, the wind follower with its spawn search, and the
// follower manager, in small scenes over force grids built from known winds.
#include "components/box2d/GridFixture.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/PlayableCharacter.h"
#include "components/logic/Spawner.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/NodeManager.h"
#include "core/TemplateManager.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "support/EngineTick.h"
#include "wind/CarriedByWind.h"
#include "wind/ForceGridWindMovement.h"
#include "wind/WindEvents.h"
#include "wind/WindFollowerManager.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

using Field = std::function<glm::vec2(glm::vec2)>;

// Builds on GridFixture's camera, clock and scene helpers: each helper below makes nodes in the
// current scene, and TearDown drops them, so any pointer a test holds dies with restart().
class WindFixture : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // A fixed seed makes anything drawn through std::rand repeat on every run. Because
        // restart() calls SetUp again, each table case starts from the same sequence.
        std::srand(7);
    }
    void TearDown() override
    {
        // Player one is cleared before the scene goes, because TheInsideBoxMovesAheadOfPlayerOne
        // stores a character whose node clearScene destroys. Leaving it would hand the next test a
        // dangling pointer.
        Singleton<SessionManager>::instance()->playableCharacters[0] = nullptr;
        clearScene();
        // Templates parsed by WindManagerTest::SetUp would otherwise stay registered into the next
        // test and into each restart().
        Singleton<TemplateManager>::instance()->clear();
        GridFixture::TearDown();
    }

    // A grid over the frame (x, y, width, height) whose points carry the
    // field's wind at their positions.
    ForceGrid* windField(const Field& field, glm::vec4 frame = {-200.0f, -120.0f, 400.0f, 240.0f}, float cell = 4.0f,
                         const char* nodeName = "forceGrid")
    {
        // The camera's world frame is set to the grid's frame, so the follower's view-based search
        // boxes and the grid cover the same area.
        camera->setWorldFrame(frame);
        // Cell counts truncate. The default 400 by 240 frame at cell 4 gives 100 columns and 60
        // rows, 6000 forces; the 12-unit frame at cell 6 gives a 2 by 2 grid.
        const int columns = int(frame.z / cell);
        const int rows = int(frame.w / cell);
        std::vector<glm::vec2> forces;
        // Forces go in row by row, each sampled at its cell's lower-left corner. For frame (0, 0,
        // 12, 12) at cell 6 the samples are (0,0), (6,0), (0,6), (6,6).
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                forces.push_back(field({frame.x + c * cell, frame.y + r * cell}));
        // The grid reads the forces back by the resource name. Carriers only use a grid on the
        // node named forceGrid, which is why nodeName defaults to it (see
        // AGridOnAnotherNodeIsNotTheWind).
        addResource("wind", forces);
        return addForceGrid("cellSize=\"" + std::to_string(cell) + "\" resourceName=\"wind\"", nodeName);
    }
    // A fresh scene and world for the next case of a table.
    void restart()
    {
        // SetUp and TearDown are virtual, so in WindManagerTest this also reparses the mote
        // template and rebuilds its grid. Table tests must call windField again after it.
        TearDown();
        SetUp();
    }
    static Field uniform(glm::vec2 wind)
    {
        return [wind](glm::vec2) { return wind; };
    }

    // A round body of the density with the carrier, through the load stages.
    Node* carrier(const char* name, glm::vec2 at, const char* bodyType = "dynamic", float density = 1.0f,
                  const char* carrierXml = "<CarriedByWind/>")
    {
        // The body has no gravity, no damping and may not sleep, so only the wind changes its
        // velocity and it keeps being simulated between ticks. The density parameter varies the
        // mass for the mass-independence check.
        Node* node = make(name);
        node->setPosition(at);
        TestSupport::addFromXml<Box2dBody>(node, (std::string("<Box2dBody bodyType=\"") + bodyType +
                                                  "\" gravityScale=\"0\" linearDamping=\"0\" allowSleep=\"false\"/>")
                                                     .c_str());
        TestSupport::addFromXml<Path>(node, R"(<Path points="1 0, 0 1, -1 0, 0 -1"/>)");
        TestSupport::addFromXml<Box2dFixture>(node, (R"(<Box2dFixture shapeType="circle" density=")" +
                                                     std::to_string(density) + "\"/>")
                                                        .c_str());
        TestSupport::addFromXml<CarriedByWind>(node, carrierXml);
        return node;
    }
    // Runs the two load stages in order, build and then loaded, on a node made outside the level
    // load.
    static void stages(Node* node)
    {
        build(node);
        loaded(node);
    }
    static glm::vec2 velocityOf(Node* node)
    {
        const b2Vec2 v = node->getComponent<Box2dBody>()->body()->GetLinearVelocity();
        return {v.x, v.y};
    }
    // One engine tick with no change to game time; the carrier tests only look at forces and
    // velocities, never at the clock.
    static void windTick() { TestSupport::engineTick(); }

    // A follower: a node with a sprite (alpha 0.8), optionally a body, and
    // the movement configured by its attributes.
    ForceGridWindMovement* follower(const std::string& attributes = "", bool withBody = false,
                                    const char* name = "streak")
    {
        // The sprite's 0.8 alpha is the base the follower scales: the tests expect the blend alpha
        // to be 0.8 times the fade alpha, or times the smaller of fade and force alpha.
        Node* node = make(name);
        if (withBody) {
            TestSupport::addFromXml<Box2dBody>(
                node, R"(<Box2dBody bodyType="dynamic" gravityScale="0" linearDamping="0" allowSleep="false"/>)");
            TestSupport::addFromXml<Path>(node, R"(<Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/>)");
            TestSupport::addFromXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle" density="1"/>)");
        }
        TestSupport::addFromXml<SpriteRenderer>(node, R"(<SpriteRenderer size="4 1" blendColor="1 1 1 0.8"/>)");
        auto* movement =
            TestSupport::addFromXml<ForceGridWindMovement>(node, ("<ForceGridWindMovement " + attributes + "/>").c_str());
        stages(node);
        return movement;
    }
    static SpriteRenderer* spriteOf(ForceGridWindMovement* movement)
    {
        return movement->owner->getComponent<SpriteRenderer>();
    }
    // One simulation tick as the engine runs it, then game time moves on.
    void followerTick()
    {
        // The tick runs before the clock moves, so it sees the old time. Each tick is 1/300 s of
        // game time.
        TestSupport::engineTick();
        clock.now += 1.0f / 300.0f;
    }
    // A frame: five ticks, then the frame's stages.
    void followerFrame()
    {
        // Five ticks make 1/60 s. The frame stages that follow are where a jump asked for during
        // the ticks is carried out.
        for (int i = 0; i < 5; ++i)
            followerTick();
        TestSupport::engineFrameStages();
    }
};

// ---------------------------------------------------------------- carried by wind

TEST_F(WindFixture, TheWindPushesAnyMassWithFourTimesItsForceAndIsPublished)
{
    // A 2 by 2 grid of cell 6 with wind (1, 0) everywhere; the carrier sits inside the first cell.
    windField(uniform({1.0f, 0.0f}), {0.0f, 0.0f, 12.0f, 12.0f}, 6.0f);
    // Three masses show that the push depends on the wind alone, not on the body.
    for (const float density : {0.25f, 1.0f, 8.0f}) {
        SCOPED_TRACE(density);
        Node* node = carrier("crate", {3.0f, 3.0f}, "dynamic", density);
        stages(node);
        auto* wind = node->getComponent<CarriedByWind>();
        const float mass = node->getComponent<Box2dBody>()->body()->GetMass();
        windTick();
        EXPECT_EQ(wind->appliedForce(), glm::vec2(1.0f, 0.0f));
        // The force, not the acceleration, is four whatever the mass.
        EXPECT_NEAR(velocityOf(node).x * mass * 300.0f, 4.0f, 1e-3f);
        EXPECT_NEAR(velocityOf(node).y, 0.0f, 1e-6f);
        glm::vec2 read{-1.0f, -1.0f};
        ASSERT_TRUE(node->getPropertyValue("CarriedByWind", "appliedForce", &read));
        EXPECT_EQ(read, glm::vec2(1.0f, 0.0f));
        // The grid dies with the scene, so it is rebuilt for the next density.
        restart();
        windField(uniform({1.0f, 0.0f}), {0.0f, 0.0f, 12.0f, 12.0f}, 6.0f);
    }
}

TEST_F(WindFixture, OnlyTheNearestFormCutsAWindBelowTheTolerance)
{
    // A wind of 5e-7 lies below the cutoff applied to the nearest-point form.
    windField(uniform({5e-7f, 0.0f}), {0.0f, 0.0f, 24.0f, 24.0f}, 6.0f);
    Node* nearest = carrier("nearest", {3.0f, 3.0f});
    // The interpolated form is asked for by attribute; it keeps and applies even this tiny wind.
    Node* blended = carrier("blended", {9.0f, 9.0f}, "dynamic", 1.0f, R"(<CarriedByWind useInterpolatedForce="true"/>)");
    stages(nearest);
    stages(blended);
    windTick();
    EXPECT_EQ(nearest->getComponent<CarriedByWind>()->appliedForce(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(velocityOf(nearest), glm::vec2(0.0f, 0.0f));
    EXPECT_NEAR(blended->getComponent<CarriedByWind>()->appliedForce().x, 5e-7f, 1e-9f);
    EXPECT_GT(velocityOf(blended).x, 0.0f) << "applied however small";
}

TEST_F(WindFixture, ABirdAndAStaticBodyPublishTheWindButAreNotPushed)
{
    windField(uniform({2.0f, 1.0f}), {0.0f, 0.0f, 24.0f, 24.0f}, 6.0f);
    Node* bird = carrier("hoopoe", {3.0f, 3.0f});
    // The flag comes from the flying movement's type name alone.
    bird->addComponent(BirdFlyingMovement::_info.id, nullptr);
    Node* rock = carrier("rock", {12.0f, 3.0f}, "static");
    for (Node* node : {bird, rock}) {
        SCOPED_TRACE(node->givenName());
        // The stages are run one component at a time here instead of through stages(): the
        // carrier's two stages first, then the body's tree-built stage.
        node->getComponent<CarriedByWind>()->init(nullptr, INIT_TREE_BUILT);
        node->getComponent<CarriedByWind>()->init(nullptr, INIT_LEVEL_LOADED);
        node->getComponent<Box2dBody>()->init(nullptr, INIT_TREE_BUILT);
        // Thirty ticks are ample for any push to show in the velocity; both nodes must stay at
        // zero.
        for (int i = 0; i < 30; ++i)
            windTick();
        EXPECT_EQ(node->getComponent<CarriedByWind>()->appliedForce(), glm::vec2(2.0f, 1.0f));
        EXPECT_EQ(velocityOf(node), glm::vec2(0.0f, 0.0f));
    }
    EXPECT_TRUE(bird->getComponent<CarriedByWind>()->isBird());
    // The static rock keeps its exact starting position.
    EXPECT_EQ(rock->position(), glm::vec2(12.0f, 3.0f));
}

TEST_F(WindFixture, AGridOnAnotherNodeIsNotTheWind)
{
    // The grid lives on a node named clouds, so the carrier finds no grid. It measures no wind and
    // leaves the body at rest.
    windField(uniform({1.0f, 0.0f}), {0.0f, 0.0f, 12.0f, 12.0f}, 6.0f, "clouds");
    Node* node = carrier("crate", {3.0f, 3.0f});
    stages(node);
    auto* wind = node->getComponent<CarriedByWind>();
    EXPECT_EQ(wind->grid(), nullptr);
    windTick();
    EXPECT_EQ(wind->appliedForce(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(velocityOf(node), glm::vec2(0.0f, 0.0f));
}

TEST_F(WindFixture, TheBeaconRestsWhileHeldAndOtherCarriersDoNot)
{
    windField(uniform({1.0f, 0.0f}), {0.0f, 0.0f, 12.0f, 12.0f}, 6.0f);
    Node* holder = make("hoopoe");
    Node* beacon = carrier("beacon", {3.0f, 3.0f});
    // The Beacon's attach and detach events switch its node's carrier off and on.
    auto* grabable = TestSupport::addFromXml<Beacon>(beacon, R"(<Beacon attachEvent="onAttach" detachEvent="onDetach"/>)");
    Node* kite = carrier("kite", {9.0f, 3.0f});
    stages(beacon);
    stages(kite);
    auto* carried = beacon->getComponent<CarriedByWind>();
    auto* other = kite->getComponent<CarriedByWind>();
    windTick();
    // Grabbing the beacon deactivates only its own carrier; the kite's carrier stays active.
    grabable->onGrab(holder);
    EXPECT_FALSE(carried->active());
    EXPECT_TRUE(other->active());
    const glm::vec2 before = velocityOf(beacon);
    for (int i = 0; i < 10; ++i)
        windTick();
    // Held, it is damped as a held grabable is: slowed, never pushed on.
    const glm::vec2 after = velocityOf(beacon);
    EXPECT_LE(after.x, before.x) << "not pushed while held";
    EXPECT_EQ(after.y, before.y);
    // While inactive the carrier stops measuring, so appliedForce still holds the value from the
    // tick before the grab.
    EXPECT_EQ(carried->appliedForce(), glm::vec2(1.0f, 0.0f)) << "the last wind measured before the grab";
    // Detaching reactivates the carrier, and one more tick pushes the beacon faster than before
    // the grab.
    grabable->onDetach();
    EXPECT_TRUE(carried->active());
    windTick();
    EXPECT_GT(velocityOf(beacon).x, before.x);
}

// A carrier taken out mid-level leaves the beacon's events: the carrier
// that takes its pool slot next is not switched by them.
TEST_F(WindFixture, ARemovedBeaconCarrierLeavesTheBeaconsEvents)
{
    windField(uniform({1.0f, 0.0f}), {0.0f, 0.0f, 12.0f, 12.0f}, 6.0f);
    Node* beacon = carrier("beacon", {3.0f, 3.0f});
    TestSupport::addFromXml<Beacon>(beacon, R"(<Beacon attachEvent="onAttach" detachEvent="onDetach"/>)");
    stages(beacon);
    CarriedByWind* first = beacon->getComponent<CarriedByWind>();
    // The carrier is removed mid-level, after the beacon has hooked its events to it.
    beacon->removeComponent(CarriedByWind::_info.id, first->handle);
    Node* kite = carrier("kite", {9.0f, 3.0f});
    stages(kite);
    CarriedByWind* second = kite->getComponent<CarriedByWind>();
    // The next carrier made reuses the freed slot, so an event still aimed at the old one would
    // now hit the kite.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first)) << "the freed slot is taken again";
    // Emitting the attach event directly must not switch off the carrier that now occupies the
    // slot.
    Singleton<EventManager>::instance()->getEvent(WindEvents::beaconAttach)->emit(nullptr);
    EXPECT_TRUE(second->active());
}

// ---------------------------------------------------------------- the follower's clock

TEST_F(WindFixture, AFollowerJumpsInItsFirstTickAndLivesThreeToEightSeconds)
{
    // Long enough that eight seconds at 50 units a second stay in the wind.
    windField(uniform({-5.0f, 0.0f}), {-600.0f, -120.0f, 1200.0f, 240.0f});
    ForceGridWindMovement* streak = follower();
    // The follower starts far outside the view, so finding it inside afterwards proves the search
    // placed it.
    streak->owner->setPosition({900.0f, 500.0f});
    // The first tick only asks for a jump. The frame stages that follow carry it out, raising the
    // count to one.
    followerTick();
    EXPECT_TRUE(streak->isJumpPending()) << "asked in the first tick";
    TestSupport::engineFrameStages();
    EXPECT_EQ(streak->jumpCount(), 1u);
    EXPECT_TRUE(camera->boundingBox().contains(streak->owner->position().x, streak->owner->position().y))
        << "placed by the search, not where it was made";

    std::vector<float> lives;
    float start = clock.now;
    uint32_t jumps = streak->jumpCount();
    float longestStep = 0.0f;
    // 3600 frames are 60 s. With lives of at most 8 s that yields at least seven jumps,
    // comfortably above the six asserted below.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        const glm::vec2 from = streak->owner->position();
        followerFrame();
        if (streak->jumpCount() != jumps) {
            lives.push_back(clock.now - start);
            EXPECT_GE(streak->jumpInterval(), 3.0f);
            EXPECT_LE(streak->jumpInterval(), 8.0f);
            start = clock.now;
            jumps = streak->jumpCount();
        } else {
            // Step length is only taken in frames without a jump, so the jump's long move does not
            // count as drift.
            longestStep = std::max(longestStep, glm::length(streak->owner->position() - from));
        }
    }
    ASSERT_GE(lives.size(), 6u);
    for (float life : lives) {
        EXPECT_GE(life, 3.0f);
        // Lives are measured in whole frames, and a jump lands one frame after it is asked for,
        // hence the two-frame slack.
        EXPECT_LE(life, 8.0f + 2.0f / 60.0f);
    }
    // At 50 units a second a 1/60 s frame moves at most about 0.833 units.
    EXPECT_LE(longestStep, 50.0f / 60.0f + 1e-3f) << "at most 50 units a second";
    EXPECT_GT(longestStep, 0.5f);
}

TEST_F(WindFixture, LeavingTheBandFadesOutFromTheCurrentAlphaAndJumpsSoonAfter)
{
    windField(uniform({-5.0f, 0.0f}));
    // A fixed 6 s life with a 0.5 s fade-in gives a long, steady stretch in which to leave the
    // band.
    ForceGridWindMovement* streak = follower(R"(jumpTime="6" jumpTimeRange="0" fadeInDuration="0.5")");
    followerFrame();
    ASSERT_EQ(streak->jumpCount(), 1u);
    // Twelve frames are 0.2 s, part way up the fade-in.
    for (int i = 0; i < 12; ++i)
        followerFrame(); // a little into the fade-in
    const float before = streak->fadeAlpha();
    ASSERT_GT(before, 0.2f);
    ASSERT_LT(before, 0.9f);
    // A band of 10 to 30 excludes the grid's wind of 5, so the follower now stands outside its
    // band.
    streak->setRequiredForce({10.0f, 30.0f});
    followerFrame();
    EXPECT_TRUE(streak->isFadingOut());
    // The fade-out starts from the current alpha rather than from full. The expected loss is four
    // ticks at 1/0.2 per second: 4/300/0.2, about 0.067.
    EXPECT_NEAR(streak->fadeAlpha(), before - 4.0f / 300.0f / 0.2f, 1e-3f) << "no jump in the alpha";
    EXPECT_NEAR(spriteOf(streak)->blendColor().a, 0.8f * streak->fadeAlpha(), 1e-5f);
    // The frame began five ticks before now; that is taken as the moment the band was left.
    const float left = clock.now - 5.0f / 300.0f;
    while (!streak->isJumpPending() && clock.now - left < 2.0f)
        followerFrame();
    // Fading from alpha `before` at 5 per second takes before * 0.2 s, for example 0.1 s from 0.5,
    // within a frame and a tick of slack.
    EXPECT_LE(clock.now - left, before * 0.2f + 1.0f / 60.0f + 1.0f / 300.0f);
    EXPECT_GT(clock.now - left, before * 0.2f - 1.0f / 60.0f);
    followerFrame();
    // The wind is 5 everywhere and the band still excludes it, so no place is found and the jump
    // stays pending.
    EXPECT_EQ(streak->jumpCount(), 1u) << "outside its band no place is found";
    EXPECT_TRUE(streak->isJumpPending());
}

TEST_F(WindFixture, InViewTheClockHoldsAtTheEndOfTheFadeInUntilTheWindLeavesTheBand)
{
    windField(uniform({-5.0f, 0.0f}));
    // Speed 0 keeps it in view, and jumpTime 1 would normally make it jump many times within five
    // seconds.
    ForceGridWindMovement* streak = follower(R"(dontJumpInCamera="true" jumpTime="1" jumpTimeRange="0" speed="0")");
    followerFrame();
    ASSERT_EQ(streak->jumpCount(), 1u);
    for (int i = 0; i < 60 * 5; ++i)
        followerFrame();
    EXPECT_EQ(streak->jumpCount(), 1u);
    // The age is held at 0.2, the end of the fade-in as the test name says, and the alpha stays
    // full.
    EXPECT_FLOAT_EQ(streak->age(), 0.2f);
    EXPECT_FLOAT_EQ(spriteOf(streak)->blendColor().a, 0.8f);
    // A band of 0 to 4 excludes the wind of 5, so the follower fades out and wants a jump, but no
    // place anywhere qualifies.
    streak->setRequiredForce({0.0f, 4.0f});
    for (int i = 0; i < 30; ++i)
        followerFrame();
    EXPECT_EQ(streak->jumpCount(), 1u) << "no place in the band: pending";
    // Widening the band to 0 to 30 lets the search succeed, and the fading follower jumps even
    // though it is in view.
    streak->setRequiredForce({0.0f, 30.0f});
    followerFrame();
    EXPECT_EQ(streak->jumpCount(), 2u) << "a fading follower jumps even in view";
}

TEST_F(WindFixture, ALifeShorterThanTheFadeOutFadesFromItsStart)
{
    windField(uniform({-5.0f, 0.0f}));
    // A 0.1 s life is shorter than the 0.5 s fade-out, so the fade-out begins at age 0.
    ForceGridWindMovement* streak = follower(R"(jumpTime="0.1" jumpTimeRange="0" fadeOutDuration="0.5")");
    followerFrame();
    ASSERT_EQ(streak->jumpCount(), 1u);
    EXPECT_FLOAT_EQ(streak->fadeOutStart(), 0.0f);
    followerFrame();
    // One frame into the fade: 1 - (5/300)/0.5, about 0.967.
    EXPECT_NEAR(streak->fadeAlpha(), 1.0f - 5.0f / 300.0f / 0.5f, 1e-4f);
    EXPECT_LT(streak->fadeAlpha(), 1.0f);
}

TEST_F(WindFixture, TheForceAlphaSettlesWithTheWindAndRestartsAtAHalfAfterEachJump)
{
    struct Case {
        float wind;
        float settled;
    };
    // Settled values: wind 5 gives 0.2 + 0.8 * 5/13, about 0.508; wind 10 gives about 0.815; wind
    // 20 would exceed 1 and is capped at 1.
    for (const Case c : {Case{5.0f, 0.2f + 0.8f * 5.0f / 13.0f}, Case{10.0f, 0.2f + 0.8f * 10.0f / 13.0f},
                         Case{20.0f, 1.0f}}) {
        SCOPED_TRACE(c.wind);
        windField(uniform({-c.wind, 0.0f}));
        ForceGridWindMovement* leaf =
            follower(R"(mapForceToAlpha="true" jumpTime="4" jumpTimeRange="0" speed="0" fadeOutDuration="0.1")");
        followerFrame();
        ASSERT_EQ(leaf->jumpCount(), 1u);
        // After a jump the force alpha restarts at 0.5, whatever the wind.
        EXPECT_FLOAT_EQ(leaf->forceAlpha(), 0.5f);
        // 200 frames are about 3.33 s, still inside the 4 s life.
        for (int i = 0; i < 200; ++i)
            followerFrame();
        EXPECT_NEAR(leaf->forceAlpha(), c.settled, 1e-3f);
        EXPECT_NEAR(spriteOf(leaf)->blendColor().a, 0.8f * std::min(leaf->forceAlpha(), leaf->fadeAlpha()), 1e-5f);
        // Runs until the second jump to check the reset to 0.5 again.
        while (leaf->jumpCount() == 1u)
            followerFrame();
        EXPECT_FLOAT_EQ(leaf->forceAlpha(), 0.5f);
        restart();
    }
}

TEST_F(WindFixture, DeactivationWaitsForTheNextJumpUnlessAskedTwice)
{
    struct Case {
        const char* name;
        std::vector<bool> calls;
        bool activeAtOnce;
        bool activeAfterJump;
    };
    // A single setActive(false) takes effect at the next jump, a following true cancels it, and a
    // second false deactivates at once, sprite included.
    const Case cases[] = {
        {"false", {false}, true, false},
        {"false then true", {false, true}, true, true},
        {"false twice", {false, false}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windField(uniform({-5.0f, 0.0f}));
        ForceGridWindMovement* streak = follower(R"(jumpTime="5" jumpTimeRange="0")");
        // Thirty frames are 0.5 s, well inside the 5 s life and after the first jump.
        for (int i = 0; i < 30; ++i)
            followerFrame();
        ASSERT_EQ(streak->jumpCount(), 1u);
        for (bool call : c.calls)
            streak->setActive(call);
        EXPECT_EQ(streak->active(), c.activeAtOnce);
        EXPECT_EQ(spriteOf(streak)->active(), c.activeAtOnce);
        if (!c.activeAtOnce) {
            restart();
            continue;
        }
        // A deferred deactivation starts the fade-out straight away.
        EXPECT_TRUE(streak->isFadingOut());
        for (int i = 0; i < 30 && streak->jumpCount() == 1u; ++i)
            followerFrame();
        EXPECT_EQ(streak->jumpCount(), 2u) << "it still fades out and jumps once";
        EXPECT_EQ(streak->active(), c.activeAfterJump);
        EXPECT_EQ(spriteOf(streak)->active(), c.activeAfterJump);
        // The follower is already placed at its new spot when it goes inactive.
        EXPECT_EQ(streak->owner->position(), streak->lastJumpPosition()) << "already at its new place";
        restart();
    }
}

// With a body the follower lands still, its +y axis along the static wind.
TEST_F(WindFixture, ABodyLandsStillAndTurnedAlongTheStaticWind)
{
    struct Case {
        glm::vec2 wind;
        float angle;
    };
    // Quarter turn in radians. The wind (0, -3) needs a half turn, where +pi and -pi are the same
    // pose, so that case is compared by magnitude only.
    const float half = 1.5707963f;
    for (const Case c : {Case{{0, 3}, 0.0f}, Case{{3, 0}, -half}, Case{{-3, 0}, half}, Case{{0, -3}, 2 * half}}) {
        SCOPED_TRACE(testing::Message() << c.wind.x << ", " << c.wind.y);
        windField(uniform(c.wind));
        ForceGridWindMovement* leaf = follower(R"(jumpTime="5" speed="2")", true);
        Box2dBody* body = leaf->owner->getComponent<Box2dBody>();
        // A starting velocity of (7, 7) shows that the landing zeroes it.
        body->body()->SetLinearVelocity(b2Vec2(7.0f, 7.0f));
        followerFrame();
        ASSERT_EQ(leaf->jumpCount(), 1u);
        EXPECT_NEAR(std::fabs(body->angle()), std::fabs(c.angle), 1e-4f);
        if (c.angle != 2 * half)
            EXPECT_NEAR(body->angle(), c.angle, 1e-4f);
        EXPECT_NEAR(body->position().x, leaf->lastJumpPosition().x, 1e-3f);
        EXPECT_EQ(body->body()->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
        // Pushed along the wind with the drawn speed as an acceleration.
        followerFrame();
        const b2Vec2 v = body->body()->GetLinearVelocity();
        // Over one frame the acceleration is wind times speed, 3 * 2 = 6, so after 5/300 s the
        // velocity is 0.1 along the wind.
        EXPECT_NEAR(v.x, c.wind.x * 2.0f * 5.0f / 300.0f, 1e-3f);
        EXPECT_NEAR(v.y, c.wind.y * 2.0f * 5.0f / 300.0f, 1e-3f);
        restart();
    }
}

// A stored length just below the component makes the normalised component
// exceed 1 by rounding; the turn stays finite.
TEST_F(WindFixture, AWindComponentRoundedAboveOneStillTurnsTheBody)
{
    ForceGrid* grid = windField(uniform({0.0f, 2.0f}));
    for (uint32_t r = 0; r < grid->rows(); ++r) {
        for (uint32_t c = 0; c < grid->columns(); ++c) {
            ForceGrid::GridPoint* point = nullptr;
            ASSERT_TRUE(grid->getGridPoint(grid->pointPosition(c, r), &point));
            // A few units in the last place below the true length.
            point->staticForceLength = std::nextafter(std::nextafter(std::nextafter(2.0f, 0.0f), 0.0f), 0.0f);
        }
    }
    ForceGridWindMovement* leaf = follower(R"(jumpTime="5")", true);
    // A starting angle of 1 forces a real turn; a wind along +y must bring it to 0.
    leaf->owner->getComponent<Box2dBody>()->setAngle(1.0f);
    followerFrame();
    ASSERT_EQ(leaf->jumpCount(), 1u);
    const float angle = leaf->owner->getComponent<Box2dBody>()->angle();
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, 0.0f, 1e-3f);
}

// ---------------------------------------------------------------- spawn search

// Wind blowing toward the view's centre, turned by an angle, on the right
// band only: accepted within about 37 degrees.
TEST_F(WindFixture, TheRightBandAcceptsOnlyWindBlowingBackTowardTheCentre)
{
    struct Case {
        float degrees;
        bool accepted;
    };
    // Rotations from 0 to 36 degrees must be accepted; 38 degrees and beyond must be rejected.
    for (const Case c : {Case{0, true}, Case{30, true}, Case{36, true}, Case{38, false}, Case{90, false},
                         Case{180, false}}) {
        SCOPED_TRACE(c.degrees);
        const float a = c.degrees * 3.14159265f / 180.0f;
        // No wind left of x 120. From there on the wind is 5 along the direction toward the
        // origin, rotated by the case's angle.
        windField([a](glm::vec2 p) {
            if (p.x < 120.0f)
                return glm::vec2(0.0f);
            const glm::vec2 in = -glm::normalize(p);
            return 5.0f * glm::vec2(in.x * std::cos(a) - in.y * std::sin(a), in.x * std::sin(a) + in.y * std::cos(a));
        }, {-200.0f, -120.0f, 400.0f, 240.0f}, 0.5f);
        ForceGridWindMovement* streak = follower(R"(onlySpawnOutside="true")");
        for (int i = 0; i < 20; ++i) {
            glm::vec2 p;
            ASSERT_EQ(streak->findPosition(p), c.accepted);
            if (c.accepted) {
                EXPECT_GE(p.x, 120.0f);
                EXPECT_LE(p.x, 130.0f);
                // The right band is 10 units wide beyond the reference box's right edge at x 120.
                // It reaches 10 units past the box's top and bottom.
                EXPECT_EQ(streak->hitBand(), ForceGridWindMovement::Box(120.0f, -77.5f, 130.0f, 77.5f));
            }
        }
        EXPECT_EQ(streak->referenceBox(), ForceGridWindMovement::Box(-120.0f, -67.5f, 120.0f, 67.5f));
        restart();
    }
}

TEST_F(WindFixture, WithAMarginTheBandsLieTwentyToThirtyUnitsOut)
{
    // The inner box is the 240 by 135 reference box grown by 20 on every side; the outer box is
    // grown by 30. Places must fall between them.
    const ForceGridWindMovement::Box inner(-140.0f, -87.5f, 140.0f, 87.5f);
    const ForceGridWindMovement::Box outer(-150.0f, -97.5f, 150.0f, 97.5f);
    // Wind toward the centre everywhere, then nowhere right of x 130: the
    // right band is tried first, the others take over when it misses.
    for (const float rightEdge : {1000.0f, 130.0f}) {
        SCOPED_TRACE(rightEdge);
        windField([rightEdge](glm::vec2 p) { return p.x < rightEdge ? -5.0f * glm::normalize(p) : glm::vec2(0.0f); });
        ForceGridWindMovement* streak = follower(R"(onlySpawnOutside="true" spawnBoxBuffer="20 10")");
        int right = 0;
        int found = 0;
        for (int i = 0; i < 200; ++i) {
            glm::vec2 p;
            if (!streak->findPosition(p))
                continue;
            ++found;
            EXPECT_TRUE(outer.contains(p.x, p.y)) << p.x << ", " << p.y;
            // Only the open interior of the inner box is excluded, so places on its edge pass.
            EXPECT_FALSE(p.x > inner.x0 && p.x < inner.x1 && p.y > inner.y0 && p.y < inner.y1) << p.x << ", " << p.y;
            if (streak->hitBand() == ForceGridWindMovement::Box(140.0f, -97.5f, 150.0f, 97.5f))
                ++right;
        }
        EXPECT_EQ(streak->spawnBox(), inner);
        EXPECT_GT(found, 150);
        // With wind everywhere every hit comes from the right band, which is tried first. With
        // none right of 130 that band never hits.
        EXPECT_EQ(right, rightEdge > 150.0f ? found : 0);
        restart();
    }
}

TEST_F(WindFixture, TheInsideBoxMovesAheadOfPlayerOne)
{
    windField(uniform({-5.0f, 0.0f}));
    Node* player = make("hoopoe");
    TestSupport::addFromXml<Box2dBody>(player, R"(<Box2dBody bodyType="dynamic" gravityScale="0"/>)");
    TestSupport::addFromXml<Path>(player, R"(<Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/>)");
    TestSupport::addFromXml<Box2dFixture>(player, R"(<Box2dFixture shapeType="circle" density="1"/>)");
    auto* character = TestSupport::addFromXml<PlayableCharacter>(player, "<PlayableCharacter/>");
    // Only the body's tree-built stage is run, so the body exists for the velocity reads below.
    player->getComponent<Box2dBody>()->init(nullptr, INIT_TREE_BUILT);
    ForceGridWindMovement* leaf = follower();
    glm::vec2 p;
    ASSERT_TRUE(leaf->findPosition(p));
    // With no player one the search falls back to the view's own box.
    EXPECT_EQ(leaf->spawnBox(), leaf->referenceBox()) << "no player 1: the view itself";

    Singleton<SessionManager>::instance()->playableCharacters[0] = character;
    struct Case {
        const char* name;
        glm::vec2 velocity;
        ForceGridWindMovement::Box box;
    };
    // At rest the box extends 50 units to the right of the view. Moving left at 100 or 250 gives
    // the same 290-unit box to the view's left, and falling gives a box below.
    const Case cases[] = {
        {"at rest", {0, 0}, {-120.0f, -97.5f, 170.0f, 97.5f}},
        {"flying left at 100", {-100, 0}, {-410.0f, -97.5f, -120.0f, 97.5f}},
        {"flying left at 250", {-250, 10}, {-410.0f, -97.5f, -120.0f, 97.5f}},
        {"falling at 50", {0, -50}, {-150.0f, -185.0f, 150.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->getComponent<Box2dBody>()->body()->SetLinearVelocity(b2Vec2(c.velocity.x, c.velocity.y));
        // The search's result is ignored; only the inside box it recomputes is checked.
        leaf->findPosition(p);
        EXPECT_FLOAT_EQ(leaf->spawnBox().x0, c.box.x0);
        EXPECT_FLOAT_EQ(leaf->spawnBox().y0, c.box.y0);
        EXPECT_FLOAT_EQ(leaf->spawnBox().x1, c.box.x1);
        EXPECT_FLOAT_EQ(leaf->spawnBox().y1, c.box.y1);
    }
}

TEST_F(WindFixture, NoCameraAndNoNodeFindNothingAndAFailedSearchKeepsTheLastBand)
{
    windField([](glm::vec2 p) { return -5.0f * glm::normalize(p); });
    ForceGridWindMovement* streak = follower(R"(onlySpawnOutside="true")");
    glm::vec2 p;
    ASSERT_TRUE(streak->findPosition(p));
    const ForceGridWindMovement::Box band = streak->hitBand();
    // A band of 6 to 30 excludes the inward wind of 5, so the search fails. The last successful
    // band is still reported.
    streak->setRequiredForce({6.0f, 30.0f});
    EXPECT_FALSE(streak->findPosition(p));
    EXPECT_EQ(streak->hitBand(), band);
    streak->setRequiredForce({1.0f, 30.0f});
    // A camera name that resolves to nothing makes every search fail, even with a band that fits.
    streak->setSpawnInCamera(Symbolize("nowhere"));
    EXPECT_FALSE(streak->findPosition(p));
    // An inside-node name that resolves to nothing fails the same way.
    streak->setSpawnInsideNodeName(Symbolize("nothing"));
    EXPECT_FALSE(streak->findPosition(p));
    EXPECT_EQ(streak->hitBand(), band);
}

// A windless place admitted by the band has no direction to test: it is
// taken, and nothing divides by its zero length.
TEST_F(WindFixture, AWindlessPlaceInTheBandIsTakenWithoutADirectionTest)
{
    windField(uniform({0.0f, 0.0f}));
    // A band starting at 0 admits windless places.
    ForceGridWindMovement* streak = follower(R"(onlySpawnOutside="true" requiredForce="0 30")");
    glm::vec2 p;
    ASSERT_TRUE(streak->findPosition(p));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GE(p.x, 120.0f) << "the right band first";
    // The centre itself: a zero way to the sample.
    EXPECT_TRUE(streak->searchInBox({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, p));
    EXPECT_EQ(p, glm::vec2(0.0f, 0.0f));
}

// Debug drawing runs the search once more each tick, so its boxes follow
// the view even between jumps.
TEST_F(WindFixture, DebugDrawingRefreshesTheSearchBoxes)
{
    windField([](glm::vec2 p) { return -5.0f * glm::normalize(p); });
    ForceGridWindMovement* streak = follower(R"(onlySpawnOutside="true" debugDraw="true" jumpTime="5")");
    followerFrame();
    ASSERT_EQ(streak->jumpCount(), 1u);
    // Moving the camera after the jump, then ticking once without a jump, shows the debug pass
    // alone re-running the search.
    camera->setPosition({20.0f, 10.0f});
    followerTick();
    EXPECT_EQ(streak->jumpCount(), 1u);
    EXPECT_EQ(streak->referenceBox(), camera->boundingBox());
    EXPECT_EQ(streak->hitBand().x0, camera->boundingBox().x1) << "the right band of the moved view";
}

// ---------------------------------------------------------------- manager

class WindManagerTest : public WindFixture {
protected:
    // Each manager test gets a 400 by 240 grid with wind (-5, 0) and a mote template carrying
    // jumpTime 4 with range 2.
    void SetUp() override
    {
        WindFixture::SetUp();
        windField(uniform({-5.0f, 0.0f}));
        TiXmlDocument document;
        document.Parse(R"(<templates><node templateName="mote">
            <SpriteRenderer size="2 2" blendColor="1 1 1 1"/>
            <ForceGridWindMovement jumpTime="4" jumpTimeRange="2"/>
        </node></templates>)");
        Singleton<TemplateManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "global");
    }

    WindFollowerManager* manager(const std::string& attributes, glm::vec2 at = {0.0f, 0.0f})
    {
        // A 20 by 20 square path centred on the node gives the area the spawner and
        // onlySpawnInside use.
        Node* node = make("motes");
        node->setPosition(at);
        TestSupport::addFromXml<Path>(node, R"(<Path points="-10 -10, 10 -10, 10 10, -10 10"/>)");
        TestSupport::addFromXml<Spawner>(node, R"(<Spawner templateName="mote" amount="4"/>)");
        auto* m = TestSupport::addFromXml<WindFollowerManager>(node, ("<WindFollowerManager " + attributes + "/>").c_str());
        // Building the node runs the spawner, which makes the four motes.
        build(node);
        // What the spawner made while the level loads gets its stage 3 with
        // the rest of the level.
        for (std::size_t i = 0; i < m->followerCount(); ++i)
            loaded(m->follower(i));
        // The manager's own loaded stage comes after its followers', so they are fully set up when
        // it runs.
        loaded(node);
        return m;
    }
    void frame(WindFollowerManager* m)
    {
        // The clock moves before the frame stages and no ticks run, so only frame-stage work such
        // as the manager's happens here.
        clock.now += 1.0f / 60.0f;
        TestSupport::engineFrameStages();
    }
};

TEST_F(WindManagerTest, TheJumpTimeRisesFromTheFirstValueToTheSecondOverTheDuration)
{
    // Before start the manager sets jumpTime 0.2 and range 0 on every follower.
    WindFollowerManager* m = manager(R"(jumpTimeRange="0.2 1.5" jumpTimeInterpolationDuration="2")");
    ASSERT_EQ(m->followerCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_NE(m->movement(i), nullptr);
        EXPECT_FLOAT_EQ(m->movement(i)->settings().jumpTime, 0.2f);
        EXPECT_FLOAT_EQ(m->movement(i)->settings().jumpTimeRange, 0.0f);
    }
    // A nonzero start time shows the ramp is measured from the activation time, not from zero.
    clock.now = 10.0f;
    frame(m);
    ASSERT_TRUE(m->started());
    const float start = m->activationTime();
    float last = 0.2f;
    while (clock.now < start + 2.5f) {
        frame(m);
        // Progress is clamped to 1. For example, one second in gives t = 0.5 and an expected
        // jumpTime of 0.2 + 1.3 * 0.5 = 0.85.
        const float t = std::min(1.0f, (clock.now - start) / 2.0f);
        if (clock.now <= start + 2.0f) {
            EXPECT_NEAR(m->movement(0)->settings().jumpTime, 0.2f + 1.3f * t, 1e-4f);
            EXPECT_GE(m->movement(0)->settings().jumpTime, last);
            last = m->movement(0)->settings().jumpTime;
        }
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_EQ(m->movement(i)->settings().jumpTime, m->movement(0)->settings().jumpTime);
    }
    // The last written value comes from a frame just before the 2 s end, so it lies a little under
    // 1.5.
    EXPECT_LE(last, 1.5f);
    EXPECT_GT(last, 1.45f);
    EXPECT_EQ(m->movement(0)->settings().jumpTime, last) << "nothing written after the end";
}

TEST_F(WindManagerTest, WithoutADurationTheSecondValueComesOnlyAtTheActivationTime)
{
    WindFollowerManager* m = manager(R"(jumpTimeRange="0.2 1.5")");
    frame(m); // starts: activation at this frame's time
    ASSERT_TRUE(m->started());
    // The stages run again at the same game time as the start, and the full 1.5 is already in
    // place.
    TestSupport::engineFrameStages(); // the same game time
    EXPECT_FLOAT_EQ(m->movement(0)->settings().jumpTime, 1.5f);
    // Overwriting the value shows that later frames leave it alone.
    m->movement(0)->setJumpTime(0.2f);
    frame(m);
    EXPECT_FLOAT_EQ(m->movement(0)->settings().jumpTime, 0.2f) << "later frames write nothing";
}

TEST_F(WindManagerTest, WithNeedsCameraActivationWaitsForTheView)
{
    // At x 400 the manager lies outside the view, so it cannot start yet.
    WindFollowerManager* m = manager(R"(needsCamera="true")", {400.0f, 0.0f});
    ASSERT_EQ(m->followerCount(), 4u);
    // Deactivating before start leaves the followers untouched.
    m->setActive(false);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(m->follower(i)->active()) << "off screen: the followers are not touched";
    m->setActive(true);
    frame(m);
    EXPECT_FALSE(m->started());
    clock.now = 20.0f;
    // Moving into view needs the bounding box marked dirty, so the new position is seen on the
    // next frame.
    m->owner->setPosition({100.0f, 0.0f});
    m->owner->setBoundingBoxDirty(true, true);
    frame(m);
    EXPECT_TRUE(m->started());
    EXPECT_FLOAT_EQ(m->activationTime(), clock.now) << "the start is taken when it comes into view";
    // After start, deactivation reaches each follower at once and marks its movement's
    // deactivation as pending.
    m->setActive(false);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(m->follower(i)->active());
        EXPECT_TRUE(m->movement(i)->isDeactivationPending());
    }
}

TEST_F(WindManagerTest, OnlySpawnInsideAndTheBandReachEveryFollower)
{
    // The path around (-50, 20) spans x -60 to -40 and y 10 to 30; the 2 to 6 band admits the wind
    // of 5.
    WindFollowerManager* m = manager(R"(onlySpawnInside="true" requiredForce="2 6")", {-50.0f, 20.0f});
    ASSERT_EQ(m->followerCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        ForceGridWindMovement* mote = m->movement(i);
        EXPECT_EQ(mote->requiredForce(), glm::vec2(2.0f, 6.0f));
        // No range is given, so the template's jumpTime of 4 stays.
        EXPECT_FLOAT_EQ(mote->settings().jumpTime, 4.0f) << "no jump time range: left as it is";
        glm::vec2 p;
        for (int k = 0; k < 10; ++k) {
            ASSERT_TRUE(mote->findPosition(p));
            EXPECT_GE(p.x, -60.0f);
            EXPECT_LE(p.x, -40.0f);
            EXPECT_GE(p.y, 10.0f);
            EXPECT_LE(p.y, 30.0f);
        }
    }
}

} // namespace
