// The flying creatures' characters on small scenes configured from XML:
// wandering, fleeing and teasing, and the keep-away flock's formation,
// passes and hunt.
#include "components/box2d/GridFixture.h"

#include "bird/PlayableCharacter.h"
#include "bird/Pilot.h"
#include "components/logic/TriggerEvents.h"
#include "creatures/CreatureEvents.h"
#include "creatures/bird/RandomFlight.h"
#include "creatures/HoeschnController.h"
#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "components/logic/Trigger.h"
#include "core/EventManager.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/Flee.h"
#include "creatures/bird/RiderAttacker.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/TargetGrabber.h"
#include "grab/GrabEvents.h"
#include "grab/Grabber.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"
#include "support/EngineTick.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

// The convention's draw: a fraction of the generator's range.
double fraction()
{
    // Each call consumes exactly one std::rand() value. A test that reseeds with std::srand and
    // then calls fraction and drawn in the same order as the component under test reproduces that
    // component's draws exactly.
    return static_cast<double>(std::rand()) / 2147483647.0;
}

// Maps one fraction onto [low, high], doing the arithmetic in double before narrowing. For
// example, low 5, high 20 and a fraction of 0.5 give 12.5. When low equals high the result is low,
// but one rand() value is still consumed, which keeps later draws aligned.
float drawn(float low, float high)
{
    return static_cast<float>(low + (static_cast<double>(high) - low) * fraction());
}

glm::vec2 turned(glm::vec2 v, double degrees)
{
    // Degrees to radians. The rotation is counterclockwise for positive angles. For example, (40,
    // 0) turned by -80 gives about (6.95, -39.39).
    const double a = degrees * 0.017453292519943295;
    return glm::vec2(static_cast<float>(std::cos(a) * v.x - std::sin(a) * v.y),
                     static_cast<float>(std::sin(a) * v.x + std::cos(a) * v.y));
}

// Single stages on purpose in this file: the wanderer's, the flee's and the
// keep-away controller's decisions on exact distances, angles and draws are
// read before a step moves the creatures or their flights steer anew.
class CharacterScene : public GridFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        // The collision categories are configured before physics loads its configuration. This way
        // the creature and player names in the fixture strings below exist when the configuration
        // is read.
        GridFixture::SetUp();
        configure(R"(<config><collisionCategories><creature value="3"/><player value="4"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        camera->setWorldFrame(glm::vec4(-100.0f, -100.0f, 200.0f, 200.0f));
        // The task manager runs on this test clock from here on. TearDown stops it before the grid
        // fixture goes away, so no scheduled task outlives the scene.
        startTaskClock(tasks(), 64);
    }
    void TearDown() override
    {
        stopTaskClock(tasks());
        GridFixture::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    // creature and marker only build and load their nodes. Anything a component does at the start
    // stage happens only once this is called.
    static void started(Node* node) { node->callInit(nullptr, INIT_LEVEL_STARTED); }

    void makeGrid()
    {
        // A collision grid with cells of size 2 and an AStar on one node. Fleeing calls this in
        // its SetUp so that each daw's Pathfinder has a grid to search.
        Node* node = make("collisionGrid");
        TestSupport::addFromXml<CollisionGrid>(node, "<CollisionGrid cellSize=\"2\"/>");
        TestSupport::addFromXml<AStar>(node, "<AStar/>");
        build(node);
        loaded(node);
    }

    // A flying body without gravity, with the components given as XML
    // elements in their template order (type name first).
    Node* creature(const char* name, glm::vec2 at, const std::vector<std::string>& xml)
    {
        Node* node = make(name);
        node->setPosition(at);
        // The Pilot comes first, then the body and box, then the given elements in order. The
        // order of the vector is the order in which the components are added.
        TestSupport::addFromXml<Pilot>(node, "<Pilot/>");
        // Zero gravity, so the body does not fall when a tick steps the world.
        addBody(node)->body()->SetGravityScale(0.0f);
        addBox(node, glm::vec2(0.5f), "collisionCategory=\"creature\" collisionMask=\"environment\"");
        for (const std::string& element : xml)
            addByName(node, element);
        build(node);
        loaded(node);
        return node;
    }

    void addByName(Node* node, const std::string& element)
    {
        // The type is the text between '<' and the first space or slash. For "<Flee foeName=...>"
        // the space is at index 5, so the length is 4 and the type is "Flee". For "<Dweller/>" the
        // slash at index 8 gives "Dweller".
        const std::string type = element.substr(1, element.find_first_of(" /") - 1);
        // An unknown type records a non-fatal failure and adds nothing, so the node is still built
        // without it.
        if (type == "CreatureBrain")
            addXml<CreatureBrain>(node, element.c_str());
        else if (type == "Dweller")
            addXml<Dweller>(node, element.c_str());
        else if (type == "FlyToPosition")
            TestSupport::addFromXml<FlyToPosition>(node, element.c_str());
        else if (type == "Pathfinder")
            TestSupport::addFromXml<Pathfinder>(node, element.c_str());
        else if (type == "CatchTarget")
            addXml<CatchTarget>(node, element.c_str());
        else if (type == "TargetGrabber")
            addXml<TargetGrabber>(node, element.c_str());
        else if (type == "Grabber")
            TestSupport::addFromXml<Grabber>(node, element.c_str());
        else if (type == "Flee")
            addXml<Flee>(node, element.c_str());
        else if (type == "RandomFlight")
            addXml<RandomFlight>(node, element.c_str());
        else
            ADD_FAILURE() << "no such type in this scene: " << type;
    }

    // A plain node that only marks a place.
    Node* marker(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_staticBody);
        // A static sensor in the player category that sees only creatures. The same helper makes
        // the meadow trigger area, the flee's foe and the hoopoe.
        addBox(node, glm::vec2(0.5f), "sensor=\"true\" collisionCategory=\"player\" collisionMask=\"creature\"");
        build(node);
        loaded(node);
        return node;
    }

    static FlyToPosition* flight(Node* node) { return node->getComponent<FlyToPosition>(); }
    static Box2dFixture* fixtureOf(Node* node) { return node->getComponent<Box2dFixture>(); }

    // Both clocks are set to the same absolute time, not a delta, and the task manager gets one
    // update pass. Tasks due by that time run then. For example, the keep-time check runs nothing
    // at keep - 0.01 and runs the redraw at keep + 0.001.
    void runTasksAt(float time)
    {
        TaskClock::clock() = time;
        GridFixture::clock.now = time;
        tasks()->update();
    }
};

// --- Random flight ---

class Wandering : public CharacterScene {
protected:
    // Only a FlyToPosition and the given RandomFlight. No start stage is called here, so no target
    // is drawn until the test calls started or newTarget.
    Node* wanderer(const std::string& randomFlight, glm::vec2 at = glm::vec2(0.0f))
    {
        Node* node = creature("wanderer", at, {"<FlyToPosition/>", randomFlight});
        return node;
    }
    static RandomFlight* wander(Node* node) { return node->getComponent<RandomFlight>(); }
};

TEST_F(Wandering, TargetsAreDrawnFromTheWorldAxisAtTheirDistance)
{
    // angleLow and angleHigh are the range that the test's own angle draw uses. Equal bounds pin
    // the angle whatever the seed.
    struct Case {
        const char* what;
        const char* xml;
        float angleLow, angleHigh;
    };
    const Case cases[] = {
        {"defaults: within 90 degrees of +x", "<RandomFlight/>", -90.0f, 90.0f},
        {"(90, 90): straight up", "<RandomFlight curveAngleRange=\"90 90\"/>", 90.0f, 90.0f},
        {"(180, 180): toward -x", "<RandomFlight curveAngleRange=\"180 180\"/>", 180.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec2 at(3.0f, -2.0f);
        Node* node = wanderer(c.xml, at);
        // Eight seeds per case, so a match cannot be the luck of one draw.
        for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            std::srand(seed);
            const float angle = drawn(c.angleLow, c.angleHigh);
            const float distance = drawn(5.0f, 20.0f);
            // After the reseed, newTarget consumes the same values as the two draws above, angle
            // first and then distance. This pins both the order of the draws and the 5 to 20
            // range.
            std::srand(seed);
            wander(node)->newTarget();
            const glm::vec2 offset = flight(node)->target() - at;
            // The drawn angle in radians. The offset is measured from the node's position along
            // the world axis, so angle 90 with distance 12 gives (0, 12).
            const float a = static_cast<float>(angle * 0.017453292);
            EXPECT_NEAR(offset.x, distance * std::cos(a), 1e-3f);
            EXPECT_NEAR(offset.y, distance * std::sin(a), 1e-3f);
            EXPECT_GE(glm::length(offset), 5.0f - 1e-3f);
            EXPECT_LE(glm::length(offset), 20.0f + 1e-3f);
            // Drawing a target also schedules the keep-time task that will replace it.
            EXPECT_TRUE(tasks()->isPending(wander(node)->keepTimeTask()));
        }
        // Destroyed so that the next case can build a fresh node under the same name.
        Singleton<NodeManager>::instance()->destroy(node, false);
    }
}

TEST_F(Wandering, TheKeepTimeIsTheThirdDrawAndANewTargetFollowsIt)
{
    Node* node = wanderer("<RandomFlight/>");
    std::srand(11);
    // These two calls skip the angle and distance draws. The third draw, scaled to 0.3 to 2.0, is
    // then the keep time the component draws after its first target.
    fraction();
    fraction();
    const float keep = drawn(0.3f, 2.0f);
    std::srand(11);
    // The start stage draws the first target and schedules its replacement after the keep time.
    started(node);
    const glm::vec2 first = flight(node)->target();
    // Just before the keep time nothing is redrawn. 0.001 after it, the task has run.
    runTasksAt(keep - 0.01f);
    EXPECT_EQ(flight(node)->target(), first);
    runTasksAt(keep + 0.001f);
    EXPECT_NE(flight(node)->target(), first) << "a fresh target once the keep time is over";
}

TEST_F(Wandering, ArrivalIsStrictlyCloserThanFive)
{
    Node* node = wanderer("<RandomFlight/>");
    for (float distance : {4.99f, 5.0f}) {
        SCOPED_TRACE(distance);
        // Reactivated on each pass, because an arrival switches the wanderer off.
        wander(node)->setActive(true);
        flight(node)->setTarget(glm::vec2(1.0f, 1.0f));
        const glm::vec2 before = flight(node)->target();
        // 4.99 counts as arrived and 5.0 does not. An arrival draws a new target and leaves the
        // wanderer inactive.
        flight(node)->setDistanceToSteeringPoint(distance);
        wander(node)->update(UPDATE_4);
        const bool arrived = distance < 5.0f;
        EXPECT_EQ(flight(node)->target() != before, arrived);
        EXPECT_EQ(wander(node)->active(), !arrived);
    }
}

TEST_F(Wandering, LeavingTheAreaAimsHomeUntilArrivalAndOthersLeavingChangeNothing)
{
    Node* meadow = marker("meadow", glm::vec2(40.0f, 10.0f));
    Node* node = wanderer("<RandomFlight keepInsideTrigger=\"meadow\"/>", glm::vec2(0.0f));
    Node* other = marker("other", glm::vec2(-30.0f, 0.0f));
    started(node);
    // Inactive first, so the test can show that the node's own leaving switches it on.
    wander(node)->setActive(false);
    EventManager* events = Singleton<EventManager>::instance();

    const glm::vec2 wandering = flight(node)->target();
    // The leave carries another body's fixture, so neither the target nor the active flag may
    // change.
    events->emitEvent("meadow", TriggerEvents::leave, fixtureOf(other));
    EXPECT_EQ(flight(node)->target(), wandering) << "another body leaving";
    EXPECT_FALSE(wander(node)->active());

    // Run twice: a second leave while already returning aims home again the same way, and each one
    // cancels the keep-time task.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        flight(node)->setTarget(glm::vec2(-5.0f, -5.0f));
        // The wanderer's own fixture leaving the meadow aims it at the meadow's world position.
        events->emitEvent("meadow", TriggerEvents::leave, fixtureOf(node));
        EXPECT_EQ(flight(node)->target(), meadow->worldPosition());
        EXPECT_TRUE(wander(node)->active());
        EXPECT_FALSE(tasks()->isPending(wander(node)->keepTimeTask()));
    }
    // Nothing is left pending to redraw. At distance 30 the update is not an arrival, so the home
    // target stays.
    runTasksAt(100.0f);
    flight(node)->setDistanceToSteeringPoint(30.0f);
    wander(node)->update(UPDATE_4);
    EXPECT_EQ(flight(node)->target(), meadow->worldPosition()) << "no draw while returning";

    // 4 is under 5, so this update is an arrival. It draws a wandering target, goes inactive and
    // re-arms the keep-time task.
    flight(node)->setDistanceToSteeringPoint(4.0f);
    wander(node)->update(UPDATE_4);
    EXPECT_NE(flight(node)->target(), meadow->worldPosition());
    EXPECT_FALSE(wander(node)->active());
    EXPECT_TRUE(tasks()->isPending(wander(node)->keepTimeTask())) << "wandering again";
}

TEST_F(Wandering, AKeepTimeOfZeroWaitsATickAndIsNamed)
{
    LogCapture log;
    // A keep range of 0 to 0 draws a keep time of zero. The component logs this and waits
    // MinKeepTime instead.
    Node* node = wanderer("<RandomFlight keepTargetRange=\"0 0\"/>");
    started(node);
    EXPECT_TRUE(log.contains("RandomFlight on node wanderer: keep time 0")) << log.text();
    const glm::vec2 first = flight(node)->target();
    // Due at once, the task would re-arm itself in the same pass for ever.
    runTasksAt(0.0f);
    // At time 0 the task is not yet due, so the target is unchanged.
    EXPECT_EQ(flight(node)->target(), first);
    runTasksAt(RandomFlight::MinKeepTime);
    EXPECT_NE(flight(node)->target(), first);
    const std::string text = log.text();
    // find and rfind agree only if "keep time" appears exactly once in the log.
    EXPECT_EQ(text.find("keep time"), text.rfind("keep time")) << "one line";
}

TEST_F(Wandering, WithoutAFlightItIsNamedAndDrawsNothing)
{
    LogCapture log;
    // "ground" has no body, box or FlyToPosition. The wanderer's update can only name what is
    // missing.
    Node* node = make("ground");
    addXml<RandomFlight>(node, "<RandomFlight/>");
    build(node);
    loaded(node);
    started(node);
    node->getComponent<RandomFlight>()->update(UPDATE_4);
    EXPECT_TRUE(log.contains("RandomFlight on node ground: no FlyToPosition on the node")) << log.text();
}

TEST_F(Wandering, NothingOfADestroyedWandererRunsByItsTaskOrHandler)
{
    marker("meadow", glm::vec2(40.0f, 10.0f));
    Node* node = wanderer("<RandomFlight keepInsideTrigger=\"meadow\"/>");
    started(node);
    const PoolHandle task = wander(node)->keepTimeTask();
    // The pending task and the single leave connection are checked first, so their disappearance
    // below is caused by the destroy.
    ASSERT_TRUE(tasks()->isPending(task));
    EventManager* events = Singleton<EventManager>::instance();
    ASSERT_EQ(events->getEvent("meadow", TriggerEvents::leave)->connectionCount(), 1u);
    Singleton<NodeManager>::instance()->destroy(node, false);
    EXPECT_FALSE(tasks()->isValid(task));
    EXPECT_EQ(events->getEvent("meadow", TriggerEvents::leave)->connectionCount(), 0u);
    // Both the leave emission and a task pass run after the destroy. Neither must reach the
    // destroyed wanderer.
    events->emitEvent("meadow", TriggerEvents::leave, nullptr);
    runTasksAt(100.0f);
}

// --- Rider attacker ---

TEST_F(CharacterScene, ARiderAttackerWaitsForTheAlarmFromTheLoadAndNamesWhatItLacks)
{
    LogCapture log;
    Node* hawk = make("hawk");
    // No hoopoe node exists yet, so the attacker's load names the missing node.
    auto* attacker = addXml<RiderAttacker>(hawk, "<RiderAttacker/>");
    build(hawk);
    loaded(hawk);
    // A level's load runs no re-application of the definition: the task
    // and the wait for the alarm come from the load's own stages.
    EXPECT_FALSE(attacker->active());
    const PoolHandle task = attacker->canDashTask();
    EXPECT_TRUE(tasks()->isValid(task));
    EXPECT_TRUE(log.contains("RiderAttacker on node hawk: no node \"hoopoe\" in the level")) << log.text();
    // The alarm reaches an attacker that found no hoopoe, so it stays inactive.
    Singleton<EventManager>::instance()->emitEvent("hawk", CreatureEvents::enterAlarm, nullptr);
    EXPECT_FALSE(attacker->active()) << "inert";
    Singleton<NodeManager>::instance()->destroy(hawk, false);
    // Destroying the node takes its dash task out of the pool.
    EXPECT_FALSE(tasks()->isValid(task));

    log.clear();
    // Now the hoopoe exists, so the only complaint left for a node without a CreatureBrain is the
    // missing brain.
    marker("hoopoe", glm::vec2(10.0f, 0.0f));
    Node* lone = make("lone");
    addXml<RiderAttacker>(lone, "<RiderAttacker/>");
    build(lone);
    loaded(lone);
    EXPECT_TRUE(log.contains("RiderAttacker on node lone: no CreatureBrain on the node")) << log.text();
}

// --- Flee ---

class Fleeing : public CharacterScene {
protected:
    void SetUp() override
    {
        CharacterScene::SetUp();
        makeGrid();
        // A marker at the origin serves as the foe. Each daw's Flee names it.
        foeNode = marker("foe", glm::vec2(0.0f));
    }
    Node* daw(glm::vec2 at, const std::string& flee = "<Flee foeName=\"foe\"/>")
    {
        // The full set the flee works with, including Pathfinder for its reachability checks and
        // TargetGrabber for its tease.
        Node* node = creature("daw", at,
                              {"<Pathfinder/>", "<CreatureBrain/>", "<Dweller/>", "<FlyToPosition/>",
                               "<CatchTarget/>", "<Grabber/>", "<TargetGrabber/>", flee});
        started(node);
        // Hovering where it is: a target it can reach.
        flight(node)->setTarget(at);
        return node;
    }
    static Flee* flee(Node* node) { return node->getComponent<Flee>(); }
    static CreatureBrain* brain(Node* node) { return node->getComponent<CreatureBrain>(); }
    // Its body too: the tick hands the body's pose back to the node.
    void moveFoe(glm::vec2 at)
    {
        // A tick copies the body's pose back to the node. Moving only the node would be undone by
        // the next engineTick.
        foeNode->setPosition(at);
        foeNode->getComponent<Box2dBody>()->setPosition(at);
    }

    Node* foeNode = nullptr;
};

TEST_F(Fleeing, FleeingStartsInsideTheStartDistanceAndEndsAtTheSafeOne)
{
    Node* node = daw(glm::vec2(0.0f));
    struct Step {
        float distance;
        bool fleeing;
    };
    // Fleeing starts below 50 (49 yes, 50 no) and stops at 150 (149.9 still fleeing). Between 50
    // and 150 the previous state is kept, as the two rows at 100 show.
    const Step steps[] = {{100.0f, false}, {50.0f, false}, {49.0f, true}, {100.0f, true}, {149.9f, true},
                          {150.0f, false}, {100.0f, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.distance);
        moveFoe(glm::vec2(s.distance, 0.0f));
        flee(node)->update(UPDATE_4);
        EXPECT_EQ(flee(node)->isFleeing(), s.fleeing);
    }
}

TEST_F(Fleeing, OnTheFoeItFleesToTheRightTurnedByTheSwerve)
{
    Node* node = daw(glm::vec2(10.0f, 5.0f));
    // The foe sits exactly on the daw. The test expects the flee offset to fall back to +x, 40
    // long.
    moveFoe(glm::vec2(10.0f, 5.0f));
    brain(node)->setCurrentStateName("flee");
    flee(node)->update(UPDATE_4);
    EXPECT_EQ(flee(node)->fleeOffset(), glm::vec2(40.0f, 0.0f));
    EXPECT_NEAR(flee(node)->zigZagAngle(), -0.2f, 1e-5f) << "0 on entering, then one step of decay";
    // The offset (40, 0) turned by -0.2 degrees, added to (10, 5), gives about (49.9998, 4.8604).
    const glm::vec2 expected = glm::vec2(10.0f, 5.0f) + turned(glm::vec2(40.0f, 0.0f), -0.2);
    EXPECT_NEAR(flight(node)->target().x, expected.x, 1e-4f);
    EXPECT_NEAR(flight(node)->target().y, expected.y, 1e-4f);
}

TEST_F(Fleeing, ASwerveDecaysAFifthOfADegreePerTick)
{
    Node* node = daw(glm::vec2(0.0f));
    // The foe is to the left, so the unswerved flee direction is +x and the target's angle equals
    // the swerve angle.
    moveFoe(glm::vec2(-20.0f, 0.0f));
    brain(node)->setCurrentStateName("flee");
    // The draw that swerves to +90.
    unsigned seed = 1;
    // The first seed whose first draw, as a fraction of RAND_MAX, is above 0.5. The test asserts
    // that zigZag turns this draw into +90.
    for (;; ++seed) {
        std::srand(seed);
        if (static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX) > 0.5f)
            break;
    }
    std::srand(seed);
    flee(node)->zigZag();
    ASSERT_EQ(flee(node)->zigZagAngle(), 90.0f);
    EXPECT_TRUE(tasks()->isPending(flee(node)->zigZagTask())) << "the next swerve is scheduled";
    const float expected[] = {89.8f, 89.6f, 89.4f};
    for (float angle : expected) {
        flee(node)->update(UPDATE_4);
        EXPECT_NEAR(flee(node)->zigZagAngle(), angle, 1e-4f);
        const glm::vec2 target = flight(node)->target() - node->position();
        EXPECT_NEAR(std::atan2(target.y, target.x) * 57.29578f, angle, 1e-3f) << "the flee target turned by it";
    }
    // 450 updates at 0.2 each take 90 down to about 0.
    for (int tick = 3; tick < 450; ++tick)
        flee(node)->update(UPDATE_4);
    EXPECT_NEAR(flee(node)->zigZagAngle(), 0.0f, 2e-3f) << "gone after 1.5 s";
}

TEST_F(Fleeing, AnUnreachableFleeTargetIsSweptAlternatingSidesAndTheFindIsHeld)
{
    // At the grid's right edge with the foe on its left: straight on lies
    // beyond the grid. The first reachable turn is -80 degrees (+75 is
    // still beyond; +80 would be found first if the sides were tried in
    // pairs).
    Node* node = daw(glm::vec2(90.0f, 0.0f));
    moveFoe(glm::vec2(50.0f, 0.0f));
    // Entering the flee state resets the swerve to 0, so the sweep below is the only turn of the
    // flee vector.
    brain(node)->setCurrentStateName("flee");
    flee(node)->update(UPDATE_4);
    ASSERT_FALSE(flight(node)->isTargetReachable()) << "straight away, beyond the grid";
    // The second update sweeps the turns and stops at the first reachable one. Its step index is
    // 16 and the swerve stays 0.
    flee(node)->update(UPDATE_4);
    EXPECT_EQ(flee(node)->searchStep(), 16u);
    EXPECT_TRUE(flight(node)->isTargetReachable());
    EXPECT_EQ(flee(node)->zigZagAngle(), 0.0f);
    const glm::vec2 swept = glm::vec2(90.0f, 0.0f) + turned(glm::vec2(40.0f, 0.0f), -80.0);
    EXPECT_NEAR(flight(node)->target().x, swept.x, 1e-3f);
    EXPECT_NEAR(flight(node)->target().y, swept.y, 1e-3f);

    // A move of 10 keeps the found turn. 10.1 from the place the sweep was made starts the sweep
    // over at step 0, straight away.
    moveFoe(glm::vec2(50.0f, 10.0f));
    flee(node)->update(UPDATE_4);
    EXPECT_NEAR(flight(node)->target().y, swept.y, 1e-3f) << "held while the foe moved 10";
    moveFoe(glm::vec2(50.0f, 10.1f));
    flee(node)->update(UPDATE_4);
    EXPECT_EQ(flee(node)->searchStep(), 0u) << "10.1 from where it was: straight away again";
    EXPECT_FALSE(flight(node)->isTargetReachable());
}

TEST_F(Fleeing, WhenNothingIsReachableTheLastTryPointsAtTheFoeAndTheSweepStartsAgain)
{
    Node* node = daw(glm::vec2(50.0f, 0.0f));
    moveFoe(glm::vec2(10.0f, 0.0f));
    brain(node)->setCurrentStateName("flee");
    flee(node)->update(UPDATE_4);
    ASSERT_TRUE(flight(node)->isTargetReachable());
    // Carried beyond the grid with the foe behind it: no turn of the flee
    // vector comes back into the grid.
    node->setPosition(glm::vec2(150.0f, 0.0f));
    moveFoe(glm::vec2(110.0f, 0.0f));
    flee(node)->update(UPDATE_4);
    ASSERT_FALSE(flight(node)->isTargetReachable());
    // Two updates. Each time the sweep finds nothing and ends on its last try, the flee vector
    // turned by 180 degrees, (110, 0), and then starts again at step 0.
    for (int sweep = 0; sweep < 2; ++sweep) {
        SCOPED_TRACE(sweep);
        flee(node)->update(UPDATE_4);
        EXPECT_EQ(flee(node)->searchStep(), 0u);
        const glm::vec2 last = glm::vec2(150.0f, 0.0f) + turned(glm::vec2(40.0f, 0.0f), -180.0);
        EXPECT_NEAR(flight(node)->target().x, last.x, 1e-3f) << "-180: toward the foe";
        EXPECT_NEAR(flight(node)->target().y, last.y, 1e-3f);
    }
}

TEST_F(Fleeing, WithoutZigZagEnteringNeitherResetsNorSchedules)
{
    Node* node = daw(glm::vec2(0.0f), "<Flee foeName=\"foe\" useZigZag=\"false\"/>");
    moveFoe(glm::vec2(-20.0f, 0.0f));
    // With useZigZag off, entering the flee state keeps this 30 and schedules no swerve task.
    flee(node)->setZigZagAngle(30.0f);
    brain(node)->setCurrentStateName("flee");
    EXPECT_EQ(flee(node)->zigZagAngle(), 30.0f);
    EXPECT_FALSE(tasks()->isPending(flee(node)->zigZagTask()));
    flee(node)->setZigZagAngle(0.0f);
    for (int tick = 0; tick < 20; ++tick) {
        flee(node)->update(UPDATE_4);
        // With no swerve set, the per-tick decay leaves the angle within one step of 0.
        EXPECT_LE(std::abs(flee(node)->zigZagAngle()), 0.2f + 1e-5f) << "the decay jitters about 0";
    }
}

TEST_F(Fleeing, AnInactiveFleeHoldsItsFlagButAnswersItsEvents)
{
    Node* node = daw(glm::vec2(0.0f));
    moveFoe(glm::vec2(100.0f, 0.0f));
    // Set inactive while the foe is 100 away and the daw is not fleeing. The foe then comes within
    // 10.
    flee(node)->setActive(false);
    moveFoe(glm::vec2(10.0f, 0.0f));
    TestSupport::engineTick();
    EXPECT_FALSE(flee(node)->isFleeing()) << "frozen";
    // The tease handler runs even though the flee is inactive, and it aims straight at the foe's
    // position.
    Singleton<EventManager>::instance()->emitEvent("daw", CreatureEvents::enterTease, nullptr);
    EXPECT_EQ(flight(node)->target(), glm::vec2(10.0f, 0.0f)) << "the tease aims at the foe";
}

TEST_F(Fleeing, AMissingFoeOrPathFinderIsNamedAndLeavesItInert)
{
    LogCapture log;
    Node* lost = daw(glm::vec2(0.0f), "<Flee foeName=\"nobody\"/>");
    EXPECT_TRUE(log.contains("Flee on node daw: foeName \"nobody\" names no node")) << log.text();
    // A missing foe still leaves the flee state registered on the brain.
    EXPECT_EQ(brain(lost)->getState("flee") != nullptr, true) << "the states are there, never entered";
    flee(lost)->update(UPDATE_4);
    EXPECT_FALSE(flee(lost)->isFleeing());
    Singleton<NodeManager>::instance()->destroy(lost, false);

    log.clear();
    // No Pathfinder: the flee names it at the start stage and registers no flee state.
    Node* blind = creature("blind", glm::vec2(0.0f),
                           {"<CreatureBrain/>", "<Dweller/>", "<FlyToPosition/>", "<Flee foeName=\"foe\"/>"});
    started(blind);
    EXPECT_TRUE(log.contains("Flee on node blind: no Pathfinder on the node")) << log.text();
    flee(blind)->update(UPDATE_4);
    EXPECT_FALSE(flee(blind)->isFleeing());
    EXPECT_EQ(brain(blind)->getState("flee"), nullptr);
}

TEST_F(Fleeing, NothingOfADestroyedFleeRunsByItsEventsOrTask)
{
    Node* node = daw(glm::vec2(0.0f));
    // Entering the flee state schedules the swerve task checked below.
    brain(node)->setCurrentStateName("flee");
    const PoolHandle task = flee(node)->zigZagTask();
    ASSERT_TRUE(tasks()->isPending(task));
    Singleton<NodeManager>::instance()->destroy(node, false);
    EXPECT_FALSE(tasks()->isValid(task));
    EventManager* events = Singleton<EventManager>::instance();
    // All three state events of the daw are disconnected by the destroy.
    for (const char* name : {CreatureEvents::enterTease, CreatureEvents::enterFlee, CreatureEvents::exitFlee})
        EXPECT_EQ(events->getEvent("daw", name)->connectionCount(), 0u) << name;
    runTasksAt(100.0f);
}

// --- Keep-away ---

class KeepAway : public CharacterScene {
protected:
    void SetUp() override
    {
        CharacterScene::SetUp();
        gully = make("gully");
        addBody(gully, b2_staticBody);
        // A 60-unit sensor box that sees the object category, so a shard inside raises the
        // trigger's enter.
        addBox(gully, glm::vec2(60.0f), "sensor=\"true\" collisionCategory=\"creature\" collisionMask=\"object\"");
        addXml<Trigger>(gully, "<Trigger/>");
        addXml<Housing>(gully, "<Housing/>");
        // The controller sits on the gully next to the Trigger and Housing. The birds are housed
        // there through their Dweller's housingName.
        controller = addXml<HoeschnController>(gully, "<HoeschnController/>");
        build(gully);
        loaded(gully);
    }
    void TearDown() override
    {
        // The SessionManager singleton outlives the test, so slot 0 is cleared before the player
        // node is torn down.
        Singleton<SessionManager>::instance()->playableCharacters[0] = nullptr;
        CharacterScene::TearDown();
    }
    Node* bird(const char* name, glm::vec2 at)
    {
        return creature(name, at,
                        {"<CreatureBrain/>", "<Dweller housingName=\"gully\"/>", "<FlyToPosition/>", "<CatchTarget/>",
                         "<Grabber/>", "<TargetGrabber/>"});
    }
    // The flock at the angles (degrees) round the gully, 20 away; then the
    // controller gathers it, as at the level's load.
    void flock(std::initializer_list<float> angles)
    {
        int i = 0;
        for (float a : angles) {
            const std::string name = "bird" + std::to_string(i++);
            // For example, angle 90 places the bird at (0, 20).
            birds.push_back(bird(name.c_str(), 20.0f * turned(glm::vec2(1.0f, 0.0f), a)));
        }
        // The controller is initialised again at the load stage, after the birds exist, so it
        // gathers the whole flock.
        controller->init(nullptr, INIT_LEVEL_LOADED);
    }
    void withPlayer(glm::vec2 at)
    {
        player = make("hoopoe");
        player->setPosition(at);
        addBody(player)->body()->SetGravityScale(0.0f);
        // The player gets a body but no box, build or load. It takes part only through slot 0 and
        // its position.
        auto* character = TestSupport::addFromXml<PlayableCharacter>(player, "<PlayableCharacter/>");
        Singleton<SessionManager>::instance()->playableCharacters[0] = character;
    }
    void withShard(glm::vec2 at)
    {
        shard = make("shard");
        shard->setPosition(at);
        addBody(shard)->body()->SetGravityScale(0.0f);
        addBox(shard, glm::vec2(0.5f), "collisionCategory=\"object\" collisionMask=\"creature\"");
        TestSupport::addFromXml<Grabable>(shard, "<Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>");
        build(shard);
        loaded(shard);
        // The trigger's enter is raised by hand with the shard's fixture, as a physics contact
        // would raise it.
        Singleton<EventManager>::instance()->emitEvent("gully", TriggerEvents::enter, fixtureOf(shard));
    }
    Grabable* grabable() const { return shard->getComponent<Grabable>(); }
    static float shardSpeed(Node* node) { return glm::length(node->getComponent<Box2dBody>()->velocity()); }
    void placeAt(Node* node, glm::vec2 at) { node->setPosition(at); }

    Node* gully = nullptr;
    HoeschnController* controller = nullptr;
    std::vector<Node*> birds;
    Node* player = nullptr;
    Node* shard = nullptr;
};

TEST_F(KeepAway, TheFlockSpreadsEvenlyFromItsLowestAngle)
{
    withPlayer(glm::vec2(-90.0f, -90.0f));
    // Four birds at 10, 100, 170 and -90. From the lowest angle, -90, the places are spread 360 /
    // 4 = 90 apart: -90, 0, 90 and 180. Each bird takes the next place in the order of its own
    // angle.
    flock({10.0f, 100.0f, 170.0f, -90.0f});
    ASSERT_EQ(controller->flockSize(), 4u);
    withShard(glm::vec2(0.0f));
    grabable()->onGrab(birds[0]);
    controller->update(UPDATE_2);
    const float expected[] = {0.0f, 90.0f, 180.0f, -90.0f};
    for (size_t i = 0; i < birds.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec2 target = flight(birds[i])->target();
        // Formation places lie 15 from the gully's origin.
        const glm::vec2 want = 15.0f * turned(glm::vec2(1.0f, 0.0f), expected[i]);
        EXPECT_NEAR(target.x, want.x, 1e-3f);
        EXPECT_NEAR(target.y, want.y, 1e-3f);
    }
}

TEST_F(KeepAway, TwoBirdsAtOneAngleMakeOnePlace)
{
    withPlayer(glm::vec2(-90.0f, -90.0f));
    flock({0.0f, 90.0f});
    // bird2 sits at angle 0, like bird0, only 30 away. Only two distinct angles remain, 0 and 90.
    birds.push_back(bird("bird2", glm::vec2(30.0f, 0.0f)));
    controller->init(nullptr, INIT_LEVEL_LOADED);
    withShard(glm::vec2(0.0f));
    flight(birds[2])->setTarget(glm::vec2(7.0f, 7.0f));
    grabable()->onGrab(birds[1]);
    controller->update(UPDATE_2);
    EXPECT_NEAR(flight(birds[0])->target().x, 15.0f, 1e-3f);
    const glm::vec2 second = flight(birds[1])->target();
    EXPECT_NEAR(second.x, -15.0f, 1e-3f) << "two keys: half a turn apart";
    EXPECT_NEAR(second.y, 0.0f, 1e-3f);
    // The later bird at an already taken angle gets no place, so its own target stays.
    EXPECT_EQ(flight(birds[2])->target(), glm::vec2(7.0f, 7.0f)) << "the later one at the same angle is left out";
}

TEST_F(KeepAway, TheHolderPassesInsideThePassRadiusAtMostOnceASecond)
{
    withPlayer(glm::vec2(0.0f));
    flock({0.0f, 180.0f});
    withShard(birds[0]->position());
    grabable()->onGrab(birds[0]);
    // Time 2 on the controller's clock, for the once-a-second rule below.
    GridFixture::clock.now = 2.0f;
    for (float distance : {5.0f, 4.9f}) {
        SCOPED_TRACE(distance);
        placeAt(player, birds[0]->position() + glm::vec2(0.0f, distance));
        // The holder is marked as grabbing. A pass has to release it, which the next check reads.
        ASSERT_TRUE(birds[0]->setProperty("Pilot", "isGrabbing", true));
        controller->update(UPDATE_2);
        const bool passed = distance < 5.0f;
        EXPECT_EQ(controller->passReceiver() == birds[1], passed);
        EXPECT_EQ(birds[0]->getComponent<Pilot>()->isGrabbing(), !passed);
        EXPECT_EQ(shardSpeed(shard) > 0.0f, passed);
    }
    EXPECT_EQ(controller->lastPassTime(), 2.0f);
    // The receiver holds it, the player is still close.
    grabable()->onDetach();
    grabable()->onGrab(birds[0]);
    ASSERT_TRUE(birds[0]->setProperty("Pilot", "isGrabbing", true));
    // At 3.0 exactly one second has passed since the pass at 2, which is not yet enough. At 3.01
    // it is, and the pass time moves to 3.01.
    GridFixture::clock.now = 3.0f;
    controller->update(UPDATE_2);
    EXPECT_TRUE(birds[0]->getComponent<Pilot>()->isGrabbing()) << "a second is not over yet";
    GridFixture::clock.now = 3.01f;
    controller->update(UPDATE_2);
    EXPECT_FALSE(birds[0]->getComponent<Pilot>()->isGrabbing());
    EXPECT_EQ(controller->lastPassTime(), 3.01f);
}

TEST_F(KeepAway, APassUpwardIsFasterThanOneDownward)
{
    withPlayer(glm::vec2(-4.0f, 0.0f));
    flock({180.0f, -90.0f});
    placeAt(birds[0], glm::vec2(0.0f));
    withShard(glm::vec2(0.0f));
    struct Case {
        const char* what;
        glm::vec2 receiver;
        float speed;
    };
    // The receiver directly below gets a pass at 30 and the one directly above at 60.
    const Case cases[] = {{"straight below", {0.0f, -20.0f}, 30.0f}, {"straight above", {0.0f, 20.0f}, 60.0f}};
    float now = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeAt(birds[1], c.receiver);
        grabable()->onGrab(birds[0]);
        GridFixture::clock.now = now;
        // Each case is two seconds after the last, so the once-a-second rule never blocks a pass.
        now += 2.0f;
        controller->update(UPDATE_2);
        ASSERT_EQ(controller->passReceiver(), birds[1]);
        EXPECT_NEAR(shardSpeed(shard), c.speed, 1e-3f);
        grabable()->onDetach();
    }
}

TEST_F(KeepAway, ThePlayersTakeIsHuntedAfterThePeaceAndABirdsPassFirstByItsReceiver)
{
    withPlayer(glm::vec2(0.0f, 30.0f));
    flock({0.0f, 90.0f, 180.0f});
    withShard(glm::vec2(5.0f, 0.0f));
    EXPECT_TRUE(controller->active());
    controller->update(UPDATE_2);
    // The loose shard is at (5, 0). bird0 at (20, 0) is 15 from it, bird1 at (0, 20) about 20.6,
    // and bird2 at (-20, 0) is 25 away.
    EXPECT_EQ(controller->hunter(), birds[0]) << "a loose shard: the nearest bird goes for it";
    EXPECT_TRUE(birds[0]->getComponent<TargetGrabber>()->isChasing());

    runTasksAt(5.0f);
    // The player takes the shard at 5. The hunt stops at once, and a new hunter may be chosen only
    // at 6.
    grabable()->onGrab(player);
    placeAt(shard, player->position());
    EXPECT_EQ(controller->hunter(), nullptr);
    EXPECT_FALSE(birds[0]->getComponent<TargetGrabber>()->isChasing());
    runTasksAt(5.99f);
    controller->update(UPDATE_2);
    EXPECT_EQ(controller->hunter(), nullptr) << "the peace";
    runTasksAt(6.0f);
    controller->update(UPDATE_2);
    // The shard is at the player, (0, 30), where bird1 at (0, 20) is 10 away and nearest.
    EXPECT_EQ(controller->hunter(), birds[1]) << "the nearest to the shard in the player's grasp";

    // Bird 1 takes it and, the player close above, passes it away (to
    // bird 0, the first of two equal scores); the shard comes down by bird 2.
    grabable()->onDetach();
    grabable()->onGrab(birds[1]);
    placeAt(player, birds[1]->position() + glm::vec2(0.0f, 1.0f));
    GridFixture::clock.now = 8.0f;
    // bird1's position at 90 is (0, 20), so the player is at (0, 21). bird0 at (20, 0) and bird2
    // at (-20, 0) score the same as receivers, and bird0 wins as the first.
    runTasksAt(8.0f);
    controller->update(UPDATE_2);
    ASSERT_EQ(controller->passReceiver(), birds[0]);
    grabable()->onDetach();
    // The shard comes down next to bird2. From 8.0 to 8.5 only the receiver, bird0, may hunt it.
    // At 8.5 the nearest bird, bird2, takes over.
    placeAt(shard, birds[2]->position());
    controller->update(UPDATE_2);
    EXPECT_EQ(controller->hunter(), birds[0]) << "only the receiver for half a second";
    runTasksAt(8.49f);
    controller->update(UPDATE_2);
    EXPECT_EQ(controller->hunter(), birds[0]);
    runTasksAt(8.5f);
    controller->update(UPDATE_2);
    EXPECT_EQ(controller->hunter(), birds[2]);
}

TEST_F(KeepAway, TheShardLeavingStopsTheControllerAndTheHunterKeepsOn)
{
    withPlayer(glm::vec2(0.0f, 30.0f));
    flock({0.0f, 180.0f});
    withShard(glm::vec2(5.0f, 0.0f));
    controller->update(UPDATE_2);
    ASSERT_EQ(controller->hunter(), birds[0]);
    // The shard leaves the gully, which stops the controller but not the chase it had started.
    Singleton<EventManager>::instance()->emitEvent("gully", TriggerEvents::leave, fixtureOf(shard));
    EXPECT_FALSE(controller->active());
    EXPECT_EQ(Singleton<EventManager>::instance()->getEvent("shard", GrabEvents::attach)->connectionCount(), 1u)
        << "only the hunter's grabber still listens";
    EXPECT_TRUE(birds[0]->getComponent<TargetGrabber>()->isChasing());
}

TEST_F(KeepAway, NoPlayerOrNoTeammateIsNamedOnceAndNothingHappens)
{
    LogCapture log;
    // A one-bird flock and no playable character in slot 0. The shard's enter leaves the
    // controller inactive and logs the empty slot.
    flock({0.0f});
    withShard(glm::vec2(5.0f, 0.0f));
    EXPECT_FALSE(controller->active()) << "nobody to keep it from";
    EXPECT_TRUE(log.contains("HoeschnController on node gully: player 0 has no playable character")) << log.text();

    log.clear();
    withPlayer(glm::vec2(0.0f));
    // The player now exists, so a second enter of the shard activates the controller.
    Singleton<EventManager>::instance()->emitEvent("gully", TriggerEvents::enter, fixtureOf(shard));
    ASSERT_TRUE(controller->active());
    grabable()->onGrab(birds[0]);
    placeAt(player, birds[0]->position() + glm::vec2(1.0f, 0.0f));
    GridFixture::clock.now = 5.0f;
    ASSERT_TRUE(birds[0]->setProperty("Pilot", "isGrabbing", true));
    controller->update(UPDATE_2);
    // Two updates with no teammate. The log line below must appear exactly once, and the holder
    // keeps the shard.
    controller->update(UPDATE_2);
    EXPECT_TRUE(birds[0]->getComponent<Pilot>()->isGrabbing()) << "no pass without a teammate";
    EXPECT_EQ(shardSpeed(shard), 0.0f);
    const std::string text = log.text();
    const std::string line = "HoeschnController on node gully: the holder has no teammate";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line));
}

TEST_F(KeepAway, NothingOfADestroyedControllerRunsByItsEventsOrTask)
{
    withPlayer(glm::vec2(0.0f, 30.0f));
    flock({0.0f, 180.0f});
    withShard(glm::vec2(5.0f, 0.0f));
    runTasksAt(1.0f);
    // The player takes the shard at time 1, which schedules the hunt's start task read below.
    grabable()->onGrab(player);
    const PoolHandle task = controller->startHuntingTask();
    ASSERT_TRUE(tasks()->isPending(task));
    EventManager* events = Singleton<EventManager>::instance();
    // Read before the destroy, so that exactly one fewer listener, the controller's, can be
    // checked.
    const uint32_t listening = events->getEvent("shard", GrabEvents::attach)->connectionCount();
    Singleton<NodeManager>::instance()->destroy(gully, false);
    EXPECT_FALSE(tasks()->isValid(task));
    EXPECT_EQ(events->getEvent("shard", GrabEvents::attach)->connectionCount(), listening - 1);
    EXPECT_EQ(events->getEvent("gully", TriggerEvents::enter)->connectionCount(), 0u);
    // A drop, a grab and a task pass after the destroy must reach nothing of the controller.
    grabable()->onDetach();
    grabable()->onGrab(birds[0]);
    runTasksAt(10.0f);
}

TEST_F(KeepAway, TheFlockIsSwitchedOffFleeingAndPathFinding)
{
    withPlayer(glm::vec2(0.0f));
    birds.push_back(creature("magpie", glm::vec2(10.0f, 0.0f),
                             {"<Pathfinder/>", "<CreatureBrain/>", "<Dweller housingName=\"gully\"/>",
                              "<FlyToPosition/>", "<CatchTarget/>", "<Grabber/>", "<TargetGrabber/>", "<Flee foeName=\"hoopoe\"/>"}));
    // The controller's load stage reaches the magpie through its Dweller. It switches off the Flee
    // and the flight's path finding.
    controller->init(nullptr, INIT_LEVEL_LOADED);
    EXPECT_FALSE(birds[0]->getComponent<Flee>()->active());
    EXPECT_FALSE(flight(birds[0])->settings().usePathFinder);
    EXPECT_TRUE(controller->isHunting());
    EXPECT_FALSE(controller->active()) << "until the shard is in";
}

} // namespace
