// The collision sound: impulses per unit mass turned into volumes, the deaf
// interval on game time, and crates dropped in a real world, heard through
// the offline mixer.
#include "components/audio/CollisionSound.h"

#include "Varnel.h"
#include "components/audio/AudioNodes.h"
#include "components/audio/SoundEvent.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "core/tasks/TaskManager.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world_callbacks.h>

#include <string>

using namespace VRN;

namespace {

// Each test gets fresh pools, a new physics world, a task clock that at() moves by hand, and a
// short knock sound.
class Collisions : public AudioNodes, protected TaskClock {
protected:
    void SetUp() override
    {
        AudioNodes::SetUp();
        // Shutdown before init so each test starts from a new world.
        Singleton<Box2dManager>::instance()->shutdown();
        Singleton<Box2dManager>::instance()->init();
        startTaskClock(tasks(), 50);
        // 441 frames fit inside the 2000 that finish() renders, so one call lets a knock end.
        knock = addSound("knock", SoundFiles::constant(441, 0.5f), 44100); // 10 ms
    }

    void TearDown() override
    {
        // Nodes and their components go first, while the task clock and physics world still exist.
        Singleton<NodeManager>::instance()->deleteAll();
        stopTaskClock(tasks());
        Singleton<Box2dManager>::instance()->shutdown();
        AudioNodes::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    static Box2dManager* physics() { return Singleton<Box2dManager>::instance(); }

    // A 1 x 1 crate of density 1 (mass 1) without gravity, with a sound
    // event and a collision sound of the given attributes.
    CollisionSound* crate(const std::string& attributes, const char* body = "bodyType='dynamic'",
                          const char* event = "<SoundEvent sound='knock' volume='0.8'/>")
    {
        // The square path of side 1 with density 1 gives a dynamic body mass 1. The body and event
        // arguments can be replaced per test.
        build(std::string("<node name='crate'><Box2dBody gravityScale='0' usePostSolveEvent='true' ") + body
              + "/><Path points='-0.5 -0.5, 0.5 -0.5, 0.5 0.5, -0.5 0.5'/><Box2dFixture shapeType='polygon' density='1'/>" + event + "<CollisionSound "
              + attributes + "/></node>");
        return component<CollisionSound>("crate");
    }

    // A solved contact of the crate with that normal impulse on its first
    // point, as the world's contact routing sends it.
    void impact(float normalImpulse, int points = 1)
    {
        // Only the first point's impulse is set; count says how many points are reported, and a
        // count of 0 is ignored.
        b2ContactImpulse impulse{};
        impulse.normalImpulses[0] = normalImpulse;
        impulse.count = points;
        ContactInfo info;
        info.impulse = &impulse;
        // Emitted by node and event name, bypassing the world, so the impulse arrives exactly as
        // given.
        Singleton<EventManager>::instance()->emitEvent("crate", "onPostSolveCollision", &info);
    }

    // Game time moves to t; due tasks run; the last voice has ended.
    void at(float t)
    {
        // clock() feeds the task manager, so moving it and updating runs any task now due, such as
        // a re-arm.
        clock() = t;
        tasks()->update();
        finish();
    }

    Sound* knock = nullptr;
};

TEST_F(Collisions, TheImpulsePerUnitMassSetsTheVolume)
{
    struct Case {
        const char* attributes;
        const char* body;
        float perMass; // impulse per unit mass
        int points;
        float volume;  // < 0: nothing plays
    };
    // With impactRange '100 10' the ends are swapped: 10 or less gives 1, 55 sits halfway and
    // gives 0.5, and 100 plays nothing. Equal ends, as in '50 50', give 1 for any impulse.
    const Case cases[] = {
        {"", "bodyType='dynamic'", 5.0f, 1, -1.0f},
        {"", "bodyType='dynamic'", 55.0f, 1, 0.5f},
        {"", "bodyType='dynamic'", 200.0f, 1, 1.0f},
        {"", "bodyType='dynamic'", 14.0f, 1, -1.0f}, // 0.04, below "minVolume"
        {"", "bodyType='dynamic'", 55.0f, 0, -1.0f}, // no points: ignored
        {"impactRange='50 50'", "bodyType='dynamic'", 0.0f, 1, 1.0f},
        {"impactRange='50 50'", "bodyType='dynamic'", 1000.0f, 1, 1.0f},
        {"impactRange='100 10'", "bodyType='dynamic'", 10.0f, 1, 1.0f},
        {"impactRange='100 10'", "bodyType='dynamic'", 5.0f, 1, 1.0f},
        {"impactRange='100 10'", "bodyType='dynamic'", 100.0f, 1, -1.0f},
        {"impactRange='100 10'", "bodyType='dynamic'", 55.0f, 1, 0.5f},
        {"minVolume='0'", "bodyType='dynamic'", 5.0f, 1, 0.0f}, // silent, but played
        {"", "bodyType='static'", 0.5f, 1, 1.0f},              // mass 0: full volume
        {"", "bodyType='static'", 0.0f, 1, -1.0f},
    };
    for (const Case& c : cases) {
        // The label goes into every failure message since this loop has no SCOPED_TRACE.
        const std::string what = std::string(c.attributes) + " " + c.body + " x=" + std::to_string(c.perMass);
        CollisionSound* sound = crate(c.attributes, c.body);
        ASSERT_NE(sound, nullptr) << what;
        auto* event = component<SoundEvent>("crate");
        const float mass = component<Box2dBody>("crate")->body()->GetMass();
        // The impulse is scaled by the body's mass so that dividing by it yields perMass again. A
        // static body reports mass 0, so the raw value is sent.
        impact(c.perMass * (mass > 0.0f ? mass : 1.0f), c.points);
        EXPECT_EQ(event->playCount(), c.volume < 0.0f ? 0 : 1) << what;
        // Going inactive is the deaf state, and only a played impact enters it.
        EXPECT_EQ(sound->active(), c.volume < 0.0f) << what << ": deaf after playing only";
        if (c.volume >= 0.0f) {
            // The voice volume is the event's own 0.8 times the impact volume.
            EXPECT_NEAR(event->voice().getVolume(), 0.8f * c.volume, 1e-5f) << what;
        }
    }
}

TEST_F(Collisions, OneImpactIsHeardOncePerInterval)
{
    CollisionSound* sound = crate("minInterval='0.3'");
    auto* event = component<SoundEvent>("crate");
    // The knock starts a 0.3 s deaf interval; 0.35 s lies past it.
    impact(100.0f);
    EXPECT_EQ(event->playCount(), 1);
    at(0.1f);
    impact(100.0f);
    EXPECT_EQ(event->playCount(), 1) << "0.1 s later: deaf";
    at(0.35f);
    EXPECT_TRUE(sound->active());
    impact(100.0f);
    EXPECT_EQ(event->playCount(), 2) << "0.35 s after the first: heard again";

    // Switched on by other code meanwhile: the pending re-arm still comes.
    finish();
    // The sound is switched on by hand just after the second knock, so a re-arm is still pending.
    // The third impact plays and sets a re-arm for 0.65 s. Switching off by hand does not cancel
    // it, so at 0.7 the sound is active.
    sound->setActive(true);
    impact(100.0f);
    EXPECT_EQ(event->playCount(), 3);
    sound->setActive(false);
    at(0.7f);
    EXPECT_TRUE(sound->active());
}

TEST_F(Collisions, WithoutASoundEventTheIntervalStillStarts)
{
    // The empty event argument leaves the crate without a SoundEvent, yet the impact still starts
    // the interval, re-armed by 0.31 s.
    CollisionSound* sound = crate("", "bodyType='dynamic'", "");
    impact(100.0f);
    EXPECT_FALSE(sound->active());
    at(0.31f);
    EXPECT_TRUE(sound->active());
}

TEST_F(Collisions, ANamedSoundEventIsTheOnePlayed)
{
    CollisionSound* sound = crate("soundEventName='hard'", "bodyType='dynamic'",
                                  "<SoundEvent sound='knock'/><SoundEvent name='hard' sound='knock'/>");
    Node* node = Singleton<NodeManager>::instance()->getNode("crate");
    // The named event is looked up by type id and name. The one getComponent returns must stay
    // silent.
    auto* hard = static_cast<SoundEvent*>(node->getComponentThatImplements(SoundEvent::_info.id, "hard"));
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(sound->soundEvent(), hard);
    impact(100.0f);
    EXPECT_EQ(hard->playCount(), 1);
    EXPECT_EQ(node->getComponent<SoundEvent>()->playCount(), 0);
}

TEST_F(Collisions, WithoutABodyItStaysSilentAndSaysSo)
{
    LogCapture log;
    build("<node name='crate'><SoundEvent sound='knock'/><CollisionSound/></node>");
    // Without a body the component warns at load and ignores impacts emitted on the node's event.
    EXPECT_TRUE(log.contains("no Box2dBody")) << log.text();
    impact(100.0f);
    EXPECT_EQ(component<SoundEvent>("crate")->playCount(), 0);
}

TEST_F(Collisions, AComponentThatGoesLeavesNoConnectionNorReArmBehind)
{
    CollisionSound* sound = crate("");
    impact(100.0f);
    // The single pending task after a knock is the re-arm.
    ASSERT_EQ(tasks()->pendingCount(), 1u);
    // Switched on while deaf, it reconnects to the post-solve event, making one connection.
    sound->setActive(true); // connected again
    EventSignal* signal = Singleton<EventManager>::instance()->getEvent("crate", "onPostSolveCollision");
    ASSERT_EQ(signal->connectionCount(), 1u);
    // Removing the component must drop both its connection and the pending re-arm. The impact and
    // time that follow then reach nothing.
    Singleton<NodeManager>::instance()->getNode("crate")->removeComponent(sound, true);
    EXPECT_EQ(signal->connectionCount(), 0u);
    EXPECT_EQ(tasks()->pendingCount(), 0u);
    EXPECT_EQ(tasks()->liveCount(), 0u);
    impact(100.0f);
    at(1.0f);
}

// The body's event unregistered while the level runs: switching the
// component off and on, and its going, touch only live events.
TEST_F(Collisions, ItsEventUnregisteredWhileRunningIsLeftAndJoinedByName)
{
    CollisionSound* sound = crate("");
    EventManager* events = Singleton<EventManager>::instance();
    // Re-enabling reconnects by node and event name, so it joins whatever signal that name now
    // gives.
    events->unregisterEvent("crate", "onPostSolveCollision");
    sound->setActive(false);
    sound->setActive(true);
    EXPECT_EQ(events->getEvent("crate", "onPostSolveCollision")->connectionCount(), 1u) << "joined again by name";
    Singleton<NodeManager>::instance()->getNode("crate")->removeComponent(sound, true);
    EXPECT_EQ(events->getEvent("crate", "onPostSolveCollision")->connectionCount(), 0u);
}

TEST_F(Collisions, AChildNodesImpactsAreHeardFromItsBody)
{
    build("<node name='cart'><node name='crate'><Box2dBody bodyType='dynamic' usePostSolveEvent='true'/>"
          "<Path points='-0.5 -0.5, 0.5 -0.5, 0.5 0.5, -0.5 0.5'/><Box2dFixture shapeType='polygon' density='1'/><SoundEvent sound='knock'/>"
          "<CollisionSound/></node></node>");
    auto* body = component<Box2dBody>("cart.crate");
    ASSERT_TRUE(body->postSolveEvent());
    b2ContactImpulse impulse{};
    // 100 per unit mass, a value that sounds in the other tests.
    impulse.normalImpulses[0] = 100.0f * body->body()->GetMass();
    impulse.count = 1;
    ContactInfo info;
    info.impulse = &impulse;
    // The event is emitted through the body's own handle, not the "crate" node name.
    Singleton<EventManager>::instance()->emitEvent(body->postSolveEvent(), &info); // as the contact routing does
    EXPECT_EQ(component<SoundEvent>("cart.crate")->playCount(), 1);
}

TEST_F(Collisions, ABodyWithoutSolvedContactEventsIsSaidToLeaveItSilent)
{
    LogCapture log;
    build("<node name='crate'><Box2dBody bodyType='dynamic'/>"
          "<Path points='-0.5 -0.5, 0.5 -0.5, 0.5 0.5, -0.5 0.5'/><Box2dFixture shapeType='polygon' density='1'/><SoundEvent sound='knock'/>"
          "<CollisionSound/></node>");
    // The body starts without post-solve events and the component only warns. It keeps listening,
    // so impacts sound once the body turns them on.
    EXPECT_TRUE(log.contains("\"usePostSolveEvent\" off")) << log.text();
    // Switched on later, the body sends the node event, which is listened to.
    component<Box2dBody>("crate")->setUsePostSolveEvent(true);
    impact(100.0f);
    EXPECT_EQ(component<SoundEvent>("crate")->playCount(), 1);
}

// Crates falling onto a static floor in a real world.
class Drops : public Collisions {
protected:
    // The volume of the first knock of a crate dropped from `height` units
    // above the floor; 0 when none is heard within two seconds.
    float firstKnock(float height)
    {
        // The floor is 20 x 1 with its top at y 0.5. A crate centred at 1 + height has its bottom
        // exactly height units above that top.
        build("<node name='floor'><Box2dBody bodyType='static'/>"
              "<Path points='-10 -0.5, 10 -0.5, 10 0.5, -10 0.5'/><Box2dFixture shapeType='polygon'/></node>");
        // fresh is false so the floor just built stays; the floor's fresh build removes the
        // previous drop.
        build("<node name='crate' position='0 " + std::to_string(1.0f + height)
                  + "'><Box2dBody bodyType='dynamic' usePostSolveEvent='true'/>"
                    "<Path points='-0.5 -0.5, 0.5 -0.5, 0.5 0.5, -0.5 0.5'/><Box2dFixture shapeType='polygon' density='1'/>"
                    "<SoundEvent sound='knock'/><CollisionSound impactRange='0 20' minVolume='0.05'/></node>",
              false);
        auto* event = component<SoundEvent>("crate");
        // At most 600 steps of 1/300 s, two seconds, stopping at the first knock.
        for (int tick = 0; tick < 600 && event->playCount() == 0; ++tick)
            physics()->update(1.0f / 300.0f);
        return event->playCount() ? event->voice().getVolume() : 0.0f;
    }
};

TEST_F(Drops, TwiceTheHeightKnocksLouderAndARestingCrateIsSilent)
{
    const float low = firstKnock(1.0f);
    const float high = firstKnock(2.0f);
    EXPECT_GT(low, 0.0f);
    // High must beat low by a fifth and stay under full volume, so neither drop saturates the '0
    // 20' range.
    EXPECT_GT(high, low * 1.2f) << "low " << low << ", high " << high;
    EXPECT_LT(high, 1.0f);

    // At rest, re-armed: the weight on the floor alone sounds nothing.
    auto* event = component<SoundEvent>("crate");
    // 900 steps of 1/300 s make three seconds of physics; every 30 steps, 0.1 s of physics, game
    // time also moves 0.1 s so re-arms come due.
    for (int tick = 0; tick < 900; ++tick) {
        physics()->update(1.0f / 300.0f);
        if (tick % 30 == 0)
            at(clock() + 0.1f);
    }
    const int settled = event->playCount();
    // A further second of game time re-arms any deaf state; two more seconds of resting contact
    // must then add no knock.
    at(clock() + 1.0f);
    for (int tick = 0; tick < 600; ++tick)
        physics()->update(1.0f / 300.0f);
    EXPECT_EQ(event->playCount(), settled);
}

// The interval runs on game time: a paused engine holds it.
class PausedCollisions : public Collisions {
protected:
    void SetUp() override
    {
        Collisions::SetUp();
        // Without a test time source the tasks follow the engine's game time, which pausing stops.
        tasks()->setTimeSource(nullptr); // the engine's game time
        wall.set(100.0);
        engine.startClocks();
    }
    void TearDown() override
    {
        Singleton<NodeManager>::instance()->deleteAll();
        Collisions::TearDown();
    }

    // Each frame advances the fake wall clock by 20 ms and runs one engine update.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            wall.advance(0.02);
            engine.update();
        }
    }

    FakeClock wall;
    Varnel engine;
};

TEST_F(PausedCollisions, APausedGameFreezesTheInterval)
{
    CollisionSound* sound = crate("minInterval='0.3'");
    // One frame first so game time is running when the impact comes.
    frames(1);
    impact(100.0f);
    ASSERT_FALSE(sound->active());
    engine.setPaused(true);
    // 50 frames of 0.02 s make one second of wall time but no game time.
    frames(50); // a second of real time
    EXPECT_FALSE(sound->active()) << "paused: still deaf";
    engine.setPaused(false);
    frames(10);
    EXPECT_FALSE(sound->active()) << "0.2 s of game time";
    // Six more frames bring the game time since the knock to 0.32 s, past the 0.3 s interval.
    frames(6);
    EXPECT_TRUE(sound->active());
}

} // namespace
