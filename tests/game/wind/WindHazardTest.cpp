// The wind hazards in small scenes over force grids of known winds: the
// gust's cycle on the test clock, the booster's vane and trail, and the
// twister's catch, pull and fling.
#include "components/box2d/GridFixture.h"

#include "bird/BirdEvents.h"
#include "components/geometry/Path.h"
#include "components/logic/TriggerEvents.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/tasks/TaskManager.h"
#include "support/EngineTick.h"
#include "support/LogCapture.h"
#include "wind/LocalWindGust.h"
#include "wind/Twister.h"
#include "wind/WindBooster.h"
#include "wind/WindEvents.h"
#include "wind/WindFollowerManager.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Frame = 1.0f / 60.0f;

float hazardClock()
{
    return GameClock::get() ? GameClock::get()->currentTime() : 0.0f;
}

struct Heard {
    void on(void*) { times.push_back(GameClock::get()->currentTime()); }
    std::vector<float> times;
};

// Single stages on purpose in this file where a case reads a gust's share at
// one exact time, nothing else acting.
class HazardFixture : public GridFixture {
protected:
    // Seeding std::rand with a fixed value makes anything that draws on it repeat the same
    // sequence on every run. The task manager then reads time from hazardClock, so scheduled tasks
    // fall due by the test clock.
    void SetUp() override
    {
        GridFixture::SetUp();
        std::srand(11);
        tasks()->init(256);
        tasks()->setTimeSource(&hazardClock);
    }
    // The order matters. The scene is cleared and the remaining tasks are killed before the time
    // source goes. Clearing the event manager drops connections to Heard objects that live on a
    // finished case's stack, so a later case never calls into them.
    void TearDown() override
    {
        clearScene();
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        Singleton<EventManager>::instance()->clear();
        GridFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    // A fresh scene, clock and world for the next case of a table.
    void restart()
    {
        // Each table case starts from time zero because the clock is put back after the fresh
        // set-up.
        TearDown();
        SetUp();
        clock.now = 0.0f;
    }

    // A grid of one wind over the frame (0, 0, 40, 40), cell 2.
    ForceGrid* uniformField(glm::vec2 wind)
    {
        // A 40 x 40 frame in cells of 2 gives 20 x 20 = 400 cells, which is why the resource holds
        // 20 * 20 copies of the wind.
        camera->setWorldFrame({0.0f, 0.0f, 40.0f, 40.0f});
        addResource("wind", std::vector<glm::vec2>(20 * 20, wind));
        ForceGrid* field = addForceGrid("cellSize=\"2\" resourceName=\"wind\"");
        build(field->owner);
        loaded(field->owner);
        return field;
    }
    static ForceGrid::GridPoint* cell(ForceGrid* field, glm::vec2 at)
    {
        ForceGrid::GridPoint* point = nullptr;
        // A point off the grid fails the case here and returns null.
        EXPECT_TRUE(field->getGridPoint(at, &point));
        return point;
    }
    // A static box sensor with the gust, through the load stages; the level
    // starts at the clock's time.
    LocalWindGust* gust(glm::vec2 at, glm::vec2 half, const std::string& attributes, bool warning = false)
    {
        // The gust sits on a static sensor box built from box4. The optional warning child is
        // named "windGustWarning", the name the first gust case looks up. The level-started init
        // runs last, after build and load, so the gust's cycle counts from the clock's time at
        // that moment.
        Node* node = make("gust");
        node->setPosition(at);
        const std::string box = box4(half);
        TestSupport::addFromXml<Box2dBody>(node, R"(<Box2dBody bodyType="static"/>)");
        TestSupport::addFromXml<Path>(node, ("<Path points=\"" + box + "\"/>").c_str());
        TestSupport::addFromXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="polygon" sensor="true"/>)");
        auto* g = TestSupport::addFromXml<LocalWindGust>(node, ("<LocalWindGust " + attributes + "/>").c_str());
        if (warning) {
            Node* child = make("windGustWarning", node);
            TestSupport::addFromXml<WindFollowerManager>(child, "<WindFollowerManager/>");
        }
        build(node);
        loaded(node);
        node->callInit(nullptr, INIT_LEVEL_STARTED);
        return g;
    }
    static std::string box4(glm::vec2 half)
    {
        const std::string x = std::to_string(half.x);
        const std::string y = std::to_string(half.y);
        // The corners run (-x, -y), (x, -y), (x, y), (-x, y). With half (3, 3), std::to_string
        // gives "-3.000000 -3.000000, 3.000000 -3.000000, ...".
        return "-" + x + " -" + y + ", " + x + " -" + y + ", " + x + " " + y + ", -" + x + " " + y;
    }
    // A frame as the engine runs it: the frame's stages, then the due tasks.
    void frame(Component*)
    {
        // The clock moves before the stages run, so the stages and the tasks both see the frame's
        // new time.
        clock.now += step;
        TestSupport::engineFrameStages();
        tasks()->update();
    }
    void runUntil(Component* component, float time)
    {
        // The half-step margin lands on the frame nearest the target despite float drift. With
        // step 1/60 and time 0.05, frames stop once now reaches 0.05, after three frames.
        while (clock.now + step * 0.5f < time)
            frame(component);
    }
    // The frame's length: short frames show the cycle's times closely.
    float step = Frame;

    // A round dynamic body without gravity or damping.
    Node* ball(const char* name, glm::vec2 at, float radius = 0.5f, const char* extra = "")
    {
        Node* node = make(name);
        node->setPosition(at);
        // The extra text goes inside the Box2dBody tag, so it must be attribute text such as
        // angularDamping="0".
        TestSupport::addFromXml<Box2dBody>(
            node, (std::string(R"(<Box2dBody bodyType="dynamic" gravityScale="0" allowSleep="false" )") + extra + "/>")
                      .c_str());
        const std::string r = std::to_string(radius);
        TestSupport::addFromXml<Path>(node, ("<Path points=\"" + r + " 0, 0 " + r + ", -" + r + " 0, 0 -" + r + "\"/>").c_str());
        TestSupport::addFromXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle" density="1"/>)");
        build(node);
        loaded(node);
        return node;
    }
};

// ---------------------------------------------------------------- gust

TEST_F(HazardFixture, TheGustCyclesPauseRampBlowAndStopOnTheClock)
{
    ForceGrid* field = uniformField({1.0f, 0.0f});
    // The box spans 17..23 on each axis around the frame's centre and blows straight up with force
    // 8.
    LocalWindGust* g = gust({20.0f, 20.0f}, {3.0f, 3.0f}, "blowForce=\"0 8\"", true);
    ASSERT_FALSE(g->affectedPoints().empty());
    // Both are zero together when full force is reached with no ramp left.
    EXPECT_FALSE(g->active()) << "inactive until its first start-up";
    Heard started;
    Heard stopped;
    EventManager* events = Singleton<EventManager>::instance();
    events->registerEvent(g->owner->scopeSymbol(), WindEvents::blowStarted)->connectMethod<Heard, &Heard::on>(&started);
    events->registerEvent(g->owner->scopeSymbol(), WindEvents::blowStopped)->connectMethod<Heard, &Heard::on>(&stopped);
    Node* warning = g->owner->getChildBySymbol(Symbolize("windGustWarning"), false);
    auto* manager = warning->getComponent<WindFollowerManager>();
    // This reads the warning's jump range before any blow starts.
    EXPECT_EQ(manager->settings().jumpTimeRange, glm::vec2(0.2f, 1.5f));
    ForceGrid::GridPoint* inside = cell(field, {20.0f, 20.0f});
    // The point (30, 20) lies beyond the box's right edge at 23, so its cell must stay untouched
    // throughout.
    ForceGrid::GridPoint* outside = cell(field, {30.0f, 20.0f});
    // With 1200 frames a second, rows 0.02 apart are 24 frames apart, and the event-time
    // tolerances of 0.002 to 0.003 are about three frames.
    step = 1.0f / 1200.0f;

    struct Step {
        float at;
        float lift;       // the cell's dynamic force y
        size_t starts;
        size_t stops;
    };
    // With the defaults: pause 2, blow 1, start-up 0.2; the force follows t².
    const Step steps[] = {
        {1.79f, 0.0f, 0, 0}, {1.81f, 0.0f, 1, 0}, {1.9f, 2.0f, 1, 0}, {2.01f, 8.0f, 1, 0}, {2.99f, 8.0f, 1, 0},
        {3.01f, 0.0f, 1, 1}, {4.79f, 0.0f, 1, 1}, {4.9f, 2.0f, 2, 1}, {5.01f, 8.0f, 2, 1},
    };
    // The rows run on from one another, so the clock only moves forward. The ramp starts at 2 -
    // 0.2 = 1.8 and is full at 2.0. At 1.9 the lift is (0.1 / 0.2)² * 8 = 2. The blow ends at 3.0,
    // and the next ramp starts at 3.0 + 2 - 0.2 = 4.8.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        runUntil(g, s.at);
        EXPECT_NEAR(inside->dynamicForce.y, s.lift, 0.1f);
        // The static wind (1, 0) never shows in the dynamic force, and the gust writes only y.
        EXPECT_EQ(inside->dynamicForce.x, 0.0f);
        EXPECT_EQ(outside->dynamicForce, glm::vec2(0.0f));
        EXPECT_EQ(started.times.size(), s.starts);
        EXPECT_EQ(stopped.times.size(), s.stops);
    }
    // Sent as the ramp begins, not at full force; the warning's followers
    // speed up over the blow and its start-up.
    EXPECT_NEAR(started.times[0], 1.8f, 0.002f);
    // The stop comes at full force (2.0) plus the blow of 1.
    EXPECT_NEAR(stopped.times[0], 3.0f, 0.003f);
    // The gap from a stop to the next start is the pause less the start-up: 2 - 0.2.
    EXPECT_NEAR(started.times[1] - stopped.times[0], 1.8f, 0.002f);
    // The interpolation lasts the blow of 1 plus the start-up of 0.2.
    EXPECT_FLOAT_EQ(manager->settings().jumpTimeInterpolationDuration, 1.0f + 0.2f);
    // The gust never sets a fade: the grid leaves its force alone.
    EXPECT_EQ(inside->dynamicStamp, 0.0f);
}

TEST_F(HazardFixture, TheGustRampsAsTheSquareAndWithoutStartUpBlowsAtOnce)
{
    struct Case {
        const char* attributes;
        float at;       // seconds after the start of the ramp
        float share;    // of blowForce
        bool blowing;   // full force reached, stop scheduled
    };
    // With a start-up of 1, half way gives 0.5² = 0.25 of force 4, that is 1; a quarter of the way
    // gives 0.0625, that is 0.25. With a start-up of 0, full force comes at once.
    const Case cases[] = {
        {"blowForce=\"4 0\" startUpDuration=\"1\" blowPause=\"1 1\"", 0.5f, 0.25f, false},
        {"blowForce=\"4 0\" startUpDuration=\"1\" blowPause=\"1 1\"", 0.25f, 0.0625f, false},
        {"blowForce=\"4 0\" startUpDuration=\"0\" blowPause=\"1 1\"", 0.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        SCOPED_TRACE(c.at);
        // The field is built per case because restart tears the whole scene down.
        ForceGrid* field = uniformField({0.0f, 0.0f});
        LocalWindGust* g = gust({20.0f, 20.0f}, {2.0f, 2.0f}, c.attributes);
        // Starting at 10 keeps a ramp's start time clear of the zero that marks "no ramp" in the
        // check below.
        clock.now = 10.0f;
        // As the start task calls it.
        g->startBlowing();
        const float from = clock.now;
        clock.now = from + c.at;
        // A single update stage, with no frame, reads the share at exactly the chosen time.
        g->update(UPDATE_512);
        EXPECT_NEAR(cell(field, {20.0f, 20.0f})->dynamicForce.x, 4.0f * c.share, 1e-4f);
        EXPECT_EQ(g->active(), !c.blowing);
        EXPECT_EQ(g->startTime() == 0.0f, c.blowing);
        // Resetting after each case also leaves TearDown a fresh scene once the loop ends.
        restart();
    }
}

TEST_F(HazardFixture, AGustSamplesUnitPointsSoASlimAreaBetweenThemTouchesNoCell)
{
    ForceGrid* field = uniformField({0.0f, 0.0f});
    // 0.6 x 0.6 centred at (20.5, 20.5): no integer point inside.
    LocalWindGust* slim = gust({20.5f, 20.5f}, {0.3f, 0.3f}, "blowForce=\"5 5\" startUpDuration=\"0\"");
    // The box spans 20.2..20.8, which holds no integer coordinate.
    EXPECT_TRUE(slim->affectedPoints().empty());
    slim->startBlowing();
    slim->update(UPDATE_512);
    // Every cell in the grid is checked, not just the one under the box.
    for (const ForceGrid::GridPoint& point : field->gridPoints())
        EXPECT_EQ(point.dynamicForce, glm::vec2(0.0f));
    // Each cell once however many unit points fall into it: a 4 x 4 box
    // over cells of 2 covers at most 9 cells from 25 samples.
    restart();
    uniformField({0.0f, 0.0f});
    // The box spans 18..22, which holds 5 integer values per axis, so 25 samples.
    LocalWindGust* wide = gust({20.0f, 20.0f}, {2.0f, 2.0f}, "");
    EXPECT_LE(wide->affectedPoints().size(), 9u);
    // However the cell edges fall, a span of 4 reaches at least two cells of 2 per axis, hence the
    // floor of 4.
    EXPECT_GE(wide->affectedPoints().size(), 4u);
}

TEST_F(HazardFixture, WithoutAGridTheGustStillCyclesAndSendsItsEvents)
{
    // No field is built here, so the gust finds no grid.
    LocalWindGust* g = gust({20.0f, 20.0f}, {2.0f, 2.0f}, "blowForce=\"1 1\"");
    EXPECT_TRUE(g->affectedPoints().empty());
    Heard stopped;
    Singleton<EventManager>::instance()->registerEvent(g->owner->scopeSymbol(), WindEvents::blowStopped)
        ->connectMethod<Heard, &Heard::on>(&stopped);
    // By the defaults the first gust case shows, 3.1 s lies past the pause of 2 and the blow of 1,
    // so exactly one stop has been sent.
    runUntil(g, 3.1f);
    EXPECT_EQ(stopped.times.size(), 1u);
}

// ---------------------------------------------------------------- booster

TEST_F(HazardFixture, TheVaneTurnsToTheAngleFromUpToTheWind)
{
    struct Case {
        glm::vec2 wind;
        float length;
        float angle;
    };
    // The angle runs counterclockwise from up (0, 1): a wind to the right gives -π/2, and (-3, 3)
    // gives π/4.
    const Case cases[] = {
        {{0.0f, -1.0f}, 1.0f, Pi},
        {{1.0f, 0.0f}, 1.0f, -Pi / 2.0f},
        {{-1.0f, 0.0f}, 1.0f, Pi / 2.0f},
        {{0.0f, 1.0f}, 1.0f, 0.0f},
        {{-3.0f, 3.0f}, std::sqrt(18.0f), Pi / 4.0f},
        // A kept length a hair short of the force's: its share exceeds 1.
        {{0.0f, 1.0f}, 0.99999994f, 0.0f},
        {{0.0f, -1.0f}, 0.99999994f, Pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wind.x << ", " << c.wind.y << " / " << c.length);
        const float a = WindBooster::targetAngle(c.wind, c.length);
        // This check matters most for the short-length rows, where the wind's share of the length
        // is a hair above 1.
        ASSERT_TRUE(std::isfinite(a));
        EXPECT_NEAR(a, c.angle, 1e-3f);
    }
}

TEST_F(HazardFixture, AFloatingKiteTurnsIntoTheWind)
{
    uniformField({1.0f, 0.0f});
    // With angular damping 0, the kite can only settle through the booster's own turning.
    Node* kite = ball("kite", {20.0f, 20.0f}, 2.0f, "angularDamping=\"0\"");
    auto* booster = TestSupport::addFromXml<WindBooster>(kite, "<WindBooster/>");
    // Loading again brings the booster, added after the first load, through its load stage.
    loaded(kite);
    ASSERT_FALSE(booster->inert());
    Box2dBody* body = kite->getComponent<Box2dBody>();
    // 600 frames, each followed by five engine ticks, gives 3000 ticks.
    for (int i = 0; i < 600; ++i) {
        frame(booster);
        for (int t = 0; t < 5; ++t)
            TestSupport::engineTick();
    }
    // This is the vane angle the targetAngle table gives for a wind of (1, 0).
    EXPECT_NEAR(body->angle(), -Pi / 2.0f, 0.05f);
    EXPECT_NEAR(body->angularVelocity(), 0.0f, 0.05f);
}

TEST_F(HazardFixture, TheBoosterLeavesATrailBehindItAndNothingUnderIt)
{
    ForceGrid* field = uniformField({1.0f, 0.0f});
    Node* kite = ball("kite", {10.0f, 20.0f}, 2.0f);
    // The booster ramps over 0.5 s to force 6, holds for 1 s, then decays over 2 s.
    auto* booster = TestSupport::addFromXml<WindBooster>(
        kite, R"(<WindBooster targetForce="6" startUpDuration="0.5" sustainDuration="1" decayDuration="2"/>)");
    loaded(kite);
    ForceGrid::GridPoint* under = cell(field, {10.0f, 20.0f});
    // A stronger force from elsewhere: a blowing gust writes its cell each
    // frame (the grid fades a cell the booster stamped, once it leaves).
    ForceGrid::GridPoint* stronger = cell(field, {10.0f, 22.0f});
    // The stronger cell is rewritten before every frame, the way a blowing gust would write it.
    auto gustFrame = [&] {
        stronger->dynamicForce = {0.0f, 50.0f};
        frame(booster);
    };
    auto gustUntil = [&](float time) {
        while (clock.now + step * 0.5f < time)
            gustFrame();
    };
    // At step 1/60 this is one second with the kite over the cell.
    for (int i = 0; i < 60; ++i)
        gustFrame();
    EXPECT_EQ(under->dynamicForce, glm::vec2(0.0f)) << "covered: no boost";
    EXPECT_GT(booster->pendingCount(), 0u);
    // Moved away: the left cells build up along the static wind.
    kite->getComponent<Box2dBody>()->setModelPosition({30.0f, 20.0f});
    gustFrame();
    const float left = clock.now;
    gustUntil(left + 0.25f);
    // Half the start-up gives half of targetForce 6. At this tolerance the ramp must be linear,
    // since a square would give 1.5.
    EXPECT_NEAR(under->dynamicForce.x, 3.0f, 0.25f) << "half way up";
    EXPECT_EQ(under->dynamicForce.y, 0.0f);
    gustUntil(left + 0.55f);
    // At 0.55 s the 0.5 s start-up is over, so the full force is held exactly.
    EXPECT_NEAR(under->dynamicForce.x, 6.0f, 1e-4f);
    // Held for the sustain, then faded by the grid over the decay.
    EXPECT_NEAR(under->dynamicStamp, left + 0.5f + 1.0f, 2.0f * Frame);
    // The fade length is the decayDuration of 2.
    EXPECT_EQ(under->fadeDuration, 2.0f);
    // The stronger force from elsewhere is kept, not turned, and completes.
    EXPECT_EQ(stronger->dynamicForce, glm::vec2(0.0f, 50.0f));
    EXPECT_EQ(stronger->fadeDuration, 2.0f);
}

TEST_F(HazardFixture, WithoutStartUpACoveredCellIsBoostedAtOnce)
{
    // The expected (0, 10) keeps the static wind's direction, upward.
    ForceGrid* field = uniformField({0.0f, 2.0f});
    Node* kite = ball("kite", {10.0f, 20.0f}, 2.0f);
    auto* booster = TestSupport::addFromXml<WindBooster>(kite, R"(<WindBooster startUpDuration="0"/>)");
    loaded(kite);
    frame(booster);
    EXPECT_EQ(cell(field, {10.0f, 20.0f})->dynamicForce, glm::vec2(0.0f, 10.0f));
    // With no start-up, nothing is left pending after the single frame.
    EXPECT_EQ(booster->pendingCount(), 0u);
}

TEST_F(HazardFixture, ABoosterWithoutGridBodyOrFixtureSaysSoOnceAndDoesNothing)
{
    struct Case {
        bool grid;
        bool fixture;
        const char* says;
    };
    // The first case lacks only the grid, the second only the fixture and path.
    const Case cases[] = {{false, true, "no ForceGrid on a node \"forceGrid\""}, {true, false, "no Box2dFixture"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        if (c.grid)
            uniformField({1.0f, 0.0f});
        // The capture starts before build and load, where the messages are written.
        LogCapture captured;
        Node* kite = make("kite");
        kite->setPosition({10.0f, 10.0f});
        TestSupport::addFromXml<Box2dBody>(kite, R"(<Box2dBody bodyType="dynamic" gravityScale="0"/>)");
        if (c.fixture) {
            TestSupport::addFromXml<Path>(kite, R"(<Path points="-1 -1, 1 -1, 1 1, -1 1"/>)");
            TestSupport::addFromXml<Box2dFixture>(kite, R"(<Box2dFixture shapeType="polygon" density="1"/>)");
        }
        auto* booster = TestSupport::addFromXml<WindBooster>(kite, "<WindBooster/>");
        build(kite);
        loaded(kite);
        EXPECT_TRUE(booster->inert());
        EXPECT_TRUE(captured.contains(c.says)) << captured.text();
        EXPECT_TRUE(captured.contains("the booster does nothing"));
        for (int i = 0; i < 10; ++i)
            frame(booster);
        // Ten frames later the body has not been turned at all.
        EXPECT_EQ(kite->getComponent<Box2dBody>()->angularVelocity(), 0.0f);
        restart();
    }
}

// ---------------------------------------------------------------- twister

class TwisterFixture : public HazardFixture {
protected:
    // The twister node carries no sensor, so entries are sent by hand through enter.
    Twister* twister(glm::vec2 at, const std::string& attributes = "")
    {
        Node* node = make("twister");
        node->setPosition(at);
        auto* t = TestSupport::addFromXml<Twister>(node, ("<Twister " + attributes + "/>").c_str());
        build(node);
        loaded(node);
        return t;
    }
    static Box2dFixture* fixtureOf(Node* node) { return node->getComponent<Box2dFixture>(); }
    static b2Body* b2(Node* node) { return node->getComponent<Box2dBody>()->body(); }
    static void enter(Twister* t, Node* node)
    {
        // This sends the trigger's enter event on the twister's path, with the entering fixture as
        // its payload.
        Singleton<EventManager>::instance()->emitEvent(t->owner->pathName(), TriggerEvents::enter, fixtureOf(node));
    }
};

TEST_F(TwisterFixture, ThePullTurnsAsideAndStrengthensWithDistance)
{
    Twister* t = twister({0.0f, 0.0f});
    struct Case {
        float r;
        float degrees;
        float strength;
    };
    // Defaults: distances 0.5 .. 7, angles 20 .. 70, forces 100 .. 300.
    const Case cases[] = {{0.0f, 20.0f, 100.0f},  {0.5f, 20.0f, 100.0f}, {3.75f, 45.0f, 200.0f},
                          {7.0f, 70.0f, 300.0f}, {20.0f, 70.0f, 300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        // The body lies left of the centre: d points right, along +x.
        const glm::vec2 f = t->twistForce({c.r, 0.0f});
        const float a = c.degrees * Pi / 180.0f;
        EXPECT_NEAR(f.x, std::cos(a) * c.strength, 1e-3f);
        EXPECT_NEAR(f.y, std::sin(a) * c.strength, 1e-3f);
    }
    // Equal ends give the far values at every distance.
    t->owner->setProperty("Twister", "distanceRange", glm::vec2(4.0f, 4.0f));
    for (const float r : {0.0f, 2.0f, 4.0f, 9.0f}) {
        // Here d points along +y. Turned 70 degrees counterclockwise it gives (-sin 70, cos 70),
        // times 300.
        const glm::vec2 f = t->twistForce({0.0f, r});
        EXPECT_NEAR(glm::length(f), 300.0f, 1e-3f) << r;
        // At r = 0 only the length is checked.
        if (r > 0.0f)
            EXPECT_NEAR(f.x, -std::sin(70.0f * Pi / 180.0f) * 300.0f, 1e-3f) << r;
    }
}

TEST_F(TwisterFixture, TheFlingIsSidewaysAndWeakerDownward)
{
    Twister* t = twister({0.0f, 0.0f});
    struct Case {
        glm::vec2 d;
        glm::vec2 impulse;
    };
    // Thrown along d turned by +90 degrees: up from the left, down from the right.
    const Case cases[] = {{{1.0f, 0.0f}, {0.0f, 20.0f}},
                          {{-3.0f, 0.0f}, {0.0f, -20.0f * 0.2f}},
                          {{0.0f, 2.0f}, {-20.0f * 0.6f, 0.0f}},
                          {{0.0f, 0.0f}, {0.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d.x << ", " << c.d.y);
        const glm::vec2 p = t->spitOutImpulse(c.d);
        EXPECT_NEAR(p.x, c.impulse.x, 1e-4f);
        EXPECT_NEAR(p.y, c.impulse.y, 1e-4f);
    }
}

TEST_F(TwisterFixture, TheFirstBodyIsHeldDampedAndFlungWithSpinTheSecondNever)
{
    Twister* t = twister({0.0f, 0.0f}, "damping=\"3\"");
    // The first ball's own dampings, 0.3 and 0.1, are what the fling must restore.
    Node* first = ball("first", {-2.0f, 0.0f}, 0.5f, "linearDamping=\"0.3\" angularDamping=\"0.1\"");
    Node* second = ball("second", {2.0f, 0.0f});
    Heard frozen;
    Heard recovered;
    EventManager* events = Singleton<EventManager>::instance();
    events->registerEvent(first->scopeSymbol(), WindEvents::freeze)->connectMethod<Heard, &Heard::on>(&frozen);
    events->registerEvent(first->scopeSymbol(), BirdEvents::recover)->connectMethod<Heard, &Heard::on>(&recovered);
    enter(t, first);
    // The second enters while the first is held, and the twister ignores it.
    enter(t, second);
    EXPECT_TRUE(t->holding());
    EXPECT_TRUE(t->active());
    EXPECT_EQ(t->heldNode(), first);
    EXPECT_EQ(frozen.times.size(), 1u);
    EXPECT_FLOAT_EQ(b2(first)->GetLinearDamping(), 3.0f);
    EXPECT_FLOAT_EQ(b2(first)->GetAngularDamping(), 3.0f);
    // While held, the body's dampings become the twister's 3 and its gravity scale becomes 0.2.
    EXPECT_FLOAT_EQ(b2(first)->GetGravityScale(), 0.2f);
    EXPECT_FLOAT_EQ(b2(second)->GetGravityScale(), 0.0f) << "the second passes untouched";
    // The pull acts as an acceleration, whatever the mass.
    TestSupport::engineTick();
    // The first ball at (-2, 0) gives d = (2, 0). That is (2 - 0.5) / 6.5 ≈ 0.23 of the range, so
    // about 31.5 degrees and force 146.
    const glm::vec2 pull = t->twistForce({2.0f, 0.0f});
    // One tick's velocity change, less the damping over the tick.
    const b2Vec2 v = b2(first)->GetLinearVelocity();
    // A tick is taken here as 1/300 s, so one tick of pull as acceleration is pull / 300. The 5%
    // margin covers the damping.
    EXPECT_NEAR(v.x * 300.0f, pull.x, pull.x * 0.05f);
    EXPECT_NEAR(v.y * 300.0f, pull.y, pull.y * 0.05f);
    // The pose and velocities are reset so the fling's velocity can be read on its own.
    b2(first)->SetTransform(b2Vec2(-2.0f, 0.0f), 0.0f);
    b2(first)->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    b2(first)->SetAngularVelocity(0.0f);
    // The default hold is exactly 1 s.
    clock.now += 0.99f;
    // Only the tasks run here, not a frame, so nothing but scheduled work happens.
    tasks()->update();
    EXPECT_TRUE(t->holding());
    // This step carries the time past the 1 s hold.
    clock.now += 0.02f;
    tasks()->update();
    EXPECT_FALSE(t->holding());
    EXPECT_FALSE(t->active());
    EXPECT_FLOAT_EQ(b2(first)->GetLinearDamping(), 0.3f);
    EXPECT_FLOAT_EQ(b2(first)->GetAngularDamping(), 0.1f);
    EXPECT_FLOAT_EQ(b2(first)->GetGravityScale(), 1.0f) << "1, not its configured 0";
    EXPECT_FLOAT_EQ(b2(first)->GetAngularVelocity(), Twister::SpitOutSpin);
    // The table above gives (0, 20) for d = (2, 0).
    EXPECT_NEAR(b2(first)->GetLinearVelocity().y, 20.0f, 1e-3f) << "thrown up from the left";
    EXPECT_TRUE(recovered.times.empty());
    const float spat = clock.now;
    // The recover event is due about 1 s after the fling.
    clock.now += 1.01f;
    tasks()->update();
    ASSERT_EQ(recovered.times.size(), 1u);
    EXPECT_NEAR(recovered.times[0] - spat, 1.0f, 0.02f);
    // The second, still inside, is not caught later; the next entry is.
    EXPECT_EQ(t->heldNode(), nullptr);
    enter(t, second);
    EXPECT_EQ(t->heldNode(), second);
}

TEST_F(TwisterFixture, SwitchedOffItFlingsAtOnceAndABodyAtTheCentreOnlySpins)
{
    // The ball sits exactly on the centre, so d is zero.
    Twister* t = twister({5.0f, 5.0f});
    Node* body = ball("ball", {5.0f, 5.0f});
    enter(t, body);
    ASSERT_TRUE(t->holding());
    // Switching off while holding flings at once instead of waiting for the hold.
    t->setActive(false);
    EXPECT_FALSE(t->holding());
    EXPECT_FALSE(t->active());
    EXPECT_FLOAT_EQ(b2(body)->GetAngularVelocity(), Twister::SpitOutSpin);
    // This matches the zero row of the fling table.
    EXPECT_EQ(b2(body)->GetLinearVelocity(), b2Vec2(0.0f, 0.0f)) << "no direction to throw in";
    // The pending fling went with it: nothing happens a second later.
    b2(body)->SetAngularVelocity(0.0f);
    // Two seconds takes the clock past both the hold and the recover delay.
    clock.now += 2.0f;
    tasks()->update();
    EXPECT_EQ(b2(body)->GetAngularVelocity(), 0.0f);
    // Idle and without particles below, it cannot be switched on.
    t->setActive(true);
    EXPECT_FALSE(t->active());
}

TEST_F(TwisterFixture, ANodeWithoutABodyIsIgnoredAndADestroyedHeldNodeFreesTheTwister)
{
    Twister* t = twister({0.0f, 0.0f});
    Node* ghost = make("ghost");
    TestSupport::addFromXml<Path>(ghost, R"(<Path points="-1 -1, 1 -1, 1 1, -1 1"/>)");
    // The ghost's fixture is never built or loaded and the node has no body.
    auto* loose = TestSupport::addFromXml<Box2dFixture>(ghost, R"(<Box2dFixture shapeType="polygon"/>)");
    Singleton<EventManager>::instance()->emitEvent(t->owner->pathName(), TriggerEvents::enter, loose);
    EXPECT_FALSE(t->holding());

    Node* held = ball("held", {1.0f, 0.0f});
    enter(t, held);
    ASSERT_TRUE(t->holding());
    // The node is destroyed while it is still held.
    Singleton<NodeManager>::instance()->destroy(held, false);
    // The twister sees the loss of the held node only after this tick.
    TestSupport::engineTick();
    EXPECT_FALSE(t->holding());
    EXPECT_FALSE(t->active());
    Node* next = ball("next", {1.0f, 0.0f});
    enter(t, next);
    EXPECT_EQ(t->heldNode(), next);
}

TEST_F(TwisterFixture, ADestroyedTwisterHearsItsOldTriggerNoMore)
{
    Twister* old = twister({0.0f, 0.0f});
    // The path is kept before destruction, because the old trigger is reached through it.
    const std::string path = old->owner->pathName();
    Singleton<NodeManager>::instance()->destroy(old->owner, false);
    // A later twister elsewhere takes the freed pool slot.
    Twister* fresh = nullptr;
    std::vector<Node*> others;
    // The loop keeps building twisters, up to 64 tries, until the pool hands back the freed
    // address.
    for (int i = 0; i < 64 && fresh != old; ++i) {
        Node* node = make(("elsewhere" + std::to_string(i)).c_str());
        node->setPosition({30.0f, 30.0f});
        fresh = TestSupport::addFromXml<Twister>(node, "<Twister/>");
        build(node);
        loaded(node);
    }
    ASSERT_EQ(fresh, old) << "the slot is reused";
    Node* passer = ball("passer", {0.0f, 0.0f});
    // Had this entry reached the reused twister, the passer's gravity scale would have gone from 0
    // to 0.2.
    Singleton<EventManager>::instance()->emitEvent(path.c_str(), TriggerEvents::enter, fixtureOf(passer));
    EXPECT_FALSE(fresh->holding());
    EXPECT_EQ(b2(passer)->GetGravityScale(), 0.0f);
}

} // namespace
