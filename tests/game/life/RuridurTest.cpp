// The petrify round on birds built as the arenas build them: freezing by the
// petrifier's trigger, thawing by a friend or a shard, the hold times, the
// petrifier's burn by shards and gool, its grab time-out and faster flight.
#include "game/life/LifeFixture.h"
#include "bird/BirdEvents.h"
#include "grab/GrabEvents.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "life/Ruridur.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"

#include "components/geometry/Path.h"
#include "components/logic/CameraTriggered.h"
#include "components/logic/Trigger.h"
#include "core/NodeManager.h"
#include "core/actions/ActionManager.h"
#include "support/EngineTick.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace VRN;
using VarnelGames::Ruridur;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace GrabEvents = VarnelGames::GrabEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

// Child path under each bird where ruridurBird builds the crystal node; crystal() resolves it, so
// with the crystal left out it finds no node.
constexpr const char* CrystalPath = "dynamicEffects.iceEffect.freezeCrystal";

// Each test builds birds through ruridurBird, moves time with until, moves bodies with flyInto and
// away, and reads back what a bird heard through heardBy on the shared journal.
class RuridurTest : public LifeFixture {
protected:
    void SetUp() override
    {
        LifeFixture::SetUp();
        // Room for a dozen birds of nine nodes each.
        Singleton<NodeManager>::instance()->initScene(256);
        // The ActionManager is a singleton that outlives a single test, so actions left over from
        // an earlier test are dropped before this one starts.
        Singleton<ActionManager>::instance()->killAll();
    }
    void TearDown() override
    {
        // Actions are killed before LifeFixture's own teardown so none of them is still queued
        // after this test's nodes are torn down.
        Singleton<ActionManager>::instance()->killAll();
        LifeFixture::TearDown();
    }

    // A bird with every part the component reaches: the "dashRadius" sensor
    // on "dashRadiusPath", the ice crystal and the flames, the trigger
    // "ruridurTrigger" on that sensor, the camera-triggered component, the
    // character and a grabber. `leave` names a part left out.
    Node* ruridurBird(const char* name, glm::vec2 at, const std::string& ruridur, uint32_t character,
                      const std::string& extra = "", const std::string& leave = "")
    {
        // The name is also the prefix of every event listened for below, so names must be unique
        // within a test; the looped tests append an index for that reason.
        Node* b = make(name);
        b->setPosition(at);
        TestSupport::addFromXml<VarnelGames::Pilot>(b, "<Pilot/>");
        addBody(b);
        addCircle(b, 0.25f, false, "name=\"torsoMain\" collisionCategory=\"player\" density=\"1\"");
        // A diamond of radius 0.5 that the dashRadius sensor takes as its shape through pathName;
        // flyInto's 0.6 offset is chosen against it.
        Node* normal = make("dashRadiusPath", b);
        TestSupport::addFromXml<Path>(normal, "<Path points=\"0.5 0, 0 0.5, -0.5 0, 0 -0.5\"/>");
        Node* effects = make("dynamicEffects", b);
        // Leaving out "crystal" skips the whole iceEffect subtree, so CrystalPath resolves to
        // nothing on that bird.
        if (leave != "crystal") {
            Node* crystal = make("freezeCrystal", make("iceEffect", effects));
            // The crystal's own diamond has radius 0.7; its node's scale is what the freeze
            // animates.
            TestSupport::addFromXml<Path>(crystal, "<Path points=\"0.7 0, 0 0.7, -0.7 0, 0 -0.7\"/>");
            sprite(crystal, "crystalSprite");
        }
        sprite(make("fireEffect", effects), "flameSprite");
        // The fixture's name must match the Trigger's useSpecificFixture, so the trigger only
        // reports overlaps of this sensor and not the torso.
        if (leave != "dashRadius")
            addFixture(b, "<Box2dFixture name=\"dashRadius\" shapeType=\"circle\" pathName=\"dashRadiusPath\" "
                          "sensor=\"true\"/>");
        if (leave != "trigger")
            TestSupport::addFromXml<Trigger>(b, "<Trigger name=\"ruridurTrigger\" useSpecificFixture=\"dashRadius\"/>");
        if (leave != "camera")
            TestSupport::addFromXml<CameraTriggered>(b, "<CameraTriggered/>");
        TestSupport::addFromXml<VarnelGames::PlayableCharacter>(
            b, ("<PlayableCharacter characterID=\"" + std::to_string(character) + "\" playerID=\"0\"/>").c_str());
        TestSupport::addFromXml<VarnelGames::Grabber>(b, "<Grabber/>");
        // Ruridur is added after every part it reaches, with the XML the caller gives, which sets
        // isPetrifier or leaves the defaults.
        TestSupport::addFromXml<Ruridur>(b, ruridur.c_str());
        // Extra components are parsed inside a wrapper root so several sibling elements can be
        // given, and each is added by element name before build and init, as with
        // BirdFlyingMovement in the impulse test.
        if (!extra.empty()) {
            TiXmlDocument document;
            document.Parse(("<extra>" + extra + "</extra>").c_str());
            for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
                b->addComponent(e->Value(), nullptr)->loadFromXml(e);
        }
        // Build, loaded and init at INIT_LEVEL_STARTED run in that order, only after every
        // component is on the node.
        build(b);
        loaded(b);
        b->callInit(nullptr, INIT_LEVEL_STARTED);
        // All five events go into the one journal as full "<name>.<event>" entries in the order
        // heard, which is why heardBy filters by prefix and why ordered comparisons work.
        for (const char* event : {BirdEvents::ruridurKill, BirdEvents::ruridurDeath, LifeEvents::ruridur, BirdEvents::revive, BirdEvents::killedByShard})
            events.listen((std::string(name) + "." + event).c_str(), &journal);
        return b;
    }
    static Ruridur* of(Node* bird) { return bird->getComponent<Ruridur>(); }
    static b2Body* body(Node* bird) { return bird->getComponent<Box2dBody>()->body(); }
    // Returns null on a bird built with the crystal left out.
    static Node* crystal(Node* bird) { return bird->getChildByPath(CrystalPath); }

    // Game time moves to t, the game clock and the actions with it; due
    // tasks, then one simulation tick (the step, then stage 8).
    void until(float t)
    {
        // Both clocks are set because tasks and the component's timing may read either one.
        clock() = t;
        gameClock.gameTime = t;
        // Tasks due by t run before the tick, so a revive scheduled for 15.0 has already happened
        // when until(15.0f) returns.
        tasks()->update();
        Singleton<ActionManager>::instance()->update();
        tick();
    }
    // The bird flies into the other one: its body is put beside it, and the
    // step and the triggers run.
    void flyInto(Node* bird, Node* target)
    {
        // Torsos have radius 0.25 and the dashRadius sensor 0.5, so at 0.6 apart the sensor (0.5 +
        // 0.25 = 0.75) overlaps the target's torso while the torsos (0.5) do not touch.
        const glm::vec2 at = target->getComponent<Box2dBody>()->position() + glm::vec2(0.6f, 0.0f);
        bird->getComponent<Box2dBody>()->setPosition(at);
        // A velocity of 3 toward the target is set so that the "stops dead" checks prove the
        // component zeroed it.
        bird->getComponent<Box2dBody>()->setVelocity({-3.0f, 0.0f});
        tick();
        tick();
    }
    // (-40, 40) is far from every corner the tests use, and the two ticks let the overlap end;
    // birds parked here all share that one spot.
    void away(Node* bird) { bird->getComponent<Box2dBody>()->setPosition({-40.0f, 40.0f}); tick(); tick(); }
    std::vector<std::string> heardBy(const char* name) const
    {
        std::vector<std::string> out;
        const std::string prefix = std::string(name) + ".";
        for (const std::string& entry : journal)
            if (entry.rfind(prefix, 0) == 0)
                out.push_back(entry.substr(prefix.size()));
        return out;
    }

    // Set only by until, alongside clock().
    ManualGameClock gameClock;
};

// A touch by the petrifier makes the touched bird emit ruridurKill, ruridurDeath and the ruridur
// life event in that order; the crystal grows from 0.1 and the petrifier's grab comes back 3 s
// later.
TEST_F(RuridurTest, ThePetrifierFreezesABirdItTouchesIntoAGrowingCrystal)
{
    Node* icebird = ruridurBird("icebird", {0.0f, 0.0f}, "<Ruridur isPetrifier=\"true\"/>", 4);
    Node* a = ruridurBird("birdA", {10.0f, 0.0f}, "<Ruridur/>", 1);
    until(10.0f);
    flyInto(icebird, a);
    EXPECT_EQ(heardBy("birdA"), (std::vector<std::string>{BirdEvents::ruridurKill, BirdEvents::ruridurDeath, LifeEvents::ruridur}));
    EXPECT_TRUE(of(a)->petrified());
    EXPECT_FALSE(of(a)->isRuridurable());
    EXPECT_EQ(body(a)->GetType(), b2_staticBody) << "it hangs where it was";
    EXPECT_NEAR(crystal(a)->scale().x, 0.1f, 1e-4f) << "the crystal starts small";
    // birdA was built with character 1, the index read here.
    EXPECT_EQ(session()->stats[1].petrifies, 1u) << "the freeze is counted";
    bool canGrab = true;
    icebird->getPropertyValue("Grabber", "canGrab", &canGrab);
    EXPECT_FALSE(canGrab) << "the petrifier cannot grab after a catch";
    EXPECT_NEAR(glm::length(icebird->getComponent<Box2dBody>()->velocity()), 0.0f, 1e-4f) << "it stops dead";

    until(10.25f);
    // At 10.25 the crystal is partway between its starting 0.1 and full size, so growth is gradual
    // rather than a jump.
    EXPECT_GT(crystal(a)->scale().x, 0.3f);
    EXPECT_LT(crystal(a)->scale().x, 0.9f);
    until(10.5f);
    EXPECT_NEAR(crystal(a)->scale().x, 1.0f, 1e-3f) << "full size after half the hold";
    EXPECT_NEAR(crystal(a)->scale().y, 1.0f, 1e-3f);

    // The grab stays off at 12.9 and is back at 13.0, exactly 3 s after the catch at 10.0.
    until(12.9f);
    icebird->getPropertyValue("Grabber", "canGrab", &canGrab);
    EXPECT_FALSE(canGrab);
    until(13.0f);
    icebird->getPropertyValue("Grabber", "canGrab", &canGrab);
    EXPECT_TRUE(canGrab) << "3 s after the catch";
}

// An ordinary bird's hold: a friend thaws a frozen bird only once
// "stateFreezeDuration" has passed since the freeze, and stops dead either way.
TEST_F(RuridurTest, AFriendThawsAFrozenBirdOnlyAfterItsHold)
{
    struct Case {
        const char* name;
        float touchAfter;
        bool thawed;
    };
    // The touch times straddle a one-second hold: 0.99 s keeps the bird frozen and 1.0 s thaws it,
    // so the hold's end counts as passed.
    const Case cases[] = {{"too soon", 0.5f, false}, {"just before", 0.99f, false}, {"at the end", 1.0f, true},
                          {"later", 1.2f, true}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in its own corner of the world and its own stretch of time.
        const std::string n = std::to_string(++i);
        // Corners lie 100 apart and start times 20 s apart, so no case overlaps the birds or the
        // pending timers of another.
        const glm::vec2 o(100.0f * float(i), 0.0f);
        const float t0 = 20.0f * float(i);
        Node* icebird = ruridurBird(("icebird" + n).c_str(), o, "<Ruridur isPetrifier=\"true\"/>", 4);
        Node* a = ruridurBird(("birdA" + n).c_str(), o + glm::vec2(10.0f, 0.0f), "<Ruridur/>", 1);
        Node* b = ruridurBird(("birdB" + n).c_str(), o + glm::vec2(-10.0f, -10.0f), "<Ruridur/>", 2);
        until(t0);
        flyInto(icebird, a);
        // The petrifier is moved off so that only birdB touches birdA afterward.
        away(icebird);
        ASSERT_TRUE(of(a)->petrified());
        // The freeze happened at t0, since flyInto does not move time, so touchAfter is measured
        // from the freeze.
        until(t0 + c.touchAfter);
        flyInto(b, a);
        EXPECT_EQ(of(a)->petrified(), !c.thawed);
        EXPECT_EQ(body(a)->GetType(), c.thawed ? b2_dynamicBody : b2_staticBody);
        EXPECT_NEAR(glm::length(b->getComponent<Box2dBody>()->velocity()), 0.0f, 1e-4f) << "the friend stops dead";
        const auto heard = heardBy(("birdA" + n).c_str());
        EXPECT_EQ(std::count(heard.begin(), heard.end(), BirdEvents::revive), c.thawed ? 1 : 0);
        if (c.thawed) {
            EXPECT_FALSE(crystal(a)->getComponent<SpriteRenderer>()->active()) << "its ice hidden";
            away(b);
            // The petrifier touches the bird again right after its revival; it must stay free, so
            // a revived bird is held against a new freeze.
            flyInto(icebird, a);
            EXPECT_FALSE(of(a)->petrified()) << "a revived bird is held free";
        }
        // Every bird of the case is parked, so none stays in this corner.
        away(icebird);
        away(a);
        away(b);
    }
}

// Guards that leave things as they are.
TEST_F(RuridurTest, TouchesThatChangeNothing)
{
    Node* icebird = ruridurBird("icebird", {0.0f, 0.0f}, "<Ruridur isPetrifier=\"true\"/>", 4);
    // A second petrifier with its own character, the target of the first one's touch.
    Node* other = ruridurBird("icebird2", {10.0f, 0.0f}, "<Ruridur isPetrifier=\"true\"/>", 3);
    Node* a = ruridurBird("birdA", {-10.0f, -10.0f}, "<Ruridur/>", 1);
    until(10.0f);
    flyInto(icebird, other);
    EXPECT_FALSE(of(other)->petrified()) << "petrifiers do not catch each other";
    away(icebird);
    // burn(true) burns the petrifier for a while, as the burn test shows; it stays petrified while
    // still flying.
    of(icebird)->burn(true);
    ASSERT_TRUE(of(icebird)->petrified());
    flyInto(icebird, a);
    EXPECT_FALSE(of(a)->petrified()) << "a burnt petrifier catches nobody";
    EXPECT_TRUE(heardBy("birdA").empty());
    // The death event is emitted straight to a petrifier, bypassing any touch.
    Singleton<EventManager>::instance()->emitEvent("icebird2", BirdEvents::ruridurDeath, nullptr);
    EXPECT_FALSE(of(other)->petrified()) << "a death event does not freeze the petrifier";
    // An offscreen death is reported once as the ruridur life event; the repeat adds nothing to
    // birdA's journal.
    Singleton<EventManager>::instance()->emitEvent("birdA", BirdEvents::offscreenDeath, nullptr);
    Singleton<EventManager>::instance()->emitEvent("birdA", BirdEvents::offscreenDeath, nullptr);
    EXPECT_EQ(heardBy("birdA"), (std::vector<std::string>{LifeEvents::ruridur})) << "the second death does nothing";
}

// A shard's hit arrives inside the step: a frozen bird is thawed by the next
// update when its hold has passed, and the request is forgotten otherwise.
TEST_F(RuridurTest, AShardHitThawsAFrozenBirdAtTheNextUpdate)
{
    Node* a = ruridurBird("birdA", {0.0f, 0.0f}, "<Ruridur/>", 1);
    Node* b = ruridurBird("birdB", {10.0f, 0.0f}, "<Ruridur/>", 2);
    until(10.0f);
    // birdB is free, so a shard's hit on it leaves nothing to do.
    Singleton<EventManager>::instance()->emitEvent("birdB", GrabEvents::shardCollision, nullptr);
    until(10.1f);
    EXPECT_TRUE(heardBy("birdB").empty()) << "a hit on a free bird does nothing";

    // Emitting ruridurDeath directly freezes birdA at 10.1, the last time set.
    Singleton<EventManager>::instance()->emitEvent("birdA", BirdEvents::ruridurDeath, nullptr);
    until(10.5f);
    Singleton<EventManager>::instance()->emitEvent("birdA", GrabEvents::shardCollision, nullptr);
    EXPECT_TRUE(of(a)->petrified());
    // Stepping past 11.1, the hold's end, still leaves it frozen, so the early hit was dropped
    // rather than deferred.
    until(10.6f);
    until(11.5f);
    EXPECT_TRUE(of(a)->petrified()) << "a hit inside the hold is forgotten";

    // At 11.5, 1.4 s after the freeze, the hit is accepted but only noted; the state changes at
    // the next update.
    Singleton<EventManager>::instance()->emitEvent("birdA", GrabEvents::shardCollision, nullptr);
    EXPECT_TRUE(of(a)->petrified()) << "not inside the step";
    EXPECT_EQ(body(a)->GetType(), b2_staticBody);
    // One engine tick runs the update that thaws the bird and makes its body dynamic again.
    TestSupport::engineTick();
    EXPECT_FALSE(of(a)->petrified());
    EXPECT_EQ(body(a)->GetType(), b2_dynamicBody);
    (void)b;
}

// The petrifier's burn: a shard or gool burns it for "stunDuration", a burn
// after its revival waits for the hold, and burn(false) burns it for good.
TEST_F(RuridurTest, ThePetrifierBurnsAndComesBack)
{
    Node* icebird = ruridurBird("icebird", {0.0f, 0.0f}, "<Ruridur isPetrifier=\"true\"/>", 4);
    Ruridur* r = of(icebird);
    Node* flame = icebird->getChildByPath("dynamicEffects.fireEffect");
    until(10.0f);
    // While unburnt, the petrifier shows its crystal sprite and hides the flames; a burn swaps the
    // two.
    EXPECT_TRUE(crystal(icebird)->getComponent<SpriteRenderer>()->active()) << "the petrifier shows its ice";
    EXPECT_FALSE(flame->getComponent<SpriteRenderer>()->active());
    Singleton<EventManager>::instance()->emitEvent("icebird", GrabEvents::shardCollision, nullptr);
    EXPECT_TRUE(r->petrified());
    EXPECT_EQ(heardBy("icebird"), (std::vector<std::string>{BirdEvents::killedByShard}));
    EXPECT_TRUE(flame->getComponent<SpriteRenderer>()->active()) << "flames instead of ice";
    EXPECT_FALSE(crystal(icebird)->getComponent<SpriteRenderer>()->active());
    EXPECT_EQ(body(icebird)->GetType(), b2_dynamicBody) << "a burnt petrifier keeps flying";
    // Burnt at 10.0 and still burnt at 14.9, it revives at 15.0, a 5 s burn.
    until(14.9f);
    EXPECT_TRUE(r->petrified());
    until(15.0f);
    EXPECT_FALSE(r->petrified());
    EXPECT_EQ(heardBy("icebird").back(), BirdEvents::revive);
    EXPECT_TRUE(crystal(icebird)->getComponent<SpriteRenderer>()->active());

    // At 15.5, half a second after the revival, a shard's hit is ignored.
    until(15.5f);
    Singleton<EventManager>::instance()->emitEvent("icebird", GrabEvents::shardCollision, nullptr);
    EXPECT_FALSE(r->petrified()) << "within the hold after its revival";
    until(16.0f);
    // At 16.0, one second after the revival, a direct burn(true) takes effect.
    r->burn(true);
    ASSERT_TRUE(r->petrified());
    // burn(false) on an already burnt petrifier drops the pending revive, so even at 30.0 it stays
    // burnt.
    r->burn(false);
    until(30.0f);
    EXPECT_TRUE(r->petrified()) << "burnt for good: the revive is unscheduled";
}

TEST_F(RuridurTest, GoolBurnsThePetrifierAndPushesItBack)
{
    struct Case {
        const char* name;
        glm::vec2 velocity;
        glm::vec2 force;
    };
    // The gool force is the opposite of the flight direction with magnitude 1000: flying at (4, 0)
    // gives (-1000, 0), diving at (0, -2) gives (0, 1000), and at rest the force is zero.
    const Case cases[] = {{"at rest", {0.0f, 0.0f}, {0.0f, 0.0f}}, {"flying right", {4.0f, 0.0f}, {-1000.0f, 0.0f}},
                          {"diving", {0.0f, -2.0f}, {0.0f, 1000.0f}}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "icebird" + std::to_string(++i);
        Node* icebird = ruridurBird(name.c_str(), {100.0f * float(i), 0.0f}, "<Ruridur isPetrifier=\"true\"/>", 4);
        until(10.0f * float(i));
        icebird->getComponent<Box2dBody>()->setVelocity(c.velocity);
        Singleton<EventManager>::instance()->emitEvent(name.c_str(), LifeEvents::goolEnter, nullptr);
        EXPECT_TRUE(of(icebird)->petrified()) << "gool burns it";
        EXPECT_NEAR(of(icebird)->goolForce().x, c.force.x, 1e-2f);
        EXPECT_NEAR(of(icebird)->goolForce().y, c.force.y, 1e-2f);
        // goolStay followed by a tick is where the stored force is applied, lowering the speed, or
        // leaving a resting bird at rest.
        Singleton<EventManager>::instance()->emitEvent(name.c_str(), LifeEvents::goolStay, nullptr);
        tick();
        if (glm::length(c.velocity) > 0.0f)
            EXPECT_LT(glm::length(icebird->getComponent<Box2dBody>()->velocity()), glm::length(c.velocity))
                << "pushed back";
        else
            EXPECT_NEAR(glm::length(icebird->getComponent<Box2dBody>()->velocity()), 0.0f, 1e-6f);
    }
}

TEST_F(RuridurTest, OnlyThePetrifierFliesFaster)
{
    // Both birds get the same impulse of 10 as an extra component, so only Ruridur's handling
    // differs between them.
    Node* icebird = ruridurBird("icebird", {0.0f, 0.0f}, "<Ruridur isPetrifier=\"true\"/>", 4, "<BirdFlyingMovement impulse=\"10\"/>");
    Node* a = ruridurBird("birdA", {10.0f, 0.0f}, "<Ruridur/>", 1, "<BirdFlyingMovement impulse=\"10\"/>");
    float impulse = 0.0f;
    icebird->getPropertyValue("BirdFlyingMovement", "impulse", &impulse);
    // 10 becomes 12 on the petrifier, a factor of 1.2, while the ordinary bird keeps 10.
    EXPECT_NEAR(impulse, 12.0f, 1e-4f);
    a->getPropertyValue("BirdFlyingMovement", "impulse", &impulse);
    EXPECT_NEAR(impulse, 10.0f, 1e-4f);
}

// A bird without a part the component needs is refused at load, named in
// the log, and does nothing.
TEST_F(RuridurTest, ABirdMissingAPartStaysInert)
{
    int i = 0;
    // Each iteration leaves out one of four parts, and each bird sits in its own corner.
    for (const char* part : {"crystal", "dashRadius", "trigger", "camera"}) {
        SCOPED_TRACE(part);
        const std::string name = std::string("bird_") + part;
        // The capture lives inside the loop, so each bird's load message is checked on its own.
        LogCapture log;
        Node* a = ruridurBird(name.c_str(), {100.0f * float(++i), 0.0f}, "<Ruridur/>", 1, "", part);
        EXPECT_FALSE(of(a)->usable());
        EXPECT_TRUE(log.contains(name + ": the bird lacks")) << log.text();
        // A death event on the refused bird neither freezes it nor makes it ruridurable.
        Singleton<EventManager>::instance()->emitEvent(name.c_str(), BirdEvents::ruridurDeath, nullptr);
        EXPECT_FALSE(of(a)->petrified());
        EXPECT_FALSE(of(a)->isRuridurable());
    }
}

// Birds are destroyed mid-level: the petrifier's grab restore and revive
// tasks go with it, and its handlers with them.
TEST_F(RuridurTest, ABirdDestroyedMidRoundLeavesNothingBehind)
{
    Node* icebird = ruridurBird("icebird", {0.0f, 0.0f}, "<Ruridur isPetrifier=\"true\"/>", 4);
    Node* a = ruridurBird("birdA", {10.0f, 0.0f}, "<Ruridur/>", 1);
    until(10.0f);
    flyInto(icebird, a);
    of(icebird)->burn(true);
    // The pointer is only compared with the signal's connections after the node is destroyed,
    // never dereferenced.
    Ruridur* gone = of(icebird);
    EventSignal* gool = Singleton<EventManager>::instance()->getEvent("icebird.onGoolEnter");
    ASSERT_TRUE(gool->isConnected(gone));
    // Before destruction the live tasks include the grab restore from the catch and the revive
    // from the burn.
    const unsigned before = tasks()->liveCount();
    Singleton<NodeManager>::instance()->destroy(icebird, true);
    // The NodeManager update is run before any checks, so the node's removal is complete by then.
    Singleton<NodeManager>::instance()->update();
    EXPECT_LT(tasks()->liveCount(), before) << "the revive and the grab restore go with it";
    gool = Singleton<EventManager>::instance()->getEvent("icebird.onGoolEnter");
    // The event may be gone entirely or still exist without this component on it; either passes.
    EXPECT_TRUE(!gool || !gool->isConnected(gone));
    // 20.0 lies past the grab restore at 13.0 and the revive at 15.0, so either would have come
    // due had it survived.
    until(20.0f); // nothing due on a freed component
    Singleton<EventManager>::instance()->emitEvent("icebird", LifeEvents::goolEnter, nullptr);
    // Reaching this line shows that neither the due time nor the event touched the destroyed
    // component.
    SUCCEED();
}

} // namespace
