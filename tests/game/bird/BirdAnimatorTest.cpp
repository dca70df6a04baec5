// The bird animator on a rig as the template builds it: wing beats timed to
// the flap duration with the phase events in game time, head and legs
// posed, the flip, and the contrails.
#include "game/bird/FlightFixture.h"

#include "bird/BirdAnimator.h"
#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "bird/SteeringAngle.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/spatial/AnimationController.h"
#include "session/SessionManager.h"
#include "graphics/animation/AnimationManager.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>

using namespace VRN;
using VarnelGames::BirdAnimator;
using VarnelGames::SteeringAngle::kPi;
namespace BirdEvents = VarnelGames::BirdEvents;

namespace {

// Fixture that hangs a rig on FlightFixture's bird and keeps pointers to the rig's parts,
// contrails, controller and animator. Those pointers are filled in addExtra and read directly by
// the tests.
class BirdAnimatorTest : public FlightFixture {
protected:
    void TearDown() override
    {
        // The base teardown runs first. The AnimationManager singleton is then emptied so that
        // wing animations loaded by one test cannot change the frame counts seen by the next.
        FlightFixture::TearDown();
        Singleton<AnimationManager>::instance()->unloadAll();
    }

    // The wing animations of the bundle "hoopoeBundle" with these lengths
    // in frames (0: not loaded).
    static void wingAnimations(int buildup, int stroke, int finish)
    {
        // Each phase is paired with its frame count. A count of 0 or less skips that phase, so a
        // test can leave all the wing animations unloaded.
        const struct {
            const char* phase;
            int frames;
        } phases[] = {{"buildupFlap", buildup}, {"doTheFlap", stroke}, {"finishFlap", finish}};
        for (const auto& phase : phases) {
            if (phase.frames <= 0)
                continue;
            // Builds a Sprite animation with keyframes at 0 and at the frame count. For example, 6
            // gives keyframes 0 and 6, so the lengths 3, 6 and 3 add up to the 12 flap frames
            // asserted later.
            const std::string xml = "<animation type=\"Sprite\"><keyframe index=\"0\"/><keyframe index=\"" +
                                    std::to_string(phase.frames) + "\"/></animation>";
            TiXmlDocument document;
            document.Parse(xml.c_str());
            std::unique_ptr<Animation::Def> def(
                Singleton<AnimationManager>::instance()->createDefFromXml(document.RootElement()));
            // Only the front wing's name is registered. Its bundle prefix must match the
            // bundleName given to the AnimationController in addExtra.
            const std::string name = std::string("hoopoeBundle.wingFront.any.") + phase.phase + ".Sprite";
            Singleton<AnimationManager>::instance()->load(FixedSymbolize(name.c_str()), def.get());
        }
    }

    // The rig: head, neck and legs with limits (-0.5, 0.8), two wings with
    // contrails, the animation controller and, when asked, a player's
    // character of that id.
    void addExtra(const std::string& xml) override
    {
        // Head, neck and both legs are remote-controlled NodeAnimators whose keyframe is limited
        // to the range -0.5 to 0.8. These limits are the values the steering test expects once the
        // pilot steers past one radian.
        for (const char* name : {"head", "neck", "legBack", "legFront"}) {
            Node* part = make(name, bird);
            rig[name] = add<NodeAnimator>(part, "<NodeAnimator/>");
            Animation::Keyframe* keyframe = rig[name]->setRemoteControlled(true, false);
            keyframe->setLowerLimit(-0.5f);
            keyframe->setUpperLimit(0.8f);
        }
        // Each wing gets a NodeAnimator and a contrail child. The contrail's configured colour,
        // 0.2 0.3 0.4, is what the contrail test expects for a character that has no session
        // colour.
        for (const char* name : {"wingBack", "wingFront"}) {
            Node* wing = make(name, bird);
            rig[name] = add<NodeAnimator>(wing, "<NodeAnimator/>");
            Node* contrail = make("contrail", wing);
            contrails.push_back(add<ParticleSystem>(contrail, "<ParticleSystem color=\"0.2 0.3 0.4 0.7\"/>"));
        }
        controller = add<AnimationController>(bird, R"(<AnimationController bundleName="hoopoeBundle"/>)");
        // A PlayableCharacter is added only when the XML passed in names one; the other tests pass
        // "<rig/>".
        if (xml.find("PlayableCharacter") != std::string::npos)
            add<VarnelGames::PlayableCharacter>(bird, xml.c_str());
        // The BirdAnimator is added after the parts, the controller and the optional character.
        animator = add<BirdAnimator>(bird, "<BirdAnimator/>");
    }

    // Single stages on purpose: the animator and the machine each read on
    // their own, the bird held where it is.
    void frame() { animator->update(UPDATE_128); }

    // Maps each part name to its NodeAnimator, for example rig["wingBack"].
    std::map<std::string, NodeAnimator*> rig;
    std::vector<ParticleSystem*> contrails;
    AnimationController* controller = nullptr;
    BirdAnimator* animator = nullptr;
};

TEST_F(BirdAnimatorTest, APressedFlapRunsItsPhasesInTheFlapDurationAndPausesAfterThePowerStroke)
{
    wingAnimations(3, 6, 3);
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<rig/>");
    ASSERT_EQ(animator->flapFrames(), 12u);
    ASSERT_EQ(animator->doTheFlapFrames(), 6u);
    // count returns a pointer to a counter for that event, which is read after later frames.
    int* buildupFinished = count(BirdEvents::buildupFlapFinished);
    int* strokeFinished = count(BirdEvents::doTheFlapFinished);

    pilot->setIsFlapping(true); // at rest: T = 0.3 s
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "buildupFlap");
    // The speed makes the 12 frames last T at 30 frames per second: 12 / (30 * 0.3) = 12 / 9 ≈
    // 1.333.
    EXPECT_NEAR(animator->flapSpeed(), 12.0f / (30.0f * 0.3f), 1e-5f);
    EXPECT_NEAR(rig["wingBack"]->speedFactor(), animator->flapSpeed(), 1e-5f);
    EXPECT_NEAR(rig["wingFront"]->speedFactor(), animator->flapSpeed(), 1e-5f);

    frame(); // the back wing has run its build-up
    EXPECT_EQ(*buildupFinished, 1);
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "doTheFlap");
    // The power stroke's share of the flap, times T, times 2.5: 6/12 * 0.3 * 2.5 = 0.375 s of game
    // time.
    const float pause = 6.0f / 12.0f * 0.3f * 2.5f;
    EXPECT_NEAR(animator->doTheFlapDelay(), pause, 1e-5f);
    frame();
    frame(); // scheduled once, not moved by the next frame
    // The event must not fire 0.01 s before the pause ends and must fire by 0.01 s after it.
    advance(pause - 0.01f);
    EXPECT_EQ(*strokeFinished, 0);
    advance(0.02f);
    EXPECT_EQ(*strokeFinished, 1);
    // Once the stroke has finished, the machine moves on to finishFlap.
    machine->update(UPDATE_4);
    EXPECT_STREQ(state(), "finishFlap");
    // This counter is registered only now, so it counts just the finish that follows.
    int* finishFinished = count(BirdEvents::finishFlapFinished);
    frame();
    EXPECT_EQ(*finishFinished, 1);
}

TEST_F(BirdAnimatorTest, LongWingAnimationsAreCountedInFull)
{
    wingAnimations(100, 120, 90); // 310 frames: more than eight bits hold
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<rig/>");
    EXPECT_EQ(animator->flapFrames(), 310u);
    EXPECT_EQ(animator->doTheFlapFrames(), 120u);
    pilot->setIsFlapping(true);
    machine->update(UPDATE_4);
    // 310 / (30 * 0.3) ≈ 34.44, so the tolerance is wider than in the 12-frame test.
    EXPECT_NEAR(animator->flapSpeed(), 310.0f / (30.0f * 0.3f), 1e-3f);
}

TEST_F(BirdAnimatorTest, WithoutWingAnimationsOrFlapDurationTheWingsStandStill)
{
    // Two ways to have nothing to time a flap with: no wing animations loaded (0 frames), or a
    // flap duration range of 0 0. In both, the speed and the delay must come out as 0 rather than
    // from a division by zero.
    const struct {
        const char* flyingXml;
        int frames;
    } cases[] = {
        {"<BirdFlyingMovement/>", 0},                              // flapFrames 0
        {R"(<BirdFlyingMovement flapDurationRange="0 0"/>)", 4},   // T = 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flyingXml);
        wingAnimations(c.frames, c.frames, c.frames);
        buildBird(c.flyingXml, "<BirdFoldMovement/>", "<rig/>");
        pilot->setIsFlapping(true);
        machine->update(UPDATE_4);
        ASSERT_STREQ(state(), "buildupFlap");
        EXPECT_EQ(animator->flapSpeed(), 0.0f);
        EXPECT_EQ(rig["wingBack"]->speedFactor(), 0.0f);
        frame();
        machine->update(UPDATE_4);
        ASSERT_STREQ(state(), "doTheFlap");
        EXPECT_TRUE(std::isfinite(animator->doTheFlapDelay()));
        EXPECT_EQ(animator->doTheFlapDelay(), 0.0f);
        // The fixture's TearDown runs only after the last case, so each case clears the scene and
        // the loaded animations itself.
        restart();
        Singleton<AnimationManager>::instance()->unloadAll();
    }
}

// The pilot's direction is set at the angle steer, as (cos steer, sin steer).
TEST_F(BirdAnimatorTest, InActiveFlightHeadAndLegsLookWhereThePilotSteers)
{
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<rig/>");
    pilot->setIsActivelyFlying(true);
    pilot->setDirection({1.0f, 0.0f});
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "fly");
    // The 1.5 and -1.5 rows expect exactly the keyframe limits 0.8 and -0.5 set in addExtra. The
    // 0.5 row lies inside those limits.
    const struct {
        float steer;
        float head;
        float legs;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},            // straight ahead: d = 0
        {0.5f, 0.4f, -0.25f},          // half a radian up
        {1.5f, 0.8f, -0.5f},           // past 1 radian: the limits
        {-1.5f, -0.5f, 0.8f},          // and downward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steer);
        pilot->setDirection({std::cos(c.steer), std::sin(c.steer)});
        // Only the animator is updated, so the machine stays in fly while the targets change.
        animator->update(UPDATE_2);
        EXPECT_NEAR(rig["head"]->blendingKeyframe().target(), c.head, 1e-4f);
        EXPECT_NEAR(rig["legBack"]->blendingKeyframe().target(), c.legs, 1e-4f);
        EXPECT_NEAR(rig["legFront"]->blendingKeyframe().target(), c.legs, 1e-4f);
    }
}

TEST_F(BirdAnimatorTest, ANosediveStreamlinesTheBody)
{
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<rig/>");
    // The nosedive state is entered directly on the state machine, without any pilot input.
    machine->stateMachine()->changeState(stateNamed("nosedive"));
    // In both rows the front leg is the back leg plus 0.1. Turning the body from -pi/2 to 0 moves
    // the legs by +pi/4 and the neck and head by -pi/4.
    const struct {
        float rotation;
        float legBack, legFront, neck, head;
    } cases[] = {
        {-kPi / 2.0f, 0.0f, 0.1f, 0.0f, 0.0f},
        {0.0f, kPi / 4.0f, kPi / 4.0f + 0.1f, -kPi / 4.0f, -kPi / 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        bird->setRotation(c.rotation);
        animator->update(UPDATE_2);
        EXPECT_NEAR(rig["legBack"]->blendingKeyframe().target(), c.legBack, 1e-4f);
        EXPECT_NEAR(rig["legFront"]->blendingKeyframe().target(), c.legFront, 1e-4f);
        EXPECT_NEAR(rig["neck"]->blendingKeyframe().target(), c.neck, 1e-4f);
        EXPECT_NEAR(rig["head"]->blendingKeyframe().target(), c.head, 1e-4f);
    }
}

TEST_F(BirdAnimatorTest, FlyingBackTurnsTheRigOnceAndNotBack)
{
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "<rig/>");
    pilot->setIsActivelyFlying(true);
    // The pilot steers straight back, but the body has not turned yet.
    pilot->setDirection({-1.0f, 0.0f});
    machine->update(UPDATE_4);
    frame();
    EXPECT_FALSE(controller->isFlipped()) << "the body still faces forward";
    // 3.0 rad is close to pi, so the body now faces the way the pilot steers.
    bird->setRotation(3.0f);
    frame();
    EXPECT_TRUE(controller->isFlipped());
    frame();
    frame();
    EXPECT_TRUE(controller->isFlipped()) << "no flip back while both conditions stay";
}

TEST_F(BirdAnimatorTest, ContrailsFadeInWithSpeedAndTakeThePlayersColour)
{
    VarnelGames::SessionManager* session = Singleton<VarnelGames::SessionManager>::instance();
    const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
    // Only session slot 2 gets a colour, so character 2 finds it and character 7 finds none.
    std::copy(blue, blue + 4, session->stats[2].colour);
    const struct {
        const char* character;
        glm::vec3 colour;
    } characters[] = {
        {R"(<PlayableCharacter characterID="2"/>)", {0.1f, 0.2f, 0.9f}},
        {R"(<PlayableCharacter characterID="7"/>)", {0.2f, 0.3f, 0.4f}}, // no such bird: its own colour
    };
    for (const auto& c : characters) {
        SCOPED_TRACE(c.character);
        buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", c.character);
        ASSERT_EQ(contrails.size(), 2u);
        // Entering flight from idleAir sets the contrails' colour and sets their alpha to 0,
        // overriding the 0.7 in their XML.
        send(BirdEvents::enterFly, stateNamed("idleAir"));
        for (ParticleSystem* contrail : contrails) {
            // Only the red and blue channels are compared; they are enough to tell the two colours
            // apart.
            EXPECT_NEAR(contrail->settings().color.r, c.colour.r, 1e-6f);
            EXPECT_NEAR(contrail->settings().color.b, c.colour.b, 1e-6f);
            EXPECT_EQ(contrail->settings().color.a, 0.0f);
        }
        const struct {
            float speed, alpha;
        } speeds[] = {{0.0f, 0.0f}, {100.0f, 0.5f}, {200.0f, 1.0f}, {350.0f, 1.0f}};
        for (const auto& s : speeds) {
            setVelocity({s.speed, 0.0f});
            frame();
            for (ParticleSystem* contrail : contrails)
                EXPECT_NEAR(contrail->settings().color.a, s.alpha, 1e-6f) << s.speed;
        }
        // The scene is rebuilt for the next character, and the stale contrail pointers are
        // dropped; otherwise the size check would see 4.
        restart();
        contrails.clear();
    }
}

} // namespace
