// What grabbing and shards rely on of the kernel and the physics: typed
// property access, names too long for a symbol, lookups by fixed type-name
// symbols and by exact type, tasks scheduled again; a body switched off, the
// newest fixture first, the rope as a distance joint and its chain walk.
#include "grab/Beacon.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include "components/box2d/Box2dDistanceJoint.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/logic/Trigger.h"
#include "core/NodeManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "support/EngineTick.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_common.h>
#include <box2d/b2_fixture.h>

#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

// The clock the task manager reads through now(). The tests move it forward by hand, and SetUp
// sets it back to zero so that every test starts its schedule at time 0.
float s_now = 0.0f;
float now() { return s_now; }

// Gravity is off, so bodies stay where they are placed. The task manager gets 64 entries and reads
// its time from s_now, so a task's due time can only be reached when a test moves s_now.
class GrabServices : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        Singleton<TaskManager>::instance()->init(64);
        // A pending task only becomes due when s_now passes its time, because update() compares
        // against this source and not the wall clock.
        Singleton<TaskManager>::instance()->setTimeSource(&now);
        s_now = 0.0f;
    }
    void TearDown() override
    {
        // Tasks are killed while the time source is still set. Only then is the source cleared and
        // the physics fixture torn down, so no task from this test outlives it.
        Singleton<TaskManager>::instance()->killAll();
        Singleton<TaskManager>::instance()->setTimeSource(nullptr);
        PhysicsFixture::TearDown();
    }
    // Returns an unbuilt node with a dynamic body, a circle of radius 0.5 and a default Grabable.
    // Callers must build it themselves before its properties can be read.
    Node* grabable(const char* name)
    {
        Node* node = make(name);
        addBody(node);
        addCircle(node, 0.5f);
        addXml<Grabable>(node, "<Grabable/>");
        return node;
    }
};

// ---- Kernel ----------------------------------------------------------------------------------

TEST_F(GrabServices, TypedPropertyAccessRefusesAnotherTypeWithOneLogLine)
{
    Node* node = grabable("box");
    build(node);
    LogCapture log;
    // A bool read of an f32 would copy four bytes into one.
    struct {
        // The seven guard bytes sit right after the one-byte bool. A read that wrote a four-byte
        // f32 here would overwrite the first three of them with something other than 0xAB.
        bool value = true;
        unsigned char guard[7] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    } out;
    // Reading the f32 property "timeOut" into a bool must fail and leave both the bool and every
    // guard byte as they were.
    EXPECT_FALSE(node->getPropertyValue("Grabable", "timeOut", &out.value));
    EXPECT_TRUE(out.value);
    for (unsigned char g : out.guard)
        EXPECT_EQ(g, 0xAB);
    EXPECT_TRUE(log.contains("timeOut")) << log.text();
    // Writing a bool into "dampingRange" is refused for the same type mismatch.
    EXPECT_FALSE(node->setProperty("Grabable", "dampingRange", true));
    float timeOut = 0.0f;
    EXPECT_TRUE(node->getPropertyValue("Grabable", "timeOut", &timeOut));
    // 0.5 is the Grabable's default time-out when the XML sets none.
    EXPECT_FLOAT_EQ(timeOut, 0.5f);
    bool grabbed = true;
    EXPECT_TRUE(node->getPropertyValue("Grabable", "isGrabbed", &grabbed));
    EXPECT_FALSE(grabbed);
    EXPECT_FALSE(node->getPropertyValue("NoSuchType", "isGrabbed", &grabbed)) << "a missing type reads nothing";
}

TEST_F(GrabServices, ANameTooLongForASymbolNamesNoNode)
{
    // 300 bytes is longer than a symbol can hold, so the two children differ only after the point
    // where a cut would fall.
    const std::string stem(300, 'a');
    Node* parent = make(stem.c_str());
    Node* first = make((stem + "x").c_str(), parent);
    Node* second = make((stem + "y").c_str(), parent);
    build(parent);
    EXPECT_NE(first->pathName(), second->pathName()) << "two paths cut to one would share their events";
    // A full path made of over-long names finds no node; it does not match one of the cut ones.
    EXPECT_EQ(Singleton<NodeManager>::instance()->getNode((stem + "." + stem + "x").c_str()), nullptr);
    // A node whose name is the first 511 bytes of a longer name is not that name's node.
    const std::string shortName(511, 'b');
    Node* named = make(shortName.c_str());
    // A name of exactly 511 bytes still fits and is found.
    ASSERT_EQ(Singleton<NodeManager>::instance()->getNode(shortName.c_str()), named);
    // Adding one byte to that name must not match the stored 511-byte node, whether the lookup
    // goes by path or by name.
    EXPECT_EQ(Singleton<NodeManager>::instance()->getNode((shortName + "c").c_str()), nullptr);
    EXPECT_EQ(Singleton<NodeManager>::instance()->getNamedNode((shortName + "c").c_str()), nullptr);
    // A level name that long is no level.
    EXPECT_FALSE(Singleton<GameStateManager>::instance()->loadLevel("Campaign", std::string(200, 'z').c_str()));
}

TEST_F(GrabServices, LookupsByFixedTypeNameSymbolAndByExactType)
{
    Node* node = make("lamp");
    addBody(node);
    addCircle(node, 0.5f);
    // Beacon is added before the plain Grabable. The exact-type lookup below must skip it even
    // though it comes first.
    addXml<Beacon>(node, "<Beacon/>");
    addXml<Grabable>(node, R"(<Grabable name="ripOff"/>)");
    build(node);
    // Type names are fixed symbols; a copy of the text is no symbol.
    EXPECT_NE(node->getComponentBySymbol(FixedSymbolize("Beacon")), nullptr);
    // A fixed symbol for a type the node does not carry finds nothing.
    EXPECT_EQ(node->getComponentBySymbol(FixedSymbolize("PlayableCharacter")), nullptr);
    // Same characters as the fixed symbol, but at a different address.
    const std::string copy = "Beacon";
    EXPECT_EQ(node->getComponentBySymbol(copy.c_str()), nullptr) << "compared by identity";
    // The exact-type lookup the grabber and the Grabable's parts use: the
    // plain handle, never the derived Beacon listed before it.
    auto* exact = node->getComponent<Grabable>();
    ASSERT_NE(exact, nullptr);
    EXPECT_STREQ(exact->name(), "ripOff");
    // Both components are built, but nothing has grabbed the Beacon, so it has no holder.
    EXPECT_EQ(node->getComponent<Beacon>()->holder(), nullptr);
    std::vector<Component*> all;
    // Asking by Grabable's type id returns the Beacon and the plain Grabable: two entries.
    node->getComponents(&all, static_cast<unsigned>(Grabable::_info.id));
    EXPECT_EQ(all.size(), 2u) << "the list form gives every implementation";
}

// Counts how often the task ran and records s_now at the last run, so a test can tell both whether
// and when it fired.
struct Ticks {
    int runs = 0;
    float when = -1.0f;
    void run()
    {
        ++runs;
        when = s_now;
    }
};

TEST_F(GrabServices, AddingAPendingTaskAgainMovesIt)
{
    TaskManager* tasks = Singleton<TaskManager>::instance();
    Ticks ticks;
    // The task is made with new and handled only through its pool handle. The cancel at the end of
    // the test removes it.
    const PoolHandle task = (new Task0(&ticks, &Ticks::run))->handle();
    // Due at 0 + 0.5 = 0.5.
    tasks->addTask(0.5f, task, false, false);
    s_now = 0.3f;
    tasks->update();
    // Added again while still pending at 0.3: the due time moves to 0.3 + 0.5 = 0.8. It is not a
    // second entry, so the update at 0.6 runs nothing.
    tasks->addTask(0.5f, task, false, false);
    s_now = 0.6f;
    tasks->update();
    EXPECT_EQ(ticks.runs, 0) << "moved to 0.8";
    s_now = 0.85f;
    tasks->update();
    EXPECT_EQ(ticks.runs, 1);
    EXPECT_TRUE(tasks->isValid(task)) << "kept for the next use";
    // A task that has run stays valid and can be scheduled again, here for 0.85 + 0.1 = 0.95,
    // which the update at 1.0 passes.
    tasks->addTask(0.1f, task, false, false);
    s_now = 1.0f;
    tasks->update();
    EXPECT_EQ(ticks.runs, 2);
    // Cancelling with true invalidates the handle, as the check below shows.
    tasks->cancel(task, true);
    EXPECT_FALSE(tasks->isValid(task));
}

// ---- Physics ---------------------------------------------------------------------------------

TEST_F(GrabServices, ABodySwitchedOffLeavesTheWorldAndItsTrigger)
{
    Node* zone = make("zone");
    addBody(zone, b2_staticBody);
    // A static circle sensor of radius 3. The box at the origin lies inside it.
    addCircle(zone, 3.0f, true);
    auto* trigger = addXml<Trigger>(zone, "<Trigger/>");
    Node* box = grabable("box");
    build(zone);
    build(box);
    loaded(zone);
    loaded(box);
    // Three ticks let the contact begin and reach the trigger.
    TestSupport::engineTick(3);
    std::vector<Node*> inside;
    trigger->nodesInside(inside);
    ASSERT_EQ(inside.size(), 1u);
    // Switching the component off disables the underlying b2Body at once, without waiting for a
    // tick.
    box->getComponent<Box2dBody>()->setActive(false);
    EXPECT_FALSE(box->getComponent<Box2dBody>()->body()->IsEnabled());
    // One tick is enough for the disabled body's contacts to be ended and reported to the trigger.
    TestSupport::engineTick();
    trigger->nodesInside(inside);
    EXPECT_TRUE(inside.empty()) << "its contacts end";
    box->getComponent<Box2dBody>()->setActive(true);
    EXPECT_TRUE(box->getComponent<Box2dBody>()->body()->IsEnabled());
}

TEST_F(GrabServices, TheNewestFixtureComesFirstInTheBodysList)
{
    Node* node = make("bird");
    addBody(node);
    addCircle(node, 0.5f);
    // The sensor is added after the solid circle, so it is the newest of the two fixtures.
    Box2dFixture* reach = addCircle(node, 3.0f, true, R"(name="grabberRadius")");
    build(node);
    // Box2D puts each new fixture at the head of the body's list, so the last one created is found
    // first.
    const b2Fixture* first = node->getComponent<Box2dBody>()->body()->GetFixtureList();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, reach->fixture()) << "the grabber measures from the one made last";
}

TEST_F(GrabServices, TheRopeIsADistanceJointFromZeroToItsLiveMaximumAndWalksItsChain)
{
    Node* a = make("a");
    addBody(a, b2_staticBody);
    addCircle(a, 0.5f);
    Node* b = make("b");
    // b starts 3 units from a, inside the rope's maximum of 4, so the joint begins slack.
    b->setPosition(glm::vec2(3.0f, 0.0f));
    addBody(b);
    addCircle(b, 0.5f);
    auto* rope = addXml<Box2dRopeJoint>(b, R"(<Box2dRopeJoint maxLength="4" bodyA="a"/>)");
    build(a);
    build(b);
    loaded(a);
    loaded(b);
    // Both bodies are set explicitly before createJoint, which needs both to build the live
    // b2DistanceJoint.
    rope->setBodyA(a->getComponent<Box2dBody>());
    rope->setBodyB(b->getComponent<Box2dBody>());
    rope->createJoint();
    auto* live = rope->distanceJoint();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->GetType(), e_distanceJoint);
    EXPECT_LE(live->GetMinLength(), b2_linearSlop) << "no minimum (Box2D keeps its slop)";
    EXPECT_FLOAT_EQ(live->GetMaxLength(), 4.0f);
    // With no stiffness there is no spring, so only the length limits act: the rope goes slack
    // between zero and its maximum.
    EXPECT_FLOAT_EQ(live->GetStiffness(), 0.0f);
    // The new maximum reaches the existing joint. It is not held until the joint is rebuilt.
    rope->setMaxLength(6.0f);
    EXPECT_FLOAT_EQ(live->GetMaxLength(), 6.0f) << "written into the live joint";

    // A chain: root r, link l1 under it, link l2 under l1; each hangs at its pivot.
    Node* r = make("r");
    // In world terms: r at (10,0), l1 at (10,-2) with its pivot at (10,-1), and l2 at (10,-4) with
    // its pivot at the same point.
    r->setPosition(glm::vec2(10.0f, 0.0f));
    addBody(r);
    addCircle(r, 0.5f);
    Node* l1 = make("l1", r);
    l1->setPosition(glm::vec2(0.0f, -2.0f));
    make("pivot", l1)->setPosition(glm::vec2(0.0f, 1.0f));
    Node* l2 = make("l2", l1);
    l2->setPosition(glm::vec2(0.0f, -2.0f));
    make("pivot", l2)->setPosition(glm::vec2(0.0f, 0.0f));
    build(r);
    // The walk starts at l2 with the point (10,-6). Each link adds the distance to its pivot, and
    // the walk ends at the first node up the chain that has a body.
    const RopeChainEnd end = Box2dRopeJoint::getOtherEnd(l2, glm::vec2(10.0f, -6.0f));
    // From (10,-6) to l2's pivot (10,-4): 2; on to l1's pivot (10,-1): 3.
    EXPECT_NEAR(end.length, 5.0f, 1e-4f);
    // The chain ends at r, the only node in it with a body.
    EXPECT_EQ(end.body, r->getComponent<Box2dBody>());
    EXPECT_NEAR(end.localPoint.x, 0.0f, 1e-4f);
    // l1's pivot at (10,-1) is (0,-1) in r's frame.
    EXPECT_NEAR(end.localPoint.y, -1.0f, 1e-4f);
    // For a node that itself has the body, nothing is walked: the length is 0 and (11,0) becomes
    // (1,0) in r's frame.
    const RopeChainEnd self = Box2dRopeJoint::getOtherEnd(r, glm::vec2(11.0f, 0.0f));
    EXPECT_FLOAT_EQ(self.length, 0.0f) << "a root is its own end";
    EXPECT_NEAR(self.localPoint.x, 1.0f, 1e-4f);
}

} // namespace
