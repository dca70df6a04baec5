// The petrify arena "mp_4stone" (level=21) started by its index in a
// window on the fake clock, flown with the players' own input: two scripted
// pads and the keyboard pad seat the Icebird and two team birds.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationFixture.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "grab/AttachOnCollision.h"
#include "grab/Flail.h"
#include "grab/Grabber.h"
#include "input/InputManager.h"
#include "life/Ruridur.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Level 21 started by its index with two scripted pads and the keyboard
// pad: the pads list first, so the first pad flies the Icebird (player 0),
// the second the bird "player1" and the keyboard the bird "player2".
class PetrifyRound : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<SessionManager>::instance()->init();
        auto backend = run.plugKeyboardPad();
        ASSERT_NE(backend, nullptr);
        icePad = backend->plug(0x054C, 616, 17, 43);
        teamPad = backend->plug(0x054C, 616, 17, 43);
        for (unsigned pad : {icePad, teamPad})
            for (unsigned axis = Joy::PressureUp; axis <= Joy::PressureLeft; ++axis)
                backend->setAxis(pad, axis, -1.0f); // pressures at rest
        for (unsigned i = 0; i < GamePadHandler::kDetectInterval + 2 && Singleton<InputManager>::instance()->gamepadCount() < 3; ++i)
            run.frame();
        ASSERT_EQ(Singleton<InputManager>::instance()->gamepadCount(), 3u);
        ASSERT_TRUE(run.loadLevel(21u));
        run.frame();
        icebird = LevelHarness::node("player5");
        friendBird = LevelHarness::node("player1");
        keyBird = LevelHarness::node("player2");
        ASSERT_NE(icebird, nullptr);
        ASSERT_NE(friendBird, nullptr);
        ASSERT_NE(keyBird, nullptr);
        ASSERT_TRUE(icebird->active() && friendBird->active() && keyBird->active()) << "three birds seated";
        for (const char* event : {BirdEvents::ruridurKill, BirdEvents::ruridurDeath, LifeEvents::ruridur, BirdEvents::revive})
            events.listen((std::string("player2.") + event).c_str(), &journal);
        events.listen("player1.ruridurTrigger.onEnter", &journal);
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    std::size_t heard(const std::string& name) const
    {
        std::size_t n = 0;
        for (const std::string& entry : journal)
            n += entry == name;
        return n;
    }
    // The keyboard's bird climbs out of the team's start area: Up held, Space
    // tapped (this starts the round).
    void climbWithKeys(double s)
    {
        run.keyDown(Key::Up);
        for (int i = 0; i < int(s * 60.0); ++i) {
            if (i % 15 == 0)
                run.keyDown(Key::Space);
            else if (i % 15 == 4)
                run.keyUp(Key::Space);
            run.frame();
        }
        run.keyUp(Key::Space);
        run.keyUp(Key::Up);
    }
    // A pad flies its bird at the target: the stick toward it, a flap every
    // quarter second, until `done` or the time is up. Returns whether done.
    bool padFliesAt(unsigned pad, Node* bird, Node* target, double s, const std::function<bool()>& done)
    {
        return padFliesTo(pad, bird, [target] { return target->worldPosition(); }, s, done);
    }
    bool padFliesTo(unsigned pad, Node* bird, const std::function<glm::vec2()>& target, double s,
                    const std::function<bool()>& done)
    {
        bool reached = false;
        for (int i = 0; i < int(s * 60.0) && !(reached = done()); ++i) {
            steer(pad, bird, target(), i);
            run.frame();
        }
        reached = reached || done();
        letGo(pad);
        return reached;
    }
    // One frame's input of a pad flying its bird at a point.
    void steer(unsigned pad, Node* bird, glm::vec2 target, int frame)
    {
        const glm::vec2 d = target - bird->worldPosition();
        const glm::vec2 dir = glm::length(d) > 1e-3f ? glm::normalize(d) : glm::vec2(0.0f);
        run.pads()->setAxis(pad, 0, dir.x);
        run.pads()->setAxis(pad, 1, -dir.y);
        run.pads()->setButton(pad, Joy::Cross, frame % 15 < 4);
    }
    void letGo(unsigned pad)
    {
        run.pads()->setAxis(pad, 0, 0.0f);
        run.pads()->setAxis(pad, 1, 0.0f);
        run.pads()->setButton(pad, Joy::Cross, false);
    }
    bool canGrab(Node* bird) const
    {
        bool value = false;
        bird->getPropertyValue("Grabber", "canGrab", &value);
        return value;
    }

    LevelHarness run{LevelHarness::Backend::Window};
    unsigned icePad = 0;
    unsigned teamPad = 0;
    Node* icebird = nullptr;
    Node* friendBird = nullptr;
    Node* keyBird = nullptr;
    std::vector<std::string> journal;
    EventLog events;
};

TEST_F(PetrifyRound, TheIcebirdFreezesTheBirdItFliesIntoAndAFriendFreesItPastItsHold)
{
    climbWithKeys(1.0);
    Ruridur* frozen = keyBird->getComponent<Ruridur>();
    ASSERT_NE(frozen, nullptr);
    ASSERT_TRUE(padFliesAt(icePad, icebird, keyBird, 8.0, [&] { return heard("player2.ruridurKill") > 0; }))
        << "the Icebird reaches the keyboard's bird";
    EXPECT_EQ(heard("player2.ruridurKill"), 1u);
    EXPECT_EQ(heard("player2.onRuridurDeath"), 1u);
    EXPECT_EQ(heard("player2.onRuridur"), 1u);
    EXPECT_TRUE(frozen->petrified());
    auto* body = keyBird->getComponent<Box2dBody>();
    EXPECT_EQ(body->body()->GetType(), b2_staticBody);
    const bool grabs = icebird->getComponent<Grabber>() != nullptr;
    if (grabs) {
        EXPECT_FALSE(canGrab(icebird));
    }
    const double frozenAt = run.engine().currentTime();
    run.play(0.5);
    Node* crystal = LevelHarness::node("player2.dynamicEffects.iceEffect.freezeCrystal");
    ASSERT_NE(crystal, nullptr);
    EXPECT_NEAR(crystal->scale().x, 1.0f, 1e-3f) << "full size after half a second";

    // The Icebird's pad takes it off to the right, out of the friend's way;
    // the friend's pad flies it in once the hold has passed.
    const glm::vec2 away = keyBird->worldPosition() + glm::vec2(60.0f, 0.0f);
    padFliesTo(icePad, icebird, [away] { return away; }, 1.0, [] { return false; });
    EXPECT_TRUE(frozen->petrified());
    // Its speed as the touch comes: the stop takes it all at once.
    float approach = 0.0f;
    auto* friendBody = friendBird->getComponent<Box2dBody>();
    ASSERT_TRUE(padFliesAt(teamPad, friendBird, keyBird, 8.0, [&] {
        const bool thawed = heard("player2.onRevive") > 0;
        if (!thawed)
            approach = glm::length(friendBody->velocity());
        return thawed;
    })) << "the friend's touch thaws it";
    EXPECT_FALSE(frozen->petrified());
    EXPECT_EQ(body->body()->GetType(), b2_dynamicBody);
    EXPECT_FALSE(crystal->getComponent<SpriteRenderer>()->active()) << "its ice hidden";
    // Stopped at the touch's tick; what is left is the rest of that frame
    // (under 1/60 s) of its own flight and gravity.
    EXPECT_GT(approach, 20.0f) << "it came flying";
    EXPECT_LT(glm::length(friendBody->velocity()), approach / 20.0f) << "the friend at rest";
    if (grabs) {
        const double since = run.engine().currentTime() - frozenAt;
        if (since < 2.9) {
            EXPECT_FALSE(canGrab(icebird)) << "3 s after the catch at the earliest";
            run.play(3.1 - since);
        }
        EXPECT_TRUE(canGrab(icebird));
    }
}

TEST_F(PetrifyRound, AFriendTouchingWithinTheHoldThawsNothing)
{
    // Both team birds climb out of the start area side by side, the
    // keyboard's and the friend's.
    const glm::vec2 up = friendBird->worldPosition() + glm::vec2(0.0f, 60.0f);
    run.keyDown(Key::Up);
    for (int i = 0; i < 60; ++i) {
        if (i % 15 == 0)
            run.keyDown(Key::Space);
        else if (i % 15 == 4)
            run.keyUp(Key::Space);
        steer(teamPad, friendBird, up, i);
        run.frame();
    }
    run.keyUp(Key::Space);
    run.keyUp(Key::Up);
    letGo(teamPad);
    Ruridur* frozen = keyBird->getComponent<Ruridur>();
    ASSERT_NE(frozen, nullptr);
    ASSERT_TRUE(padFliesAt(icePad, icebird, keyBird, 8.0, [&] { return heard("player2.ruridurKill") > 0; }));
    const double frozenAt = run.engine().currentTime();

    // The Icebird flies off to the right while the friend flies straight in.
    const glm::vec2 away = keyBird->worldPosition() + glm::vec2(60.0f, 0.0f);
    // The touch: the friend's sensor reports an entry with the frozen bird beside it.
    const std::size_t entries = heard("player1.ruridurTrigger.onEnter");
    bool touched = false;
    for (int i = 0; i < 4 * 60 && !touched; ++i) {
        steer(icePad, icebird, away, i);
        steer(teamPad, friendBird, keyBird->worldPosition(), i);
        run.frame();
        touched = heard("player1.ruridurTrigger.onEnter") > entries &&
                  glm::distance(friendBird->worldPosition(), keyBird->worldPosition()) < 8.0f;
    }
    letGo(icePad);
    letGo(teamPad);
    run.frame();
    ASSERT_TRUE(touched) << "the friend reaches the frozen bird";
    EXPECT_LT(run.engine().currentTime() - frozenAt, 0.95) << "within the hold";
    EXPECT_TRUE(frozen->petrified()) << "not thawed within its hold";
    EXPECT_EQ(heard("player2.onRevive"), 0u);
    run.play(1.5);
    EXPECT_TRUE(frozen->petrified()) << "the early touch is not kept for later";
    EXPECT_FALSE(friendBird->getComponent<Ruridur>()->petrified()) << "the friend itself is free";
}

TEST_F(PetrifyRound, TheFlailHangsWhenTheRoundStartsSticksToTheFriendAndGoesToAnotherHook)
{
    Node* flail = LevelHarness::node("flail");
    ASSERT_NE(flail, nullptr);
    auto* controller = flail->getComponent<FlailController>();
    auto* sticky = flail->getComponent<AttachOnCollision>();
    EXPECT_FALSE(flail->active()) << "away before the round";
    climbWithKeys(1.0);
    ASSERT_TRUE(flail->active()) << "the keyboard's bird left the start area: the round runs";
    Node* first = controller->lastHook();
    ASSERT_NE(first, nullptr);

    ASSERT_TRUE(padFliesAt(teamPad, friendBird, flail, 8.0, [&] { return sticky->attachedNode() == friendBird; }))
        << "it sticks to the friend";
    EXPECT_FALSE(friendBird->getComponent<Ruridur>()->petrified());
    // The long waits in frames of 0.05 s, the longest the frame takes whole.
    run.play(9.8, 0.05);
    EXPECT_TRUE(flail->active());
    run.play(0.4, 0.05);
    EXPECT_FALSE(flail->active()) << "hidden 10 s later";
    EXPECT_EQ(sticky->attachedNode(), nullptr);
    run.play(4.8, 0.05);
    EXPECT_FALSE(flail->active());
    run.play(5.3, 0.05);
    EXPECT_TRUE(flail->active()) << "back 5 to 10 s later";
    EXPECT_NE(controller->lastHook(), first) << "at another hook";
    EXPECT_LT(glm::distance(flail->worldPosition(), controller->lastHook()->worldPosition()), 4.0f) << "hanging there";
}

} // namespace
