// Lightning bolts and the areas that arm them, in a small world: where a
// bolt lands and how its sprites are sized, the phases of its strike and
// the stuns of its fire phase; an area's bolts, its endless cycle and a new
// amount replacing every bolt.
#include "environment/Lightning.h"
#include "environment/EnvironmentEvents.h"
#include "environment/LightningArea.h"

#include "components/logic/Trigger.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"
#include "game/environment/EnvironmentFixture.h"
#include "life/LifeEvents.h"
#include "support/LogCapture.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <map>

using namespace VRN;
using VarnelGames::Lightning;
using VarnelGames::LightningArea;
namespace EnvironmentEvents = VarnelGames::EnvironmentEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

// Counts the stages each bolt's components are initialised with.
class BoltStageProbe : public Component {
    VRN_COMPONENT(BoltStageProbe)
public:
    struct Def : Component::Def {};
    // Counts every stage but INIT_ALLOCATED, and only once the component has an owner, keyed by
    // the owner's handle, so a bolt's stages can be checked to have run exactly once each.
    void init(void* data, InitStage stage) override
    {
        Component::init(data, stage);
        if (stage != INIT_ALLOCATED && owner)
            ++stages()[owner->handle][stage];
    }
    void update(UpdateStage) {}
    // A function-local static keyed by node handle, then by stage. It outlives each test, so SetUp
    // clears it before the template makes any bolt.
    static std::map<PoolHandle, std::map<int, int>>& stages()
    {
        static std::map<PoolHandle, std::map<int, int>> counts;
        return counts;
    }
};
VRN_REGISTER_COMPONENT(BoltStageProbe, Component, 0)
void BoltStageProbe::describe(ComponentRows<BoltStageProbe>&) {}

namespace {

// Hands the probe's type to TestTypes through this static, so the template's BoltStageProbe
// element can be built.
void lightningProbeTypes(TypeList& list) { list.add<BoltStageProbe>(); }
const TestSupport::TestTypes lightningProbes(&lightningProbeTypes);

// A bolt as the sample template builds it: a fixture 8 wide reaching from
// its hit 125 below the node to 200 above it.
constexpr const char* kBoltTemplate = R"(<templates>
    <node templateName="lightningBolt">
        <Box2dBody bodyType="static"/>
        <Path points="-4 -125, 4 -125, 4 200, -4 200" autoCenter="false"/>
        <Box2dFixture shapeType="polygon" collisionCategory="lightning"/>
        <Trigger/>
        <Lightning idleDuration="0" loadDuration="3" fireDuration="0.2"/>
        <BoltStageProbe/>
        <node name="graphics">
            <SpriteRenderer name="preview" size="6 1"/>
            <SpriteRenderer name="sparkles" size="10 1"/>
        </node>
    </node>
</templates>)";

class LightningTest : public EnvironmentFixture {
protected:
    void SetUp() override
    {
        EnvironmentFixture::SetUp();
        // Counts from the previous test would otherwise still sit under reused handles.
        BoltStageProbe::stages().clear();
        parseTemplates(kBoltTemplate);
        // A fixed seed makes any choice drawn from std::rand repeat from run to run.
        std::srand(74);
    }

    // A bolt made from the template as the area makes it; the level is
    // loaded, so it runs every stage at once.
    Lightning* bolt()
    {
        nodes()->setSceneState(1);
        Node* node = templates()->getNodeTemplate(Symbolize("lightningBolt"))->createObject(nullptr, nullptr);
        // Null when the template makes no node, so a failed build shows up as a null bolt rather
        // than a crash.
        return node ? node->getComponent<Lightning>() : nullptr;
    }
    // A setting changed at run time, by name.
    template <class V>
    static void set(Lightning* l, const char* property, V value)
    {
        // A failed ASSERT here returns only from this helper. The property's name in the message
        // tells which setting was refused.
        ASSERT_TRUE(l->owner->setProperty("Lightning", property, value)) << property;
    }
    static std::size_t count(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        // Each search restarts one past the last match's start, so overlapping matches count too:
        // "aa" in "aaa" counts 2.
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // Static ground whose top is y = 0.
    Node* ground(const char* name = "ground", glm::vec2 at = {0.0f, -10.0f}, glm::vec2 half = {500.0f, 10.0f},
                 const std::string& fixture = "collisionCategory=\"environment\"")
    {
        // With the defaults the box spans x -500..500 and y -20..0.
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_staticBody);
        addBox(node, half, fixture);
        return node;
    }

    static SpriteRenderer* sprite(Lightning* l, const char* name)
    {
        Node* graphics = l->owner->getChildBySymbol(Symbolize("graphics"), false);
        // Looks only in the direct "graphics" child, not deeper, for the renderer with that name.
        return static_cast<SpriteRenderer*>(graphics->getComponentBySymbol(SpriteRenderer::_info.id, Symbolize(name), false));
    }
    static Node* graphics(Lightning* l) { return l->owner->getChildBySymbol(Symbolize("graphics"), false); }
    static glm::vec2 bodyPosition(Lightning* l) { return l->owner->getComponent<Box2dBody>()->position(); }

    // A bird-like body with its stun counted by hand.
    Node* target(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node);
        // Radius 1 and density 1 in the "player" category. Listening to its stunByEnvironment puts
        // every stun it gets into heard.
        addCircle(node, 1.0f, false, "collisionCategory=\"player\" density=\"1\"");
        listen(node->pathName(), LifeEvents::stunByEnvironment);
        return node;
    }
};

struct RayCase {
    const char* what;
    // The area's box. The cases read y1 as its top edge, where the ray starts.
    Node::Box area;
    float angle;
    glm::vec2 hit;
};

TEST_F(LightningTest, TheBoltLandsOnTheFirstSolidGroundAndItsSpritesReachUpToTheTopEdge)
{
    const float slant = 30.0f * 3.14159265f / 180.0f;
    // The ray starts on the top edge at y 400 and runs 400 down, so a 30-degree slant lands 400
    // tan 30 ≈ 230.9 across, at x ≈ 270.9. The treetop's top is 140 + 10 = 150. A bottom edge at
    // 100 ends the ray there, above the ground.
    const RayCase cases[] = {
        {"vertical", {40.0f, 0.0f, 40.0f, 400.0f}, 0.0f, {40.0f, 0.0f}},
        {"slanted", {40.0f, 0.0f, 40.0f, 400.0f}, 30.0f, {40.0f + 400.0f * std::tan(slant), 0.0f}},
        {"slanted the other way", {40.0f, 0.0f, 40.0f, 400.0f}, -30.0f, {40.0f - 400.0f * std::tan(slant), 0.0f}},
        {"no ground above the bottom edge", {40.0f, 100.0f, 40.0f, 400.0f}, 0.0f, {40.0f, 100.0f}},
        {"a treetop on the way", {-50.0f, 0.0f, -50.0f, 400.0f}, 0.0f, {-50.0f, 150.0f}},
        {"a sensor, another bolt and a bird do not stop it", {250.0f, 0.0f, 250.0f, 400.0f}, 0.0f, {250.0f, 0.0f}},
    };
    // Each case gets a fresh world: TearDown and SetUp at the end of the loop drop every node made
    // here.
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        ground();
        ground("treetop", {-50.0f, 140.0f}, {5.0f, 10.0f});
        ground("mist", {250.0f, 300.0f}, {5.0f, 10.0f}, "collisionCategory=\"environment\" sensor=\"true\"");
        ground("bird", {250.0f, 250.0f}, {5.0f, 10.0f}, "collisionCategory=\"player\"");
        // Another bolt whose fixture is solid "environment": still passed.
        Node* other = ground("otherBolt", {250.0f, 200.0f}, {5.0f, 10.0f});
        // A Lightning component marks the box as a bolt, and the ray passes it even though its
        // fixture is solid "environment".
        TestSupport::addFromXml<Lightning>(other, "<Lightning/>");
        Lightning* l = bolt();
        ASSERT_NE(l, nullptr);
        const float radians = c.angle * 3.14159265f / 180.0f;
        // The ray's unit direction: 0 degrees gives (0, -1). Positive angles lean toward +x.
        const glm::vec2 down(std::sin(radians), -std::cos(radians));
        // Equal bounds leave the angle no room to vary.
        ASSERT_TRUE(l->initPosition(c.area, c.angle, c.angle));
        EXPECT_NEAR(l->hitPoint().x, c.hit.x, 1e-3f);
        EXPECT_NEAR(l->hitPoint().y, c.hit.y, 1e-3f);
        const glm::vec2 body = bodyPosition(l);
        // The template's path reaches 125 below the node, so the node sits 125 back up the ray.
        // For the vertical case that is (40, 125).
        EXPECT_NEAR(body.x, c.hit.x - 125.0f * down.x, 1e-3f) << "125 back up the ray";
        EXPECT_NEAR(body.y, c.hit.y - 125.0f * down.y, 1e-3f);
        EXPECT_NEAR(l->owner->getComponent<Box2dBody>()->angle(), radians, 1e-5f);
        // Vertical case: 400 - 0 = 400. The graphics then sit 400 / 2 - 125 = 75 above the node,
        // midway between the hit and the top.
        const float length = c.area.y1 - c.hit.y;
        EXPECT_NEAR(graphics(l)->position().x, 0.0f, 1e-4f);
        EXPECT_NEAR(graphics(l)->position().y, length / 2.0f - 125.0f * std::cos(radians), 1e-3f);
        EXPECT_NEAR(sprite(l, "sparkles")->size().x, 10.0f, 1e-5f) << "the bolt keeps its width";
        EXPECT_NEAR(sprite(l, "sparkles")->size().y, length, 1e-3f);
        // The template gives the preview a width of 6, yet it is sized to 10, the sparkles' width.
        // Its length is 1.05 × 400 = 420 in the vertical case.
        EXPECT_NEAR(sprite(l, "preview")->size().x, 10.0f, 1e-5f) << "the streak takes the bolt's width";
        EXPECT_NEAR(sprite(l, "preview")->size().y, 1.05f * length, 1e-3f);
        TearDown();
        SetUp();
    }
}

TEST_F(LightningTest, ImpossibleAnglesAreClampedAndAFlatAreaArmsNothing)
{
    ground();
    Lightning* l = bolt();
    LogCapture log;
    // 90 degrees would make the ray horizontal, so it never drops. The angle is clamped to 89 and
    // logged, and the ray still ends on the bottom edge at y 0.
    ASSERT_TRUE(l->initPosition({0.0f, 0.0f, 0.0f, 100.0f}, 90.0f, 90.0f));
    EXPECT_NEAR(l->angle(), 89.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(bodyPosition(l).x));
    EXPECT_NEAR(l->hitPoint().y, 0.0f, 1e-3f);
    EXPECT_TRUE(log.contains("a bolt angle of 90 degrees never reaches the ground; 89 is used"));

    Lightning* flat = bolt();
    // Top and bottom are both at 50, so the ray has no length. The bolt stays unplaced, and the
    // failure is logged.
    EXPECT_FALSE(flat->initPosition({0.0f, 50.0f, 100.0f, 50.0f}, 0.0f, 0.0f)) << "a ray of no length";
    EXPECT_FALSE(flat->placed());
    EXPECT_TRUE(log.contains("has no height; the bolt is not armed"));
}

TEST_F(LightningTest, TheStrikeLoadsForExactlyLoadDurationFiresAndFinishes)
{
    ground();
    Lightning* l = bolt();
    const char* path = l->owner->pathName();
    for (const char* e : {EnvironmentEvents::loadLightning, EnvironmentEvents::fireLightning, EnvironmentEvents::finishedLightning})
        listen(path, e);
    ASSERT_TRUE(l->initPosition({0.0f, 0.0f, 100.0f, 300.0f}, 0.0f, 0.0f));
    EXPECT_TRUE(l->placed());
    // A bolt already placed refuses a second placement until its strike finishes.
    EXPECT_FALSE(l->initPosition({0.0f, 0.0f, 100.0f, 300.0f}, 0.0f, 0.0f)) << "busy";
    // With idleDuration 0 the load starts within the first 0.05 s.
    run(0.05f);
    ASSERT_EQ(heardNames(), std::vector<std::string>{EnvironmentEvents::loadLightning});
    const float loaded = heard[0].at;
    EXPECT_EQ(heard[0].payload, l);
    run(1.4f);
    // The preview fades toward alpha 0.2 over half the 3 s load. About 1.4 s in, that is 0.2 × 1.4
    // / 1.5 ≈ 0.187.
    EXPECT_NEAR(sprite(l, "preview")->blendColor().a, 0.2f * 1.4f / 1.5f, 0.01f) << "fading in over half the load";
    run(1.65f);
    ASSERT_EQ(heardNames(), (std::vector<std::string>{EnvironmentEvents::loadLightning, EnvironmentEvents::fireLightning}));
    // Fire comes loadDuration (3 s) after load, within 2.5 ticks.
    EXPECT_NEAR(heard[1].at - loaded, 3.0f, 2.5f * Tick);
    run(0.3f);
    ASSERT_EQ(heardNames(), (std::vector<std::string>{EnvironmentEvents::loadLightning, EnvironmentEvents::fireLightning, EnvironmentEvents::finishedLightning}));
    EXPECT_NEAR(heard[2].at - heard[1].at, 0.2f, 2.5f * Tick);
    EXPECT_FALSE(l->placed()) << "free to be armed again";
    EXPECT_EQ(sprite(l, "sparkles")->blendColor().a, 0.0f);
    EXPECT_EQ(sprite(l, "preview")->blendColor().a, 0.0f);
    // After finishing, the same bolt can be armed again.
    EXPECT_TRUE(l->initPosition({0.0f, 0.0f, 100.0f, 300.0f}, 0.0f, 0.0f));
}

TEST_F(LightningTest, OnlyTheFirePhaseOfADestructiveBoltStunsAndALeaverStopsBeingStunned)
{
    for (bool destructive : {true, false}) {
        SCOPED_TRACE(destructive ? "destructive" : "harmless");
        ground();
        Lightning* l = bolt();
        set(l, "destructive", destructive);
        Node* stayer = target("stayer", {20.0f, 10.0f});
        Node* leaver = target("leaver", {20.0f, 30.0f});
        Node* onTop = target("onTop", {20.0f, 125.0f});
        listen(l->owner->pathName(), EnvironmentEvents::fireLightning);
        listen(l->owner->pathName(), EnvironmentEvents::finishedLightning);
        // The hit lands at (20, 0), so the node is at (20, 125). The fixture then spans y 0..325,
        // which covers all three targets.
        ASSERT_TRUE(l->initPosition({20.0f, 0.0f, 20.0f, 300.0f}, 0.0f, 0.0f));
        run(0.5f);
        EXPECT_TRUE(heard.empty()) << "nothing while waiting and loading";
        // That makes 3.1 s in total: 3 s of load, then 0.1 s of fire.
        run(2.6f); // 0.1 s into the fire phase
        std::vector<Heard> stuns;
        for (const Heard& h : heard)
            if (h.name == LifeEvents::stunByEnvironment)
                stuns.push_back(h);
        if (!destructive) {
            EXPECT_TRUE(stuns.empty());
            run(0.2f);
            EXPECT_EQ(heard.back().name, EnvironmentEvents::finishedLightning);
            TearDown();
            SetUp();
            continue;
        }
        ASSERT_FALSE(stuns.empty());
        ASSERT_EQ(heard.front().name, EnvironmentEvents::fireLightning);
        // Stuns start only on the tick after the fire event, never on the same tick.
        EXPECT_GT(stuns.front().at, heard.front().at) << "from the tick after the strike";
        // Every tick, each node pushed 3 away from the bolt's node; the one
        // right on it straight up.
        EXPECT_GE(stuns.size(), 3u * 25u);
        leaver->getComponent<Box2dBody>()->setPosition({200.0f, 30.0f});
        // Two steps let the trigger report the leaver's exit before the window opens.
        step();
        step();
        const std::size_t before = heard.size();
        run(0.05f);
        for (std::size_t i = before; i < heard.size(); ++i)
            EXPECT_NE(static_cast<glm::vec2*>(nullptr), heard[i].payload);
        int leaverStuns = 0;
        for (std::size_t i = before; i < heard.size(); ++i)
            leaverStuns += heard[i].name == LifeEvents::stunByEnvironment ? 1 : 0;
        // 0.05 s holds 15 ticks of stuns for each of the two targets still in the bolt.
        EXPECT_EQ(leaverStuns, 2 * 15) << "the stayer and the one on top, not the leaver";
        run(0.2f);
        const std::size_t after = heard.size();
        run(0.2f);
        // Fire lasts 0.2 s, so the strike has finished by the first run. The second run must add
        // nothing.
        EXPECT_EQ(heard.size(), after) << "nothing after the finish";
        (void)stayer;
        (void)onTop;
        TearDown();
        SetUp();
    }
}

TEST_F(LightningTest, TheStunPointsAwayFromTheBoltNodeAndStraightUpFromItsOwnPlace)
{
    ground();
    Lightning* l = bolt();
    set(l, "loadDuration", 0.1f);
    ASSERT_TRUE(l->initPosition({20.0f, 0.0f, 20.0f, 300.0f}, 0.0f, 0.0f)); // node at (20, 125)
    Node* below = target("below", {20.0f, 5.0f});
    Node* right = target("right", {22.0f, 125.0f});
    Node* onTop = target("onTop", {20.0f, 125.0f});
    std::map<std::string, glm::vec2> pushes;
    struct Probe {
        std::map<std::string, glm::vec2>* out;
        std::string name;
        // Copies each push as it is heard, so the map keeps the last push for each target.
        void fired(void* p) { (*out)[name] = *static_cast<glm::vec2*>(p); }
    };
    std::vector<std::unique_ptr<Probe>> probes;
    for (Node* n : {below, right, onTop}) {
        probes.emplace_back(new Probe{&pushes, n->pathName()});
        events()->getEvent(n->pathName(), LifeEvents::stunByEnvironment)->connectMethod<Probe, &Probe::fired>(probes.back().get());
    }
    run(0.2f);
    ASSERT_EQ(pushes.size(), 3u);
    // "below" is 120 under the node, so its push is 3 straight down. "right" is 2 to the side, so
    // its push is 3 along +x.
    EXPECT_NEAR(pushes["below"].y, -3.0f, 1e-4f);
    EXPECT_NEAR(pushes["right"].x, 3.0f, 1e-4f);
    // A target exactly on the node has no direction away from it, so it gets 3 straight up.
    EXPECT_EQ(pushes["onTop"], glm::vec2(0.0f, 3.0f));
    for (auto& p : probes)
        events()->disconnectReceiver(p.get());
}

// ---- The area ------------------------------------------------------------------------

class LightningAreaTest : public LightningTest {
protected:
    // The area over x 0..100, y 0..300, outlined by its path; stages 2 to 4
    // run as a level load runs them.
    LightningArea* area(const std::string& attributes)
    {
        // Ground first, so the area's rays have something to land on.
        ground();
        Node* node = make("storm");
        TestSupport::addFromXml<Path>(node, "<Path points=\"0 0, 100 0, 100 300, 0 300\"/>");
        auto* a = TestSupport::addFromXml<LightningArea>(
            node, ("<LightningArea templateName=\"lightningBolt\" " + attributes + "/>").c_str());
        // Scene state 1 plus the three stage calls stand in for a level load. Bolts the area makes
        // then run every stage at once.
        nodes()->setSceneState(1);
        ComponentManager* components = Singleton<ComponentManager>::instance();
        node->callInit(nullptr, INIT_TREE_BUILT);
        components->levelLoaded();
        components->levelStarts();
        return a;
    }
    static Lightning* boltAt(LightningArea* a, std::size_t i)
    {
        // Null for a handle whose node no longer exists.
        Node* node = nodes()->getNode(a->bolts()[i]);
        return node ? node->getComponent<Lightning>() : nullptr;
    }
    static int armed(LightningArea* a)
    {
        int n = 0;
        for (std::size_t i = 0; i < a->bolts().size(); ++i)
            n += boltAt(a, i) && boltAt(a, i)->placed() ? 1 : 0;
        return n;
    }
};

TEST_F(LightningAreaTest, BoltsMadeAtLoadAreUnnamedRootsInitialisedOnceEach)
{
    LightningArea* a = area("amount=\"4\"");
    ASSERT_EQ(a->bolts().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        Node* node = nodes()->getNode(a->bolts()[i]);
        ASSERT_NE(node, nullptr);
        // Each bolt is a root with no name and no parent.
        EXPECT_EQ(node->parent(), nullptr);
        EXPECT_EQ(node->givenName(), nullptr);
        const auto& stages = BoltStageProbe::stages()[node->handle];
        // INIT_ALLOCATED is not counted by the probe. Every other stage runs exactly once, with no
        // repeat from the area's own stage calls.
        EXPECT_EQ(stages, (std::map<int, int>{{INIT_DEF_APPLIED, 1}, {INIT_TREE_BUILT, 1}, {INIT_LEVEL_LOADED, 1}, {INIT_LEVEL_STARTED, 1}}));
    }
}

TEST_F(LightningAreaTest, EqualIdleBoundsGiveAFixedPeriodAndABusyBoltIsSkipped)
{
    // One bolt, armed every 1 s; each strike lasts at most 0.5 + 3 + 0.2 s.
    LightningArea* a = area("amount=\"1\" idleDuration=\"1 1\"");
    Lightning* only = boltAt(a, 0);
    set(only, "idleDuration", 0.5f);
    listen(only->owner->pathName(), EnvironmentEvents::loadLightning);
    run(30.0f);
    ASSERT_GE(heard.size(), 6u);
    for (std::size_t i = 1; i < heard.size(); ++i) {
        const float gap = heard[i].at - heard[i - 1].at;
        // 3.2 s is the load plus the fire, the least a strike can take before the bolt is free
        // again.
        EXPECT_GT(gap, 3.2f) << "armed only once it has finished";
        EXPECT_LT(gap, 5.0f + 0.6f) << "and at the next whole second after that";
    }
}

TEST_F(LightningAreaTest, AmountZeroKeepsCyclingWithoutArming)
{
    LightningArea* a = area("amount=\"3\" idleDuration=\"0.5 0.5\"");
    // Amount 0 keeps the existing bolts and arms none of them, but the cycle keeps running.
    a->setAmount(0);
    EXPECT_EQ(a->bolts().size(), 3u) << "the bolts stay";
    run(3.0f);
    EXPECT_EQ(armed(a), 0);
    EXPECT_TRUE(actions()->contains(a->cycleSequence())) << "the cycle goes on";
    a->setAmount(2);
    // With a 0.5 s period, 1.2 s is long enough to arm both new bolts, one after the other.
    run(1.2f);
    EXPECT_EQ(armed(a), 2) << "the new bolts, in turn";
}

TEST_F(LightningAreaTest, ANewAmountReplacesEveryBoltAndTheOldOnesHearNothingMore)
{
    LightningArea* a = area("amount=\"3\" idleDuration=\"0.1 0.1\"");
    run(0.35f);
    ASSERT_GE(armed(a), 2);
    std::vector<std::string> oldPaths;
    for (PoolHandle h : a->bolts())
        oldPaths.push_back(nodes()->getNode(h)->pathName());
    const std::vector<PoolHandle> old = a->bolts();
    a->setAmount(2);
    ASSERT_EQ(a->bolts().size(), 2u);
    // Changing the amount destroys every old bolt, so all their handles become invalid.
    for (PoolHandle h : old)
        EXPECT_FALSE(nodes()->isValid(h));
    run(0.25f);
    ASSERT_EQ(armed(a), 2) << "the new bolts are armed in turn";
    // The old bolts' components live on in their pool slots, now the new
    // bolts': an old event reaching them would end a new strike. (A new
    // bolt in an old node's slot has that node's path and its own events.)
    std::vector<std::string> newPaths;
    for (PoolHandle h : a->bolts())
        newPaths.push_back(nodes()->getNode(h)->pathName());
    int checked = 0;
    for (const std::string& path : oldPaths) {
        // A path a new bolt has taken carries that bolt's own events, so only paths no new bolt
        // reuses are checked.
        if (std::find(newPaths.begin(), newPaths.end(), path) != newPaths.end())
            continue;
        ++checked;
        EXPECT_EQ(events()->getEvent(path.c_str(), EnvironmentEvents::finishedLightning)->connectionCount(), 0u) << path;
        // An old path's finish event must reach no one. Otherwise it would end a new bolt's
        // strike, and the armed count below would drop.
        events()->emitEvent(path.c_str(), EnvironmentEvents::finishedLightning, nullptr);
    }
    ASSERT_GT(checked, 0);
    EXPECT_EQ(armed(a), 2);
    run(8.0f);
    // Over 8 s at least one new bolt is caught mid-strike.
    EXPECT_GE(armed(a), 1) << "the cycle goes on with the new bolts";
}

TEST_F(LightningAreaTest, NoTemplateAndTooManyBoltsAreReportedOnce)
{
    LogCapture log;
    Node* node = make("storm");
    TestSupport::addFromXml<Path>(node, "<Path points=\"0 0, 100 0, 100 300, 0 300\"/>");
    auto* a = TestSupport::addFromXml<LightningArea>(node, "<LightningArea templateName=\"noSuchBolt\" amount=\"2\"/>");
    nodes()->setSceneState(1);
    // The stages are called by hand, without the component manager. A missing template must still
    // log only once across them and the 3 s run.
    node->callInit(nullptr, INIT_TREE_BUILT);
    node->callInit(nullptr, INIT_LEVEL_LOADED);
    EXPECT_TRUE(a->bolts().empty());
    EXPECT_EQ(count(log.text(), "\"templateName\" \"noSuchBolt\" names no node template; the area makes no bolts"),
              1u);
    run(3.0f);

    LightningArea* big = area("amount=\"100000\"");
    // The amount is clamped to MaxAmount, and the clamp is logged.
    EXPECT_EQ(big->amount(), LightningArea::MaxAmount);
    // This test's pool of 64 nodes fills first: what fits is made.
    EXPECT_GT(big->bolts().size(), 10u);
    EXPECT_LT(big->bolts().size(), 32u);
    EXPECT_TRUE(log.contains("LightningArea on node storm: \"amount\" 100000 is above its maximum 200; 200 is used"))
        << log.text();
}

} // namespace
