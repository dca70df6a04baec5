// Level exits in the game's levels, through their own wiring in the engine's
// frame on the fake clock: what an exit leaves in the session, its one load
// per entry, its camera halting at the border, and the shard carried home
// and docked by a bird flown with the keys.
#include "support/LevelHarness.h"
#include "grab/GrabEvents.h"
#include "life/LifeEvents.h"
#include "support/LogCapture.h"

#include "components/box2d/Box2dBody.h"
#include "components/spatial/AnimationStateMachine.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "environment/Daytime.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/Shard.h"
#include "grab/ShardDropZone.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "life/LevelFlowTriggers.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <glm/geometric.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Each call fetches the current singleton, so these keep working after the session is
// re-initialised between tests.
SessionManager* session() { return Singleton<SessionManager>::instance(); }
GameStateManager* states() { return Singleton<GameStateManager>::instance(); }

// When each of a few events was heard, in game seconds.
struct Journal {
    // Each heard event as its name and the game time it fired at, in delivery order. Repeats are
    // kept, and count and index depend on that.
    std::vector<std::pair<std::string, double>> entries;
    // One listener per listened name, which appends to its owning Journal. These are held by
    // unique_ptr so the address given to connectMethod stays fixed when listeners grows.
    struct Entry {
        Journal* owner;
        std::string name;
        // The time comes from now(), which reads the running test's harness clock; it is 0.0 when
        // there is no EventManager.
        void fired(void*) { owner->entries.emplace_back(name, Singleton<EventManager>::instance() ? now() : 0.0); }
    };
    std::vector<std::unique_ptr<Entry>> listeners;
    // Defined after s_run, because the time it returns is read from that harness.
    static double now();
    void listen(const char* name)
    {
        // The entry is pushed before it is connected, so back() is the new entry in the next
        // statement.
        listeners.push_back(std::make_unique<Entry>(Entry{this, name}));
        Singleton<EventManager>::instance()->registerEvent(name)->connectMethod<Entry, &Entry::fired>(
            listeners.back().get());
    }
    // Counts every hearing of the name; a name never heard gives 0.
    std::size_t count(const std::string& name) const
    {
        std::size_t n = 0;
        for (const auto& e : entries)
            n += e.first == name;
        return n;
    }
    // Game time of the first hearing only, or -1.0 when the name was never heard; callers test for
    // a negative value to mean "not yet".
    double when(const std::string& name) const
    {
        for (const auto& e : entries)
            if (e.first == name)
                return e.second;
        return -1.0;
    }
    // Position of the first hearing, or entries.size() when the name is absent. An absent name
    // therefore sorts after every heard one when indices are compared.
    std::size_t index(const std::string& name) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == name)
                return i;
        return entries.size();
    }
};

// The harness of the test now running, set in SetUp and cleared in TearDown. Journal::now reads
// its clock through this pointer and falls back to 0.0 when it is null.
LevelHarness* s_run = nullptr;

// The carrier's height in the exit's frame when the exit announced itself.
struct HeightProbe {
    Node* carrier = nullptr;
    Node* exit = nullptr;
    // Connected to the load-level event, the probe records the carrier's height at the moment the
    // exit announces itself. -99 stays only if it never fired.
    float height = -99.0f;
    // Converts the carrier's world position into the exit's local frame and keeps the y part, the
    // same measure the session stores as the arrival height.
    void fired(void*) { height = exit->globalToLocal(carrier->worldPosition()).y; }
};
// 0.0 outside a test, when s_run is null.
double Journal::now() { return s_run ? s_run->engine().currentTime() : 0.0; }

// A weightless player body whose torso (radius 1) collides only with the environment. Its grab
// sensor is shaped by the child "reach" path (radius 4) and triggers the Grabber. A thing placed
// 1.5 units away lies well within that reach.
constexpr const char* kCarrier = R"(<node name="carrier" layer="main">
    <Box2dBody bodyType="dynamic" gravityScale="0"/>
    <Path points="1 0, 0 1, -1 0, 0 -1"/>
    <Box2dFixture name="torso" shapeType="circle" density="1" collisionCategory="player" collisionMask="environment"/>
    <Box2dFixture name="grabberRadius" shapeType="circle" sensor="true" pathName="reach"/>
    <Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>
    <Box2dRevoluteJoint name="grabberJoint"/>
    <Grabber/>
    <PlayableCharacter characterID="1"/>
    <node name="reach"><Path points="4 0, 0 4, -4 0, 0 -4"/></node>
    <node name="grabAnchor" position="0 -1"/>
</node>)";

// Grabable but carrying no Shard component, so carrying it through an exit counts as carrying
// something that is not a shard.
constexpr const char* kCrate = R"(<node name="crate" layer="main">
    <Box2dBody bodyType="dynamic" gravityScale="0"/>
    <Path points="1 0, 0 1, -1 0, 0 -1"/>
    <Box2dFixture shapeType="circle" density="1"/>
    <Grabable/>
</node>)";

class LevelExit : public ::testing::Test {
protected:
    // Each test starts from a freshly initialised session, so the arrival fields and carried shard
    // are empty before any exit fires.
    void SetUp() override
    {
        session()->init();
        s_run = &run;
    }
    // s_run is cleared before the session is re-initialised, so no journal stamp reads the harness
    // during teardown; the harness member itself is destroyed after this.
    void TearDown() override
    {
        s_run = nullptr;
        session()->init();
    }
    // Parses the XML and builds the node under "level"; callers assert the result is non-null.
    static Node* create(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        return Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
    }
    static Box2dBody* body(Node* node) { return node ? node->getComponent<Box2dBody>() : nullptr; }
    // Returns "" when no level is current, so the strcmp loops that wait for a level change never
    // receive null.
    static const char* levelName() { return states()->currentLevel() ? states()->currentLevel()->name : ""; }
    // Runs frames at 60 per second, rounded to the nearest frame: 1.0 gives 60 frames and 5.2
    // gives 312.
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // The carrier takes what lies under it.
    void take(Node* carrier, Node* thing)
    {
        // Puts the carrier 1.5 units above the thing, inside its 4-unit reach, then asks it to
        // grab and waits up to 20 frames for a target.
        body(carrier)->setModelPosition(thing->worldPosition() + glm::vec2(0.0f, 1.5f));
        auto* grabber = carrier->getComponent<Grabber>();
        Singleton<EventManager>::instance()->emitEvent("carrier.enterGrab", nullptr);
        for (int i = 0; i < 20 && !grabber->hasTarget(); ++i)
            run.frame();
        ASSERT_TRUE(grabber->hasTarget());
    }
    // Into the exit, at the height given in its own frame, and out again.
    void enter(Node* carrier, Node* exit, float height)
    {
        // localToGlobal of (0, height) places the carrier on the exit's own axis at that height in
        // the exit's frame. Zeroing the velocity keeps it there while the two frames let the
        // exit's trigger see it.
        body(carrier)->setModelPosition(exit->localToGlobal(glm::vec2(0.0f, height)));
        body(carrier)->setVelocity(glm::vec2(0.0f));
        run.frame();
        run.frame();
    }
    void leave(Node* carrier, Node* exit)
    {
        // Moves the carrier 40 units left of the exit's origin, the same offset the crate is
        // placed at, and runs two frames so the trigger sees it leave.
        body(carrier)->setModelPosition(exit->worldPosition() + glm::vec2(-40.0f, 0.0f));
        run.frame();
        run.frame();
    }

    // One recording harness per test; s_run points at it while the test runs.
    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(LevelExit, AnExitRemembersTheShardAndHeightAndLoadsOncePerEntry)
{
    // Level 15 is sp_tut_flight, whose exit leads to sp_tut_pedestal.
    ASSERT_TRUE(run.loadLevel(15u)) << "sp_tut_flight: its shard and the exit home";
    Journal heard;
    heard.listen(LifeEvents::loadLevel);
    Node* exit = LevelHarness::node("exitHome");
    Node* shard = LevelHarness::node("shard");
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(shard, nullptr);
    ASSERT_NE(exit->getComponent<LoadLevelCamera>(), nullptr) << "every exit halts the camera";
    Node* carrier = create(kCarrier);
    Node* crate = create(kCrate);
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(crate, nullptr);
    body(crate)->setModelPosition(exit->worldPosition() + glm::vec2(-40.0f, 10.0f));

    // A shut exit does nothing at all.
    exit->getComponent<LoadLevel>()->setActive(false);
    enter(carrier, exit, 3.0f);
    // Neither a load nor an arrival is recorded while the LoadLevel component is inactive.
    EXPECT_EQ(heard.count(LifeEvents::loadLevel), 0u);
    EXPECT_EQ(session()->arrivalNodeName, nullptr);
    leave(carrier, exit);
    exit->getComponent<LoadLevel>()->setActive(true);

    // Something that is not a shard clears the carried one.
    HeightProbe probe{carrier, exit};
    Singleton<EventManager>::instance()->registerEvent(LifeEvents::loadLevel)->connectMethod<HeightProbe, &HeightProbe::fired>(
        &probe);
    // The session is given a shard by hand, so the crate's entry has something to clear.
    session()->setCarriedShard(shard->getComponent<Shard>());
    // The crate lies 40 units left and 10 up from the exit, so the carrier picks it up away from
    // the exit before entering.
    take(carrier, crate);
    enter(carrier, exit, -2.0f);
    EXPECT_EQ(heard.count(LifeEvents::loadLevel), 1u);
    EXPECT_EQ(session()->carriedShard.nodeName, nullptr) << "a crate is no shard";
    // Both sides are read at the announcement, so the stored arrival height must be the carrier's
    // y in the exit's frame to within rounding.
    EXPECT_NEAR(session()->arrivalHeight, probe.height, 1e-4f) << "the height in the exit's frame";
    // Looser than the request of -2 because the carrier's position is read a frame or two after it
    // was placed.
    EXPECT_NEAR(session()->arrivalHeight, -2.0f, 0.5f);
    // Kept to show that the second entry below leaves the stored height alone.
    const float first = session()->arrivalHeight;

    // In and out and in again before the load: one load, the first entry's.
    leave(carrier, exit);
    enter(carrier, exit, 5.0f);
    EXPECT_EQ(heard.count(LifeEvents::loadLevel), 1u) << "entries while the load is pending are ignored";
    EXPECT_EQ(session()->arrivalHeight, first);
    const double announced = heard.when(LifeEvents::loadLevel);
    // Waits at most 120 frames (2 s) for the level name to change away from sp_tut_flight.
    for (int i = 0; i < 120 && std::strcmp(levelName(), "Campaign.sp_tut_flight") == 0; ++i)
        run.frame();
    EXPECT_STREQ(levelName(), "Campaign.sp_tut_pedestal");
    // The load follows the announcement by 0.6 s, give or take 0.05 s (three frames).
    EXPECT_NEAR(run.engine().currentTime() - announced, 0.6, 0.05);
    // The exit names the arrival node in the target level; the session keeps that name through the
    // load.
    EXPECT_STREQ(session()->arrivalNodeName, "fromFlight");
}

TEST_F(LevelExit, AShardCarriedThroughIsRememberedAtTheHeightInTheExit)
{
    ASSERT_TRUE(run.loadLevel(15u));
    Node* exit = LevelHarness::node("exitHome");
    Node* shard = LevelHarness::node("shard");
    Node* carrier = create(kCarrier);
    // Here the carrier holds the level's own shard, so the session keeps its node name instead of
    // clearing it.
    take(carrier, shard);
    HeightProbe probe{carrier, exit};
    Singleton<EventManager>::instance()->registerEvent(LifeEvents::loadLevel)->connectMethod<HeightProbe, &HeightProbe::fired>(
        &probe);
    enter(carrier, exit, 3.0f);
    // Only the node name of the carried shard is stored, which is why it can be compared as a
    // string.
    EXPECT_STREQ(session()->carriedShard.nodeName, "shard");
    EXPECT_NEAR(session()->arrivalHeight, probe.height, 1e-4f);
    EXPECT_NEAR(session()->arrivalHeight, 3.0f, 0.5f);
}

TEST_F(LevelExit, AnExitToNoRegisteredLevelSaysSoAndLoadsNothing)
{
    ASSERT_TRUE(run.loadLevel(15u));
    Node* exit = LevelHarness::node("exitHome");
    Node* carrier = create(kCarrier);
    ASSERT_NE(exit->getComponent<LoadLevel>(), nullptr);
    // 15 characters of a real level name followed by 120 'x', 135 in all, so a name that starts
    // like a valid one is still refused.
    const std::string tooLong = "sp_tut_pedestal" + std::string(120, 'x');
    // Empty, unknown, and names not found in the Campaign mode are each expected to log the same
    // complaint and load nothing.
    for (const std::string& name : {std::string(), std::string("noSuchLevel"), std::string("mp_4stone"), tooLong}) {
        // A fresh Journal per name, so the count covers only this name's entry.
        Journal heard;
        heard.listen(LifeEvents::loadLevel);
        ASSERT_TRUE(exit->setProperty("LoadLevel", "levelName", name));
        // Captures the log for this name only; the message is checked just below.
        LogCapture log;
        enter(carrier, exit, 0.0f);
        // One second is longer than the 0.6 s delay before a load, so a load would have shown by
        // now.
        seconds(1.0);
        EXPECT_EQ(heard.count(LifeEvents::loadLevel), 0u) << name;
        EXPECT_STREQ(levelName(), "Campaign.sp_tut_flight") << name;
        EXPECT_TRUE(log.contains("no level of the mode \"Campaign\"")) << name << ": " << log.text();
        EXPECT_EQ(session()->arrivalNodeName, nullptr);
        // Leaving lets the next name's entry count as a new one.
        leave(carrier, exit);
    }
}

// ---- The exit camera ----

class ExitCamera : public LevelExit {
protected:
    void SetUp() override
    {
        LevelExit::SetUp();
        // The same level as above; its exit's camera border lies on the right (checked in the
        // first test).
        ASSERT_TRUE(run.loadLevel(15u));
        exit = LevelHarness::node("exitHome");
        ASSERT_NE(exit, nullptr);
        // Held open: the cameras are what is looked at here.
        exit->getComponent<LoadLevel>()->setActive(false);
        camera = Singleton<RenderManager>::instance()->defaultCam();
        ASSERT_NE(camera, nullptr);
        // The border is the world x of the exit's direct child "cameraBorder", the line the held
        // view may not pass.
        border = exit->getChildByPath("cameraBorder")->worldPosition().x;
    }
    // The camera is told to look at x; a frame later it looks where it may.
    float lookAt(Camera2D* cam, float x)
    {
        // Tracking is dropped and both the target and position are set to x at the current height.
        // After one frame the camera reports where it was allowed to stay, so a held camera comes
        // back short of x.
        cam->setTrackNode(nullptr);
        cam->setTargetPosition(glm::vec2(x, cam->position().y), true);
        cam->setPosition(glm::vec2(x, cam->position().y));
        run.frame();
        return cam->position().x;
    }
    Node* exit = nullptr;
    Camera2D* camera = nullptr;
    float border = 0.0f;
};

TEST_F(ExitCamera, WhileABodyIsInsideNoCameraLooksPastTheBorder)
{
    EXPECT_FALSE(exit->getComponent<LoadLevelCamera>()->borderOnLeft()) << "the exit on the right";
    Node* one = create(kCarrier);
    // The right edge of the view where the camera is told to look far right
    // (its world frame holds it somewhat short of that).
    auto rightEdge = [&] { return lookAt(camera, border + 30.0f) + camera->halfExtent().x; };
    EXPECT_GT(rightEdge(), border + 5.0f) << "nobody inside: the view passes the border";

    enter(one, exit, 0.0f);
    EXPECT_NEAR(rightEdge(), border, 0.05f) << "the view ends at the border";
    // A view whose right edge sits 20 units short of the border, well on the allowed side.
    const float allowed = border - camera->halfExtent().x - 20.0f;
    EXPECT_NEAR(lookAt(camera, allowed), allowed, 1.0f) << "on the allowed side: not held";

    // A second body inside; the first one leaving ends the hold all the same.
    Node* two = create(R"(<node name="second" layer="main">
        <Box2dBody bodyType="dynamic" gravityScale="0"/>
        <Path points="1 0, 0 1, -1 0, 0 -1"/>
        <Box2dFixture shapeType="circle" density="1" collisionCategory="player"/>
    </node>)");
    enter(two, exit, 4.0f);
    leave(one, exit);
    EXPECT_FALSE(exit->getComponent<LoadLevelCamera>()->inside());
    EXPECT_GT(rightEdge(), border + 5.0f) << "free again";
}

TEST_F(ExitCamera, TheDirectorsCameraIsNeverHeld)
{
    Node* one = create(kCarrier);
    enter(one, exit, 0.0f);
    RenderManager* render = Singleton<RenderManager>::instance();
    // Switches rendering to the director's camera and back off before the test ends; the default
    // camera stays held throughout.
    render->useDirectorsCam(true);
    Camera2D* directors = render->directorsCam();
    ASSERT_NE(directors, nullptr);
    // Even with a body inside, the director's camera reaches 30 units past the border.
    EXPECT_NEAR(lookAt(directors, border + 30.0f), border + 30.0f, 0.5f);
    render->useDirectorsCam(false);
}

TEST_F(ExitCamera, TheBordersSideIsItsOwnAndWithoutOneTheCameraIsFree)
{
    // The border's side is judged from its x in the exit's frame: -6 is on the left, while 0 and
    // +6 both count as right.
    const struct {
        const char* border;
        bool onLeft;
    } rows[] = {{R"(<node name="cameraBorder" position="-6 0"/>)", true},
                {R"(<node name="cameraBorder" position="0 0"/>)", false},
                {R"(<node name="cameraBorder" position="6 0"/>)", false}};
    int n = 0;
    for (const auto& row : rows) {
        // Each probe gets a unique name and sits at y=300 with a 12-by-12 sensor, away from the
        // level's own exit.
        const std::string xml = "<node name=\"probeExit" + std::to_string(n++) + R"(" layer="main" position="0 300">
            <Box2dBody bodyType="static"/>
            <Path points="-6 -6, 6 -6, 6 6, -6 6"/>
            <Box2dFixture shapeType="polygon" sensor="true"/>
            <Trigger/>
            <LoadLevelCamera/>)" + row.border + "</node>";
        Node* probe = create(xml.c_str());
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->getComponent<LoadLevelCamera>()->borderOnLeft(), row.onLeft) << row.border;
    }
    LogCapture log;
    // The only cameraBorder here is a grandchild under "deeper". The lookup takes direct children
    // only, so it complains and the camera stays free.
    Node* bare = create(R"(<node name="bareExit" layer="main" position="0 600">
        <Box2dBody bodyType="static"/>
        <Path points="-6 -6, 6 -6, 6 6, -6 6"/>
        <Box2dFixture shapeType="polygon" sensor="true"/>
        <Trigger/>
        <LoadLevelCamera/>
        <node name="deeper"><node name="cameraBorder" position="-6 0"/></node>
    </node>)");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(log.contains("no child \"cameraBorder\"")) << log.text();
    Node* one = create(kCarrier);
    // Placed at the bare exit's centre, so its trigger reports the body inside even though it has
    // no border.
    body(one)->setModelPosition(glm::vec2(0.0f, 600.0f));
    run.frame();
    run.frame();
    EXPECT_TRUE(bare->getComponent<LoadLevelCamera>()->inside());
    // A border taken from deeper down would hold the view's left edge at -6.
    EXPECT_NEAR(lookAt(camera, -30.0f), -30.0f, 1.0f) << "inert";
}

// ---- Carried home, played: the bird "hoopoe" steered with the keys ----

class CarriedHome : public LevelExit {
protected:
    // The level's own bird, looked up by name on each call so it is found again after a level
    // load.
    static Node* hoopoe() { return LevelHarness::node("hoopoe"); }
    static Grabber* grabber() { return hoopoe() ? hoopoe()->getComponent<Grabber>() : nullptr; }
    // True only when the bird's grabber holds something whose owner's path name is exactly name;
    // without a grabber or target it is false.
    static bool holds(const char* name)
    {
        const Grabber* g = grabber();
        const Grabable* target = g && g->hasTarget() ? g->target() : nullptr;
        return target && target->owner && std::strcmp(target->owner->pathName(), name) == 0;
    }
    // Frames until done, a flap now and then to stay aloft; false when time ran out.
    template <class Done>
    bool fly(double seconds, Done done)
    {
        // Unlike seconds(), the frame count is truncated. done() is checked before each frame.
        // Space goes down every 20th frame and up 6 frames later, so each flap lasts 0.1 s, three
        // times a second.
        for (int i = 0; i < int(seconds * 60.0); ++i) {
            if (done())
                return true;
            if (i % 20 == 0)
                run.keyDown(Key::Space);
            if (i % 20 == 6)
                run.keyUp(Key::Space);
            run.frame();
        }
        // Space is released however the loop ended; the final done() lets a condition met on the
        // last frame count.
        run.keyUp(Key::Space);
        return done();
    }
    static std::string triangle(std::size_t i)
    {
        // The pedestal's progress ring has one child per triangle, each with an "animation" child
        // running a state machine.
        Node* ring = LevelHarness::node("pedestal.attractTo.progressCircle");
        if (!ring || i >= ring->children().size())
            return "(none)";
        Node* anim = ring->children()[i]->getChildByPath("animation");
        auto* machine = anim ? anim->getComponent<AnimationStateMachine>() : nullptr;
        const char* name = machine ? machine->currentStateName() : nullptr;
        return name ? name : "";
    }
    // Every exit of the level open (true) or shut (false).
    static bool exitsOpen(bool open)
    {
        std::vector<Component*> exits;
        Singleton<ComponentManager>::instance()->getComponents(exits, LoadLevel::_info.id);
        // Starts false when the level has no LoadLevel at all, so an empty level never counts as
        // open or shut.
        bool all = !exits.empty();
        for (const Component* exit : exits)
            all = all && exit->active() == open;
        return all;
    }
    static float hour()
    {
        Node* node = LevelHarness::node("daytime");
        auto* daytime = node ? node->getComponent<Daytime>() : nullptr;
        // -1 when the level has no daytime node.
        return daytime ? daytime->daytime() : -1.0f;
    }
    // Level 15 to the pedestal level with the shard, as a person plays it.
    void carryHome(Journal& heard)
    {
        ASSERT_TRUE(run.loadLevel(15u));
        Node* shard = LevelHarness::node("shard");
        ASSERT_NE(shard, nullptr);
        ASSERT_NE(hoopoe(), nullptr);
        // Two units above the shard with D held, the key the bird grabs with here.
        body(hoopoe())->setModelPosition(shard->worldPosition() + glm::vec2(0.0f, 2.0f));
        run.keyDown(Key::D);
        ASSERT_TRUE(fly(1.0, [] { return holds("shard"); })) << "d held takes the shard";
        Node* exit = LevelHarness::node("exitHome");
        float heightInExit = 0.0f;
        double announced = -1.0;
        run.keyDown(Key::Right);
        // Right is held for up to 40 s. The first frame that sees the announcement records its
        // time and the bird's height in the exit's frame, and the flight ends once the pedestal
        // level is current.
        ASSERT_TRUE(fly(40.0, [&] {
            if (announced < 0.0 && heard.count(LifeEvents::loadLevel) > 0) {
                announced = heard.when(LifeEvents::loadLevel);
                heightInExit = exit->globalToLocal(hoopoe()->worldPosition()).y;
            }
            return std::strcmp(levelName(), "Campaign.sp_tut_pedestal") == 0;
        })) << "flew right into the exit; the bird at " << hoopoe()->worldPosition().x;
        run.keyUp(Key::Right);
        // The same 0.6 s load delay as the direct entry, this time reached by flying.
        EXPECT_NEAR(run.engine().currentTime() - announced, 0.6, 0.05);
        Node* arrival = LevelHarness::node("fromFlight");
        ASSERT_NE(arrival, nullptr);
        // The height is measured in the arrival node's own frame and matches the height the bird
        // left at in the exit's frame.
        EXPECT_NEAR(arrival->globalToLocal(hoopoe()->worldPosition()).y, heightInExit, 0.5f)
            << "arrived at the height it left at";
        // D is still held on return, and the tests that follow release it themselves.
        EXPECT_TRUE(fly(1.0, [] { return holds("shard"); })) << "d still held: the shard is taken again";
    }
};

TEST_F(CarriedHome, TheShardIsCarriedHomeDockedAndTheHourMovesOn)
{
    Journal heard;
    heard.listen(LifeEvents::loadLevel);
    carryHome(heard);
    // An ASSERT inside carryHome only returns from carryHome, so the test checks for a fatal
    // failure and stops here.
    if (HasFatalFailure())
        return;
    // Rejoined on the new level's events.
    Journal pedestal;
    // The shard's return is heard twice: as a global event, and as the same name scoped to the
    // shard node.
    for (const char* name : {GrabEvents::pedestalActive, GrabEvents::pedestalInactive, GrabEvents::shardReturned, "shard.shardReturned"})
        pedestal.listen(name);
    Node* centre = LevelHarness::node("pedestal.attractTo");
    ASSERT_NE(centre, nullptr);
    const float startHour = hour();
    run.keyDown(Key::Right);
    // Flies right until the bird is within 2 units left of the pedestal's centre.
    ASSERT_TRUE(fly(20.0, [&] { return hoopoe()->worldPosition().x > centre->worldPosition().x - 2.0f; }));
    run.keyUp(Key::Right);
    // Down to the pedestal without flapping, then d let go over it.
    for (int i = 0; i < 60 * 6 && pedestal.count(GrabEvents::pedestalActive) == 0; ++i)
        run.frame();
    EXPECT_EQ(pedestal.count(GrabEvents::pedestalActive), 1u);
    EXPECT_TRUE(exitsOpen(false)) << "the exits shut while the pedestal is busy";
    run.keyUp(Key::D);
    ASSERT_TRUE(fly(10.0, [&] { return pedestal.count(GrabEvents::shardReturned) > 0; })) << "docked within 10 s";
    // The global event must be heard before the shard-scoped one. An unheard scoped event would
    // give index() its size sentinel.
    EXPECT_LT(pedestal.index(GrabEvents::shardReturned), pedestal.index("shard.shardReturned")) << "global, then on the shard";
    EXPECT_EQ(triangle(0), "full");
    EXPECT_EQ(session()->numShardsInPedestal(), 1u);
    const std::size_t idleBefore = pedestal.count(GrabEvents::pedestalInactive);
    // 5.2 s is 312 frames, a little past the five seconds in which the hour is expected to advance
    // by one.
    seconds(5.2);
    EXPECT_NEAR(hour(), startHour + 1.0f, 0.05f) << "an hour on over 5 s";
    EXPECT_EQ(pedestal.count(GrabEvents::pedestalInactive), idleBefore + 1);
    EXPECT_TRUE(exitsOpen(true)) << "and open again";
}

TEST_F(CarriedHome, TakenOutAgainTheShardMakesThePedestalIdleAtOnce)
{
    Journal heard;
    heard.listen(LifeEvents::loadLevel);
    carryHome(heard);
    if (HasFatalFailure())
        return;
    Journal pedestal;
    for (const char* name : {GrabEvents::pedestalActive, GrabEvents::pedestalInactive, GrabEvents::shardReturned})
        pedestal.listen(name);
    Node* centre = LevelHarness::node("pedestal.attractTo");
    run.keyDown(Key::Right);
    ASSERT_TRUE(fly(20.0, [&] { return pedestal.count(GrabEvents::pedestalActive) > 0; })) << "carried in";
    // Keeps flying right with the shard until 25 units past the centre, out of the pedestal's
    // pull.
    ASSERT_TRUE(fly(20.0, [&] { return hoopoe()->worldPosition().x > centre->worldPosition().x + 25.0f; }))
        << "and out";
    run.keyUp(Key::Right);
    // A single inactive event, heard by the time the bird is out, with the exits already open
    // again.
    EXPECT_EQ(pedestal.count(GrabEvents::pedestalInactive), 1u);
    EXPECT_TRUE(exitsOpen(true)) << "the exits given back at once";
    EXPECT_TRUE(holds("shard"));
    // Two seconds more with no return shows that the shard was never docked.
    seconds(2.0);
    EXPECT_EQ(pedestal.count(GrabEvents::shardReturned), 0u);
    EXPECT_EQ(session()->numShardsInPedestal(), 0u);
}

} // namespace
