// The way back from a death: the respawn's timing and counting, its search
// for a free spot beside the view, its placement, and the spawn points and
// cressets of the campaign; the player logger's statistics.
#include "game/life/LifeFixture.h"
#include "bird/BirdEvents.h"
#include "environment/EnvironmentEvents.h"
#include "fire/Burnable.h"
#include "fire/Cresset.h"
#include "fire/IntervalIgnite.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "grab/Beacon.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "life/PlayerLogger.h"
#include "life/Respawn.h"
#include "life/SpawnPoint.h"
#include "support/EngineTick.h"
#include "wind/WindEvents.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace VRN;
using VarnelGames::Death::Type;
using VarnelGames::PlayableCharacter;
using VarnelGames::Respawn;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace EnvironmentEvents = VarnelGames::EnvironmentEvents;
namespace LifeEvents = VarnelGames::LifeEvents;
namespace WindEvents = VarnelGames::WindEvents;

namespace {

// Tests the respawn cycle through the fixture's time steps and events: its delays by cause of
// death, the deaths it ignores, sudden death, revival, the announced return with its placement and
// velocity, and the free-spot search. SpawnPointTest builds numbered spawn points to test which
// point is current and how jumps wrap; CressetTest covers a bowl's fire and its interval ignition;
// PlayerLoggerTest checks death and beacon statistics; CharacterServicesTest checks what the
// respawn uses of the bird. Table-driven tests call TearDown and SetUp after each case so every
// case starts from an empty scene, the last call leaving one for the test's own TearDown.
class RespawnTest : public LifeFixture {
protected:
    Respawn* respawn() const { return birdNode->getComponent<Respawn>(); }
    glm::vec2 birdPosition() const { return birdNode->getComponent<Box2dBody>()->position(); }
    // The respawn count is read from session stats slot 1.
    uint32_t respawns() const { return session()->stats[1].respawns; }

    // The whole cycle, stepped at 0.01 s from t until the bird is back (or 5 s).
    float untilBack(float t)
    {
        // The loop checks isInGame before each step, so the returned t is one 0.01 s step past the
        // last at(), ready to be used as the next time.
        for (float end = t + 5.0f; t < end && !respawn()->isInGame(); t += 0.01f)
            at(t);
        return t;
    }

    // A static "environment" (or other) ball of radius 1 at the spot.
    Node* wall(glm::vec2 at, const char* category = "environment")
    {
        // The static counter gives unique names, wall1, wall2 and on, across every test that calls
        // this.
        static int walls = 0;
        Node* node = make(("wall" + std::to_string(++walls)).c_str());
        node->setPosition(at);
        addBody(node, b2_staticBody);
        addCircle(node, 1.0f, false, std::string("collisionCategory=\"") + category + "\"");
        build(node);
        loaded(node);
        return node;
    }

    // A node "cameraCenter" with a kinematic body at `at` moving at `velocity`.
    void cameraCenter(glm::vec2 at, glm::vec2 velocity)
    {
        Node* node = make("cameraCenter");
        node->setPosition(at);
        Box2dBody* body = addBody(node, b2_kinematicBody);
        build(node);
        loaded(node);
        // The velocity is set after build and load, once the body is in place.
        body->setVelocity(velocity);
    }

    static glm::vec2 turned(glm::vec2 n, int i)
    {
        // Rotates n counterclockwise by 25 degrees per step: for i = 1, (0, 1) turns to about
        // (-0.423, 0.906). 25 times i first returns to a multiple of 360 at i = 72, so indices 0
        // to 55 give 56 different directions.
        const float phi = glm::radians(25.0f * float(i));
        return {n.x * std::cos(phi) - n.y * std::sin(phi), n.x * std::sin(phi) + n.y * std::cos(phi)};
    }
};

TEST_F(RespawnTest, TheDelayFollowsTheCauseAndAQuickReDeathIsShortAndUncounted)
{
    struct Case {
        const char* what;
        const char* death; // the event on the bird's node
        float sinceReturn; // game seconds after a first return; < 0: none
        float delay;
        uint32_t counted;
    };
    const Case cases[] = {
        {"burnt", BirdEvents::burnDeath, -1.0f, 0.2f, 1},
        {"suicide", BirdEvents::suicideDeath, -1.0f, 0.2f, 1},
        {"off screen", BirdEvents::offscreenDeath, -1.0f, 1.5f, 1},
        {"through health", LifeEvents::energyDeath, -1.0f, 1.5f, 1},
        {"dead state, outside the campaign", BirdEvents::enterDead, -1.0f, 1.5f, 1},
        {"quick re-death", LifeEvents::energyDeath, 1.9f, 0.2f, 1},
        {"not quick", LifeEvents::energyDeath, 2.1f, 1.5f, 2},
        {"off screen: the window grows by the survival time", BirdEvents::offscreenDeath, 4.9f, 0.2f, 1},
        {"off screen, long after", BirdEvents::offscreenDeath, 5.1f, 1.5f, 2},
        {"petrified: the petrifier's to revive", BirdEvents::ruridurDeath, -1.0f, -1.0f, 0},
    };
    for (const Case& c : cases) {
        // Set on every case, because the SetUp that ends the previous case starts from a fresh
        // session.
        session()->isMultiplayer = true;
        bird();
        float t = 10.0f;
        at(t);
        // For a re-death, a first energy death is run through its whole cycle, then time moves on
        // by sinceReturn before the death under test.
        if (c.sinceReturn >= 0.0f) {
            send(LifeEvents::energyDeath);
            t = untilBack(t);
            ASSERT_TRUE(respawn()->isInGame()) << c.what;
            ASSERT_EQ(respawns(), 1u) << c.what;
            at(t += c.sinceReturn);
        }
        send(c.death);
        EXPECT_EQ(respawns(), c.counted) << c.what;
        // A negative delay marks the petrified case: the respawn must not leave the game at all.
        if (c.delay < 0.0f) {
            EXPECT_TRUE(respawn()->isInGame()) << c.what;
        } else {
            EXPECT_TRUE(respawn()->isWaiting()) << c.what;
            // Only the short re-deaths, a first return and a delay under one second, count as
            // recently respawned.
            EXPECT_EQ(respawn()->recentlyRespawned(), c.sinceReturn >= 0.0f && c.delay < 1.0f) << c.what;
            // Waiting is checked 0.01 s before the delay ends and the announcement 0.001 s after
            // it.
            at(t + c.delay - 0.01f);
            EXPECT_TRUE(respawn()->isWaiting()) << c.what;
            at(t + c.delay + 0.001f);
            EXPECT_EQ(respawn()->phase(), Respawn::State::Indicating) << c.what;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RespawnTest, DeathsOutsideTheCycleAndWhileInactiveAreIgnored)
{
    session()->isMultiplayer = true;
    bird();
    listen({LifeEvents::respawnStarted});
    at(10.0f);
    send(LifeEvents::energyDeath);
    send(BirdEvents::burnDeath); // waiting already
    // 1.6 s after the energy death, past its 1.5 s delay, so the cycle is announcing.
    at(11.6f);           // indicating
    send(BirdEvents::suicideDeath);
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::respawnStarted}));
    EXPECT_EQ(respawns(), 1u);
    // The cycle is run to its end before the respawn is switched off.
    untilBack(11.6f);

    journal.clear();
    respawn()->setActive(false);
    send(LifeEvents::energyDeath);
    send(BirdEvents::enterDead);
    send(BirdEvents::suicideDeath);
    EXPECT_TRUE(heard().empty()) << "an inactive respawn leaves these deaths alone";
    send(BirdEvents::burnDeath);
    // A burn still starts a respawn while the respawn is inactive.
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::respawnStarted})) << "but not a burn";
}

TEST_F(RespawnTest, SuddenDeathHurriesThePendingRespawnAndMakesLaterDeathsFinal)
{
    session()->isMultiplayer = true;
    bird();
    listen({LifeEvents::respawnStarted});
    at(10.0f);
    send(LifeEvents::energyDeath);
    // Sudden death arrives 0.5 s into the 1.5 s delay.
    at(10.5f);
    Singleton<EventManager>::instance()->emitEvent(LifeEvents::suddenDeath, nullptr);
    at(10.69f);
    EXPECT_TRUE(respawn()->isWaiting());
    at(10.71f);
    // The announcement comes 0.2 s after sudden death, not at the 11.5 s the energy death alone
    // would give.
    EXPECT_EQ(respawn()->phase(), Respawn::State::Indicating) << "0.2 s after sudden death";
    const float t = untilBack(10.71f);
    // Five seconds after the return is well outside the quick re-death window, yet the second
    // death still starts the cycle, leaves nothing pending and is not counted.
    at(t + 5.0f);
    send(LifeEvents::energyDeath);
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::respawnStarted, LifeEvents::respawnStarted}));
    EXPECT_FALSE(respawn()->respawnPending()) << "the dead stay dead";
    EXPECT_EQ(respawns(), 1u);
}

TEST_F(RespawnTest, ReviveAndCancel)
{
    session()->isMultiplayer = true;
    PlayableCharacter* character = bird();
    listen({BirdEvents::respawnFinished});
    at(10.0f);
    send(LifeEvents::energyDeath);
    // A revive while waiting brings the bird back at once, yet the cycle already started keeps
    // running.
    send(BirdEvents::revive);
    EXPECT_TRUE(respawn()->isInGame()) << "alive at once";
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::respawnFinished}));
    EXPECT_TRUE(respawn()->respawnPending()) << "the pending cycle still runs";
    // Stepping to 12.5 s lets the pending cycle finish, which gives a second respawnFinished.
    for (float t = 10.0f; t < 12.5f; t += 0.05f)
        at(t);
    EXPECT_EQ(heard().size(), 2u);

    at(20.0f);
    send(LifeEvents::energyDeath);
    // Losing after a death keeps the respawn waiting, even ten game seconds later.
    character->onLoose();
    at(30.0f);
    EXPECT_TRUE(respawn()->isWaiting()) << "a player who lost stays out";
}

TEST_F(RespawnTest, TheReturnAnnouncesPlacesAndRecoversTheBird)
{
    session()->isMultiplayer = true;
    // The centre rests at (100, 0) and moves along +y at 10 units per second.
    cameraCenter({100.0f, 0.0f}, {0.0f, 10.0f});
    bird();
    TestSupport::addFromXml<VarnelGames::Grabber>(birdNode, "<Grabber/>");
    listen({LifeEvents::respawnStarted, BirdEvents::respawnFinished, BirdEvents::recover, BirdEvents::revive});
    listen({BirdEvents::indicatingRespawn, LifeEvents::characterRespawn}, true);
    at(10.0f);
    send(BirdEvents::burnDeath);
    // 0.19 s is still before the announcement; at 0.2 s it has come and the torso sprite is
    // hidden.
    at(10.19f);
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::respawnStarted}));
    at(10.2f);
    EXPECT_EQ(heard().back(), BirdEvents::indicatingRespawn) << "0.2 s after a burn";
    EXPECT_FALSE(spriteNamed("torsoSprite")->visible());
    // The return comes 0.5 s after the announcement, at 10.7 s.
    at(10.69f);
    EXPECT_EQ(heard().back(), BirdEvents::indicatingRespawn);
    at(10.7f);
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::respawnStarted, BirdEvents::indicatingRespawn, LifeEvents::characterRespawn,
                                                 BirdEvents::respawnFinished, BirdEvents::recover}))
        << "no revive on return: that is the petrifier's";
    EXPECT_TRUE(spriteNamed("torsoSprite")->visible());
    EXPECT_TRUE(respawn()->isInGame());
    // Behind the centre means opposite its +y velocity: (100, 0) minus 20 along y gives (100,
    // -20).
    EXPECT_NEAR(glm::distance(birdPosition(), glm::vec2(100.0f, -20.0f)), 0.0f, 0.2f)
        << "20 units behind the moving centre";
    Box2dBody* body = birdNode->getComponent<Box2dBody>();
    // 80 % of the centre's speed of 10 is 8, and an angle of 90 degrees faces along +y.
    EXPECT_NEAR(body->velocity().y, 8.0f, 1e-3f) << "80 % of the centre's speed";
    EXPECT_NEAR(body->body()->GetAngle(), glm::radians(90.0f), 1e-4f) << "heading along it";
    EXPECT_NEAR(birdNode->getComponent<VarnelGames::Pilot>()->direction().y, 1.0f, 1e-5f);
}

TEST_F(RespawnTest, ABirdHoldingSomethingLetsGoWhenItComesBack)
{
    session()->isMultiplayer = true;
    cameraCenter({0.0f, 0.0f}, {5.0f, 0.0f});
    bird();
    // The grab parts the bird's template gives it: joint, anchor, grabber.
    std::vector<Component*> added;
    added.push_back(TestSupport::addFromXml<Box2dRevoluteJoint>(birdNode, "<Box2dRevoluteJoint name=\"grabberJoint\"/>"));
    make("grabAnchor", birdNode)->setPosition({0.0f, -0.5f});
    auto* grabber = TestSupport::addFromXml<VarnelGames::Grabber>(birdNode, "<Grabber/>");
    added.push_back(grabber);
    // The grab parts are added after bird() has built the bird, so their init stages are run by
    // hand, each stage for all of them before the next.
    for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
        for (Component* component : added)
            component->init(nullptr, stage);
    Node* thing = make("thing");
    thing->setPosition({0.0f, -1.0f});
    addBody(thing);
    addCircle(thing, 0.25f, false, "density=\"1\"");
    auto* grabable = TestSupport::addFromXml<VarnelGames::Grabable>(thing, "<Grabable/>");
    build(thing);
    loaded(thing);
    // The grab point is one unit below the bird, where the thing lies.
    grabber->grabTarget(grabable, birdPosition() + glm::vec2(0.0f, -1.0f), true);
    ASSERT_TRUE(grabber->hasTarget());

    at(10.0f);
    send(BirdEvents::suicideDeath);
    untilBack(10.0f);
    EXPECT_TRUE(respawn()->isInGame());
    EXPECT_FALSE(grabber->hasTarget()) << "let go on the return";
    EXPECT_EQ(grabable->holder(), nullptr);
}

TEST_F(RespawnTest, TheSearchTakesTheFirstDirectionNoEnvironmentBlocks)
{
    const glm::vec2 centre(50.0f, 30.0f);
    const glm::vec2 n(0.0f, 1.0f);
    struct Case {
        const char* what;
        int blocked;
        const char* category;
        int expected; // direction index; -1: the centre
    };
    const Case cases[] = {
        {"free", 0, "environment", 0},
        {"first blocked", 1, "environment", 1},
        {"first seven blocked", 7, "environment", 7},
        {"all 56 blocked", 56, "environment", -1},
        {"other categories never block", 5, "player", 0},
    };
    for (const Case& c : cases) {
        bird();
        // Each wall sits 30 units out along the reverse of direction i; the expected spot is 20
        // units out along the first direction left free.
        for (int i = 0; i < c.blocked; ++i)
            wall(centre - turned(n, i) * 30.0f, c.category);
        // The velocity n times 3 is passed as the motion; its reverse is direction 0.
        const glm::vec2 spot = respawn()->searchSpot(centre, n * 3.0f);
        // With all 56 directions blocked the search falls back to the centre itself.
        const glm::vec2 expected = c.expected < 0 ? centre : centre - turned(n, c.expected) * 20.0f;
        EXPECT_NEAR(glm::distance(spot, expected), 0.0f, 1e-3f) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(RespawnTest, ACentreAtRestLeadsFromTheBirdAndNoMotionFacesRight)
{
    struct Case {
        const char* what;
        glm::vec2 bird;
        glm::vec2 spot;
        glm::vec2 velocity;
    };
    // A resting centre gives no motion, so the side the bird is on decides: at x 0 the spot is 80
    // and the velocity +x, at the centre itself +x is taken, and at 130 the spot is 120 with a -x
    // velocity.
    const Case cases[] = {
        // Held at the spot while announced, the bird leaves 20 units off.
        {"bird left of a resting centre", {0.0f, 0.0f}, {80.0f, 0.0f}, {0.016f, 0.0f}},
        {"bird on the centre: +x", {100.0f, 0.0f}, {80.0f, 0.0f}, {0.016f, 0.0f}},
        {"bird right of it", {130.0f, 0.0f}, {120.0f, 0.0f}, {-0.016f, 0.0f}},
    };
    for (const Case& c : cases) {
        session()->isMultiplayer = true;
        cameraCenter({100.0f, 0.0f}, {0.0f, 0.0f});
        bird("characterID=\"1\" playerID=\"0\"", "<IndicatePosition indicatorNodeName=\"indicator\"/><Respawn/>",
             c.bird);
        at(10.0f);
        send(BirdEvents::suicideDeath);
        // The resting offset is taken when the phase begins: the bird is
        // still where it died.
        at(10.2f);
        // The bird is put back where the case says after the phase has begun, and one engine tick
        // applies it before the return is awaited.
        birdNode->getComponent<Box2dBody>()->setPosition(c.bird);
        TestSupport::engineTick();
        untilBack(10.2f);
        Box2dBody* body = birdNode->getComponent<Box2dBody>();
        EXPECT_NEAR(glm::distance(birdPosition(), c.spot), 0.0f, 1e-2f) << c.what;
        // The cosine of the angle must show the bird facing along the sign of the expected
        // velocity.
        EXPECT_NEAR(std::cos(body->body()->GetAngle()), c.velocity.x > 0.0f ? 1.0f : -1.0f, 1e-4f) << c.what;
        EXPECT_TRUE(std::isfinite(body->body()->GetAngle())) << c.what;
        EXPECT_LT(glm::distance(body->velocity(), c.velocity), 1e-4f) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(RespawnTest, InTheCampaignTheBirdReturnsToItsStartAtRest)
{
    Node* first = make("spawn1");
    first->setPosition({40.0f, 10.0f});
    // Not a match, so this is campaign play; the spawn point sits at (40, 10) on a Burnable.
    TestSupport::addFromXml<VarnelGames::Burnable>(first, "<Burnable burningDuration=\"0\"/>");
    TestSupport::addFromXml<VarnelGames::SpawnPoint>(first, "<SpawnPoint/>");
    build(first);
    loaded(first);
    bird();
    birdNode->getComponent<Box2dBody>()->setVelocity({5.0f, 5.0f});
    at(10.0f);
    send(BirdEvents::suicideDeath);
    untilBack(10.0f);
    EXPECT_NEAR(glm::distance(birdPosition(), glm::vec2(40.0f, 35.0f)), 0.0f, 1e-3f)
        << "no start node: the current spawn point, raised by 25";
    EXPECT_NEAR(glm::length(birdNode->getComponent<Box2dBody>()->velocity()), 0.0f, 1e-5f);
    EXPECT_NEAR(birdNode->getComponent<Box2dBody>()->body()->GetAngle(), 0.0f, 1e-6f) << "at rest, facing +x";

    // A start-position node needs only a name and a position; from the next return on it wins over
    // the spawn point.
    Node* start = make("player1startPosition");
    start->setPosition({-7.0f, 3.0f});
    at(20.0f);
    send(BirdEvents::suicideDeath);
    untilBack(20.0f);
    EXPECT_NEAR(glm::distance(birdPosition(), glm::vec2(-7.0f, 3.0f)), 0.0f, 1e-3f);
}

TEST_F(RespawnTest, ARuridurBurnDeathWaitsAndShowsNothing)
{
    // With the petrify mode on the respawn is inactive after bird() and stays so when switched on.
    session()->ruridurMode = true;
    bird();
    EXPECT_FALSE(respawn()->active()) << "switched off in the petrify mode";
    respawn()->setActive(true);
    EXPECT_FALSE(respawn()->active()) << "and it stays off";
    at(10.0f);
    send(BirdEvents::burnDeath);
    EXPECT_TRUE(respawn()->isWaiting());
    for (float t = 10.0f; t < 13.0f; t += 0.05f)
        at(t);
    EXPECT_TRUE(respawn()->isWaiting()) << "no further than waiting: the petrifier revives";
    send(BirdEvents::revive);
    EXPECT_TRUE(respawn()->isInGame());
}

// ---- Spawn points ---------------------------------------------------------

class SpawnPointTest : public LifeFixture {
protected:
    // Spawn points "spawnN" 20 apart, each on a Burnable; "start" marks some.
    void spawnPoints(int n, std::initializer_list<int> starts = {}, const char* cresset = "")
    {
        // Points "spawn1" to "spawnN" at x = 20·i on the axis, each on a Burnable lit for 0 s.
        for (int i = 1; i <= n; ++i) {
            Node* node = make(("spawn" + std::to_string(i)).c_str());
            node->setPosition({20.0f * float(i), 0.0f});
            TestSupport::addFromXml<VarnelGames::Burnable>(node, "<Burnable burningDuration=\"0\"/>");
            if (*cresset)
                TestSupport::addFromXml<VarnelGames::Cresset>(node, cresset);
            const bool start = std::find(starts.begin(), starts.end(), i) != starts.end();
            TestSupport::addFromXml<VarnelGames::SpawnPoint>(
                node, start ? "<SpawnPoint isStartPoint=\"true\"/>" : "<SpawnPoint/>");
            nodes.push_back(node);
        }
        // Every node is built before any is loaded.
        for (Node* node : nodes)
            build(node);
        for (Node* node : nodes)
            loaded(node);
    }
    static std::string current()
    {
        Node* node = VarnelGames::SpawnPoint::actual();
        // "none" when no spawn point is current, so comparisons need no null check.
        return node ? node->givenName() : "none";
    }
    // Indices are 1-based, matching the node names.
    bool burning(int i) const { return nodes[size_t(i - 1)]->getComponent<VarnelGames::Burnable>()->isBurning(); }
    void light(int i) { nodes[size_t(i - 1)]->getComponent<VarnelGames::Burnable>()->setBurning(true); }
    void putOut(int i) { nodes[size_t(i - 1)]->getComponent<VarnelGames::Burnable>()->setBurning(false); }

    std::vector<Node*> nodes;
};

TEST_F(SpawnPointTest, TheFireMakesASpawnPointCurrentOncePerLevel)
{
    struct Case {
        const char* what;
        std::initializer_list<int> starts;
        std::vector<int> lit; // lit, in order, after the load
        const char* current;
        std::vector<bool> burning;
    };
    const Case cases[] = {
        {"no start point: the first", {}, {}, "spawn1", {true, false, false}},
        {"two start points: both burn, the second is current", {1, 3}, {}, "spawn3", {true, false, true}},
        {"lighting A then B makes B current", {}, {2, 3}, "spawn3", {true, true, true}},
        {"A again does nothing", {}, {2, 3, -2, 2}, "spawn3", {true, true, true}},
    };
    for (const Case& c : cases) {
        spawnPoints(3, c.starts);
        for (int i : c.lit) {
            // A negative number in `lit` puts that point's fire out instead of lighting it.
            if (i < 0)
                putOut(-i);
            else
                light(i);
        }
        EXPECT_EQ(current(), c.current) << c.what;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(burning(i), c.burning[size_t(i - 1)]) << c.what << " " << i;
        // The pointers belong to the scene about to be torn down, so they are dropped before it
        // goes.
        nodes.clear();
        TearDown();
        SetUp();
    }
}

TEST_F(SpawnPointTest, JumpsWrapBothWaysAndEachPointLeavesOnlyItself)
{
    // With no spawn points a jump returns nullptr.
    EXPECT_EQ(VarnelGames::SpawnPoint::jumpToNext(), nullptr) << "none: nothing";
    spawnPoints(3);
    struct Step {
        bool next;
        const char* current;
    };
    // From spawn1, previous wraps to spawn3; four nexts then go 1, 2, 3 and wrap back to 1.
    const Step steps[] = {{false, "spawn3"}, {true, "spawn1"}, {true, "spawn2"}, {true, "spawn3"}, {true, "spawn1"}};
    for (const Step& s : steps) {
        Node* node = s.next ? VarnelGames::SpawnPoint::jumpToNext() : VarnelGames::SpawnPoint::jumpToPrevious();
        EXPECT_EQ(current(), s.current);
        EXPECT_EQ(node, VarnelGames::SpawnPoint::actual());
    }
    // A point taken down mid-level leaves the others listed.
    nodes[1]->removeComponent("SpawnPoint");
    EXPECT_EQ(VarnelGames::SpawnPoint::count(), 2u);
    EXPECT_EQ(current(), "spawn1");
    VarnelGames::SpawnPoint::jumpToNext();
    EXPECT_EQ(current(), "spawn3");
    // Removing the current point leaves none current; a jump back then finds spawn1.
    nodes[2]->removeComponent("SpawnPoint");
    EXPECT_EQ(current(), "none");
    Node* last = VarnelGames::SpawnPoint::jumpToPrevious();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last->givenName()), "spawn1");
    clearScene(); // the level unloads
    EXPECT_EQ(VarnelGames::SpawnPoint::actual(), nullptr);
    EXPECT_EQ(VarnelGames::SpawnPoint::count(), 0u);
}

TEST_F(SpawnPointTest, AMatchsCressetsTakeTheirSpawnPointsAwayAndTheOthersStay)
{
    session()->isMultiplayer = true;
    // In a match both points stand on cressets; the plain point is added afterwards.
    spawnPoints(2, {}, "<Cresset/>");
    Node* plain = make("plainSpawn");
    TestSupport::addFromXml<VarnelGames::Burnable>(plain, "<Burnable/>");
    TestSupport::addFromXml<VarnelGames::SpawnPoint>(plain, "<SpawnPoint/>");
    build(plain);
    loaded(plain);
    EXPECT_EQ(current(), "plainSpawn") << "the cressets' points never count";
    EXPECT_FALSE(burning(1));
    EXPECT_FALSE(burning(2));
    // By 0.1 s the cressets' spawn points are removed and only the plain one is counted.
    at(0.1f);
    EXPECT_EQ(nodes[0]->getComponent<VarnelGames::SpawnPoint>(), nullptr) << "removed";
    EXPECT_EQ(VarnelGames::SpawnPoint::count(), 1u);
    EXPECT_EQ(current(), "plainSpawn");
}

// ---- Cressets and interval ignition ---------------------------------------

class CressetTest : public LifeFixture {
protected:
    // By default the fire burns for 8 s, and the interval igniter is added only when given.
    Node* cresset(const std::string& igniter, const std::string& burnable = "<Burnable burningDuration=\"8\"/>",
                  const std::string& torch = "<Cresset/>")
    {
        Node* node = make("cresset");
        addBody(node, b2_staticBody);
        TestSupport::addFromXml<VarnelGames::Burnable>(node, burnable.c_str());
        TestSupport::addFromXml<VarnelGames::Cresset>(node, torch.c_str());
        if (!igniter.empty())
            TestSupport::addFromXml<VarnelGames::IntervalIgnite>(node, igniter.c_str());
        build(node);
        loaded(node);
        return node;
    }
    static VarnelGames::Burnable* burnableOf(Node* node) { return node->getComponent<VarnelGames::Burnable>(); }
    static VarnelGames::Cresset* cressetOf(Node* node) { return node->getComponent<VarnelGames::Cresset>(); }
};

TEST_F(CressetTest, TheBowlFollowsItsFireAndIsRelitOnItsIntervals)
{
    struct Case {
        const char* what;
        bool match;
        const char* igniter;
        bool burningAtStart;
        float firstLitBy;  // the cresset burns by this time; < 0: not lit by itself
        float relitWithin; // after the 8 s burn-out; 0: at once
    };
    const Case cases[] = {
        {"campaign: out until lit, relit 0.1 s after each burn-out",
         false, "<IntervalIgnite timeTillIgnitionRange=\"1 2\"/>", false, -1.0f, 0.1f},
        {"match: lit between 5 and 15 s, again 10 to 20 s after going out", true,
         "<IntervalIgnite timeTillIgnitionRange=\"5 15\" timeTillReignitionRange=\"10 20\"/>", false, 15.0f, 20.0f},
        {"a (0, 0) range relights at once", true,
         "<IntervalIgnite timeTillIgnitionRange=\"0 0\" timeTillReignitionRange=\"0 0\"/>", true, 0.0f, 0.0f},
        {"igniteAtStartup false: only other fire lights it", true,
         "<IntervalIgnite igniteAtStartup=\"false\" timeTillReignitionRange=\"0 5\"/>", false, -1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        session()->isMultiplayer = c.match;
        Node* node = cresset(c.igniter);
        auto* igniter = node->getComponent<VarnelGames::IntervalIgnite>();
        EXPECT_EQ(cressetOf(node)->isBurning(), c.burningAtStart) << c.what;
        float t = 0.0f;
        // A positive firstLitBy is polled every 0.05 s; the bowl must not light before 5 s.
        if (c.firstLitBy > 0.0f) {
            for (; t < c.firstLitBy + 0.01f && !cressetOf(node)->isBurning(); t += 0.05f)
                at(t);
            EXPECT_TRUE(cressetOf(node)->isBurning()) << c.what;
            EXPECT_GE(t, 5.0f) << c.what;
        } else if (!c.burningAtStart) {
            for (; t < 20.0f; t += 0.5f)
                at(t);
            EXPECT_FALSE(cressetOf(node)->isBurning()) << c.what;
            burnableOf(node)->burn(nullptr);
            EXPECT_TRUE(cressetOf(node)->isBurning()) << c.what << ": lit by other fire";
        }
        // A relight of 0 s means putting the fire out relights it inside the same call.
        if (c.relitWithin == 0.0f) {
            burnableOf(node)->setBurning(false);
            EXPECT_TRUE(burnableOf(node)->isBurning()) << c.what << ": inside its own extinction";
        } else {
            const float lit = t;
            // Just after the 8 s burn the bowl is out with an ignition pending, then it is polled
            // every 0.01 s until it relights within relitWithin.
            at(t = lit + 8.01f);
            EXPECT_FALSE(cressetOf(node)->isBurning()) << c.what << ": out after its burn";
            EXPECT_TRUE(igniter->ignitionPending()) << c.what;
            for (; t < lit + 8.01f + c.relitWithin + 0.01f && !cressetOf(node)->isBurning(); t += 0.01f)
                at(t);
            EXPECT_TRUE(cressetOf(node)->isBurning()) << c.what << ": relit";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(CressetTest, ACressetLitByItsDefinitionStartsOutAndSaysSo)
{
    for (bool match : {false, true}) {
        session()->isMultiplayer = match;
        std::vector<std::string> stops;
        EventLog log;
        log.listen("cresset.onFireStart", &stops);
        log.listen("cresset.onFireStop", &stops);
        Node* node = cresset("", "<Burnable/>", "<Cresset isBurning=\"true\"/>");
        // A bowl defined as burning ends up out, and both its start and its stop are heard.
        EXPECT_FALSE(cressetOf(node)->isBurning()) << match;
        EXPECT_FALSE(burnableOf(node)->isBurning()) << match;
        // The definition's flame and its reset both reach their listeners.
        EXPECT_EQ(stops, (std::vector<std::string>{"cresset.onFireStart", "cresset.onFireStop"})) << match;
        TearDown();
        SetUp();
    }
}

TEST_F(CressetTest, InAMatchTheBowlGoesOutOnceItHasSetSomethingAlight)
{
    for (bool match : {false, true}) {
        session()->isMultiplayer = match;
        Node* node = cresset("<IntervalIgnite igniteAtStartup=\"false\" timeTillReignitionRange=\"10 20\"/>");
        burnableOf(node)->setBurning(true);
        Node* victim = make("victim");
        TestSupport::addFromXml<VarnelGames::Burnable>(victim, "<Burnable isBurning=\"true\"/>");
        build(victim);
        loaded(victim);
        // The victim already burns; in a match the bowl still goes out, and outside a match it
        // keeps burning.
        cressetOf(node)->objectInFire(victim);
        EXPECT_EQ(cressetOf(node)->isBurning(), !match) << "even a burning visitor takes the fire, in a match";
        Node* stone = make("stone");
        cressetOf(node)->objectInFire(stone);
        TearDown();
        SetUp();
    }
}

// ---- Player logger ----------------------------------------------------------

class PlayerLoggerTest : public LifeFixture {};

TEST_F(PlayerLoggerTest, DeathsCountOnceByKindAndBeaconEventsOnlyForItsHolder)
{
    session()->isMultiplayer = true;
    Node* beacon = make("beacon");
    auto* theBeacon = TestSupport::addFromXml<VarnelGames::Beacon>(beacon, "<Beacon/>");
    build(beacon);
    // The bird at (3, 4) with characterID 1 is counted in stats slot 1.
    bird("characterID=\"1\" playerID=\"0\"", "<PlayerLogger/>", {3.0f, 4.0f});
    PlayableCharacter* character = birdNode->getComponent<PlayableCharacter>();
    auto& stats = session()->stats[1];

    // A burn and an off-screen death each count once; a suicide adds nothing.
    character->kill(Type::Burn);
    EXPECT_EQ(stats.deaths, 1u);
    character->kill(Type::Offscreen);
    EXPECT_EQ(stats.deaths, 2u);
    character->kill(Type::Suicide);
    EXPECT_EQ(stats.deaths, 2u) << "a suicide is no statistic";

    auto emit = [](const char* name) { Singleton<EventManager>::instance()->emitEvent(name, nullptr); };
    // Before anyone holds the beacon, its events count no snatch and no fire.
    emit(WindEvents::beaconAttach);
    emit(LifeEvents::beaconIgnition);
    EXPECT_EQ(stats.snatches + stats.fires, 0u) << "held by nobody";
    theBeacon->onGrab(birdNode);
    // The ignition comes at 5 s and the extinction at 7.5 s; only a non-negative fire duration is
    // required.
    at(5.0f);
    emit(WindEvents::beaconAttach);
    emit(LifeEvents::beaconIgnition);
    at(7.5f);
    emit(LifeEvents::beaconExtinction);
    emit(WindEvents::beaconDetach);
    EXPECT_EQ(stats.snatches, 1u);
    EXPECT_EQ(stats.fires, 1u);
    EXPECT_GE(stats.fireDuration, 0.0);
    EXPECT_EQ(stats.detaches, 1u);
}

} // namespace

namespace {

// What the respawn relies on of the player's bird: fire kills it and puts
// its own fire out at once, and its effects switch by name.
class CharacterServicesTest : public LifeFixture {};

TEST_F(CharacterServicesTest, FireKillsTheBirdAndPutsItsOwnFireOutWithinTheIgnition)
{
    // The bird carries its own Burnable and Respawn.
    bird("characterID=\"1\" playerID=\"0\"", "<Burnable/><Respawn/>");
    listen({BirdEvents::ignition, EnvironmentEvents::extinction, BirdEvents::burnDeath, BirdEvents::death, LifeEvents::respawnStarted});
    auto* burnable = birdNode->getComponent<VarnelGames::Burnable>();
    burnable->burn(nullptr);
    EXPECT_FALSE(burnable->isBurning()) << "put out inside its own ignition";
    // The respawn starts before the bird's general death event.
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::ignition, EnvironmentEvents::extinction, BirdEvents::burnDeath, LifeEvents::respawnStarted,
                                                 BirdEvents::death}));
    EXPECT_TRUE(birdNode->getComponent<PlayableCharacter>()->isDead());
    burnable->burn(nullptr);
    // A second burn adds only its ignition, six events in all.
    EXPECT_EQ(heard().size(), 6u) << "a dead bird lit again is not killed again";
    EXPECT_EQ(heard().back(), BirdEvents::ignition);
}

TEST_F(CharacterServicesTest, EffectsSwitchByNameUnderDynamicEffects)
{
    PlayableCharacter* character = bird();
    Node* effects = make("dynamicEffects", birdNode);
    auto effect = [&](const char* name, Node* parent) {
        Node* node = make(name, parent);
        auto* system = TestSupport::addFromXml<ParticleSystem>(node, "<ParticleSystem enabled=\"false\" "
                                                                     "needsCamera=\"false\"/>");
        auto* look = sprite(node, "look");
        look->setActive(false);
        return std::make_pair(system, look);
    };
    auto sparkle = effect("sparkle", effects);
    // "deep" is nested under "inner" beneath "sparkle", to show that descendants switch with it.
    auto deep = effect("deep", make("inner", effects->getChildBySymbol(Symbolize("sparkle"), false)));
    auto crown = effect("crown", effects);
    character->showEffects("sparkle", true);
    EXPECT_TRUE(sparkle.first->enabled());
    EXPECT_TRUE(sparkle.second->active());
    EXPECT_TRUE(deep.first->enabled()) << "descendants too";
    EXPECT_FALSE(crown.first->enabled()) << "only the one named";
    // A name with no matching child changes nothing.
    character->showEffects("none", true); // no such child: nothing
    EXPECT_FALSE(crown.first->enabled());
    // A null name with false switched off the shown effect and its descendant.
    character->showEffects(nullptr, false);
    EXPECT_FALSE(sparkle.first->enabled());
    EXPECT_FALSE(deep.second->active());
}

} // namespace
