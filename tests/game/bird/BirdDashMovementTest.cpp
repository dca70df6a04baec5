// The bird's dash on a real body: the aim and the strike, the slowed
// build-up, the ends of a dash, its hit through the bird's own trigger, and
// an aim left for another state.
#include "game/bird/FlightFixture.h"

#include "bird/BirdDashMovement.h"
#include "bird/BirdEvents.h"
#include "bird/SteeringAngle.h"
#include "components/box2d/Box2dFixture.h"
#include "components/geometry/Path.h"
#include "components/logic/Trigger.h"
#include "graphics/animation/Animation.h"
#include "life/Stunnable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;
using VarnelGames::BirdDashMovement;
using VarnelGames::SteeringAngle::kPi;
namespace BirdEvents = VarnelGames::BirdEvents;

namespace {

constexpr float kDegree = kPi / 180.0f;

class BirdDashMovementTest : public FlightFixture {
protected:
    // The dash with its sensor ring round the torso (category "water" here,
    // which the torso of the fixture's bird is not), as the template has it.
    void addExtra(const std::string& xml) override
    {
        dash = add<BirdDashMovement>(bird, xml.c_str());
        add<Path>(make("ring", bird), R"(<Path points="1.5 0, 0 1.5, -1.5 0, 0 -1.5"/>)");
        add<Box2dFixture>(bird,
            R"(<Box2dFixture name="ringFixture" pathName="ring" shapeType="circle" density="0" collisionCategory="water"/>)");
        trigger = add<Trigger>(bird, R"(<Trigger name="dashTrigger" useSpecificFixture="ringFixture"/>)");
    }

    void build(const std::string& dashXml = "<BirdDashMovement/>")
    {
        clock.scale = 1.0f;
        buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", dashXml);
        ASSERT_NE(dash, nullptr);
        ASSERT_STREQ(state(), "idleAir");
    }

    // Ticks of the engine: the dash, the machine, the step, the triggers.
    static void dashTick(int n = 1) { tick(n); }

    // Aims along the direction: the tick that takes the dash press.
    void aim(glm::vec2 direction)
    {
        pilot->setDirection(direction);
        pilot->setIsDashing(true);
        dashTick();
        pilot->setIsDashing(false);
        ASSERT_STREQ(state(), "buildupDash");
    }

    // The build-up's own finishing task, run by game time.
    void strike()
    {
        advance(dash->settings().buildupDuration);
        // The machine's stage alone, on purpose: the velocity at the strike is
        // read before a step changes it.
        machine->update(UPDATE_4);
        ASSERT_STREQ(state(), "dash");
    }

    float timeScale() const { return GameClock::get()->timeScale(); }

    // The bird's node events in the order heard.
    void journal(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            m_listeners.push_back(std::make_unique<Listener>(Listener{&heard, name}));
            Singleton<EventManager>::instance()->getEvent("hoopoe", name)
                ->connectMethod<Listener, &Listener::fired>(m_listeners.back().get());
        }
    }

    // A floating body ahead of the bird: its fixture meets the ring, never
    // the torso; with or without a Stunnable.
    Node* target(glm::vec2 position, bool stunnable)
    {
        Node* node = make("dummy");
        node->setPosition(position);
        m_target = add<Box2dBody>(node, R"(<Box2dBody bodyType="dynamic" gravityScale="0" allowSleep="false"/>)");
        add<Path>(node, "<Path points=\"-0.5 -1, 0.5 -1, 0.5 1, -0.5 1\"/>");
        add<Box2dFixture>(node,
            R"(<Box2dFixture shapeType="polygon" density="1" collisionCategory="environment" collisionMask="water"/>)");
        if (stunnable) {
            stunned = add<VarnelGames::Stunnable>(node, R"(<Stunnable hitImpulse="10"/>)");
            m_listeners.push_back(std::make_unique<Listener>(Listener{&dummyHeard, BirdEvents::stun}));
            Singleton<EventManager>::instance()->getEvent("dummy", BirdEvents::stun)
                ->connectMethod<Listener, &Listener::fired>(m_listeners.back().get());
        }
        node->callInit(nullptr, INIT_TREE_BUILT);
        node->callInit(nullptr, INIT_LEVEL_LOADED);
        node->callInit(nullptr, INIT_LEVEL_STARTED);
        return node;
    }

    BirdDashMovement* dash = nullptr;
    Trigger* trigger = nullptr;
    VarnelGames::Stunnable* stunned = nullptr;
    std::vector<std::string> heard;
    std::vector<std::string> dummyHeard; // the target's "stun" events
    Box2dBody* m_target = nullptr;

private:
    struct Listener {
        std::vector<std::string>* log;
        std::string name;
        void fired(void*) { log->push_back(name); }
    };
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

TEST_F(BirdDashMovementTest, TheAimTiltsOffTheStickAndTheStrikeFollowsIt)
{
    const struct {
        glm::vec2 direction;
        float aimDegrees;
        float strikeDegrees;
        float impulse; // the velocity the strike gives, along the direction
    } cases[] = {
        {{1.0f, 0.0f}, 45.0f, 0.0f, 100.0f},
        {{0.0f, 1.0f}, 135.0f, 90.0f, 100.0f},
        {{-1.0f, 0.0f}, 135.0f, 180.0f, 100.0f},
        {{0.0f, -1.0f}, -45.0f, -90.0f, 100.0f},
        // No direction: no impulse, and the angle comes out as -90 degrees.
        {{0.0f, 0.0f}, -45.0f, -90.0f, 0.0f},
        // A half-pushed stick: half the impulse at the same angle.
        {{0.5f, 0.0f}, 45.0f, 0.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.y);
        restart();
        m_target = nullptr;
        build();
        aim(c.direction);
        EXPECT_EQ(animator->mode(), NodeAnimator::RemoteControlled);
        EXPECT_NEAR(animator->blendingKeyframe().target(), c.aimDegrees * kDegree, 1e-4f);
        setVelocity({0.0f, 0.0f});
        strike();
        const glm::vec2 v = velocity() / massRatio();
        const glm::vec2 unit = glm::length(c.direction) > 0.0f ? c.direction / glm::length(c.direction) : c.direction;
        EXPECT_NEAR(v.x, unit.x * c.impulse, 1e-3f);
        EXPECT_NEAR(v.y, unit.y * c.impulse, 1e-3f);
        EXPECT_NEAR(std::remainder(body->body()->GetAngle() - c.strikeDegrees * kDegree, 2.0f * kPi), 0.0f, 1e-4f);
        EXPECT_NEAR(std::remainder(animator->blendingKeyframe().target() - c.strikeDegrees * kDegree, 2.0f * kPi),
                    0.0f, 1e-4f);
    }
}

TEST_F(BirdDashMovementTest, TheBuildUpSlowsTheGameAndHoldsTheBodyUntilItsOwnTaskStrikes)
{
    build();
    body->setSavedLinearDamping(0.25f);
    int* finished = count(BirdEvents::buildupDashFinished);
    aim({1.0f, 0.0f});
    EXPECT_FLOAT_EQ(timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(body->body()->GetLinearDamping(), 100.0f);
    EXPECT_FLOAT_EQ(body->savedLinearDamping(), 0.25f) << "the component's own damping stays";
    EXPECT_FALSE(dash->canDash());
    EXPECT_FALSE(dash->active()) << "idle while aiming";

    // An animation started meanwhile does not take the aim back.
    Animation other;
    other.addKeyframeAt(0, 0);
    other.addKeyframeAt(1, 6);
    animator->playAnimation(&other);
    EXPECT_EQ(animator->mode(), NodeAnimator::RemoteControlled);

    advance(0.29f);
    machine->update(UPDATE_4);
    EXPECT_EQ(*finished, 0);
    EXPECT_STREQ(state(), "buildupDash");
    EXPECT_FLOAT_EQ(timeScale(), 0.1f);
    advance(0.02f);
    machine->update(UPDATE_4);
    EXPECT_EQ(*finished, 1);
    EXPECT_STREQ(state(), "dash");
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(body->body()->GetLinearDamping(), 0.25f);
    EXPECT_TRUE(dash->active());
    advance(1.0f);
    EXPECT_EQ(*finished, 1) << "once per build-up";
}

TEST_F(BirdDashMovementTest, ADashEndsPastItsDistanceOrWhenSlow)
{
    const struct {
        const char* what;
        const char* xml;
        int ticksAtMost;
    } cases[] = {
        // 100 units/s would cover 10 units in 0.1 s (30 ticks); the flying
        // movement's drag toward rest in the dash states and gravity's pull
        // make it about 55.
        {"past its distance", "<BirdDashMovement/>", 60},
        {"a slow start ends on its first tick", R"(<BirdDashMovement dashImpulse="4"/>)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        m_target = nullptr;
        build(c.xml);
        int* finished = count(BirdEvents::dashFinished);
        aim({1.0f, 0.0f});
        setVelocity({0.0f, 0.0f});
        strike();
        // What the dash saw at the tick it ended, and a tick earlier.
        const glm::vec2 start = bird->position();
        glm::vec2 seen = start;
        glm::vec2 earlier = start;
        int ticks = 0;
        while (*finished == 0 && ticks < 200) {
            earlier = seen;
            seen = bird->position();
            dashTick();
            ++ticks;
        }
        EXPECT_LE(ticks, c.ticksAtMost);
        EXPECT_FALSE(machine->stateMachine()->isInState(Symbolize("dash"), true));
        EXPECT_FALSE(dash->active());
        EXPECT_TRUE(dash->canDash());
        if (c.ticksAtMost > 1) {
            EXPECT_GT(glm::distance(start, seen), 10.0f);
            EXPECT_LE(glm::distance(start, earlier), 10.0f) << "not before";
        }
    }
}

TEST_F(BirdDashMovementTest, TheBrakeAtTheEndStopsTheBirdDeadAtOneAndThrowsItBackAbove)
{
    const struct {
        float damping;
        float keptShare; // of the velocity before the brake
    } cases[] = {{0.8f, 0.2f}, {1.0f, 0.0f}, {2.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damping);
        restart();
        build("<BirdDashMovement dashDamping=\"" + std::to_string(c.damping) + "\"/>");
        aim({1.0f, 0.0f});
        strike();
        dashTick(3);
        const glm::vec2 before = velocity();
        ASSERT_GT(before.x, 50.0f);
        send(BirdEvents::dashFinished);
        machine->update(UPDATE_4);
        ASSERT_STREQ(state(), "fly");
        EXPECT_NEAR(velocity().x, before.x * c.keptShare, 1e-2f);
        EXPECT_NEAR(velocity().y, before.y * c.keptShare, 1e-2f);
    }
}

TEST_F(BirdDashMovementTest, OneDashAtATimeAndItsEventsInOrder)
{
    build();
    journal({BirdEvents::enterBuildupDash, "enterDash", BirdEvents::exitBuildupDash, BirdEvents::exitDash, BirdEvents::buildupDashFinished, BirdEvents::dashFinished});
    aim({1.0f, 0.0f});
    strike();
    // Another press while the dash runs starts nothing.
    pilot->setIsDashing(true);
    dashTick();
    EXPECT_STREQ(state(), "dash");
    EXPECT_FALSE(dash->canDash());
    pilot->setIsDashing(false);
    int ticks = 0;
    while (std::string(state()) == "dash" && ticks++ < 200)
        dashTick();
    EXPECT_TRUE(dash->canDash()) << "once the dash is left";
    EXPECT_EQ(heard, (std::vector<std::string>{BirdEvents::enterBuildupDash, "enterDash", BirdEvents::buildupDashFinished,
                                               BirdEvents::exitBuildupDash, BirdEvents::dashFinished, BirdEvents::exitDash}));
    // Now it can aim again, once the bird, its arrows let go, has left fly
    // for idle air (one transition a tick; the press lasts one tick).
    dashTick();
    ASSERT_STREQ(state(), "idleAir");
    aim({1.0f, 0.0f});
}

TEST_F(BirdDashMovementTest, TheStrikeStunsAStunnableItMeetsAwayFromTheBirdAndStops)
{
    build();
    body->body()->SetGravityScale(0.0f);
    Node* dummy = target(bird->position() + glm::vec2(6.0f, 0.0f), true);
    aim({1.0f, 0.0f});
    strike();
    body->body()->SetGravityScale(0.0f);
    int ticks = 0;
    while (std::string(state()) == "dash" && ticks++ < 200)
        dashTick();
    EXPECT_EQ(dummyHeard.size(), 1u) << "stunned once";
    EXPECT_LT(glm::distance(bird->position(), dummy->position()), 2.6f) << "ended by the hit";
    const b2Vec2 away = dummy->getComponent<Box2dBody>()->body()->GetLinearVelocity();
    EXPECT_GT(away.x, 5.0f) << "knocked away from the bird";
    EXPECT_NEAR(away.y, 0.0f, 0.5f);
    EXPECT_STREQ(state(), "fly");
}

TEST_F(BirdDashMovementTest, NothingIsHitWhileAimingOrWithoutAStunnable)
{
    {
        SCOPED_TRACE("met while aiming");
        build();
        target(bird->position() + glm::vec2(1.0f, 0.0f), true);
        aim({1.0f, 0.0f});
        dashTick(5);
        EXPECT_TRUE(dummyHeard.empty()) << "not stunned";
        EXPECT_STREQ(state(), "buildupDash");
    }
    {
        SCOPED_TRACE("no Stunnable");
        restart();
        m_target = nullptr;
        build();
        body->body()->SetGravityScale(0.0f);
        Node* post = target(bird->position() + glm::vec2(3.0f, 0.0f), false);
        aim({1.0f, 0.0f});
        strike();
        body->body()->SetGravityScale(0.0f);
        int ticks = 0;
        while (std::string(state()) == "dash" && ticks++ < 200)
            dashTick();
        EXPECT_GT(bird->position().x, post->position().x + 2.0f) << "flown past it";
    }
}

// Killed while aiming: the game runs at full speed again, the body has its
// own damping, the strike never comes and the animator plays on.
TEST_F(BirdDashMovementTest, AnAimLeftForAnotherStateLeavesNothingOfTheAimBehind)
{
    build();
    body->setSavedLinearDamping(0.25f);
    int* finished = count(BirdEvents::buildupDashFinished);
    aim({1.0f, 0.0f});
    send(BirdEvents::die);
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "dead");
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(body->body()->GetLinearDamping(), 0.25f);
    EXPECT_TRUE(dash->canDash());
    Animation other;
    other.addKeyframeAt(0, 0);
    other.addKeyframeAt(1, 6);
    animator->playAnimation(&other);
    EXPECT_EQ(animator->mode(), NodeAnimator::Playing) << "not locked";
    advance(1.0f);
    EXPECT_EQ(*finished, 0);
}

// A bird turned round to fly left (its rig mirrored along its length, the
// body half round) is killed while aiming on to the left: its animator's own
// hold takes the body again, mirrored with the rig as animations are, so the
// bird stays facing left, upright, instead of being turned over.
TEST_F(BirdDashMovementTest, AnAimLeftForAnotherStateLeavesATurnedRoundBirdFacingItsWay)
{
    build();
    // The template's hold: the body upright, with the strength of its turn.
    Animation hold;
    hold.type = Animation::Physics;
    ASSERT_TRUE(hold.addKeyframeAt(0, 0));
    hold.keyframes[0].physics.target = 0.0f;
    hold.keyframes[0].physics.maxMotorTorque = 600.0f;
    bird->setScale({1.0f, -1.0f});
    body->setAngle(kPi);
    animator->playAnimation(&hold);
    dashTick(30);
    ASSERT_LT(std::cos(body->angle()), -0.99f) << "held facing left before the aim";
    aim({-1.0f, 0.0f});
    send("die");
    machine->update(UPDATE_4);
    ASSERT_STREQ(state(), "dead");
    dashTick(300);
    EXPECT_LT(std::cos(body->angle()), -0.95f) << "at " << body->angle();
}

} // namespace
