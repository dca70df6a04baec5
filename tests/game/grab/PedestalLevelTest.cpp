// The pedestal's test level ("Campaign.test_pedestal", level=25), run by the
// engine's frame on the fake clock through its own wiring: the shards slide
// down the slope onto the pedestal one after another, the ring fills, the
// sign comes up on "pedestalFull"; a reload keeps them home. A grabber
// placed into the running level takes the nearest shard and lets it go.
#include "support/LevelHarness.h"

#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationStateMachine.h"
#include "core/EventManager.h"
#include "grab/GrabEvents.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/ShardDropZone.h"
#include "components/box2d/Box2dBody.h"
#include "core/NodeManager.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <glm/geometric.hpp>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Counts how often the event it is connected to fires; the payload pointer is ignored.
struct Counter {
    int heard = 0;
    void fired(void*) { ++heard; }
};

// SetUp resets the session and then loads level 25. TearDown resets the session again, so shards
// counted in the pedestal by one test do not carry over into the next.
class PedestalLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<SessionManager>::instance()->init();
        ASSERT_TRUE(run.loadLevel(25u));
        ASSERT_NE(LevelHarness::node("pedestal"), nullptr) << "level=25 is test_pedestal with its pedestal";
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    // Any fallback counts as not full where callers compare with "full": "(none)" when the ring is
    // missing or i is past its children, and "" when the triangle has no "animation" child, no
    // state machine or no state name.
    static std::string triangleState(std::size_t i)
    {
        Node* ring = LevelHarness::node("pedestal.attractTo.progressCircle");
        if (!ring || i >= ring->children().size())
            return "(none)";
        Node* anim = ring->children()[i]->getChildByPath("animation");
        auto* machine = anim ? anim->getComponent<AnimationStateMachine>() : nullptr;
        const char* name = machine ? machine->currentStateName() : nullptr;
        return name ? name : "";
    }
    // A shard counts as home when its node exists and is inactive, so these tests take the shard's
    // deactivation as its delivery.
    static bool shardHome(const char* name)
    {
        Node* shard = LevelHarness::node(name);
        return shard && !shard->active();
    }
    // Rounds s times 60 to the nearest whole frame, for example 0.5 s gives 30 frames and 3.0 s
    // gives 180.
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }

    // The Recording backend is what lets facesOf report what was drawn.
    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(PedestalLevel, TheShardsSlideHomeOneByOneAndTheFullSignComesUpOnce)
{
    Counter full;
    // Connected before the first frame, so the single pedestalFull emission is counted.
    Singleton<EventManager>::instance()->getEvent(GrabEvents::pedestalFull)->connectMethod<Counter, &Counter::fired>(&full);
    auto* sign = LevelHarness::node("fullSign")->getComponent<SpriteRenderer>();
    ASSERT_NE(sign, nullptr);
    run.frame();
    EXPECT_FALSE(sign->visible()) << "the sign waits for its event";
    Node* ring = LevelHarness::node("pedestal.attractTo.progressCircle");
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->children().size(), 3u) << "one triangle per configured shard";
    seconds(0.5);
    EXPECT_TRUE(ring->children()[0]->active()) << "the ring is shown once the level runs";

    // The lowest shard comes home first, into slot 0, the next into 1 and 2.
    std::vector<std::string> order;
    // Runs for up to 2400 frames (40 s) or until all three shards are home. Each time a new shard
    // arrives, exactly the first order.size() slots must be "full": after shard1 only slot 0 is
    // full, after shard2 slots 0 and 1 are.
    for (int i = 0; i < 60 * 40 && order.size() < 3; ++i) {
        run.frame();
        for (const char* name : {"shard1", "shard2", "shard3"})
            if (shardHome(name) && std::find(order.begin(), order.end(), name) == order.end()) {
                order.push_back(name);
                for (std::size_t slot = 0; slot < 3; ++slot)
                    EXPECT_EQ(triangleState(slot) == "full", slot < order.size()) << name << " slot " << slot;
            }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"shard1", "shard2", "shard3"}));
    EXPECT_EQ(Singleton<SessionManager>::instance()->numShardsInPedestal(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(triangleState(i), "full") << i;
    // The sign is still hidden on the frame the third shard arrives. Only after the 180 frames
    // below has the event fired, once, and the sign become visible.
    EXPECT_FALSE(sign->visible()) << "the full sign comes after its delay";
    seconds(3.0);
    EXPECT_EQ(full.heard, 1);
    EXPECT_TRUE(sign->visible());
    EXPECT_FALSE(run.facesOf("fullSign").empty()) << "the sign is drawn";

    // The beacon still hangs on its stone.
    Beacon* beacon = Beacon::get();
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(beacon->holder(), LevelHarness::node("torchSpawnStone"));
    EXPECT_TRUE(beacon->attachedToStone());

    // A reload: the session keeps the shards home and the ring lit.
    run.keyDown(Key::R, true);
    run.keyUp(Key::R, true);
    // The two frames after the key press are all the checks below wait for before testing the
    // reload.
    run.frame();
    run.frame();
    for (const char* name : {"shard1", "shard2", "shard3"})
        EXPECT_TRUE(shardHome(name)) << name;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(triangleState(i), "full") << i;
}

// A kinematic body with a circular sensor fixture that serves as the trigger, a revolute joint and
// a Grabber, with an anchor child 1 unit below. The path's four points each lie 3 from the centre.
constexpr const char* kGrabberXml = R"(<node name="probeGrabber" layer="main">
    <Box2dBody bodyType="kinematic"/>
    <Path points="3 0, 0 3, -3 0, 0 -3"/>
    <Box2dFixture name="grabberRadius" shapeType="circle" sensor="true"/>
    <Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>
    <Box2dRevoluteJoint name="grabberJoint"/>
    <Grabber/>
    <node name="grabAnchor" position="0 -1"/>
</node>)";

TEST_F(PedestalLevel, AGrabberTakesTheNearestShardOnEnterGrabAndLetsGoOnGrabReleased)
{
    Node* shard3 = LevelHarness::node("shard3");
    ASSERT_NE(shard3, nullptr);
    TiXmlDocument document;
    document.Parse(kGrabberXml);
    // Created under "level", so the grabber joins the level that is already running.
    Node* probe = Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
    ASSERT_NE(probe, nullptr);
    // Placed 2 units above shard3 so that shard3 is the nearest shard.
    if (auto* body = probe->getComponent<Box2dBody>())
        body->setModelPosition(shard3->worldPosition() + glm::vec2(0.0f, 2.0f));
    auto* grabber = probe->getComponent<Grabber>();
    ASSERT_NE(grabber, nullptr);
    // The event name is the node's name plus ".enterGrab". The loop then gives the grabber up to
    // 10 frames to find a target.
    Singleton<EventManager>::instance()->emitEvent("probeGrabber.enterGrab", nullptr);
    for (int i = 0; i < 10 && !grabber->hasTarget(); ++i)
        run.frame();
    ASSERT_TRUE(grabber->hasTarget());
    EXPECT_EQ(shard3->getComponent<Grabable>()->holder(), probe);
    const glm::vec2 held = shard3->worldPosition();
    seconds(1.0);
    // After a second the shard must still be within 3 units of where it was caught, and it must
    // not have been delivered.
    EXPECT_LT(glm::length(shard3->worldPosition() - held), 3.0f) << "it hangs on the grabber";
    EXPECT_FALSE(shardHome("shard3"));

    Singleton<EventManager>::instance()->emitEvent("probeGrabber.onGrabReleased", nullptr);
    // Checked without running a frame: the release clears the target and the grab at once.
    EXPECT_FALSE(grabber->hasTarget());
    EXPECT_FALSE(shard3->getComponent<Grabable>()->isGrabbed());
    // The bird's state machine leaves its grab state: the search stops (a
    // grabber still searching takes the shard again after its time-out).
    Singleton<EventManager>::instance()->emitEvent("probeGrabber.exitGrab", nullptr);
    // Up to 1800 frames (30 s) for the released shard to slide home.
    for (int i = 0; i < 60 * 30 && !shardHome("shard3"); ++i)
        run.frame();
    EXPECT_TRUE(shardHome("shard3")) << "let go, it slides home; at " << shard3->worldPosition().x << " " << shard3->worldPosition().y << " held at " << held.x << " " << held.y;
}

TEST_F(PedestalLevel, TheOverlayShowsWhetherThePedestalIsEnabled)
{
    Node* overlay = LevelHarness::node("pedestal.overlay");
    ASSERT_NE(overlay, nullptr);
    auto* sprite = overlay->getComponent<SpriteRenderer>();
    auto* zone = LevelHarness::node("pedestal")->getComponent<ShardDropZone>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(zone, nullptr);
    run.frame();
    const struct {
        bool enabled;
        glm::vec2 size;
        float alpha;
    } rows[] = {{true, {80.0f, 80.0f}, 0.2f}, {false, {1.0f, 1.0f}, 0.0f}, {true, {80.0f, 80.0f}, 0.2f}};
    for (const auto& row : rows) {
        zone->setEnabled(row.enabled);
        run.frame();
        EXPECT_EQ(overlay->active(), row.enabled);
        EXPECT_EQ(sprite->size(), row.size);
        EXPECT_FLOAT_EQ(sprite->blendColor().a, row.alpha);
        // A disabled overlay is both inactive and not drawn at all.
        EXPECT_EQ(run.facesOf("pedestal.overlay").empty(), !row.enabled);
    }
}

} // namespace

namespace {

// A shard already at home, delivered again (the same shard put back on the
// slope), counts nothing and lights no slot: the ring shows the shards at
// home, and the area's other shards still each find a slot and fill it.
TEST_F(PedestalLevel, AShardAlreadyHomeLightsNoSlotAndTheOthersStillFillTheRing)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    Counter full;
    Singleton<EventManager>::instance()->getEvent(GrabEvents::pedestalFull)->connectMethod<Counter, &Counter::fired>(&full);
    Node* first = LevelHarness::node("shard1");
    ASSERT_NE(first, nullptr);
    Counter firstReturns;
    Singleton<EventManager>::instance()
        ->getEvent(first->pathName(), GrabEvents::shardReturned)
        ->connectMethod<Counter, &Counter::fired>(&firstReturns);
    // The starting spot is recorded before the first slide so the shard can be put back on the
    // slope exactly there.
    const glm::vec2 start = first->worldPosition();
    // Counts how many of the three slots show "full".
    auto lit = [] {
        int n = 0;
        for (std::size_t i = 0; i < 3; ++i)
            n += triangleState(i) == "full";
        return n;
    };
    for (int i = 0; i < 60 * 40 && !shardHome("shard1"); ++i)
        run.frame();
    ASSERT_TRUE(shardHome("shard1"));
    ASSERT_EQ(session->numShardsInPedestal(), 1u);

    // Back on the slope where it lay: it slides home a second time.
    first->setActive(true);
    auto* body = first->getComponent<Box2dBody>();
    ASSERT_NE(body, nullptr);
    body->setModelPosition(start);
    body->setVelocity(glm::vec2(0.0f));
    // Loops until shardReturned has been heard twice. After every frame the lit slots must equal
    // the session's count; the break stops the test at the first mismatch instead of reporting it
    // once per frame for up to 2400 frames.
    for (int i = 0; i < 60 * 40 && firstReturns.heard < 2; ++i) {
        run.frame();
        EXPECT_EQ(lit(), static_cast<int>(session->numShardsInPedestal())) << "the ring shows the shards at home";
        if (lit() != static_cast<int>(session->numShardsInPedestal()))
            break;
    }
    ASSERT_EQ(firstReturns.heard, 2) << "the case's premise: the same shard came home twice";

    for (int i = 0; i < 60 * 40 && !(shardHome("shard2") && shardHome("shard3")); ++i)
        run.frame();
    EXPECT_TRUE(shardHome("shard2"));
    EXPECT_TRUE(shardHome("shard3"));
    // The count is three, not four: the repeated delivery of shard1 added nothing.
    EXPECT_EQ(session->numShardsInPedestal(), 3u);
    EXPECT_EQ(lit(), 3);
    seconds(3.0);
    // The pedestalFull event fires only once, even though shard1 arrived twice.
    EXPECT_EQ(full.heard, 1) << "the full pedestal merges";
}

} // namespace
