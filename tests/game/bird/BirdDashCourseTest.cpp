// The bird's dash in the engine's frame on the fake clock, by keys as a
// person presses them: over the valley of "Campaign.test_flight" (level=23)
// and into the straw dummies of "Campaign.test_life" (level=27).
#include "support/LevelHarness.h"

#include "bird/BirdDashMovement.h"
#include "bird/BirdEvents.h"
#include "bird/BirdStateMachine.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/EventManager.h"
#include "core/Symbols.h"
#include "fire/Burnable.h"
#include "session/SessionManager.h"
#include "life/Stunnable.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class BirdDashCourse : public ::testing::Test {
protected:
    void enter(uint32_t level)
    {
        // A failed assertion here returns only from enter, so any pointer it had not yet reached
        // stays null in the test that called it.
        ASSERT_TRUE(run.loadLevel(level));
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr);
        body = bird->getComponent<Box2dBody>();
        machine = bird->getComponent<BirdStateMachine>();
        dash = bird->getComponent<BirdDashMovement>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(dash, nullptr) << "the player's bird dashes";
        // Player 0 is seated in session slot 0 by hand, and one frame runs so every test acts on a
        // level that has already stepped once.
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
    }

    // currentStateName can come back null; it is mapped to an empty string so comparisons such as
    // state() != "dash" always have a string to compare.
    std::string state() const { return machine->currentStateName() ? machine->currentStateName() : ""; }
    // Checks the dash state by its symbol through the inner state machine, while state() compares
    // the current state's name.
    bool dashing() const { return machine->stateMachine()->isInState(Symbolize("dash"), true); }
    float timeScale() { return run.engine().timeScale(); }

    // w for one frame, as a tap.
    void tapW()
    {
        // The key goes up again before the next frame, so the press lasts exactly one frame.
        run.keyDown(Key::W);
        run.frame();
        run.keyUp(Key::W);
    }

    // Frames of 1/60 s of real time until the strike; the real time they took.
    double untilStrike()
    {
        // Counts real time at 1/60 s per frame, not game time: a 0.3 s build-up at a time scale of
        // 0.1 takes about 3 s, some 180 frames. The 10 s cap (600 frames) ends the wait if the
        // dash never comes, and the caller's state check then fails.
        double waited = 0.0;
        while (state() != "dash" && waited < 10.0) {
            run.frame();
            waited += 1.0 / 60.0;
        }
        return waited;
    }

    // The recording backend keeps what was drawn, which facesOf reads back.
    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Box2dBody* body = nullptr;
    BirdStateMachine* machine = nullptr;
    BirdDashMovement* dash = nullptr;
};

TEST_F(BirdDashCourse, WSlowsTheGameWhileTheBirdAimsThenItStrikesAlongTheArrowBehindAContrail)
{
    enter(23u);
    auto* triangle = LevelHarness::node("hoopoe.dashTriangle")->getComponent<SpriteRenderer>();
    auto* contrail = LevelHarness::node("hoopoe.dashContrail")->getComponent<ParticleSystem>();
    ASSERT_NE(triangle, nullptr);
    ASSERT_NE(contrail, nullptr);
    EXPECT_FALSE(triangle->visible());
    EXPECT_FALSE(contrail->enabled());

    // Right stays held for the rest of the test and gives the aim its direction; the 18 frames
    // (0.3 s) let the bird fly right before the tap.
    run.keyDown(Key::Right);
    for (int i = 0; i < 18; ++i)
        run.frame();
    tapW();
    ASSERT_EQ(state(), "buildupDash");
    EXPECT_FLOAT_EQ(timeScale(), 0.1f) << "everything at a tenth";
    // The aim triangle is checked one frame after the tap, not on the tap's own frame.
    run.frame();
    EXPECT_TRUE(triangle->visible()) << "the aim shows";
    EXPECT_FALSE(run.facesOf("hoopoe.dashTriangle").empty()) << "and is drawn";
    EXPECT_FALSE(contrail->enabled());

    const double waited = untilStrike();
    ASSERT_EQ(state(), "dash");
    EXPECT_NEAR(waited, 3.0, 0.1) << "about 3 s of real time";
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(triangle->visible());
    EXPECT_TRUE(contrail->enabled());

    // Within 0.2 s of the strike, at least 8 units to the right.
    const glm::vec2 start = body->position();
    float farthest = 0.0f;
    for (int i = 0; i < 12; ++i) {
        run.frame();
        farthest = std::max(farthest, body->position().x - start.x);
    }
    EXPECT_GE(farthest, 8.0f);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_GT(contrail->particleCount(), 0u) << "the contrail trails it";

    // It brakes once the dash is over, and can dash again.
    for (int i = 0; i < 30 && dashing(); ++i)
        run.frame();
    EXPECT_FALSE(dashing());
    EXPECT_LT(glm::distance(start, body->position()), 14.0f) << "braked after about 10 units";
    EXPECT_TRUE(dash->canDash());
    run.frame();
    // The contrail is checked one frame after the dash ends.
    EXPECT_FALSE(contrail->enabled());
    tapW();
    EXPECT_EQ(state(), "buildupDash") << "a second dash";
}

TEST_F(BirdDashCourse, ADummyHitByTheDashIsKnockedAway)
{
    enter(27u);
    Node* dummy = LevelHarness::node("dummy1");
    ASSERT_NE(dummy, nullptr);
    auto* stunnable = dummy->getComponent<Stunnable>();
    auto* dummyBody = dummy->getComponent<Box2dBody>();
    ASSERT_NE(stunnable, nullptr);
    ASSERT_NE(dummyBody, nullptr);
    const glm::vec2 before = dummyBody->position();
    ASSERT_GT(before.x, body->position().x) << "to the right of the bird";

    // W is tapped with Right already down, so the aim points right toward the dummy.
    run.keyDown(Key::Right);
    tapW();
    ASSERT_EQ(state(), "buildupDash");
    untilStrike();
    ASSERT_EQ(state(), "dash");
    struct Heard {
        bool stunned = false;
        void fired(void*) { stunned = true; }
    } heard;
    // Connected only once the strike has begun, so only a stun heard during the dash counts.
    Singleton<EventManager>::instance()->getEvent("dummy1", BirdEvents::stun)->connectMethod<Heard, &Heard::fired>(&heard);
    for (int i = 0; i < 30 && !heard.stunned; ++i)
        run.frame();
    // The connection is dropped before heard, a local object, goes out of scope.
    Singleton<EventManager>::instance()->disconnectReceiver(&heard);
    const bool stunned = heard.stunned;
    EXPECT_TRUE(stunned);
    EXPECT_FALSE(dashing()) << "the hit ends the dash";
    // Fifteen frames (0.25 s) give the knock time to carry the dummy more than 2 units.
    for (int i = 0; i < 15; ++i)
        run.frame();
    EXPECT_GT(dummyBody->position().x, before.x + 2.0f) << "knocked away from the bird";
}

// A straw dummy burns out and is straw again: the dash that meets it once
// its fire is out stuns it and knocks it away as before the fire, and its
// fixture meets what it met before.
TEST_F(BirdDashCourse, ADummyWhoseFireIsOutIsHitByTheDashAsBefore)
{
    enter(27u);
    const glm::vec2 start = body->position();
    Node* dummy = LevelHarness::node("dummy1");
    ASSERT_NE(dummy, nullptr);
    auto* dummyBody = dummy->getComponent<Box2dBody>();
    auto* burnable = dummy->getComponent<Burnable>();
    auto* fixture = dummy->getComponent<Box2dFixture>();
    ASSERT_NE(dummyBody, nullptr);
    ASSERT_NE(burnable, nullptr);
    ASSERT_NE(fixture, nullptr);
    ASSERT_NE(fixture->fixtures().size(), 0u);
    // The filter of the first fixture is kept from before the fire, to compare after it.
    const b2Filter before = fixture->fixtures().front()->GetFilterData();
    ASSERT_NE(before.maskBits, 0u) << "it meets things at the start";

    burnable->ignite(nullptr);
    ASSERT_TRUE(burnable->isBurning());
    // 4.5 s of play outlasts the 4 s burn.
    run.play(4.5);
    ASSERT_FALSE(burnable->isBurning()) << "out after its 4 s";
    const b2Filter after = fixture->fixtures().front()->GetFilterData();
    EXPECT_EQ(after.categoryBits, before.categoryBits);
    EXPECT_EQ(after.maskBits, before.maskBits) << "it meets what it met before its fire";
    EXPECT_EQ(after.groupIndex, before.groupIndex);

    // Calm again, the bird back at its start left of it: a dash to the right.
    dummyBody->setVelocity(glm::vec2(0.0f));
    dummyBody->setAnglularVelocity(0.0f);
    body->setModelPosition(start);
    body->setVelocity(glm::vec2(0.0f));
    run.frame();
    // The dummy's position is read after the reset, since it may have moved while it burned.
    const glm::vec2 at = dummyBody->position();
    ASSERT_GT(at.x, body->position().x);
    struct Heard {
        bool stunned = false;
        void fired(void*) { stunned = true; }
    } heard;
    Singleton<EventManager>::instance()->getEvent("dummy1", BirdEvents::stun)->connectMethod<Heard, &Heard::fired>(&heard);
    run.keyDown(Key::Right);
    tapW();
    untilStrike();
    ASSERT_EQ(state(), "dash");
    for (int i = 0; i < 30 && !heard.stunned; ++i)
        run.frame();
    Singleton<EventManager>::instance()->disconnectReceiver(&heard);
    // Right is released only after the stun wait, so the dash keeps its direction throughout.
    run.keyUp(Key::Right);
    const bool stunned = heard.stunned;
    EXPECT_TRUE(stunned) << "the dash meets it";
    for (int i = 0; i < 15; ++i)
        run.frame();
    EXPECT_GT(dummyBody->position().x, at.x + 2.0f) << "knocked away from the bird";
}

} // namespace
