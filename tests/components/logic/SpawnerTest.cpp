// The spawner: objects from node templates at its position, lifetimes,
// the automatic spawning on an interval, and what outlives the spawner.
#include "components/box2d/PhysicsFixture.h"

#include "components/logic/Spawner.h"
#include "core/NodeManager.h"
#include "core/TemplateManager.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/TaskManager.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace VRN;

namespace {

constexpr const char* kTemplates = R"(<templates>
    <node templateName="crate">
        <Box2dBody bodyType="dynamic"/>
        <Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/>
        <Box2dFixture shapeType="circle"/>
    </node>
    <node templateName="marker"/>
    <Spawner templateName="spawnerTemplate"/>
</templates>)";

class SpawnerTest : public PhysicsFixture {
protected:
    // Order matters: the actions are cleared and caught up with the test clock before the tasks
    // are set up. The tasks take their time from readClock, which reaches the fixture's clock only
    // through s_clock.
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        actions()->killAll();
        actions()->update(); // its clocks catch up with the test clock
        tasks()->init(256);
        tasks()->setTimeSource(&readClock);
        s_clock = &clock;
        TiXmlDocument document;
        document.Parse(kTemplates);
        // The templates are handed over starting from the first element under the root, in the
        // scope "global".
        templates()->parseScene(document.RootElement()->FirstChildElement(), "global");
    }

    // This undoes SetUp. The time source and s_clock go back to null so that no later test reads
    // this fixture's clock, and the templates are cleared so that the next SetUp parses into an
    // empty manager.
    void TearDown() override
    {
        actions()->killAll();
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        s_clock = nullptr;
        templates()->clear();
        PhysicsFixture::TearDown();
    }

    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    static TemplateManager* templates() { return Singleton<TemplateManager>::instance(); }
    static NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
    // This is static so that it can serve as a plain function for setTimeSource. While no fixture
    // is live it reads 0.
    static float readClock() { return s_clock ? s_clock->gameTime : 0.0f; }

    // A spawner on a root node at (3, 7), configured from its element's
    // attributes; with loaded, the level-loaded stage has run.
    Spawner* spawner(const std::string& attributes, bool loaded = true)
    {
        // Each call makes a new root node. The point (3, 7) is what the tests compare the spawned
        // positions against.
        Node* node = make("spawner");
        node->setPosition(glm::vec2(3.0f, 7.0f));
        auto* component = TestSupport::addFromXml<Spawner>(node, ("<Spawner " + attributes + "/>").c_str());
        // If addFromXml returns null, init is skipped and the null is returned. With loaded false
        // the level-loaded stage is left out.
        if (component && loaded)
            component->init(nullptr, INIT_LEVEL_LOADED);
        return component;
    }

    // One frame as the engine runs it: tasks, then actions.
    void frame(float seconds)
    {
        // The clock moves first so that this frame's tasks see the new time. Because tasks run
        // before actions, a task handed over by an action runs no earlier than the next frame.
        clock.advance(seconds);
        tasks()->update();
        actions()->update();
    }

    ManualGameClock clock;
    // A static inline pointer, because readClock has no object through which to reach the clock.
    static inline ManualGameClock* s_clock = nullptr;
};

TEST_F(SpawnerTest, SpawnAppendsTheCountOrTheAmountAtTheSpawnersPosition)
{
    Spawner* crates = spawner(R"(templateName="crate" amount="3")");
    // The list starts with a null entry to show that spawn appends and keeps what is already
    // there. A count of 0 uses the amount, 3, which gives a size of 4. A count of 2 adds two more,
    // for 6.
    std::vector<Node*> list{nullptr};
    crates->spawn(0, &list);
    EXPECT_EQ(list.size(), 4u);
    crates->spawn(2, &list);
    ASSERT_EQ(list.size(), 6u);
    // Index 0 is the seeded null. Each spawned object must be a root, and its node and physics
    // body must both be at (3, 7).
    for (size_t i = 1; i < list.size(); ++i) {
        Node* node = list[i];
        EXPECT_EQ(node->parent(), nullptr);
        EXPECT_EQ(node->position(), glm::vec2(3.0f, 7.0f));
        auto* body = node->getComponent<Box2dBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(body->position().x, 3.0f, 1e-4f);
        EXPECT_NEAR(body->position().y, 7.0f, 1e-4f);
    }

    Spawner* markers = spawner(R"(templateName="marker")");
    std::vector<Node*> placed;
    markers->spawn(0, &placed);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->position(), glm::vec2(3.0f, 7.0f));
    // The third column of the transformation must hold (3, 7) as well, so the transform is moved
    // along with the stored position.
    EXPECT_EQ(placed[0]->transformation()[2], glm::vec2(3.0f, 7.0f));
}

TEST_F(SpawnerTest, AnUnknownOrComponentTemplateCreatesNothingAndSaysSoOnce)
{
    // "nothing" names no template at all, and "spawnerTemplate" names a Spawner element rather
    // than a node template. Both must create nothing.
    for (const char* name : {"nothing", "spawnerTemplate"}) {
        LogCapture log;
        Spawner* component = spawner(std::string("templateName=\"") + name + "\"");
        // The count is taken after spawner() has made its own node, so only spawned objects could
        // change it.
        const unsigned before = nodes()->count();
        std::vector<Node*> list;
        component->spawn(2, &list);
        component->spawn(2, &list);
        EXPECT_TRUE(list.empty()) << name;
        EXPECT_EQ(nodes()->count(), before) << name;
        const std::string expected =
            std::string("\"templateName\" \"") + name + "\" names no node template; nothing is spawned";
        const auto first = log.text().find(expected);
        EXPECT_NE(first, std::string::npos) << log.text();
        // Searching again from just past the first hit finds no second copy. The message therefore
        // appears once per spawner, even over two spawn calls. Each name gets a fresh LogCapture.
        EXPECT_EQ(log.text().find(expected, first + 1), std::string::npos);
    }
}

TEST_F(SpawnerTest, ALifetimeDestroysEachObjectThatLongAfterItAppearedAndZeroKeepsThem)
{
    Spawner* mortal = spawner(R"(templateName="marker" lifeTime="2")");
    Spawner* lasting = spawner(R"(templateName="marker")");
    std::vector<Node*> early;
    std::vector<Node*> kept;
    mortal->spawn(1, &early);
    lasting->spawn(1, &kept);
    ASSERT_EQ(early.size(), 1u);
    ASSERT_EQ(kept.size(), 1u);
    // Handles are kept rather than pointers, because isValid on a handle tells whether the
    // object's slot has been freed.
    const PoolHandle first = early[0]->handle;
    // Trace: the first object appears at 0 and the second at 1, both with lifeTime 2. At 2 only
    // the first is gone, at 3 the second is gone too, and at 13 the object without a lifetime is
    // still alive.
    frame(1.0f);
    std::vector<Node*> late;
    mortal->spawn(1, &late);
    ASSERT_EQ(late.size(), 1u);
    const PoolHandle second = late[0]->handle;
    frame(1.0f);
    EXPECT_FALSE(nodes()->isValid(first));
    EXPECT_TRUE(nodes()->isValid(second));
    frame(1.0f);
    EXPECT_FALSE(nodes()->isValid(second));
    frame(10.0f);
    EXPECT_TRUE(nodes()->isValid(kept[0]->handle));
}

TEST_F(SpawnerTest, LifetimesOutliveTheSpawnerWithoutReachingIntoIt)
{
    Spawner* mortal = spawner(R"(templateName="marker" lifeTime="2")");
    std::vector<Node*> list;
    mortal->spawn(2, &list);
    Node* spawnerNode = mortal->owner;
    // The two objects with lifeTime 2 are still alive when their spawner is destroyed.
    nodes()->destroy(spawnerNode, false);
    // Another spawner takes the freed slot, with another lifetime.
    Spawner* successor = spawner(R"(templateName="marker" lifeTime="50")");
    // This guards the premise: the slot being reused is what lets the test show that the expiry
    // does not read the new spawner's 50 s lifetime.
    ASSERT_EQ(successor, mortal);
    std::vector<Node*> others;
    successor->spawn(1, &others);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(others.size(), 1u);
    // At 2.5 s the first two objects are gone on their own 2 s, while the successor's object, made
    // with 50, stays.
    frame(2.5f);
    EXPECT_FALSE(nodes()->isValid(list[0]->handle));
    EXPECT_FALSE(nodes()->isValid(list[1]->handle));
    EXPECT_TRUE(nodes()->isValid(others[0]->handle));
}

struct IntervalCase {
    const char* interval;
    std::vector<unsigned> spawnedAfter; // objects made after each 2.5 s frame
};

TEST_F(SpawnerTest, AnIntervalSpawnsRightAfterTheLoadAndThenEveryIntervalSeconds)
{
    // With interval 5 the count rises by one every other 2.5 s frame. With an interval of 0, or
    // the tiny positive value given, nothing is spawned over these frames.
    const IntervalCase cases[] = {
        {"5", {1, 1, 2, 2, 3, 3, 4, 4}},
        {"0", {0, 0, 0, 0}},
        {"1.1920929e-07", {0, 0, 0, 0}},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.interval);
        Spawner* component = spawner(std::string("templateName=\"marker\" interval=\"") + c.interval + "\"");
        const unsigned before = nodes()->count();
        // The level-loaded stage handed the action over; the first frame's
        // actions hand the spawn task to the next frame's task update, and
        // so every 5 s (at 2.5, 7.5, 12.5 and 17.5).
        frame(0.0f);
        for (unsigned expected : c.spawnedAfter) {
            frame(2.5f);
            EXPECT_EQ(nodes()->count() - before, expected);
        }
        // Destroying the spawner and running one more frame must leave no action running, so that
        // no case leaves work behind for the next.
        nodes()->destroy(component->owner, false);
        frame(0.0f);
        EXPECT_EQ(actions()->runningCount(), 0u);
    }
}

TEST_F(SpawnerTest, ADeactivatedSpawnerKeepsSpawning)
{
    Spawner* component = spawner(R"(templateName="marker" interval="1")");
    component->owner->setActive(false);
    const unsigned before = nodes()->count();
    // Four one-second frames give three objects: the first frame only hands the spawn task over,
    // as in the interval test. Being inactive does not stop the spawning.
    for (int i = 0; i < 4; ++i)
        frame(1.0f);
    EXPECT_EQ(nodes()->count() - before, 3u);
}

TEST_F(SpawnerTest, DeInitCancelsAndFreesTheSpawnTaskAndStopsTheSpawning)
{
    Spawner* component = spawner(R"(templateName="marker" interval="1")");
    // The level-loaded stage has already registered both the action and the spawn task.
    const ActionHandle action = component->spawnAction();
    const PoolHandle task = component->spawnTask();
    EXPECT_TRUE(actions()->contains(action));
    EXPECT_TRUE(tasks()->isValid(task));
    frame(1.0f); // the spawn task is now due
    nodes()->destroy(component->owner, false);
    // Destroying the node frees the task at once, even though it was due, and no object appears in
    // the two frames that follow.
    EXPECT_FALSE(tasks()->isValid(task));
    const unsigned after = nodes()->count();
    frame(1.0f);
    frame(1.0f);
    EXPECT_EQ(nodes()->count(), after);
    EXPECT_EQ(actions()->runningCount(), 0u);
}

TEST_F(SpawnerTest, AfterKillAllTheSpawnerRemovesNoOtherAction)
{
    Spawner* component = spawner(R"(templateName="marker" interval="1")");
    frame(0.5f);
    actions()->killAll(); // leaving the level
    // This action is started after killAll. Destroying the spawner must not remove it, so it must
    // remain the only running action.
    auto* other = new Actions::Delay(100.0f);
    actions()->runAction(other);
    frame(0.5f);
    nodes()->destroy(component->owner, false);
    frame(0.5f);
    EXPECT_TRUE(actions()->contains(ActionHandle(other)));
    EXPECT_EQ(actions()->runningCount(), 1u);
}

} // namespace

namespace {

TEST_F(SpawnerTest, ObjectsPerStepAndAliveAtOnceAreBoundedAndSaidOnce)
{
    // The scene is set up with 1024 before the cases, which is more than the 256 objects the third
    // case brings alive.
    nodes()->initScene(1024);
    const struct {
        const char* what;
        const char* attributes;
        uint32_t count;        // spawn's argument, 0 for the amount
        int steps;             // spawn calls, one second apart
        unsigned alive;        // objects of the spawner alive after them
        const char* log;
    } cases[] = {
        {"amount 4294967295", R"(templateName="marker" amount="4294967295")", 0, 1, Spawner::MaxPerStep,
         "\"amount\" 4294967295 is above its maximum 128; 128 is used"},
        {"2000 asked for by a call", R"(templateName="marker")", 2000, 1, Spawner::MaxPerStep,
         "2000 objects asked for at once, more than 128; 128 are spawned"},
        {"2000 crates at one point, every second", R"(templateName="crate")", 2000, 3, Spawner::MaxAlive,
         "384 of its objects would be alive at once, more than 256; 0 are spawned"},
        // Objects that went free their room again.
        {"short-lived crowds", R"(templateName="marker" lifeTime="1.5")", 120, 5, 120, ""},
    };
    // Trace of the third case: the first two steps spawn 128 each, for 256. The third step would
    // make that 384, so it spawns none. In the last case each batch of 120 dies 1.5 s after it
    // appears, so at most 240 are alive at a spawn, and after the last frame only the latest batch
    // remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Spawner* component = spawner(c.attributes);
        const unsigned before = nodes()->count();
        for (int step = 0; step < c.steps; ++step) {
            component->spawn(c.count, nullptr);
            frame(1.0f);
        }
        EXPECT_EQ(nodes()->count() - before, c.alive);
        // An empty expected text means the log must stay empty. Otherwise the message must appear
        // exactly once.
        if (*c.log) {
            const auto first = log.text().find(c.log);
            EXPECT_NE(first, std::string::npos) << log.text();
            EXPECT_EQ(log.text().find(c.log, first + 1), std::string::npos);
        } else {
            EXPECT_EQ(log.text(), "");
        }
        // Each case destroys its spawner and runs a frame before the next case starts.
        nodes()->destroy(component->owner, false);
        frame(0.0f);
    }
}

} // namespace
