// Water volumes and what they carry, in small physics worlds under gravity
// (0, -9.81): the events a volume sends through its trigger, the surface and
// depth it measures, buoyancy's splash, lift, ruling volume and restore, and
// the brake of a slow-down region.
#include "components/box2d/PhysicsFixture.h"

#include "bird/Pilot.h"
#include "components/logic/TriggerEvents.h"
#include "environment/Buoyancy.h"
#include "environment/EnvironmentEvents.h"
#include "environment/SlowDownIntruder.h"
#include "environment/Water.h"

#include "components/actions/BodyActions.h"
#include "components/logic/Trigger.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "core/actions/ActionManager.h"
#include "core/stateMachine/StateMachine.h"
#include "creatures/CreatureBrain.h"
#include "creatures/fish/FishMovement.h"
#include "life/LifeEvents.h"
#include "support/LogCapture.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;
using VarnelGames::Buoyancy;
using VarnelGames::SlowDownIntruder;
using VarnelGames::Water;
namespace EnvironmentEvents = VarnelGames::EnvironmentEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

// The single physics step forceOf takes: 1/300 s.
constexpr float Tick = 1.0f / 300.0f;
constexpr float Pi = 3.14159265f;

// A clock that moves only when a test moves now. It is never paused and reports no frame time.
class StepClock final : public GameClock {
public:
    float currentTime() const override { return now; }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    float now = 0.0f;
};

// Every event heard on the names listened to: its name and payload.
struct Heard {
    std::string name;
    void* payload;
};
// Each entry is held through a unique_ptr, so the pointer given to connectMethod stays valid as
// the vector grows.
class Recorder {
public:
    // Takes the full "node.event" name, as in "stone.onWaterEntered".
    void listen(const std::string& full)
    {
        auto* entry = new Entry{full, &heard};
        m_entries.emplace_back(entry);
        Singleton<EventManager>::instance()->getEvent(full.c_str())->connectMethod<Entry, &Entry::fired>(entry);
    }
    std::vector<Heard> heard;

private:
    struct Entry {
        std::string name;
        std::vector<Heard>* out;
        void fired(void* payload) { out->push_back({name, payload}); }
    };
    std::vector<std::unique_ptr<Entry>> m_entries;
};

class WaterTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        Singleton<ConfigurationManager>::instance()->init();
        // Water volumes' sensors use the "water" category, and balls use "player".
        configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
            <water value="4"/></collisionCategories></config>)");
        // The categories must be configured before the physics reads them.
        physics()->loadConfiguration();
        physics()->setGravity({0.0f, -9.81f});
        GameClock::install(&clock);
        actions()->killAll();
        actions()->update(); // the manager's last time meets this clock
    }
    void TearDown() override
    {
        // Running tweens are killed while the clock and the bodies they change still exist.
        actions()->killAll();
        GameClock::install(nullptr);
        PhysicsFixture::TearDown();
    }

    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }

    // A sensor box with a trigger and the component given, its stages run.
    template <class T>
    T* addVolume(const char* name, glm::vec2 center, glm::vec2 halfSize, const char* xml)
    {
        Node* node = make(name);
        node->setPosition(center);
        addBody(node, b2_staticBody);
        // A static sensor box in the "water" category. Bodies pass through it and are reported by
        // the Trigger added next.
        addBox(node, halfSize, "sensor=\"true\" collisionCategory=\"water\"");
        add<Trigger>(node, "<Trigger/>");
        T* component = add<T>(node, xml);
        // The node's stages run only after every component is added, so the component sees its
        // fixture at load.
        build(node);
        loaded(node);
        return component;
    }
    template <class T>
    static T* add(Node* node, const char* xml)
    {
        return TestSupport::addFromXml<T>(node, xml);
    }

    // A dynamic unit box of mass 1, no damping; further components by XML
    // before its stages run.
    Node* addBall(const char* name, glm::vec2 at, const std::vector<std::string>& extra = {})
    {
        Node* node = make(name);
        node->setPosition(at);
        ball = addBody(node, b2_dynamicBody);
        // Half sizes 0.5 give a 1 × 1 box. At density 1 that makes the mass 1, so a force equals
        // the change in velocity per second.
        addBox(node, {0.5f, 0.5f}, "density=\"1\" collisionCategory=\"player\"");
        for (const std::string& xml : extra) {
            // Each string is sorted by its leading tag, and a string matching none is ignored.
            // Only the Buoyancy pointer is kept, in the fixture's field.
            if (xml.find("<Buoyancy") == 0)
                buoyancy = add<Buoyancy>(node, xml.c_str());
            else if (xml.find("<Pilot") == 0)
                add<VarnelGames::Pilot>(node, xml.c_str());
            else if (xml.find("<FishMovement") == 0)
                add<VarnelGames::FishMovement>(node, xml.c_str());
            else if (xml.find("<CreatureBrain") == 0)
                add<VarnelGames::CreatureBrain>(node, xml.c_str());
        }
        build(node);
        loaded(node);
        // The mass is recomputed from the box's density once the stages have run.
        ball->resetMassData();
        return node;
    }

    // One tick of the engine: the step, then the triggers' reports.
    static void step() { TestSupport::engineTick(); }
    // Game time moves on, and the running actions with it.
    void advance(float seconds)
    {
        clock.now += seconds;
        // Moves the clock first, so the update hands the actions the time that passed.
        actions()->update();
    }

    b2Body* b() const { return ball->body(); }
    void setVelocity(glm::vec2 v) { b()->SetLinearVelocity(b2Vec2(v.x, v.y)); }
    glm::vec2 velocity() const { return {b()->GetLinearVelocity().x, b()->GetLinearVelocity().y}; }

    // The force `push` applies in one step, read back from the velocity of
    // the mass-1 ball with gravity and damping held at 0. Single stages on
    // purpose in this file: the force or depth of one component, with
    // nothing else pushing.
    glm::vec2 forceOf(const std::function<void()>& push)
    {
        // Gravity and damping are held at 0 so the velocity change comes from the push alone. Both
        // are restored after the step.
        const float gravity = b()->GetGravityScale();
        const float damping = b()->GetLinearDamping();
        b()->SetGravityScale(0.0f);
        b()->SetLinearDamping(0.0f);
        const glm::vec2 before = velocity();
        push();
        physics()->update(Tick);
        const glm::vec2 after = velocity();
        b()->SetGravityScale(gravity);
        b()->SetLinearDamping(damping);
        // Putting the velocity back leaves the ball's motion as it was. A lift of 50 shows up as a
        // change of 50 / 300 ≈ 0.167 in one step, read back as 50.
        setVelocity(before);
        return (after - before) / Tick;
    }

    // Sends the event on the node's path with the volume as payload, the way a Trigger report
    // would, without any contact.
    void enter(Node* node, Water* water) { Singleton<EventManager>::instance()->emitEvent(node->pathName(), LifeEvents::waterEntered, water); }
    void leave(Node* node, Water* water) { Singleton<EventManager>::instance()->emitEvent(node->pathName(), LifeEvents::waterLeft, water); }

    StepClock clock;
    Box2dBody* ball = nullptr;
    Buoyancy* buoyancy = nullptr;
};

// ---- Water -----------------------------------------------------------------

TEST_F(WaterTest, AVolumeReportsEachBodyOnItsOwnNodeWithItselfAsPayload)
{
    for (bool waterfall : {false, true}) {
        SCOPED_TRACE(waterfall ? "waterfall" : "water");
        Water* water = addVolume<Water>("lake", {0.0f, 0.0f}, {5.0f, 5.0f},
                                        waterfall ? "<Water isWaterfall=\"true\"/>" : "<Water/>");
        addBall("stone", {0.0f, 20.0f});
        Recorder recorder;
        for (const char* name : {LifeEvents::waterEntered, LifeEvents::waterLeft, EnvironmentEvents::waterfallEntered, EnvironmentEvents::waterfallLeft})
            recorder.listen(std::string("stone.") + name);
        // No gravity, so the teleports alone decide the contacts: into the box for one step, then
        // out for one.
        b()->SetGravityScale(0.0f);
        b()->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
        step();
        b()->SetTransform(b2Vec2(0.0f, 20.0f), 0.0f);
        step();
        // Only the pair for the volume's flag arrives: water or waterfall, never both.
        ASSERT_EQ(recorder.heard.size(), 2u);
        EXPECT_EQ(recorder.heard[0].name, waterfall ? "stone.onWaterfallEntered" : "stone.onWaterEntered");
        EXPECT_EQ(recorder.heard[1].name, waterfall ? "stone.onWaterfallLeft" : "stone.onWaterLeft");
        EXPECT_EQ(recorder.heard[0].payload, water);
        EXPECT_EQ(recorder.heard[1].payload, water);
        TearDown();
        SetUp();
    }
}

TEST_F(WaterTest, OverlappingVolumesReportTwiceAndTheNamesFollowTheFlagAtEachReport)
{
    Water* lake = addVolume<Water>("lake", {0.0f, 0.0f}, {5.0f, 5.0f}, "<Water/>");
    Water* pool = addVolume<Water>("pool", {2.0f, 0.0f}, {5.0f, 5.0f}, "<Water/>");
    addBall("stone", {30.0f, 0.0f});
    Recorder recorder;
    for (const char* name : {LifeEvents::waterEntered, LifeEvents::waterLeft, EnvironmentEvents::waterfallEntered, EnvironmentEvents::waterfallLeft})
        recorder.listen(std::string("stone.") + name);
    b()->SetGravityScale(0.0f);
    // x 1 lies in both lake (-5..5) and pool (-3..7), so two enters arrive, one from each volume.
    b()->SetTransform(b2Vec2(1.0f, 0.0f), 0.0f);
    step();
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].name, "stone.onWaterEntered");
    EXPECT_EQ(recorder.heard[1].name, "stone.onWaterEntered");
    EXPECT_NE(recorder.heard[0].payload, recorder.heard[1].payload);
    // Changed while the body is inside: it leaves under the new name.
    ASSERT_TRUE(lake->owner->setProperty("Water", "isWaterfall", true));
    b()->SetTransform(b2Vec2(30.0f, 0.0f), 0.0f);
    step();
    ASSERT_EQ(recorder.heard.size(), 4u);
    std::vector<std::string> left{recorder.heard[2].name, recorder.heard[3].name};
    // The two exits are sorted because the order of the reports is not fixed.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"stone.onWaterLeft", "stone.onWaterfallLeft"}));
    (void)pool;
}

TEST_F(WaterTest, SurfaceAndDepthComeFromTheBoxAtLoadAndAFlatVolumeReadsNoShare)
{
    Water* water = addVolume<Water>("lake", {0.0f, -10.0f}, {5.0f, 20.0f}, "<Water/>");
    // The box spans y -30..10, so its top is 10 and its depth is 40.
    EXPECT_FLOAT_EQ(water->surface(), 10.0f);
    EXPECT_FLOAT_EQ(water->depth(), 40.0f);
    water->owner->setPosition({0.0f, 100.0f});
    EXPECT_FLOAT_EQ(water->surface(), 10.0f) << "measured once";

    // Without an extent the depth is 0: logged at load, the share reads 0.
    LogCapture log;
    Node* flat = make("flat");
    // No body and no fixture, so there is nothing to measure a depth from.
    Water* none = add<Water>(flat, "<Water/>");
    build(flat);
    loaded(flat);
    EXPECT_EQ(none->depth(), 0.0f);
    EXPECT_TRUE(log.contains("flat")) << log.text();
    EXPECT_TRUE(log.contains("depth 0")) << log.text();
    addBall("stone", {0.0f, -3.0f}, {"<Buoyancy/>"});
    enter(ball->owner, none);
    buoyancy->update(UPDATE_4);
    // The flat volume's surface is 0 and the ball is at y -3, so the depth is 3. The share would
    // be 3 / 0, yet it reads 0 and stays finite.
    EXPECT_EQ(buoyancy->currentDepth(), 3.0f);
    EXPECT_EQ(buoyancy->currentDepthPercent(), 0.0f);
    EXPECT_TRUE(std::isfinite(buoyancy->currentDepthPercent()));
}

// ---- Buoyancy ----------------------------------------------------------------

TEST_F(WaterTest, AFastEntrySplashesByItsSpeedAndUprightness)
{
    const struct {
        float vy;
        float angle;
        float impulse;
    } cases[] = {
        {-30.0f, 0.0f, 25.0f},
        {-10.0f, 0.0f, 0.0f},
        {-20.0f, 0.0f, 0.0f},
        {-50.0f, 0.0f, 50.0f},
        {-50.0f, Pi / 2.0f, 0.0f},
        {-40.0f, Pi, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "vy " << c.vy << " angle " << c.angle);
        Water* water = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
        Node* stone = addBall("stone", {0.0f, 0.0f},
                              {R"(<Buoyancy splashDamping="4" diveDamping="2" diveGravityScale="0.5"/>)"});
        b()->SetTransform(b2Vec2(0.0f, 0.0f), c.angle);
        setVelocity({0.0f, c.vy});
        enter(stone, water);
        EXPECT_NEAR(velocity().y - c.vy, c.impulse, 1e-3f) << "mass 1: the impulse is the change";
        // The splash sets the damping and the gravity at the moment of entry, before any time
        // passes.
        EXPECT_FLOAT_EQ(b()->GetLinearDamping(), 4.0f) << "splash damping at once";
        EXPECT_FLOAT_EQ(b()->GetGravityScale(), 0.5f);
        EXPECT_TRUE(buoyancy->isInsideWater());
        EXPECT_TRUE(buoyancy->active());
        advance(0.0f); // the tween's first update
        advance(0.4f);
        // The tween runs from 4 to 2 over 0.8 s, so at 0.4 s it is halfway, at 3.
        EXPECT_NEAR(b()->GetLinearDamping(), 3.0f, 1e-3f) << "half way to the dive damping";
        advance(0.4f);
        EXPECT_NEAR(b()->GetLinearDamping(), 2.0f, 1e-3f);
        TearDown();
        SetUp();
    }
}

TEST_F(WaterTest, TheLiftGrowsWithDepthLessAnyRiseAndOnlyWhileInWater)
{
    const struct {
        const char* xml;
        float depth;
        float vy;
        float lift;
    } cases[] = {
        {"<Buoyancy/>", 0.0f, 0.0f, 10.0f},
        {"<Buoyancy/>", 7.5f, 0.0f, 30.0f},
        {"<Buoyancy/>", 15.0f, 0.0f, 50.0f},
        {"<Buoyancy/>", 40.0f, 0.0f, 50.0f},
        {"<Buoyancy/>", 15.0f, 4.0f, 46.0f},
        {"<Buoyancy/>", 15.0f, -4.0f, 50.0f},
        {"<Buoyancy/>", 15.0f, 80.0f, 0.0f},
        {"<Buoyancy/>", -7.5f, 0.0f, 30.0f}, // held above: measured either way
        {R"(<Buoyancy maxBuoyancyDepth="0"/>)", 0.0f, 0.0f, 50.0f},
        {R"(<Buoyancy maxBuoyancyDepth="0"/>)", 3.0f, 0.0f, 50.0f},
        {R"(<Buoyancy massIndependentForce="false"/>)", 15.0f, 0.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xml << " depth " << c.depth << " vy " << c.vy);
        Water* water = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
        Node* stone = addBall("stone", {0.0f, 0.0f}, {c.xml});
        water->setSurface(c.depth); // the ball sits at y 0
        enter(stone, water);
        setVelocity({0.0f, c.vy});
        const glm::vec2 force = forceOf([&] { buoyancy->update(UPDATE_4); });
        EXPECT_NEAR(force.y, c.lift, 2e-2f);
        EXPECT_NEAR(force.x, 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(buoyancy->currentDepth(), std::fabs(c.depth));
        // The share is the depth over the box's full height of 20: 7.5 reads 0.375.
        EXPECT_FLOAT_EQ(buoyancy->currentDepthPercent(), std::fabs(c.depth) / 20.0f);
        // The flag is true while the setting lies deeper than the body.
        EXPECT_EQ(buoyancy->aboveMaxBuoyancyDepth(), buoyancy->settings().maxBuoyancyDepth > std::fabs(c.depth));
        TearDown();
        SetUp();
    }
}

TEST_F(WaterTest, TheLastVolumeRulesAndAWaterfallPushesWithoutLifting)
{
    Water* a = addVolume<Water>("a", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
    Water* bVolume = addVolume<Water>("b", {40.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
    Water* fall = addVolume<Water>("fall", {80.0f, -50.0f}, {10.0f, 10.0f},
                                   R"(<Water isWaterfall="true" waterfallForce="3 -100"/>)");
    Node* stone = addBall("stone", {0.0f, 0.0f}, {"<Buoyancy/>"});
    a->setSurface(15.0f);
    bVolume->setSurface(0.0f);

    enter(stone, a);
    enter(stone, bVolume);
    // Entering a second still volume does not take over from the first.
    EXPECT_EQ(buoyancy->rulingVolume(), a) << "still water waits behind the first";
    leave(stone, a);
    EXPECT_EQ(buoyancy->rulingVolume(), bVolume);
    // B's surface is at the ball's height, so the lift is the depth-0 value of 10.
    EXPECT_NEAR(forceOf([&] { buoyancy->update(UPDATE_4); }).y, 10.0f, 2e-2f) << "B's surface";

    setVelocity({0.0f, -50.0f});
    const float damping = b()->GetLinearDamping();
    enter(stone, fall);
    // A waterfall takes over at once. Its entry leaves the sinking speed as it was.
    EXPECT_EQ(buoyancy->rulingVolume(), fall);
    EXPECT_TRUE(buoyancy->isInWaterfall());
    EXPECT_FLOAT_EQ(velocity().y, -50.0f) << "no splash on a later entry";
    setVelocity({0.0f, 0.0f});
    const glm::vec2 push = forceOf([&] { buoyancy->update(UPDATE_4); });
    EXPECT_NEAR(push.x, 3.0f, 1e-2f);
    // waterfallForce × mass 1 gives (3, -100), with no buoyant lift added.
    EXPECT_NEAR(push.y, -100.0f, 2e-2f) << "times the mass 1, no lift";
    leave(stone, fall);
    // Leaving the waterfall hands ruling back to the still volume still entered.
    EXPECT_EQ(buoyancy->rulingVolume(), bVolume);
    EXPECT_FALSE(buoyancy->isInWaterfall());
    EXPECT_FLOAT_EQ(b()->GetLinearDamping(), damping) << "no new splash on leaving it";
    EXPECT_TRUE(buoyancy->isInsideWater());
}

TEST_F(WaterTest, AFirstEntryIntoAWaterfallChangesNothingAndKeepsRuling)
{
    Water* lake = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
    Water* fall = addVolume<Water>("fall", {80.0f, -50.0f}, {10.0f, 10.0f}, R"(<Water isWaterfall="true"/>)");
    Node* stone = addBall("stone", {0.0f, 0.0f}, {R"(<Buoyancy splashDamping="4" diveGravityScale="0.5"/>)"});
    setVelocity({0.0f, -50.0f});
    // Out of water, a waterfall entry counts as inside but sets no splash, no damping and no dive
    // gravity.
    enter(stone, fall);
    EXPECT_TRUE(buoyancy->isInsideWater());
    EXPECT_TRUE(buoyancy->active());
    EXPECT_FLOAT_EQ(velocity().y, -50.0f);
    EXPECT_FLOAT_EQ(b()->GetLinearDamping(), 0.0f);
    EXPECT_FLOAT_EQ(b()->GetGravityScale(), 1.0f);
    enter(stone, lake);
    // Still water entered later is queued behind the waterfall and does not rule.
    EXPECT_EQ(buoyancy->rulingVolume(), fall) << "still water goes to the front";
    EXPECT_FLOAT_EQ(b()->GetGravityScale(), 1.0f);
}

TEST_F(WaterTest, LeavingRestoresTheBodysOwnDampingAndGravityNotTheLiveOnes)
{
    Water* lake = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
    Node* stone = addBall("stone", {0.0f, 0.0f}, {R"(<Buoyancy splashDamping="4" diveGravityScale="0.5"/>)"});
    // Set as properties, these become the body's own values, the ones restored on leaving.
    ASSERT_TRUE(stone->setProperty("Box2dBody", "linearDamping", 0.3f));
    ASSERT_TRUE(stone->setProperty("Box2dBody", "gravityScale", 0.7f));
    enter(stone, lake);
    ASSERT_FLOAT_EQ(b()->GetLinearDamping(), 4.0f);
    ASSERT_FLOAT_EQ(b()->GetGravityScale(), 0.5f);
    leave(stone, lake);
    EXPECT_FLOAT_EQ(b()->GetLinearDamping(), 0.3f);
    EXPECT_FLOAT_EQ(b()->GetGravityScale(), 0.7f);
    EXPECT_FALSE(buoyancy->isInsideWater());
    EXPECT_FALSE(buoyancy->active());
    buoyancy->setActive(true);
    // Activation is refused while the body is out of water.
    EXPECT_FALSE(buoyancy->active()) << "never on out of water";
    EXPECT_EQ(buoyancy->currentDepthPercent(), 0.0f);
}

// A fish (known by its motor's type name) gets its dive gravity from its
// routine and keeps its water damping when it jumps out.
TEST_F(WaterTest, AFishKeepsItsWaterDampingAndTakesItsGravityInItsRoutine)
{
    Water* lake = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
    Node* fish = addBall("fish", {0.0f, 0.0f},
                         {"<FishMovement/>", R"(<Buoyancy splashDamping="4" diveDamping="2" diveGravityScale="0.5"/>)"});
    enter(fish, lake);
    EXPECT_FLOAT_EQ(b()->GetLinearDamping(), 4.0f) << "the splash all the same";
    // A fish gets the splash damping at entry, but not the dive gravity.
    EXPECT_FLOAT_EQ(b()->GetGravityScale(), 1.0f) << "not at entry";
    // A null payload means no previous state, so the damping tween already running is left as it
    // is.
    Singleton<EventManager>::instance()->emitEvent("fish", EnvironmentEvents::enterRoutine, nullptr);
    EXPECT_FLOAT_EQ(b()->GetGravityScale(), 0.5f);
    EXPECT_FLOAT_EQ(b()->GetLinearDamping(), 4.0f) << "no previous state: the tween goes on";
    leave(fish, lake);
    EXPECT_FALSE(buoyancy->isInsideWater());
    // Leaving keeps the water's damping and gravity on a fish.
    EXPECT_FLOAT_EQ(b()->GetLinearDamping(), 4.0f);
    EXPECT_FLOAT_EQ(b()->GetGravityScale(), 0.5f);
}

// A fish falling back from the air keeps the splash's damping tween; a dive
// from any other state takes the dive damping at once.
TEST_F(WaterTest, AFishBackFromTheAirKeepsTheSplashDampingAnyOtherDiveTakesTheDiveDamping)
{
    const struct {
        const char* previous;
        float damping;
    } cases[] = {{"inAir", 4.0f}, {"accomplished", 2.0f}, {"routine", 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        Water* lake = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
        Node* fish = addBall("fish", {0.0f, 0.0f},
                             {"<CreatureBrain/>", "<FishMovement/>",
                              R"(<Buoyancy splashDamping="4" diveDamping="2" diveGravityScale="0.5"/>)"});
        auto* brain = fish->getComponent<VarnelGames::CreatureBrain>();
        ASSERT_NE(brain, nullptr);
        State* previous = brain->stateMachine()->getState(c.previous);
        ASSERT_NE(previous, nullptr);
        enter(fish, lake);
        ASSERT_FLOAT_EQ(b()->GetLinearDamping(), 4.0f) << "the splash";
        Singleton<EventManager>::instance()->emitEvent("fish", EnvironmentEvents::enterRoutine, previous);
        EXPECT_FLOAT_EQ(b()->GetLinearDamping(), c.damping);
        EXPECT_FLOAT_EQ(b()->GetGravityScale(), 0.5f);
        TearDown();
        SetUp();
    }
}

TEST_F(WaterTest, LeavingStopsOnlyTheDampingTweenItStarted)
{
    Water* lake = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
    Node* stone = addBall("stone", {0.0f, 0.0f}, {R"(<Buoyancy diveDamping="3"/>)"});
    // Left while running: the tween stops where it is.
    enter(stone, lake);
    advance(0.0f);
    advance(0.4f);
    leave(stone, lake);
    // Stopping marks the tween for removal, and it is removed at the next update.
    EXPECT_EQ(actions()->runningCount() + actions()->pendingCount(), 1u) << "removed at the next update";
    advance(0.1f);
    EXPECT_EQ(actions()->runningCount() + actions()->pendingCount(), 0u);
    // The tween stops partway, and leaving puts back the body's own damping of 0.
    EXPECT_FLOAT_EQ(b()->GetLinearDamping(), 0.0f);

    // Left after it ended: another action, maybe at its old address, runs on.
    enter(stone, lake);
    advance(0.0f);
    advance(1.0f);
    // 1 s covers the whole tween, and the extra update removes it once it is done.
    advance(0.0f);
    ASSERT_EQ(actions()->runningCount() + actions()->pendingCount(), 0u);
    // A new action, possibly at the freed tween's address, must survive the leave. Only the tween
    // the entry started is stopped.
    ActionHandle other(actions()->runAction(new Actions::ChangeLinearDamping(ball, 5.0f, 9.0f)));
    leave(stone, lake);
    advance(0.0f);
    EXPECT_TRUE(actions()->contains(other));
}

TEST_F(WaterTest, ABodylessNodeIsLoggedOnceAndFloatsNothing)
{
    LogCapture log;
    Water* lake = addVolume<Water>("lake", {0.0f, -50.0f}, {10.0f, 10.0f}, "<Water/>");
    Node* ghost = make("ghost");
    auto* lonely = add<Buoyancy>(ghost, "<Buoyancy/>");
    build(ghost);
    loaded(ghost);
    // The missing Box2dBody is logged at load with the node's name.
    EXPECT_TRUE(log.contains("ghost")) << log.text();
    EXPECT_TRUE(log.contains("Box2dBody")) << log.text();
    enter(ghost, lake);
    step();
    leave(ghost, lake);
    EXPECT_FALSE(lonely->isInsideWater());
    // Without a body no tween is started, so none is queued.
    EXPECT_EQ(actions()->pendingCount(), 0u);
}

// ---- Slowing intruders ---------------------------------------------------------

TEST_F(WaterTest, AnIntruderIsBrakedByItsExcessSpeedHarderWithAPilot)
{
    const struct {
        glm::vec2 v;
        bool pilot;
        glm::vec2 force;
    } cases[] = {
        {{30.0f, 0.0f}, false, {-200.0f, 0.0f}},
        {{30.0f, 0.0f}, true, {-300.0f, 0.0f}},
        {{6.0f, 8.0f}, false, {0.0f, 0.0f}},
        {{9.0f, 12.0f}, false, {-30.0f, -40.0f}},
        {{10.0f, 0.0f}, false, {0.0f, 0.0f}},
        {{0.0f, 0.0f}, false, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y << (c.pilot ? " with a pilot" : ""));
        auto* reeds = addVolume<SlowDownIntruder>("reeds", {0.0f, 0.0f}, {10.0f, 10.0f}, "<SlowDownIntruder/>");
        addBall("stone", {0.0f, 0.0f}, c.pilot ? std::vector<std::string>{"<Pilot/>"} : std::vector<std::string>{});
        b()->SetGravityScale(0.0f);
        // One step lets the trigger report the ball, which starts inside the box.
        step();
        ASSERT_EQ(reeds->intruders().size(), 1u);
        setVelocity(c.v);
        const glm::vec2 force = forceOf([&] { reeds->update(UPDATE_2); });
        EXPECT_NEAR(force.x, c.force.x, 2e-2f);
        EXPECT_NEAR(force.y, c.force.y, 2e-2f);
        TearDown();
        SetUp();
    }
}

TEST_F(WaterTest, EachReportCountsAndADestroyedIntruderIsDropped)
{
    auto* reeds = addVolume<SlowDownIntruder>("reeds", {0.0f, 0.0f}, {10.0f, 10.0f}, "<SlowDownIntruder/>");
    Node* stone = addBall("stone", {50.0f, 0.0f});
    b()->SetGravityScale(0.0f);
    Component* fixture = stone->getComponent<Box2dFixture>();
    EventManager* events = Singleton<EventManager>::instance();
    auto brake = [&] {
        setVelocity({30.0f, 0.0f});
        return forceOf([&] { reeds->update(UPDATE_2); }).x;
    };
    // Each enter is counted separately, so the same fixture entered twice is braked twice.
    events->emitEvent("reeds", TriggerEvents::enter, fixture);
    events->emitEvent("reeds", TriggerEvents::enter, fixture);
    EXPECT_NEAR(brake(), -400.0f, 5e-2f) << "entered twice, braked twice";
    events->emitEvent("reeds", TriggerEvents::leave, fixture);
    EXPECT_NEAR(brake(), -200.0f, 5e-2f);
    events->emitEvent("reeds", TriggerEvents::leave, fixture);
    EXPECT_NEAR(brake(), 0.0f, 1e-3f);
    // A leave beyond the enters leaves the count at zero, not below.
    events->emitEvent("reeds", TriggerEvents::leave, fixture);
    EXPECT_TRUE(reeds->intruders().empty());

    // Destroyed inside: no leave comes; the entry goes at the next tick.
    b()->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    step();
    ASSERT_EQ(reeds->intruders().size(), 1u);
    Singleton<NodeManager>::instance()->destroy(stone, true);
    ball = nullptr;
    // No leave comes for a destroyed node. The entry is dropped at the next tick.
    step();
    EXPECT_TRUE(reeds->intruders().empty());
    Node* other = make("other"); // may take the freed slot
    (void)other;
    // A new node in the freed slot is not taken for the dropped intruder.
    step();
    EXPECT_TRUE(reeds->intruders().empty());
}

} // namespace
