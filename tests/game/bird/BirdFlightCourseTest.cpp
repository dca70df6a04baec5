// The bird flown through its test level ("Campaign.test_flight", level=23)
// by held keys, with its player seated by hand, in the engine's frame on the
// fake clock. Levels run at the global gravity (0, -10).
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdFoldMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "components/audio/SoundEvent.h"
#include "components/box2d/Box2dBody.h"
#include "components/spatial/AnimationController.h"
#include "core/EventManager.h"
#include "core/Symbols.h"
#include "core/stateMachine/StateMachine.h"
#include "session/SessionManager.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class BirdFlightCourse : public ::testing::Test {
protected:
    // Each test loads level 23 afresh; a failed assertion in SetUp keeps the test body from
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(23u));
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr);
        body = bird->getComponent<Box2dBody>();
        machine = bird->getComponent<BirdStateMachine>();
        flying = bird->getComponent<BirdFlyingMovement>();
        fold = bird->getComponent<BirdFoldMovement>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(flying, nullptr);
        ASSERT_NE(fold, nullptr);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
    }

    glm::vec2 velocity() const
    {
        // Box2D's velocity is copied into a glm vector for the checks.
        const b2Vec2 v = body->body()->GetLinearVelocity();
        return {v.x, v.y};
    }
    glm::vec2 position() const { return bird->worldPosition(); }
    bool in(const char* state) const { return machine->stateMachine()->isInState(Symbolize(state), true); }

    // Frames for the time, calling the probe after each.
    void frames(double seconds, const std::function<void()>& probe = {})
    {
        // The frame count is rounded to the nearest whole frame: 1.5 s gives 90 frames, 0.3 s
        // gives 18, 0.1 s gives 6.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            run.frame();
            if (probe)
                probe();
        }
    }

    // Counts "hoopoe.<name>".
    struct Counter {
        int count = 0;
        void fired(void*) { ++count; }
    };
    void listen(const char* name, Counter* counter)
    {
        // The counter is connected to the bird's own node event of that name.
        Singleton<EventManager>::instance()->getEvent("hoopoe", name)->connectMethod<Counter, &Counter::fired>(counter);
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Box2dBody* body = nullptr;
    BirdStateMachine* machine = nullptr;
    BirdFlyingMovement* flying = nullptr;
    BirdFoldMovement* fold = nullptr;
};

TEST_F(BirdFlightCourse, AtRestItSinksSlowlyOnAFifthOfGravity)
{
    EXPECT_STREQ(machine->currentStateName(), "idleAir");
    // A gravity scale of 0.2 under gravity (0, -10) is a pull of 2 units/s²; in free fall that
    // would be 4 units in 2 s, so a drop of under 3 units shows something else holding the bird
    // up.
    EXPECT_NEAR(body->body()->GetGravityScale(), 0.2f, 1e-6f);
    const glm::vec2 start = position();
    frames(2.0);
    EXPECT_LT(position().y, start.y) << "it sinks";
    EXPECT_GT(position().y, start.y - 3.0f) << "slowly: the updraft bears most of its weight";
}

TEST_F(BirdFlightCourse, ItAcceleratesTowardTheArrowsBeatingItsWingsBelowTopSpeed)
{
    Counter beats, finished;
    listen(BirdEvents::buildupFlap, &beats);
    listen(BirdEvents::finishFlapFinished, &finished);
    run.keyDown(Key::Right);
    frames(1.5);
    EXPECT_GT(velocity().x, 25.0f) << "toward the arrow";
    EXPECT_GT(beats.count, 0);
    // More than one finished flap within 1.5 s shows beats that run one after another.
    EXPECT_GT(finished.count, 1) << "whole wing beats, one after another";
    EXPECT_FALSE(flying->pressedFlap()) << "beats of their own, no pressed flap";
    // A cosine within 0.1 of 1 means the body points right, within about 25 degrees.
    EXPECT_NEAR(std::cos(body->body()->GetAngle()), 1.0f, 0.1f) << "turned toward the heading";
}

TEST_F(BirdFlightCourse, SpaceFlapsAlongTheHeadingWithTheStrongBeat)
{
    // Up is held first, so the heading points upward before the flap.
    run.keyDown(Key::Up);
    frames(0.5);
    auto* strong = static_cast<SoundEvent*>(
        bird->getComponentBySymbol(SoundEvent::_info.id, FixedSymbolize("flapStrong"), false));
    ASSERT_NE(strong, nullptr);
    bool builtUp = false;
    bool flapped = false;
    float before = 0.0f;
    float gain = 0.0f;
    bool heard = false;
    run.keyDown(Key::Space);
    // The vertical speed is taken on the frames of a pressed build-up, then compared with the
    // first frame of doTheFlap, which gives the flap's gain in speed.
    frames(1.0, [&] {
        if (!flapped && machine->currentStateName() == Symbolize("buildupFlap") && flying->pressedFlap()) {
            builtUp = true;
            before = velocity().y;
        }
        if (builtUp && !flapped && machine->currentStateName() == Symbolize("doTheFlap")) {
            flapped = true;
            gain = velocity().y - before;
        }
        // Once the strong beat is heard, heard stays true for the rest of the frames.
        heard = heard || strong->isPlaying();
    });
    EXPECT_TRUE(builtUp) << "the press builds up first";
    EXPECT_TRUE(flapped);
    EXPECT_GT(gain, 20.0f) << "the impulse along the heading (up)";
    EXPECT_TRUE(heard) << "with the strong wing beat";
}

TEST_F(BirdFlightCourse, ADiveOnAFoldsTheWingsAndFallsFast)
{
    run.keyDown(Key::Right);
    frames(0.3);
    // A is pressed after 0.3 s of flight to the right and held for 0.8 s.
    run.keyDown(Key::A);
    frames(0.8);
    EXPECT_STREQ(machine->currentStateName(), "nosedive");
    EXPECT_TRUE(fold->active());
    EXPECT_FALSE(flying->active());
    EXPECT_LT(velocity().y, -30.0f) << "pulled toward the dive's speed";
    // After A is released, 0.2 s (12 frames) is enough for the flying movement to take over again.
    run.keyUp(Key::A);
    frames(0.2);
    EXPECT_FALSE(fold->active());
    EXPECT_TRUE(flying->active());
}

TEST_F(BirdFlightCourse, LowInTheUpdraftAnIdleBirdRises)
{
    // The bird is moved low into the updraft and stopped; 0.1 s lets it settle into idleAir before
    // the height is measured.
    body->setModelPosition(glm::vec2(-55.0f, -30.0f));
    body->setVelocity(glm::vec2(0.0f, 0.0f));
    frames(0.1);
    ASSERT_STREQ(machine->currentStateName(), "idleAir");
    const float start = position().y;
    frames(2.0);
    EXPECT_GT(position().y, start + 0.5f);
}

TEST_F(BirdFlightCourse, FlyingBackTurnsTheRigAround)
{
    auto* controller = bird->getComponent<AnimationController>();
    ASSERT_NE(controller, nullptr);
    run.keyDown(Key::Right);
    frames(0.5);
    EXPECT_FALSE(controller->isFlipped());
    // Right is released before Left is pressed, so only one arrow is held.
    run.keyUp(Key::Right);
    run.keyDown(Key::Left);
    // It flies back until the left cliff stops it.
    float slowest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        frames(0.1);
        slowest = std::min(slowest, velocity().x);
    }
    EXPECT_TRUE(controller->isFlipped()) << "turned round to fly back";
    EXPECT_LT(slowest, -10.0f);
}

} // namespace
