// Physics through level loading: the configuration a level gives the world
// (gravity, collision names, debug view) and the sample playground loaded,
// unloaded and loaded again, with the GL layer recording instead of drawing.
#include "components/box2d/PhysicsFixture.h"
#include "core/LevelDataTree.h"

#include "audio/SoundManager.h"
#include "components/audio/CollisionSound.h"
#include "components/audio/MusicChunkTransitioned.h"
#include "components/audio/SoundEventMux.h"
#include "components/audio/SoundPositioner.h"
#include "components/box2d/CollisionGrid.h"
#include "components/box2d/ForceGrid.h"
#include "components/box2d/Box2dDistanceJoint.h"
#include "components/box2d/Box2dPrismaticJoint.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/logic/AStar.h"
#include "components/logic/MarkovChainComponent.h"
#include "components/logic/Pathfinder.h"
#include "components/logic/Stream.h"
#include "core/NodeUtils.h"
#include "platform/system/File.h"
#include "support/LogCapture.h"
#include "components/spatial/TickInterpolator.h"
#include "core/SceneManager.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/actions/ActionManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/TaskManager.h"
#include "support/LogCapture.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/sound/null/NullOutput.h"
#include "resources/LanguageManager.h"
#include "support/ManualGameClock.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// Shorthands for the two singletons the tests below reach most often; each call returns the same
// shared instance.
SceneManager* scene() { return Singleton<SceneManager>::instance(); }
NodeManager* nodes() { return Singleton<NodeManager>::instance(); }

// Loads whole levels through the scene manager from data folders on disk, as the engine does,
// instead of building nodes by hand. SetUp restarts the physics world; TearDown puts back every
// singleton a level load touches, so the tests can run in any order.
class PhysicsLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The component pools are made afresh here and again in TearDown, so a test starts with no
        // components left over from an earlier one.
        Singleton<ComponentManager>::instance()->recreatePools();
        // Shutting down before init rebuilds the world even when an earlier test left one running.
        Singleton<Box2dManager>::instance()->shutdown();
        Singleton<Box2dManager>::instance()->init();
        Singleton<TextureManager>::instance()->init();
        Singleton<TaskManager>::instance()->init(100);
    }

    void TearDown() override
    {
        // The scene is unloaded first, before the resource managers below are shut down or
        // emptied.
        scene()->unloadCurrentScene();
        scene()->setDataFolders(nullptr, nullptr);
        // Returns the scene manager to LOADING, the state the next test's level load starts from.
        scene()->setState(SceneManager::LOADING);
        Singleton<TextureManager>::instance()->shutdown();
        Singleton<ShaderManager>::instance()->shutdown();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<FontManager>::instance()->unloadAll();
        Singleton<AnimationManager>::instance()->unloadAll();
        Singleton<LanguageManager>::instance()->unloadAll();
        Singleton<SoundManager>::instance()->unloadAll();
        // Sound is unloaded and then initialised again, so a test that shut it down to swap its
        // output still leaves a working manager.
        Singleton<SoundManager>::instance()->init();
        Singleton<TaskManager>::instance()->killAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<EventManager>::instance()->clear();
        // The debug flags and gravity are reset by hand: unloading a level keeps them (see the
        // unload test), so without this they would leak into the next test.
        physics()->setDrawShapes(false);
        physics()->setDrawCenterOfMass(false);
        physics()->setGravity(glm::vec2(0.0f, -9.81f));
        physics()->shutdown();
        // Clears the configuration, including the collision tables a level's config file gave.
        Singleton<ConfigurationManager>::instance()->clear(false);
        ClearSymbols();
    }

    static Box2dManager* physics() { return Singleton<Box2dManager>::instance(); }

    // The name has to be set before onEnter, which uses it to pick the level's files; levelStarts
    // then runs once the level's objects exist.
    void enter(LevelState& level, const char* fullName)
    {
        level.name = FixedSymbolize(fullName);
        level.onEnter();
        Singleton<ComponentManager>::instance()->levelStarts();
    }

    // Simulation ticks as the engine runs them: stages 1, 2 and 4, the
    // step, stage 8.
    static void ticks(int n)
    {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        for (int i = 0; i < n; ++i) {
            components->updateComponents(UPDATE_1);
            components->updateComponents(UPDATE_2);
            components->updateComponents(UPDATE_4);
            // A fixed step of 1/300 s, so 300 calls make one simulated second; the expectations
            // below that count seconds rely on it.
            physics()->update(1.0f / 300.0f);
            components->updateComponents(UPDATE_8);
        }
    }

    // Records GL calls for the whole test, so level loads that create textures and shaders need no
    // real context.
    GLRecorder gl;
};

// Gravity and collision names come from the configuration files, and the fixture in the objects
// file must find those names already registered when it is read.
TEST_F(PhysicsLevel, TheLevelsGravityAndCollisionNamesReachTheWorldBeforeItsObjects)
{
    // Writes a small global and project data tree whose files the scene manager reads like real
    // level data.
    LevelData::LevelDataTree tree;
    tree.write("global/levels/resources.xml", "<resources/>");
    tree.write("global/levels/templates.xml", "<templates/>");
    tree.write("global/levels/config.xml", R"(<config>
        <collisionCategories><environment value="1"/><object value="3"/></collisionCategories>
        <collisionGroups><flock value="-1"/></collisionGroups></config>)");
    tree.write("global/levels/objects.xml", "<objects/>");
    // The project files exist but are empty, so only the global config and the level's own files
    // give the world anything.
    for (const char* kind : {"resources", "templates", "config", "objects"})
        tree.write(std::string("Proj/project.") + kind + ".xml", std::string("<") + kind + "/>");
    // The level's own config overrides gravity to (0, -3), a third of the usual value, so a wrong
    // source shows up as a different fall.
    tree.write("Proj/levels/slow.config.xml", R"(<config><gravity value="0 -3"/></config>)");
    tree.write("Proj/levels/slow.resources.xml", "<resources/>");
    tree.write("Proj/levels/slow.objects.xml", R"(<objects>
        <node name="stone" position="0 10">
            <Box2dBody/>
            <Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/>
            <Box2dFixture shapeType="circle" collisionCategory="object" collisionGroup="flock"/>
        </node></objects>)");
    // From here on the scene manager resolves level names against this tree.
    scene()->setDataFolders(tree.global().c_str(), tree.project().c_str());

    LevelState level;
    // "level.slow" selects the files named slow.* under the project's levels folder.
    enter(level, "level.slow");
    // Gravity is already set once enter returns, before any tick.
    EXPECT_EQ(physics()->gravity(), glm::vec2(0.0f, -3.0f));
    Node* stone = nodes()->getNode("stone");
    ASSERT_NE(stone, nullptr);
    auto* fixture = stone->getComponent<Box2dFixture>();
    ASSERT_NE(fixture->fixture(), nullptr);
    // Resolved while the object file was read: the tables were there.
    EXPECT_EQ(fixture->fixture()->GetFilterData().categoryBits, 0x0004);
    // The negative group -1 from the flock entry reaches Box2D unchanged; in Box2D, fixtures that
    // share a negative group never collide with each other.
    EXPECT_EQ(fixture->fixture()->GetFilterData().groupIndex, -1);

    // One second under (0, -3): about 3 units per second, not 9.81.
    ticks(300);
    auto* body = stone->getComponent<Box2dBody>();
    // Free fall from rest for one second: v = g·t = -3 · 1 = -3.
    EXPECT_NEAR(body->velocity().y, -3.0f, 0.01f);
    // Distance fallen is ½·3·1² = 1.5, so the stone should be near y = 8.5; the tolerance covers
    // the discrete steps.
    EXPECT_NEAR(stone->position().y, 10.0f - 1.5f, 0.02f);

    // Unloading empties the collision tables; a name no longer known gives 0.
    scene()->unloadCurrentScene();
    EXPECT_EQ(physics()->collisionCategory("object"), 0) << "the tables are emptied with the level";
    EXPECT_EQ(physics()->collisionGroup("flock"), 0);
    EXPECT_EQ(physics()->gravity(), glm::vec2(0.0f, -3.0f)) << "the world keeps its gravity";
}

// The sample playground, as `skylume level=43` opens it.
class Playground : public PhysicsLevel {
protected:
    void load()
    {
        const std::string data = std::string(VARNEL_SOURCE_DIR) + "/data/";
        scene()->setDataFolders((data + "global/").c_str(), (data + "Skylume/").c_str());
        // "Test.playground" is the level's full name within the project folder.
        enter(level, "Test.playground");
    }

    // Every body's node name with its pose, by name.
    static std::map<std::string, glm::vec3> poses()
    {
        // Maps each body's node path name to (x, y, angle) read straight from Box2D; two bodies on
        // nodes with the same path name would share one entry.
        std::map<std::string, glm::vec3> out;
        for (b2Body* body = physics()->world()->GetBodyList(); body; body = body->GetNext()) {
            // Each b2Body's user data holds a pointer to its Box2dBody component.
            auto* component = reinterpret_cast<Box2dBody*>(body->GetUserData().pointer);
            out[component->owner->pathName()] =
                glm::vec3(body->GetPosition().x, body->GetPosition().y, body->GetAngle());
        }
        return out;
    }

    // The level state is given a single name at construction; enter() then sets the full level
    // name.
    LevelState level{{"test"}};
};

TEST_F(Playground, PropsTumbleIntoTheValleyAndComeToRest)
{
    LogCapture log;
    load();
    // The count pins the playground's contents, so adding or removing a body in the level data
    // means changing this number and its message.
    EXPECT_EQ(physics()->world()->GetBodyCount(), 43)
        << "ground, two walls, the icy wedge, fifteen crates, a plank, a ghost crate, two balls, the terrain "
           "bush, the soft bush, the pool, the hovering box, the platform, four hooks, six links, two crates "
           "over the chain, the rope's weight, the spring's crate and the rail's block";
    // The log is checked for warnings the loaders print when an outline yields no usable fixture.
    EXPECT_FALSE(log.contains("no fixture is made")) << log.text();
    EXPECT_FALSE(log.contains("degenerate")) << log.text();
    EXPECT_TRUE(physics()->drawShapes());
    EXPECT_TRUE(physics()->drawCenterOfMass());
    EXPECT_TRUE(physics()->drawJoints());
    auto* ground = nodes()->getNode("ground")->getComponent<Box2dFixture>();
    // At least four Box2D fixtures are expected, cut from the ground's one outline.
    EXPECT_GE(ground->fixtures().size(), 4u) << "the hilly outline is cut into several pieces";
    Node* crate = nodes()->getNode("crate7");
    ASSERT_NE(crate, nullptr);
    auto* body = crate->getComponent<Box2dBody>();
    EXPECT_NE(body->interpolator(), nullptr);
    // The test expects a model mass of 2.25 for this crate.
    EXPECT_FLOAT_EQ(body->modelMass(), 1.5f * 1.5f);
    EXPECT_NEAR(nodes()->getNode("ball")->getComponent<Box2dFixture>()->fixture()->GetShape()->m_radius, 0.8f, 1e-5f);

    // The bouncy ball goes up again after its first fall.
    b2Body* bouncy = nodes()->getNode("bouncyBall")->getComponent<Box2dBody>()->body();
    // The highest upward velocity seen over 900 ticks (three seconds); a ball that never bounced
    // would stay near 0.
    float rise = 0.0f;
    for (int i = 0; i < 900; ++i) {
        ticks(1);
        rise = std::max(rise, bouncy->GetLinearVelocity().y);
    }
    EXPECT_GT(rise, 3.0f) << "the bouncy ball bounced";

    // Fifteen simulated seconds: everything has landed inside the walls and
    // sleeps or nearly so.
    ticks(3600);
    int inValley = 0;
    for (const auto& [name, pose] : poses()) {
        // Scenery, the moving platform and its rider are left out: they are fixed or keep moving
        // by design.
        if (name == "ground" || name.starts_with("wall") || name == "icyRamp" || name == "platform" || name == "riderCrate")
            continue;
        // The jointed props hang in the air (their own test follows).
        if (name.starts_with("chainHook") || name.starts_with("ropeHook") || name.starts_with("springHook")
            || name.starts_with("rail"))
            continue;
        EXPECT_GT(pose.y, -0.5f) << name << " stays above the ground";
        EXPECT_LT(std::abs(pose.x), 21.0f) << name << " stays between the walls";
        EXPECT_LT(pose.y, 8.0f) << name << " came down";
        // A crate counts as in the valley when its x lies between -6 and 7.
        if (name.starts_with("crate") && pose.x > -6.0f && pose.x < 7.0f)
            ++inValley;
    }
    EXPECT_GE(inValley, 4) << "crates tumbled into the valley";
    EXPECT_LT(poses()["slider"].x, 9.0f) << "the crate slid down the icy wedge";
    // The platform and its rider keep moving, so they are skipped; every other body must have
    // nearly stopped.
    float fastest = 0.0f;
    std::string fastestName;
    for (b2Body* b = physics()->world()->GetBodyList(); b; b = b->GetNext()) {
        const std::string name = reinterpret_cast<Box2dBody*>(b->GetUserData().pointer)->owner->pathName();
        if (name == "platform" || name == "riderCrate")
            continue;
        if (b->GetLinearVelocity().Length() > fastest) {
            fastest = b->GetLinearVelocity().Length();
            fastestName = name;
        }
    }
    EXPECT_LT(fastest, 0.05f) << fastestName;

    // The ghost crate lies on the ground, through the other props.
    Box2dFixture* ghost = nodes()->getNode("ghost")->getComponent<Box2dFixture>();
    // Counts the ghost crate's touching contacts and checks that each one is with the ground or a
    // wall.
    int onScenery = 0;
    for (b2Contact* c = physics()->world()->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching())
            continue;
        // Each b2Fixture's user data holds a pointer to its Box2dFixture component.
        auto* a = reinterpret_cast<Box2dFixture*>(c->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Box2dFixture*>(c->GetFixtureB()->GetUserData().pointer);
        if (a != ghost && b != ghost)
            continue;
        const std::string other = (a == ghost ? b : a)->owner->pathName();
        EXPECT_TRUE(other == "ground" || other.starts_with("wall")) << "the ghost touches " << other;
        ++onScenery;
    }
    EXPECT_GT(onScenery, 0);
}

// The pool splashes and takes the camera for the crates that fall in, which
// then sink through the bush below it onto the basin's floor and leave the pool; the
// box crate9 lands on is held in the air and returns to its place; the
// platform goes round its loop with its crate.
TEST_F(Playground, CratesFallThroughThePoolIntoTheBushAndTheHoveringBoxReturns)
{
    // The pool's enter and leave events are counted. The hovering box's largest displacement from
    // its rest point (6.5, 7.5) is tracked, and so is whether the platform came within 1.5 of each
    // corner of its loop.
    load();
    struct Count {
        int enters = 0;
        int leaves = 0;
        void enter(void*) { ++enters; }
        void leave(void*) { ++leaves; }
    } pool;
    EventManager* events = Singleton<EventManager>::instance();
    // connectMethod binds the counter object, so it must outlive the loop below.
    events->getEvent("pool.onEnter")->connectMethod<Count, &Count::enter>(&pool);
    events->getEvent("pool.onLeave")->connectMethod<Count, &Count::leave>(&pool);
    Node* hoverBox = nodes()->getNode("hoverBox");
    ASSERT_NE(hoverBox, nullptr);
    Box2dBody* platform = nodes()->getNode("platform")->getComponent<Box2dBody>();
    const glm::vec2 corners[] = {{15.0f, 20.5f}, {18.0f, 20.5f}, {18.0f, 23.5f}, {15.0f, 23.5f}};
    bool reached[4] = {false, false, false, false};
    float pushed = 0.0f;
    // 2400 ticks make eight simulated seconds.
    for (int i = 0; i < 2400; ++i) {
        ticks(1);
        pushed = std::max(pushed, glm::distance(hoverBox->position(), glm::vec2(6.5f, 7.5f)));
        for (int c = 0; c < 4; ++c)
            reached[c] = reached[c] || glm::distance(platform->position(), corners[c]) < 1.5f;
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(reached[c]) << "the platform goes round its loop: corner " << c;
    EXPECT_GT(pushed, 0.1f) << "crate9 landed on the hovering box; it lies at "
                     << nodes()->getNode("crate9")->getComponent<Box2dBody>()->position().x << ", "
                     << nodes()->getNode("crate9")->getComponent<Box2dBody>()->position().y;
    // After being pushed, the box must be back within 0.05 of its rest point.
    EXPECT_NEAR(hoverBox->position().x, 6.5f, 0.05f);
    EXPECT_NEAR(hoverBox->position().y, 7.5f, 0.05f);
    // A crate may bounce out and fall in again; every one that came in left.
    EXPECT_GE(pool.enters, 2);
    // Equal counts mean no crate is still inside the pool at the end.
    EXPECT_EQ(pool.leaves, pool.enters);
    const glm::vec2 rider = nodes()->getNode("riderCrate")->getComponent<Box2dBody>()->position();
    EXPECT_LT(glm::distance(rider, platform->position()), 1.5f) << "the crate rides the platform";
    // Both crates end with y between 0.5 and 1, under the pool, and within 2 of x = 18.
    for (const char* name : {"poolCrate", "crate12"}) {
        const glm::vec2 crate = nodes()->getNode(name)->getComponent<Box2dBody>()->position();
        EXPECT_LT(crate.y, 1.0f) << name << " sank into the bush";
        EXPECT_GT(crate.y, 0.5f) << name << " rests on the floor";
        EXPECT_LT(std::abs(crate.x - 18.0f), 2.0f) << name << " lies in the basin";
    }
}

// Joints are built from the nested nodes in the level data: a chain of six revolute links under a
// hook, a rope, a spring and a rail.
TEST_F(Playground, TheChainSwingsTheWeightHangsTheCrateBobsAndTheBlockSlides)
{
    LogCapture log;
    load();
    // The joint loaders log this when a joint names a node that is not one of its node's children.
    EXPECT_FALSE(log.contains("is no child")) << log.text();
    EXPECT_EQ(physics()->world()->GetJointCount(), 9) << "six links, the rope, the spring and the rail";
    std::vector<Box2dRevoluteJoint*> links;
    // Walks down the chain: at each node, the last child whose given name starts with "link"
    // becomes the next link, and the walk ends at a node without one. An assertion inside the loop
    // ends the test at once.
    for (Node* n = nodes()->getNode("chainHook"); n;) {
        Node* next = nullptr;
        for (Node* child : n->children())
            if (child && std::string(child->givenName()).starts_with("link"))
                next = child;
        if (next) {
            links.push_back(next->getComponent<Box2dRevoluteJoint>());
            ASSERT_NE(links.back()->joint(), nullptr);
            // Every link shares the group -1, so in Box2D the links never collide with each other.
            EXPECT_EQ(next->getComponent<Box2dFixture>()->collisionGroupBits(), -1);
        }
        n = next;
    }
    ASSERT_EQ(links.size(), 6u);
    // Each link hangs at its pivot: both anchors meet in the world.
    for (Box2dRevoluteJoint* link : links) {
        EXPECT_NEAR(glm::distance(link->globalAnchorA(), link->globalAnchorB()), 0.0f, 1e-4f);
        EXPECT_FLOAT_EQ(link->lowerLimit(), -0.5f);
        EXPECT_FLOAT_EQ(link->upperLimit(), 0.5f);
    }
    // The top link's world anchor and the last link's position are noted before any tick, to
    // compare after settling.
    const glm::vec2 top = links.front()->globalAnchorA();
    const glm::vec2 bottom0 = nodes()->getNode("chainHook.link1.link2.link3.link4.link5.link6")->worldPosition();

    auto* rope = nodes()->getNode("ropeHook.ropeWeight")->getComponent<Box2dRopeJoint>();
    auto* spring = nodes()->getNode("springHook.springCrate")->getComponent<Box2dDistanceJoint>();
    auto* rail = nodes()->getNode("rail.railBlock")->getComponent<Box2dPrismaticJoint>();
    ASSERT_NE(rope->joint(), nullptr);
    ASSERT_NE(spring->joint(), nullptr);
    ASSERT_NE(rail->joint(), nullptr);
    // Body B of the rope and of the spring is the hanging body; body A of the rope is the hook.
    b2Body* weight = rope->joint()->GetBodyB();
    b2Body* crate = spring->joint()->GetBodyB();
    const b2Vec2 ropeHook = rope->joint()->GetBodyA()->GetPosition();

    // The extremes start at sentinel values that the first tick always replaces.
    float swing = 0.0f, longest = 0.0f, lowest = 1e9f, highest = -1e9f;
    // 900 ticks, three seconds of swinging, bobbing and sliding.
    for (int i = 0; i < 900; ++i) {
        ticks(1);
        for (Box2dRevoluteJoint* link : links)
            swing = std::max(swing, std::abs(link->jointAngle()));
        // The largest distance from the hook's body centre; a rope stops it at its length.
        longest = std::max(longest, (weight->GetPosition() - ropeHook).Length());
        lowest = std::min(lowest, crate->GetPosition().y);
        highest = std::max(highest, crate->GetPosition().y);
    }
    EXPECT_GT(swing, 0.2f) << "the crates knocked the chain swinging";
    // The upper bound is the links' limit of 0.5 with 0.05 slack.
    EXPECT_LE(swing, 0.55f) << "within the links' limits";
    EXPECT_NEAR(longest, 4.0f, 0.05f) << "the weight stops taut at its rope's length";
    EXPECT_GT(highest - lowest, 1.5f) << "the crate bobs on its spring";

    // Twelve more seconds, fifteen in all, for everything to settle.
    ticks(3600);
    EXPECT_NEAR(rail->jointTranslation(), 4.0f, 0.02f) << "the block slid to its limit and stays";
    EXPECT_NEAR((weight->GetPosition() - ropeHook).Length(), 4.0f, 0.05f);
    EXPECT_NEAR(weight->GetPosition().x, ropeHook.x, 0.1f) << "the weight came to hang";
    // The test expects the crate to settle at y = 21 - 3 = 18.
    EXPECT_NEAR(crate->GetPosition().y, 21.0f - 3.0f, 0.2f) << "the crate settled near the rest length";
    EXPECT_NEAR(glm::distance(links.front()->globalAnchorA(), top), 0.0f, 1e-3f) << "the hook holds";
    const glm::vec2 bottom = nodes()->getNode("chainHook.link1.link2.link3.link4.link5.link6")->worldPosition();
    EXPECT_NEAR(bottom.x, bottom0.x, 0.1f) << "the chain settled hanging";
    EXPECT_NEAR(bottom.y, bottom0.y, 0.1f);
}

// Unloading removes every body and contact from the world but keeps the world itself, and contacts
// that end during unloading still emit their end events. Loading again gives the same starting
// poses.
TEST_F(Playground, UnloadingDestroysEveryBodyAndLoadingAgainGivesTheSameScene)
{
    load();
    // Poses are taken right after loading, before any tick, so the reload below can be compared
    // exactly.
    const std::map<std::string, glm::vec3> first = poses();
    ticks(600);

    // Listen to the ground and every crate touching it.
    struct Ends {
        // Named beforehand: components may have left their nodes by the time
        // the contacts end.
        std::map<const Box2dFixture*, std::string> names;
        // How many end-contact events each fixture's node heard, keyed by the names stored
        // beforehand.
        std::map<std::string, int> heard;
        void hear(void* data)
        {
            // The event data is a ContactInfo; the listener's own fixture is whichever of the
            // contact's two fixtures is not otherFixture.
            auto* info = static_cast<ContactInfo*>(data);
            Box2dFixture* mine = info->contact->GetFixtureA()->GetUserData().pointer
                                         == reinterpret_cast<uintptr_t>(info->otherFixture)
                                     ? reinterpret_cast<Box2dFixture*>(info->contact->GetFixtureB()->GetUserData().pointer)
                                     : reinterpret_cast<Box2dFixture*>(info->contact->GetFixtureA()->GetUserData().pointer);
            // A fixture missing from names would count under an empty name.
            ++heard[names[mine]];
            // The names are emptied only after the nodes.
            EXPECT_NE(Singleton<Box2dManager>::instance()->collisionCategory("object"), 0);
        }
    } ends;
    // Counts touching contacts that involve the ground; a contact between two ground fixtures
    // counts twice.
    int touchingGround = 0;
    for (b2Contact* c = physics()->world()->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching())
            continue;
        for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()}) {
            auto* fixture = reinterpret_cast<Box2dFixture*>(f->GetUserData().pointer);
            if (std::string(fixture->owner->pathName()) == "ground")
                ++touchingGround;
        }
    }
    ASSERT_GT(touchingGround, 0);
    // End-contact events are switched on and connected for every fixture in the world, not only
    // those touching the ground.
    for (b2Body* b = physics()->world()->GetBodyList(); b; b = b->GetNext()) {
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            auto* fixture = reinterpret_cast<Box2dFixture*>(f->GetUserData().pointer);
            fixture->setUseEndContactEvent(true);
            ends.names[fixture] = fixture->owner->pathName();
            Singleton<EventManager>::instance()
                ->getEvent(fixture->owner->pathName(), "onEndContact")
                ->connectMethod<Ends, &Ends::hear>(&ends);
        }
    }

    b2World* world = physics()->world();
    scene()->unloadCurrentScene();
    EXPECT_EQ(physics()->world(), world) << "the world lives on";
    EXPECT_EQ(world->GetBodyCount(), 0);
    EXPECT_EQ(world->GetContactCount(), 0);
    // Each touching ground contact ends exactly once during the unload.
    EXPECT_EQ(ends.heard["ground"], touchingGround) << "the ground heard the end of each touching contact";
    int cratesHeard = 0;
    for (const auto& [name, count] : ends.heard)
        if (name != "ground" && !name.starts_with("wall"))
            cratesHeard += count;
    EXPECT_GE(cratesHeard, touchingGround) << "and so did the crates on it";
    EXPECT_EQ(physics()->collisionCategory("environment"), 0);
    EXPECT_EQ(physics()->collisionGroup("players"), 0);
    // The world keeps the playground's gravity of (0, -10) after unloading.
    EXPECT_EQ(physics()->gravity(), glm::vec2(0.0f, -10.0f));
    EXPECT_TRUE(physics()->drawShapes()) << "the debug flags stay";

    load();
    // Exact equality of float poses: loading again must put every body at exactly the same place.
    EXPECT_EQ(poses(), first);
    EXPECT_NE(physics()->collisionCategory("environment"), 0);
}

// A level plays the same whatever ran before it: its bodies, fixtures and
// contacts do not inherit the memory order the last level left behind,
// which decides the order Box2D solves them in.
TEST_F(Playground, ALevelLoadedAgainPlaysAsItDidTheFirstTime)
{
    // Three seconds in each run; the poses are compared with exact float equality, so any change
    // in solve order would show.
    load();
    ticks(900);
    const std::map<std::string, glm::vec3> first = poses();
    scene()->unloadCurrentScene();
    load();
    ticks(900);
    const std::map<std::string, glm::vec3> again = poses();
    // Both runs must hold the same set of bodies before the poses are compared one by one.
    ASSERT_EQ(again.size(), first.size());
    for (const auto& [name, pose] : first)
        EXPECT_EQ(again.at(name), pose) << name;
}

TEST_F(Playground, TheSpawnerDropsACrateEveryFiveSecondsThatGoesTwelveSecondsLater)
{
    // A clock set by hand; each frame below moves it on by half a second.
    ManualGameClock clock;
    ActionManager* actions = Singleton<ActionManager>::instance();
    TaskManager* tasks = Singleton<TaskManager>::instance();
    actions->update(); // its clocks read this one
    load();
    // Bodies present right after loading; the counts below are of spawned crates only.
    const int scenery = physics()->world()->GetBodyCount();
    // The engine's order within a frame: tasks, then actions.
    auto frame = [&] {
        // Frame i sets game time to 0.5·i seconds.
        clock.advance(0.5f);
        tasks->update();
        actions->update();
    };
    actions->update(); // the frame in which the level loaded

    // Crates appear at 0.5, 5.5, 10.5, 15.5 ... and go 12 s after.
    const std::map<int, int> spawned = {{1, 1}, {10, 1}, {11, 2}, {21, 3}, {25, 2}, {31, 3}, {35, 2}};
    for (int i = 1; i <= 35; ++i) {
        frame();
        if (auto it = spawned.find(i); it != spawned.end()) {
            EXPECT_EQ(physics()->world()->GetBodyCount() - scenery, it->second) << "at " << clock.gameTime << " s";
        }
    }
    // A spawned crate is found as a body whose node has no given name; the last such body in the
    // list is taken.
    Node* crate = nullptr;
    for (b2Body* body = physics()->world()->GetBodyList(); body; body = body->GetNext()) {
        auto* component = reinterpret_cast<Box2dBody*>(body->GetUserData().pointer);
        if (!component->owner->givenName())
            crate = component->owner;
    }
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->position(), glm::vec2(0.0f, 22.0f)) << "where the spawner is";

    // Leaving the level stops the spawning.
    level.onExit();
    // Leaving the level leaves no action running.
    EXPECT_EQ(actions->runningCount(), 0u);
    // Six more seconds of frames, after which not even the scenery is left.
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_EQ(physics()->world()->GetBodyCount(), 0);
}

// Heard offline: the crates knock as hard as they land, the ball's rumble
// sounds from where the ball is.
TEST_F(Playground, CratesKnockAsHardAsTheyLandAndTheRumbleFollowsTheBall)
{
    // Sound is restarted on an offline null output so the mix can be read back as samples. The raw
    // pointer is kept because ownership moves to the manager.
    SoundManager* sounds = Singleton<SoundManager>::instance();
    sounds->shutdown();
    auto output = std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline);
    Audio::NullOutput* out = output.get();
    sounds->setOutput(std::move(output));
    sounds->init();
    load();

    std::vector<SoundEventMux*> knocks;
    // Crates 1 to 12 each need a collision sound and a mux with three pooled sounds.
    for (int i = 1; i <= 12; ++i) {
        Node* crate = nodes()->getNode(("crate" + std::to_string(i)).c_str());
        ASSERT_NE(crate, nullptr);
        ASSERT_NE(crate->getComponent<CollisionSound>(), nullptr);
        knocks.push_back(crate->getComponent<SoundEventMux>());
        ASSERT_NE(knocks.back(), nullptr);
        EXPECT_EQ(knocks.back()->poolSounds().size(), 3u);
    }
    // Until every crate has landed: each knocked at least once, and not all
    // as loud as each other.
    float quietest = 1.0f;
    float loudest = 0.0f;
    std::vector<int> heard(knocks.size(), 0);
    for (int tick = 0; tick < 900; ++tick) {
        ticks(1);
        for (size_t i = 0; i < knocks.size(); ++i) {
            // A rise in playCount means the crate knocked during this tick; the voice's volume is
            // read then.
            if (knocks[i]->playCount() > heard[i]) {
                heard[i] = knocks[i]->playCount();
                quietest = std::min(quietest, knocks[i]->voice().getVolume());
                loudest = std::max(loudest, knocks[i]->voice().getVolume());
            }
        }
        // Every third tick runs tasks, renders 480 frames of audio and updates the sound manager.
        if (tick % 3 == 0) {
            Singleton<TaskManager>::instance()->update();
            out->render(480);
            sounds->update();
        }
    }
    for (size_t i = 0; i < knocks.size(); ++i)
        EXPECT_GT(heard[i], 0) << "crate" << i + 1;
    EXPECT_LT(quietest, loudest);
    EXPECT_LE(loudest, 0.6f);

    // The ball rumbles from its own place: on the listener's left, then right.
    Node* ball = nodes()->getNode("ball");
    // The ball's rumble must already be playing, in the positioner's channel group.
    auto* rumble = ball->getComponent<SoundEvent>();
    ASSERT_TRUE(rumble->isPlaying());
    EXPECT_STREQ(rumble->channelGroup(), ball->getComponent<SoundPositioner>()->groupName());
    auto* body = ball->getComponent<Box2dBody>();
    // The listener is placed at (0, 9).
    sounds->setListenerPosition({0.0f, 9.0f}, {0.0f, 0.0f}, 0);
    for (float x : {-15.0f, 15.0f}) {
        body->setPosition({x, 3.0f});
        body->updateNodeTransformation();
        // Stage 512 lets the positioner take up the ball's new place before rendering.
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_512);
        out->clearSamples();
        out->render(64);
        // The samples are interleaved stereo: index 2k is the left channel of frame k and 2k+1 the
        // right. Frames 62 and 63 are the last two of the 64 rendered.
        const float left = std::abs(out->samples()[2 * 63]) + std::abs(out->samples()[2 * 62]);
        const float right = std::abs(out->samples()[2 * 63 + 1]) + std::abs(out->samples()[2 * 62 + 1]);
        if (x < 0.0f)
            EXPECT_GT(left, right) << "the ball on the left";
        else
            EXPECT_GT(right, left) << "the ball on the right";
    }
}

// The playground's wind and path-finding grid as the level gives them.
TEST_F(Playground, TheWindComesFromItsFileAndPathsGoOverTheHills)
{
    LogCapture log;
    load();
    // The log shows the binary grid was read, and no missing-file or missing-camera warning was
    // printed.
    EXPECT_TRUE(log.contains("loading binary force grid ")) << log.text();
    EXPECT_TRUE(log.contains("forcegrids/playground.bfg"));
    EXPECT_FALSE(log.contains("Binary force grid not found"));
    EXPECT_FALSE(log.contains("no active camera"));

    // Forces at their grid points, as the file has them.
    auto* wind = nodes()->getNode("forceGrid")->getComponent<ForceGrid>();
    ASSERT_NE(wind, nullptr);
    ASSERT_EQ(wind->columns(), 60u);
    ASSERT_EQ(wind->rows(), 40u);
    std::unique_ptr<char[]> file;
    int size = 0;
    ASSERT_TRUE(File::load((std::string(VARNEL_SOURCE_DIR) + "/data/Skylume/forcegrids/playground.bfg").c_str(), file,
                           size));
    // 60 × 40 points at 8 bytes each, two floats per point, is 19200 bytes.
    ASSERT_EQ(size, 60 * 40 * 8);
    for (auto [column, row] : {std::pair{30, 10}, {30, 30}, {5, 20}, {55, 29}, {0, 0}, {59, 39}}) {
        float record[2];
        // Records are row-major: point (30, 10) starts at byte 8·(10·60 + 30) = 5040.
        std::memcpy(record, file.get() + 8 * (row * 60 + column), 8);
        // Grid points are one unit apart from (-30, -5): (0, 0) lies at (-30, -5) and (59, 39) at
        // (29, 34).
        const glm::vec2 at(-30.0f + float(column), -5.0f + float(row));
        EXPECT_EQ(wind->getForceAt(at, staticForce), glm::vec2(record[0], record[1])) << column << ", " << row;
    }
    EXPECT_GT(wind->getForceAt(glm::vec2(0, 5), staticForce).y, 5.0f) << "the updraft";
    EXPECT_LT(wind->getForceAt(glm::vec2(25.5f, 27), staticForce).x, -2.0f) << "the swirl turns left above its centre";

    // Costs that follow the outlines.
    auto* grid = nodes()->getNode("collisionGrid")->getComponent<CollisionGrid>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->columns(), 60u);
    ASSERT_EQ(grid->rows(), 40u);
    // Cost of the cell that contains the world point.
    auto costAt = [grid](glm::vec2 p) { return unsigned(grid->cellAt(grid->gridPoint(p)).cost); };
    // 255 marks a blocked cell.
    EXPECT_EQ(costAt(glm::vec2(0, -1.5f)), 255u) << "the ground";
    EXPECT_EQ(costAt(glm::vec2(-11.5f, 3.5f)), 255u) << "inside the left hill";
    EXPECT_EQ(costAt(glm::vec2(13.5f, 3.5f)), 255u) << "inside the right hill";
    EXPECT_EQ(costAt(glm::vec2(-19.5f, 4.5f)), 255u) << "a cell touching the left wall's face";
    EXPECT_EQ(costAt(glm::vec2(-12.5f, 5.5f)), 166u) << "beside the cell on the left hill's slope";
    EXPECT_EQ(costAt(glm::vec2(-12.5f, 7.5f)), CollisionGrid::FREE) << "above the left hill";
    // Integer division: (150 + 400) / 3 = 550 / 3 = 183.
    EXPECT_EQ(costAt(glm::vec2(0.5f, 1.5f)), (150u + 400u) / 3u) << "the bush just above the valley floor";
    EXPECT_EQ(costAt(glm::vec2(0.5f, 20.5f)), CollisionGrid::FREE) << "open air";
    EXPECT_EQ(costAt(glm::vec2(5.5f, 4.5f)), CollisionGrid::FREE) << "crates are no obstacle";
    EXPECT_GT(grid->cellAt(grid->gridPoint(glm::vec2(0.5f, 5.5f))).windSum.y, 5.0f) << "the wind per cell";

    // From beside the left wall to beside the right wall, over both hills.
    Node* bird = nodes()->create("bird", "level");
    ASSERT_NE(bird, nullptr);
    // A Pathfinder added at run time, after the level loaded, must still find the level's grid.
    auto* finder = static_cast<Pathfinder*>(NodeUtils::addComponent(bird, Pathfinder::_info.id));
    ASSERT_NE(finder, nullptr);
    ASSERT_NE(finder->gridSearch(), nullptr);
    EXPECT_TRUE(finder->isReachable(glm::vec2(-17.5f, 5.5f)));
    finder->setFromPosition(glm::vec2(-17.5f, 5.5f));
    finder->setToPosition(glm::vec2(17.5f, 5.5f));
    // The search runs over ticks; up to 3000 are allowed before found() is checked.
    finder->findPath();
    for (int i = 0; i < 3000 && finder->searching(); ++i)
        ticks(1);
    ASSERT_TRUE(finder->found());
    const std::vector<glm::vec2>& way = finder->wayPoints();
    EXPECT_EQ(way.front(), glm::vec2(-17.5f, 5.5f));
    EXPECT_EQ(way.back(), glm::vec2(17.5f, 5.5f));
    float highest = -1e9f;
    for (std::size_t i = 0; i < way.size(); ++i) {
        EXPECT_LT(costAt(way[i]), 200u) << "way point " << i << " in a blocked cell";
        if (i > 0) {
            // Consecutive way points are at most one diagonal apart, √2 ≈ 1.41, hence the bound of
            // 1.5.
            EXPECT_LE(glm::length(way[i] - way[i - 1]), 1.5f) << "neighbouring cells";
        }
        highest = std::max(highest, way[i].y);
    }
    // The path must rise above 6 somewhere, and no way point may lie inside the left hill's x
    // range below 5.2.
    EXPECT_GT(highest, 6.0f) << "over the left hill, whose top is at 5.2";
    for (glm::vec2 p : way)
        EXPECT_FALSE(p.x > -12.0f && p.x < -10.0f && p.y < 5.2f) << "through the left hill at " << p.y;

    // The updraft's stream on its open path.
    auto* stream = nodes()->getNode("updraft")->getComponent<Stream>();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->streamType(), Stream::up);
    EXPECT_EQ(stream->controlPoints().size(), 3u);
    // _maxForce is static: the level sets it to 4, and unloading sets it back to 0.
    EXPECT_EQ(Stream::_maxForce, 4.0f);
    scene()->unloadCurrentScene();
    EXPECT_EQ(Stream::_maxForce, 0.0f);
}

} // namespace

namespace {

// The music's files are exactly their bars long at 120 beats per minute
// (88200 samples a bar), and the playground's piece is wired as written: the
// loops, the transitions and the chain resolve, the node's view events drive it.
TEST_F(Playground, TheMusicFillsItsBarsAndStartsWithItsIntroduction)
{
    // Each music file is checked for 44100 Hz, one channel and its bar count times 88200 samples.
    const std::string folder = std::string(VARNEL_SOURCE_DIR) + "/data/Skylume/sounds/";
    const std::pair<const char*, uint64_t> files[] = {{"musicIntro", 2}, {"musicLoop1", 4}, {"musicLoop2", 4},
                                                      {"musicLoop3", 4}, {"musicOutro", 1}, {"musicCalm", 4}};
    for (const auto& [name, bars] : files) {
        sf::InputSoundFile file;
        ASSERT_TRUE(file.openFromFile(folder + name + ".ogg")) << name;
        EXPECT_EQ(file.getSampleRate(), 44100u) << name;
        EXPECT_EQ(file.getChannelCount(), 1u) << name;
        // At 44100 Hz, 88200 samples are two seconds, four beats at 120 per minute; the
        // introduction's two bars are 176400 samples.
        EXPECT_EQ(file.getSampleCount(), bars * 88200u) << name;
    }

    SoundManager* sounds = Singleton<SoundManager>::instance();
    sounds->shutdown();
    // The offline output runs at 44100, the files' own rate.
    sounds->setOutput(std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline, 44100));
    sounds->init();
    LogCapture log;
    load();
    EXPECT_FALSE(log.contains("no sound")) << log.text();
    Node* node = nodes()->getNode("music");
    ASSERT_NE(node, nullptr);
    auto* music = node->getComponent<MusicChunkTransitioned>();
    ASSERT_NE(music, nullptr);
    // Three loop chunks of four bars each; every loop's sound is the one loaded under its own
    // name, not the manager's default sound.
    ASSERT_EQ(music->chunks().size(), 3u);
    for (const MusicChunk::Chunk& loop : music->chunks()) {
        EXPECT_EQ(loop.bars, 4u);
        EXPECT_NE(loop.sound, sounds->getIfLoaded(sounds->defaultName)) << loop.name;
        EXPECT_EQ(loop.sound, sounds->getIfLoaded(loop.name));
    }
    // Two bars in and one bar out, matching the introduction and outro files.
    EXPECT_EQ(music->transitionsLength(), glm::uvec2(2, 1));
    EXPECT_EQ(music->inTransitionChunk().sound, sounds->getIfLoaded(FixedSymbolize("musicIntro")));
    EXPECT_EQ(music->outTransitionChunk().sound, sounds->getIfLoaded(FixedSymbolize("musicOutro")));
    ASSERT_NE(music->markovChainComponent(), nullptr);
    // The Markov chain has three elements, as many as there are loops.
    EXPECT_EQ(music->markovChainComponent()->chain().getNumElements(), 3u);

    // The node's screen-entered event starts the music with the introduction.
    Singleton<EventManager>::instance()->emitEvent(FixedSymbolize("music.onScreenEntered"), nullptr);
    EXPECT_TRUE(music->started());
    ASSERT_NE(music->currentChunk(), nullptr);
    EXPECT_STREQ(music->currentChunk()->name, "musicIntro");
    // The first chunk is scheduled at sample 88200, one bar on.
    EXPECT_EQ(music->scheduledClock(), 88200u) << "on the next bar";
    Singleton<EventManager>::instance()->emitEvent(FixedSymbolize("music.onScreenLeft"), nullptr);
    // The screen-left event stops it again.
    EXPECT_FALSE(music->started());
}

} // namespace
