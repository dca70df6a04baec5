// The beacon on real bodies: its chain of links and the torch's switch of
// it, its glows, the rip-off by distance and by a hard hit, the carrier's
// collision group; and the sucker that draws the free beacon in.
#include "bird/Pilot.h"
#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "grab/BeaconSucker.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/logic/Trigger.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/TemplateManager.h"
#include "core/tasks/TaskManager.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"
#include "support/TaskClock.h"
#include "support/EngineTick.h"
#include "wind/WindEvents.h"

#include <box2d/b2_contact.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

// Links of height 1 (density 1) hanging from the beacon's top.
const char* const kLink = R"(<templates>
    <node templateName="beaconLink">
        <Box2dBody bodyType="dynamic"/>
        <Path points="-0.1 -0.5, 0.1 -0.5, 0.1 0.5, -0.1 0.5"/>
        <Box2dFixture shapeType="polygon" density="1" collisionGroup="beacon"/>
        <Box2dRevoluteJoint/>
        <SpriteRenderer size="0.4 1.2"/>
    </node>
</templates>)";

// Each test builds its beacon and holders on a physics world with gravity off, so only joints,
// grabs and the pulls under test move bodies; game time is the fixture's manual clock, moved only
// by step or by a test setting it.
class BeaconTest : public PhysicsFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // The task manager runs on the task clock until TearDown stops it, which happens first
        // there, reversing this setup.
        startTaskClock(Singleton<TaskManager>::instance(), 64);
        // The beacon group is negative: in Box2D, fixtures sharing a negative group never collide,
        // so the links, the base and a carrier moved into this group pass through one another; the
        // carrier test expects this -4.
        configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
            <beacon value="3"/><creature value="4"/></collisionCategories>
            <collisionGroups><players value="-1"/><beacon value="-4"/></collisionGroups></config>)");
        // Takes in the categories and groups just configured; the fixtures built later refer to
        // them by name.
        physics()->loadConfiguration();
        // With no gravity, positions set by hand stay put, and in the sucker tests the pull is the
        // only velocity the hook gets.
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        TiXmlDocument document;
        // The link template is registered before any beacon is built; the chains counted below are
        // nodes carrying this template's revolute joint.
        document.Parse(kLink);
        Singleton<TemplateManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "global");
        // Player colours and participants start clean; the carrier test writes stats[1].colour.
        Singleton<SessionManager>::instance()->init();
        clockNow.gameTime = 0.0f;
    }
    void TearDown() override
    {
        stopTaskClock(Singleton<TaskManager>::instance());
        Singleton<TemplateManager>::instance()->clear();
        Singleton<SessionManager>::instance()->init();
        PhysicsFixture::TearDown();
    }
    // Every root finishes each stage before any root starts the next, as in a level load, so nodes
    // that look each other up at load or init find the others already built.
    static void start(const std::vector<Node*>& roots)
    {
        for (Node* root : roots)
            build(root);
        for (Node* root : roots)
            loaded(root);
        for (Node* root : roots)
            root->callInit(nullptr, INIT_LEVEL_STARTED);
    }
    // Each tick moves game time by 1/300 s before the engine tick runs; step(30) is 0.1 s of game
    // time.
    void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            clockNow.gameTime += 1.0f / 300.0f;
            TestSupport::engineTick();
        }
    }

    // The beacon at the origin: a box of height 2 ("baseFixture"), its
    // handle "ripOff", two glows; not yet initialised.
    Node* beacon(const std::string& values = "")
    {
        // The box's half extents of 0.5 by 1 make it 2 high, the 2 in the chain length of 11
        // checked below.
        Node* node = make("beacon");
        addBody(node, b2_dynamicBody);
        addBox(node, glm::vec2(0.5f, 1.0f), R"(name="baseFixture" density="1" collisionCategory="beacon" collisionGroup="beacon")");
        // Extra attributes go inside the element before its close, e.g. extensionCount="0"; an
        // empty string gives the default beacon.
        addXml<Beacon>(node, (R"(<Beacon jointNode="beacon.hook" attachEvent="onAttach" detachEvent="onDetach" )"
                              + values + "/>").c_str());
        addXml<Grabable>(node, R"(<Grabable name="ripOff"/>)");
        // The XML sizes 7 and 3 are not what the glows keep: after init the tests expect 20 and
        // 12.
        addXml<SpriteRenderer>(make("glow1", node), R"(<SpriteRenderer size="7 7" blendColor="1 0.8 0.4 0.5"/>)");
        addXml<SpriteRenderer>(make("glow2", node), R"(<SpriteRenderer size="3 3" blendColor="1 1 1 0.5"/>)");
        return node;
    }
    // A holder with a grabber at `at`: a kinematic body with a solid circle
    // in the player's category (mask with the beacon), its grab sensor and
    // joint; with a pilot and the sucker for a bird.
    Node* bird(const char* name, glm::vec2 at, const std::string& sucker = "")
    {
        // The body is kinematic, so forces and hits never move the holder; only the test places
        // it.
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_kinematicBody);
        // The solid circle is added before the sensor, and the carrier test relies on that order
        // when it picks fixtures[0] and fixtures[1].
        addCircle(node, 0.5f, false, R"(collisionCategory="player" collisionMask="environment beacon")");
        addCircle(node, 3.0f, true, R"(name="grabberRadius")");
        // The trigger watches only the 3-unit sensor named grabberRadius, not the solid circle.
        addXml<Trigger>(node, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
        addXml<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
        make("grabAnchor", node)->setPosition(glm::vec2(0.0f, -0.5f));
        addXml<Grabber>(node, "<Grabber/>");
        // The pilot and sucker are added only when sucker XML is given; a plain holder, such as a
        // stone, has just the grabber.
        if (!sucker.empty()) {
            addXml<Pilot>(node, "<Pilot/>");
            addXml<BeaconSucker>(node, sucker.c_str());
        }
        return node;
    }
    static std::vector<Node*> links(Node* beaconNode)
    {
        std::vector<Node*> out;
        // Glow children have no joint, so only the chain's links are kept, in child order; the
        // tests expect the hook last.
        for (Node* child : beaconNode->children())
            if (child->getComponent<Box2dRevoluteJoint>())
                out.push_back(child);
        return out;
    }
    static b2Body* bodyA(Node* link)
    {
        b2Joint* joint = link->getComponent<Box2dRevoluteJoint>()->joint();
        // Null when the link has no joint, as an extension link does while the beacon is not
        // burning.
        return joint ? joint->GetBodyA() : nullptr;
    }
    // An empty scene again, within one test.
    static void fresh()
    {
        // Clears nodes, pools and scene state between cases in one test; the scene holds 64 nodes
        // again until a test sets a larger size.
        clearScene();
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<NodeManager>::instance()->initScene(64);
        Singleton<NodeManager>::instance()->setSceneState(0);
    }
    // Assumes the node has a Box2dBody.
    static b2Body* b2(Node* node) { return node->getComponent<Box2dBody>()->body(); }
    // Events go by name, the node name followed by the event; the hit test passes a b2Contact as
    // the payload.
    static void send(const char* name, void* payload = nullptr)
    {
        Singleton<EventManager>::instance()->emitEvent(name, payload);
    }

    ManualGameClock clockNow;
};

TEST_F(BeaconTest, TheChainHasTenLinksOfWhichTheFireSwitchesFive)
{
    Node* node = beacon();
    start({node});
    auto* b = node->getComponent<Beacon>();
    const std::vector<Node*> chain = links(node);
    ASSERT_EQ(chain.size(), 10u);
    EXPECT_EQ(b->hook(), chain.back());
    EXPECT_STREQ(chain.back()->pathName(), "beacon.hook");
    EXPECT_EQ(Singleton<NodeManager>::instance()->getNamedNode("beacon.hook"), chain.back());
    EXPECT_EQ(b->jointNode(), chain.back()) << "holders take the end of the chain";
    EXPECT_FLOAT_EQ(b->chainLength(), 2.0f + 9.0f) << "the beacon's height and nine links";

    // The unlit state: links 0 to 4 are inactive with no joint, link 5 hangs on the beacon and
    // links 6 to 9 each hang on the one before.
    auto checkOut = [&] {
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_FALSE(chain[i]->active()) << "extension link " << i + 1;
        for (std::size_t i = 5; i < 10; ++i)
            EXPECT_TRUE(chain[i]->active()) << "link " << i + 1;
        EXPECT_EQ(bodyA(chain[5]), b2(node)) << "the fifth from the hook hangs on the beacon";
        EXPECT_EQ(bodyA(chain[0]), nullptr);
        for (std::size_t i = 6; i < 10; ++i)
            EXPECT_EQ(bodyA(chain[i]), b2(chain[i - 1]));
    };
    checkOut();
    send("beacon.onFireStart");
    for (Node* link : chain)
        EXPECT_TRUE(link->active());
    // Burning, the first extension link takes over the beacon, and the rest run in order down to
    // the hook.
    EXPECT_EQ(bodyA(chain[0]), b2(node));
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_EQ(bodyA(chain[i]), b2(chain[i - 1])) << "link " << i + 1;
    EXPECT_FLOAT_EQ(b->chainLength(), 11.0f) << "fixed when the chain was built";
    // The longer chain moves for 0.1 s before the switch back, so the swap happens on moving
    // bodies; the last loop checks that no link position turned non-finite.
    step(30);
    send("beacon.onFireStop");
    checkOut();
    step(30);
    for (Node* link : chain)
        EXPECT_TRUE(std::isfinite(link->worldPosition().x) && std::isfinite(link->worldPosition().y));
}

TEST_F(BeaconTest, TheGlowsVanishWhileItBurnsAndAFireBeforeTheyAreFoundChangesTheChainOnly)
{
    Node* node = beacon();
    build(node);
    auto* b = node->getComponent<Beacon>();
    // While the level loads: no glow yet.
    send("beacon.onFireStart");
    // Sent after build but before loaded, these events find no glows; only the chain switches, and
    // the glows come out of init at their normal sizes.
    send("beacon.onFireStop");
    loaded(node);
    node->callInit(nullptr, INIT_LEVEL_STARTED);
    SpriteRenderer* glow1 = b->glow(0);
    SpriteRenderer* glow2 = b->glow(1);
    ASSERT_NE(glow1, nullptr);
    ASSERT_NE(glow2, nullptr);
    EXPECT_EQ(glow1->size(), glm::vec2(20.0f));
    EXPECT_EQ(glow2->size(), glm::vec2(12.0f));
    send("beacon.onFireStart");
    EXPECT_EQ(glow1->size(), glm::vec2(0.0f));
    EXPECT_EQ(glow2->size(), glm::vec2(0.0f));
    // The glows' alpha drops to 0 along with their size.
    EXPECT_EQ(glow1->blendColor().a, 0.0f);
    EXPECT_EQ(glow2->blendColor().a, 0.0f);
    send("beacon.onFireStop");
    EXPECT_EQ(glow1->size(), glm::vec2(20.0f));
    EXPECT_EQ(glow2->size(), glm::vec2(12.0f));
    // After the fire, glow1's colour 1, 0.8, 0.4 comes back with its alpha raised from 0.5 to 1,
    // and glow2 takes the same colour.
    EXPECT_EQ(glow1->blendColor(), glm::vec4(1.0f, 0.8f, 0.4f, 1.0f));
    EXPECT_EQ(glow2->blendColor(), glm::vec4(1.0f, 0.8f, 0.4f, 1.0f)) << "both in glow1's colour";
}

TEST_F(BeaconTest, WithoutExtensionLinksTheFireChangesOnlyTheGlows)
{
    Node* node = beacon(R"(extensionCount="0")");
    start({node});
    const std::vector<Node*> chain = links(node);
    // With no extension links the default chain has 5, and the first already hangs on the beacon,
    // so the fire has no joint to switch.
    ASSERT_EQ(chain.size(), 5u);
    EXPECT_EQ(bodyA(chain[0]), b2(node));
    send("beacon.onFireStart");
    EXPECT_EQ(bodyA(chain[0]), b2(node)) << "still on the beacon";
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(bodyA(chain[i]), b2(chain[i - 1]));
    EXPECT_EQ(node->getComponent<Beacon>()->glow(0)->size(), glm::vec2(0.0f));
}

// Every link takes a node, a body, a fixture, a joint and a sprite: a chain
// of thousands would leave a bird made after it without a body.
TEST_F(BeaconTest, AChainOfThousandsOfLinksIsBuiltToItsCeilingAndABirdAfterItGetsItsBody)
{
    const struct {
        const char* values;
        std::size_t links;
        const char* line;
    } cases[] = {
        {R"(linkCount="100000" extensionCount="0")", 64, "\"linkCount\" 100000 is above its maximum 64; 64 is used"},
        {R"(linkCount="5" extensionCount="4294967295")", 69,
         "\"extensionCount\" 4294967295 is above its maximum 64; 64 is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        fresh();
        // Room for more nodes than the pools have bodies.
        Singleton<NodeManager>::instance()->initScene(4096);
        LogCapture log;
        Node* node = beacon(c.values);
        start({node});
        EXPECT_EQ(links(node).size(), c.links);
        EXPECT_TRUE(log.contains(std::string("Beacon on node beacon: ") + c.line)) << log.text();
        Node* holder = bird("holder", glm::vec2(0.0f, 20.0f));
        start({holder});
        ASSERT_NE(holder->getComponent<Box2dBody>(), nullptr);
        EXPECT_NE(holder->getComponent<Box2dBody>()->body(), nullptr);
        // The cap leaves room in the pools: the bird built afterwards gets its body and nothing
        // reports being full.
        EXPECT_FALSE(log.contains("is full")) << log.text();
    }
}

TEST_F(BeaconTest, AChainDensityFactorOfZeroIsRefusedAtLoad)
{
    LogCapture log;
    Node* node = beacon(R"(chainDensityFactor="0")");
    start({node});
    auto* b = node->getComponent<Beacon>();
    // Zero is replaced by 0.01 and logged.
    EXPECT_FLOAT_EQ(b->chainDensityFactor(), 0.01f);
    EXPECT_TRUE(log.contains("chainDensityFactor 0")) << log.text();
    // Held, the links are light; let go, they are as before.
    Node* holder = bird("holder", glm::vec2(0.0f, 20.0f));
    start({holder});
    const float before = b2(b->hook())->GetMass();
    holder->getComponent<Grabber>()->grabTarget(b, glm::vec2(0.0f), false);
    // Held, the hook link weighs its released mass times 0.01: a 0.2 by 1 link at density 1 weighs
    // 0.2, so held it would weigh 0.002, within 1e-4 of 0.2.
    EXPECT_NEAR(b2(b->hook())->GetMass(), before * 0.01f, before * 1e-4f);
    holder->getComponent<Grabber>()->releaseTarget();
    EXPECT_NEAR(b2(b->hook())->GetMass(), before, before * 1e-4f);
}

TEST_F(BeaconTest, AHookExactlyAtTheThresholdKeepsTheBeacon)
{
    const struct {
        float distance;
        bool kept;
    } cases[] = {{5.5f, true}, {5.0f, true}, {5.5001f, false}, {8.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hook at " << c.distance);
        Node* node = beacon(R"(ripOffDistanceFactor="0.5")");
        Node* stone = make("stone");
        start({node, stone});
        auto* b = node->getComponent<Beacon>();
        // The stone has no grabber; onGrab marks the beacon as held by it directly.
        b->onGrab(stone);
        node->setPosition(glm::vec2(0.0f, 0.0f));
        b->hook()->setPosition(glm::vec2(0.0f, c.distance));
        // Single stages on purpose in this file: the hook's hold and the sucker's
        // pull in one step, nothing else acting.
        b->update(UPDATE_2);
        EXPECT_EQ(b->isGrabbed(), c.kept);
        // Each case rebuilds the beacon on an empty scene.
        fresh();
    }
}

TEST_F(BeaconTest, OnlyAHardHitBetweenMovingBodiesKnocksTheBeaconLoose)
{
    Node* node = beacon();
    Node* rock = make("rock");
    // The rock, of radius 0.5, at 0.9 overlaps the beacon's box, which reaches to 0.5, and so does
    // the wall at -0.9, so one step gives a touching contact with each.
    rock->setPosition(glm::vec2(0.9f, 0.0f));
    addBody(rock, b2_dynamicBody);
    addCircle(rock, 0.5f, false, R"(density="1")");
    Node* wall = make("wall");
    wall->setPosition(glm::vec2(-0.9f, 0.0f));
    addBody(wall, b2_staticBody);
    addCircle(wall, 0.5f);
    Node* ghost = make("ghost");
    addBody(ghost, b2_kinematicBody);
    Node* stone = make("stone");
    start({node, rock, wall, ghost, stone});
    // A bare step makes the contacts, handed to the beacon by hand below.
    physics()->update(1.0f / 300.0f);
    b2Contact* moving = nullptr;
    b2Contact* still = nullptr;
    for (b2Contact* c = world()->GetContactList(); c; c = c->GetNext()) {
        const b2Body* a = c->GetFixtureA()->GetBody();
        const b2Body* other = a == b2(node) ? c->GetFixtureB()->GetBody() : a;
        if (other == b2(rock))
            moving = c;
        else if (other == b2(wall))
            still = c;
    }
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(still, nullptr);
    ASSERT_TRUE(moving->IsTouching());
    ASSERT_TRUE(still->IsTouching());
    auto* b = node->getComponent<Beacon>();
    // Per unit of the mass it has while held: a held beacon is lightened.
    b->onGrab(stone);
    const float mass = b2(node)->GetMass();
    b->forceRelease();
    // The threshold is scaled by the held mass, which is lower than the free mass.
    ASSERT_LT(mass, b2(node)->GetMass());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        b2Contact* contact;
        Node* struck;
        float impulse;
        int points;
        float localX;
        bool knocked;
    } cases[] = {
        {"a hard hit", moving, node, mass * 5.5f, 1, 0.0f, true},
        {"exactly the threshold", moving, node, mass * 5.0f, 1, 0.0f, false},
        {"from a static body", still, node, mass * 100.0f, 1, 0.0f, false},
        {"without manifold points", moving, node, mass * 100.0f, 0, 0.0f, false},
        {"a non-finite impulse", moving, node, inf, 1, 0.0f, false},
        {"a NaN impulse", moving, node, nan, 1, 0.0f, false},
        {"a non-finite point", moving, node, mass * 100.0f, 1, nan, false},
        {"on a massless body", moving, ghost, 100.0f, 1, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b->onGrab(stone);
        b2Manifold* manifold = c.contact->GetManifold();
        // The real manifold is saved and restored after each case, so every case starts from the
        // same contact.
        const int32 points = manifold->pointCount;
        manifold->pointCount = c.points;
        manifold->points[0].normalImpulse = c.impulse;
        manifold->points[0].localPoint.x = c.localX;
        b->checkDetachCollision(c.contact, c.struck);
        EXPECT_EQ(!b->isGrabbed(), c.knocked);
        manifold->pointCount = points;
        manifold->points[0].localPoint.x = 0.0f;
        // Each case begins released and is then grabbed again by the stone.
        b->forceRelease();
    }
    // The contact listener's event for the base fixture reaches it.
    b->onGrab(stone);
    // 6 x mass is above the threshold of 5, so the release must come through the event path.
    moving->GetManifold()->points[0].normalImpulse = mass * 6.0f;
    send("beacon.baseFixture", moving);
    EXPECT_FALSE(b->isGrabbed());
}

TEST_F(BeaconTest, TheCarrierCollidesInTheBeaconGroupAndTheGlowsTakeItsColour)
{
    Node* node = beacon();
    Node* carrier = bird("hoopoe", glm::vec2(0.0f, 20.0f));
    // This fixture's mask leaves out the beacon, so it keeps its group while the carrier holds the
    // beacon.
    auto* aside = addCircle(carrier, 0.2f, false, R"(collisionCategory="player" collisionMask="environment")");
    // characterID 1 is why the glows are expected in stats[1].colour.
    addXml<PlayableCharacter>(carrier, R"(<PlayableCharacter characterID="1"/>)");
    Node* stone = bird("stone", glm::vec2(0.0f, -20.0f));
    start({node, carrier, stone});
    const float green[4] = {0.2f, 0.8f, 0.3f, 1.0f};
    // The colour is written after start and before the grab, so the glows read it when they are
    // taken.
    std::copy(green, green + 4, Singleton<SessionManager>::instance()->stats[1].colour);
    auto* b = node->getComponent<Beacon>();
    std::vector<Box2dFixture*> fixtures;
    for (Component* c : carrier->components())
        if (c->info == &Box2dFixture::_info)
            fixtures.push_back(static_cast<Box2dFixture*>(c));
    ASSERT_EQ(fixtures.size(), 3u);
    Box2dFixture* solid = fixtures[0];
    Box2dFixture* sensor = fixtures[1];
    const int16_t beaconGroup = -4;

    carrier->getComponent<Grabber>()->grabTarget(b, glm::vec2(0.0f), false);
    ASSERT_EQ(b->holder(), carrier);
    EXPECT_EQ(solid->collisionGroupBits(), beaconGroup);
    EXPECT_EQ(sensor->collisionGroupBits(), 0) << "sensors keep theirs";
    EXPECT_EQ(aside->collisionGroupBits(), 0) << "a fixture that never meets the beacon keeps its group";
    EXPECT_EQ(b->glow(0)->blendColor(), glm::vec4(0.2f, 0.8f, 0.3f, 1.0f));
    EXPECT_EQ(b->glow(1)->blendColor(), glm::vec4(0.2f, 0.8f, 0.3f, 1.0f));

    // Taking the beacon from the carrier puts the carrier's solid fixture back into group 0.
    stone->getComponent<Grabber>()->grabTarget(b, glm::vec2(0.0f), false);
    ASSERT_EQ(b->holder(), stone);
    EXPECT_EQ(solid->collisionGroupBits(), 0) << "back in its configured group";
    EXPECT_EQ(b->glow(0)->blendColor(), glm::vec4(0.2f, 0.8f, 0.3f, 1.0f))
        << "a holder without a player resets the material, not the colour";
}

class SuckerTest : public BeaconTest {
protected:
    // A free beacon; the bird `offset` from its hook.
    void place(glm::vec2 offset, const std::string& sucker)
    {
        beaconNode = beacon();
        build(beaconNode);
        hook = beaconNode->getComponent<Beacon>()->hook();
        const glm::vec2 at = hook->getComponent<Box2dBody>()->position() + offset;
        birdNode = bird("hoopoe", at, sucker);
        build(birdNode);
        loaded(beaconNode);
        loaded(birdNode);
        beaconNode->callInit(nullptr, INIT_LEVEL_STARTED);
        birdNode->callInit(nullptr, INIT_LEVEL_STARTED);
        b = beaconNode->getComponent<Beacon>();
        suck = birdNode->getComponent<BeaconSucker>();
        pilot = birdNode->getComponent<Pilot>();
    }
    glm::vec2 hookVelocity() const { return hook->getComponent<Box2dBody>()->velocity(); }

    Node* beaconNode = nullptr;
    Node* birdNode = nullptr;
    Node* hook = nullptr;
    Beacon* b = nullptr;
    BeaconSucker* suck = nullptr;
    Pilot* pilot = nullptr;
};

TEST_F(SuckerTest, TheHookIsPulledInProportionToItsDistanceAndTakenCloser)
{
    // Game time 5 is the detach time recorded below, and the suck timeout is measured from it.
    clockNow.gameTime = 5.0f;
    place(glm::vec2(0.8f, 0.0f),
          R"(<BeaconSucker suckForce="30" startSuckingDistance="1" attachDistance="0.5" suckTimeout="1"/>)");
    // Off its chain, the hook shows the whole pull.
    hook->getComponent<Box2dRevoluteJoint>()->destroyJoint(false);
    TestSupport::engineTick();
    EXPECT_FALSE(b->isGrabbed());
    // A pull of 0.8 x 30 per unit of hook mass over a 1/300 s tick gives a velocity of 0.08 toward
    // the bird, within 2%.
    EXPECT_NEAR(hookVelocity().x, 0.8f * 30.0f / 300.0f, 0.8f * 30.0f / 300.0f * 0.02f)
        << "a pull of 0.8 x suckForce per unit of the hook's mass, toward the bird";
    EXPECT_NEAR(hookVelocity().y, 0.0f, 1e-3f);
    fresh();

    place(glm::vec2(0.0f, 0.4f), R"(<BeaconSucker suckForce="30" startSuckingDistance="1" attachDistance="0.5"/>)");
    // 0.4 is inside attachDistance 0.5, so the hook is taken without being pulled first.
    suck->update(UPDATE_2);
    EXPECT_EQ(b->holder(), birdNode) << "taken at once at 0.4";
}

TEST_F(SuckerTest, NothingIsDrawnInAfterALossOrWhileGrabIsHeldUnlessTheBirdHoldsTheHandle)
{
    clockNow.gameTime = 5.0f;
    place(glm::vec2(0.0f, 0.3f), R"(<BeaconSucker startSuckingDistance="1" attachDistance="0.5" suckTimeout="1"/>)");
    suck->update(UPDATE_2);
    ASSERT_EQ(b->holder(), birdNode);
    send("hoopoe.onGrabPressed");
    EXPECT_FALSE(b->isGrabbed()) << "a grab press drops it";
    EXPECT_FLOAT_EQ(suck->lastDetachTime(), 5.0f);
    // 5.9 is 0.9 s after the drop at 5.0, inside suckTimeout 1.
    clockNow.gameTime = 5.9f;
    suck->update(UPDATE_2);
    EXPECT_FALSE(b->isGrabbed()) << "not within suckTimeout";
    // At 6.0 the timeout is over, so from here on only the grab state holds the beacon back.
    clockNow.gameTime = 6.0f;
    // The sucker reads the pilot's grab state, not just the press event.
    ASSERT_TRUE(pilot->owner->setProperty("Pilot", "isGrabbing", true)); // held, without a press
    suck->update(UPDATE_2);
    EXPECT_FALSE(b->isGrabbed()) << "not while grab is held";
    // Clinging to the handle: drawn in, and taken once grab is let go (the
    // grabber drops what it holds on that release).
    Grabable* handle = beaconNode->getComponent<Grabable>();
    birdNode->getComponent<Grabber>()->grabTarget(handle, glm::vec2(0.0f), false);
    ASSERT_EQ(handle->holder(), birdNode);
    suck->update(UPDATE_2);
    EXPECT_FALSE(b->isGrabbed()) << "not while grab is held";
    ASSERT_TRUE(pilot->owner->setProperty("Pilot", "isGrabbing", false));
    // Letting go of grab frees the handle, and the sucker takes the beacon on the same update.
    suck->update(UPDATE_2);
    EXPECT_EQ(b->holder(), birdNode);
    EXPECT_FALSE(handle->isGrabbed()) << "the handle let go for the beacon";
    // Another bird's handle: nothing for this one.
    send("hoopoe.onGrabPressed");
    // The later time puts the drop well past suckTimeout, so only the other bird's hold on the
    // handle stops the sucker.
    clockNow.gameTime = 10.0f;
    Node* other = bird("other", glm::vec2(40.0f, 0.0f));
    start({other});
    other->getComponent<Grabber>()->grabTarget(handle, glm::vec2(0.0f), false);
    suck->update(UPDATE_2);
    EXPECT_FALSE(b->isGrabbed());
    other->getComponent<Grabber>()->releaseTarget();
    suck->update(UPDATE_2);
    EXPECT_EQ(b->holder(), birdNode) << "free again: taken";
}

TEST_F(SuckerTest, ARemovedSuckerHearsNoGrabPress)
{
    clockNow.gameTime = 5.0f;
    place(glm::vec2(0.0f, 0.3f), R"(<BeaconSucker startSuckingDistance="1" attachDistance="0.5"/>)");
    suck->update(UPDATE_2);
    ASSERT_EQ(b->holder(), birdNode);
    birdNode->removeComponent("BeaconSucker");
    send("hoopoe.onGrabPressed");
    // The detach event, with the bird as payload, finds no sucker either.
    send(WindEvents::beaconDetach, birdNode);
    EXPECT_EQ(b->holder(), birdNode) << "nobody left to drop it";
}

TEST_F(SuckerTest, WithoutABeaconHookTheSuckerStaysInertWithOneLogLine)
{
    LogCapture log;
    Node* lone = bird("hoopoe", glm::vec2(0.0f), "<BeaconSucker/>");
    start({lone});
    EXPECT_TRUE(log.contains("\"beacon.hook\"")) << log.text();
    const std::size_t first = log.text().find("beacon.hook");
    // A second "beacon.hook" after the first would mean a second line; the updates and press that
    // follow run with no hook to act on.
    EXPECT_EQ(log.text().find("beacon.hook", first + 1), std::string::npos) << "one line";
    for (int i = 0; i < 3; ++i)
        lone->getComponent<BeaconSucker>()->update(UPDATE_2);
    send("hoopoe.onGrabPressed");
}

} // namespace
