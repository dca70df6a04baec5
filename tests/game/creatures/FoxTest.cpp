// The fox on small worlds with gravity (0, -9.81): the real rig (body,
// fixture "main", animation controller, mammal pilot, movement and state
// machine, a descendant "body" with its animator), its notice border
// "noticebordertrigger", its grabber and fox holes whose triggers only
// shards touch. Players enter the border as bodies, as in a level.
#include "components/box2d/PhysicsFixture.h"

#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/box2d/ContactEvents.h"
#include "components/logic/Trigger.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/NodeAnimator.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureEvents.h"
#include "creatures/MammalMovement.h"
#include "creatures/mammal/Fox.h"
#include "creatures/mammal/FoxHole.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"
#include "support/TaskClock.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

std::size_t occurrencesIn(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

constexpr float kFoxTick = 1.0f / 300.0f;
// The fox's centre stands this high over ground at y 0.
constexpr float kStand = 0.5f;

// The parts of the rig a case may change.
struct Parts {
    std::string trigger = R"(<Trigger name="noticebordertrigger" useSpecificFixture="noticeArea"/>)";
    bool grabber = true;
    std::string fox = "<Fox/>";
};

class Foxes : public PhysicsFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        configure(R"(<config><collisionCategories><environment value="1"/><creature value="2"/><player value="4"/>
            <shard value="8"/><sensor value="16"/></collisionCategories>
            <collisionGroups><environment value="1"/></collisionGroups></config>)");
        physics()->loadConfiguration();
        startTaskClock(tasks(), 64);
        std::srand(7);
    }
    void TearDown() override
    {
        stopTaskClock(tasks());
        PhysicsFixture::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }

    // A fresh scene for the next case of a table; the world and its
    // configuration stay.
    static void nextCase()
    {
        tasks()->killAll();
        clearScene();
        Singleton<EventManager>::instance()->clear();
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<NodeManager>::instance()->initScene(64);
        Singleton<NodeManager>::instance()->setSceneState(0);
    }

    // One tick of the engine after the due tasks.
    void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            clock() += kFoxTick;
            gameClock.gameTime = clock();
            tasks()->update();
            TestSupport::engineTick();
        }
    }
    void seconds(float s) { step(static_cast<int>(std::lround(s / kFoxTick))); }
    // The first half of a tick: tasks and the stages before the step, where
    // the fox decides; split on purpose, so a case reads the decision before
    // the step acts on it.
    void decide()
    {
        clock() += kFoxTick;
        gameClock.gameTime = clock();
        tasks()->update();
        ComponentManager* components = Singleton<ComponentManager>::instance();
        components->updateComponents(UPDATE_1);
        components->updateComponents(UPDATE_2);
        components->updateComponents(UPDATE_4);
    }
    void settle()
    {
        physics()->update(kFoxTick);
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_8);
    }

    static void start(const std::vector<Node*>& roots)
    {
        for (Node* root : roots)
            build(root);
        for (Node* root : roots)
            loaded(root);
        for (Node* root : roots)
            root->callInit(nullptr, INIT_LEVEL_STARTED);
    }

    Node* ground()
    {
        Node* node = make("ground");
        addBody(node, b2_staticBody);
        addBox(node, glm::vec2(2000.0f, 1.0f), "collisionCategory=\"environment\" collisionGroup=\"environment\"");
        node->setPosition(glm::vec2(0.0f, -1.0f));
        return node;
    }

    // The rig with its border, reach and fox. `edit` may change the parts'
    // XML before they are added.
    Node* fox(glm::vec2 at, const Parts& parts = Parts())
    {
        Node* node = make("fox");
        node->setPosition(at);
        auto* body = TestSupport::addFromXml<Box2dBody>(
            node, R"(<Box2dBody bodyType="dynamic" usePostSolveEvent="true" fixedRotation="true"/>)");
        body->init(nullptr, INIT_TREE_BUILT);
        addBox(node, glm::vec2(1.0f, 0.5f),
               R"(name="main" collisionCategory="creature" collisionMask="environment" density="1")");
        TestSupport::addFromXml<AnimationController>(node, "<AnimationController/>");
        TestSupport::addFromXml<MammalPilot>(node, "<MammalPilot/>");
        addXml<MammalMovement>(node, "<MammalMovement/>");
        addXml<MammalStateMachine>(node, "<MammalStateMachine/>");
        addXml<NodeAnimator>(make("body", node), "<NodeAnimator/>");
        addBox(node, glm::vec2(30.0f, 10.0f),
               R"(name="noticeArea" sensor="true" collisionCategory="creature" collisionMask="player")");
        addXml<Trigger>(node, parts.trigger.c_str());
        if (parts.grabber) {
            // Its reach last: the grabber measures from the body's newest fixture.
            addCircle(node, 4.0f, true, R"(name="grabberRadius" collisionCategory="sensor" collisionMask="shard")");
            addXml<Trigger>(node, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
            addXml<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
            make("grabAnchor", node)->setPosition(glm::vec2(1.0f, 0.3f));
            addXml<Grabber>(node, "<Grabber/>");
        }
        addXml<Fox>(node, parts.fox.c_str());
        return node;
    }

    // A bush: a static sensor box that only shards touch, with its hole.
    Node* hole(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_staticBody);
        addBox(node, glm::vec2(2.0f, 2.0f), R"(sensor="true" collisionCategory="sensor" collisionMask="shard")");
        addXml<Trigger>(node, "<Trigger/>");
        addXml<FoxHole>(node, "<FoxHole/>");
        return node;
    }

    Node* shard(const char* name, glm::vec2 at, float gravityScale = 1.0f)
    {
        Node* node = make(name);
        node->setPosition(at);
        const std::string body = "<Box2dBody bodyType=\"dynamic\" gravityScale=\"" + std::to_string(gravityScale)
                                 + "\"/>";
        TestSupport::addFromXml<Box2dBody>(node, body.c_str())->init(nullptr, INIT_TREE_BUILT);
        addBox(node, glm::vec2(0.3f, 0.3f),
               R"(collisionCategory="shard" collisionMask="environment sensor" density="1" friction="1")");
        addXml<Grabable>(node, "<Grabable/>");
        return node;
    }

    // A player's bird hovering where it is put: a body the notice border
    // sees and nothing else touches (a seated fox is static).
    Node* player(glm::vec2 at)
    {
        Node* node = make("hoopoe");
        node->setPosition(at);
        TestSupport::addFromXml<Box2dBody>(node, R"(<Box2dBody bodyType="dynamic" gravityScale="0"/>)")
            ->init(nullptr, INIT_TREE_BUILT);
        addBox(node, glm::vec2(0.5f, 0.5f), R"(collisionCategory="player" collisionMask="creature")");
        return node;
    }

    // Moves body and node at once (static bodies are not copied to the node).
    static void place(Node* node, glm::vec2 at)
    {
        node->getComponent<Box2dBody>()->setPosition(at);
        node->setPosition(at);
    }

    static Fox* foxOf(Node* node) { return node->getComponent<Fox>(); }
    static MammalPilot* pilot(Node* node) { return node->getComponent<MammalPilot>(); }
    static Grabber* grabber(Node* node) { return node->getComponent<Grabber>(); }
    static Box2dBody* body(Node* node) { return node->getComponent<Box2dBody>(); }
    static std::string state(Node* node)
    {
        const char* name = node->getComponent<MammalStateMachine>()->currentStateName();
        return name ? name : "";
    }
    static std::string text(const char* value) { return value ? value : ""; }

    // Steps until the fox has heard the player arrive or leave.
    void untilNear(Node* fox, bool near)
    {
        for (int i = 0; i < 20 && foxOf(fox)->playerIsNear() != near; ++i)
            step();
        ASSERT_EQ(foxOf(fox)->playerIsNear(), near);
    }

    ManualGameClock gameClock;
};

// --- Nothing to steal ---

TEST_F(Foxes, WithoutAShardInAnyHoleItSitsAndAPlayerWakesItForOneTick)
{
    for (bool withHole : {false, true}) {
        SCOPED_TRACE(withHole ? "an empty hole" : "no hole");
        std::vector<Node*> roots{ground()};
        if (withHole)
            roots.push_back(hole("bush", {20.0f, 1.0f}));
        Node* f = fox({0.0f, kStand});
        roots.push_back(f);
        start(roots);
        step();
        EXPECT_TRUE(pilot(f)->isSitting()) << "at its first update";
        EXPECT_FALSE(foxOf(f)->active());

        Node* bird = player({5.0f, 3.0f});
        start({bird});
        for (int i = 0; i < 20 && !foxOf(f)->active(); ++i)
            step();
        ASSERT_TRUE(foxOf(f)->active()) << "a player entering wakes it";
        EXPECT_FALSE(pilot(f)->isSitting());
        step();
        EXPECT_TRUE(pilot(f)->isSitting()) << "and it sits down again at the next tick";
        EXPECT_FALSE(foxOf(f)->active());
        nextCase();
    }
}

// --- Choice ---

TEST_F(Foxes, ItAimsAtTheEarlierOfEqualHolesNeverAtOneThousandAndAtTheLastHolesShard)
{
    struct Case {
        const char* name;
        std::vector<glm::vec2> holes;
        std::vector<bool> filled;
        const char* bush;  // expected aimed hole
        const char* shard; // expected nearest shard
    };
    const Case cases[] = {
        {"equal distance", {{-20.0f, 1.0f}, {20.0f, 1.0f}}, {false, false}, "bush0", ""},
        {"exactly 1000", {{1000.0f, kStand}}, {false}, "", ""},
        {"just inside 1000", {{999.5f, kStand}}, {false}, "bush0", ""},
        {"the last hole's shard", {{-8.0f, 1.0f}, {40.0f, 1.0f}, {60.0f, 1.0f}}, {true, true, false}, "bush0",
         "shard1"},
        {"the last even if farther", {{30.0f, 1.0f}, {-90.0f, 1.0f}}, {true, true}, "bush0", "shard1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Node*> roots{ground()};
        for (std::size_t i = 0; i < c.holes.size(); ++i) {
            roots.push_back(hole(("bush" + std::to_string(i)).c_str(), c.holes[i]));
            if (c.filled[i])
                roots.push_back(shard(("shard" + std::to_string(i)).c_str(), c.holes[i] + glm::vec2(0.0f, -0.6f)));
        }
        Node* f = fox({0.0f, kStand});
        roots.push_back(f);
        start(roots);
        EXPECT_EQ(text(foxOf(f)->aimedBush()), c.bush);
        step(3);
        EXPECT_EQ(text(Symbolize(foxOf(f)->nearestShard() ? foxOf(f)->nearestShard()->givenName() : "")), c.shard);
        int32_t count = -1;
        foxOf(f)->getProperty("number of shards")->getValue(foxOf(f), &count);
        int32_t filled = 0;
        for (bool b : c.filled)
            filled += b;
        EXPECT_EQ(count, filled);
        EXPECT_EQ(foxOf(f)->aimedShard(), nullptr) << "its first update found no shard yet and sat down";
        nextCase();
    }
}

TEST_F(Foxes, AHolesShardIsTheOneTouchingItLongest)
{
    Node* bush = hole("bush", {0.0f, 1.0f});
    Node* early = shard("early", {50.0f, 0.4f});
    Node* late = shard("late", {0.0f, 0.4f});
    start({ground(), bush, early, late});
    step(2);
    FoxHole* h = bush->getComponent<FoxHole>();
    ASSERT_EQ(h->shard(), late);
    // The shard made first arrives second: it is not the hole's shard.
    place(early, {0.5f, 0.4f});
    step(2);
    EXPECT_EQ(h->shardCount(), 2);
    EXPECT_EQ(h->shard(), late);
    place(late, {50.0f, 0.4f});
    step(2);
    EXPECT_EQ(h->shard(), early) << "the other left";
}

// --- Jump ---

TEST_F(Foxes, ItJumpsAtAShardCloseEnoughAndNotTooFarFromStraightUp)
{
    const float deg = 3.14159265358979f / 180.0f;
    struct Case {
        const char* name;
        glm::vec2 offset;
        bool jumps;
        const char* xml = "<Fox/>";
    };
    const Case cases[] = {
        {"79.9 left at 14.9", 14.9f * glm::vec2(-std::sin(79.9f * deg), std::cos(79.9f * deg)), true},
        {"79.9 right at 14.9", 14.9f * glm::vec2(std::sin(79.9f * deg), std::cos(79.9f * deg)), true},
        {"80.01 left at 14.9", 14.9f * glm::vec2(-std::sin(80.01f * deg), std::cos(80.01f * deg)), false},
        {"exactly 15 away", {-9.0f, 12.0f}, false},
        {"just under 15", {-8.99f, 11.99f}, true},
        {"straight to the side", {-5.0f, 0.0f}, false},
        // Exactly 90 degrees against a limit of exactly 90: the bound is strict.
        {"straight to the side, limit 90", {5.0f, 0.0f}, false, "<Fox jumpAngleRestriction=\"20 90\"/>"},
        {"just above the side, limit 90", {5.0f, 0.05f}, true, "<Fox jumpAngleRestriction=\"20 90\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Its hole is empty at the fox's first update: it sits aiming at nothing.
        Node* near = hole("near", {-300.0f, 1.0f});
        Parts parts;
        parts.fox = c.xml;
        Node* f = fox({0.0f, kStand}, parts);
        start({ground(), near, f});
        seconds(0.3f);
        ASSERT_FALSE(foxOf(f)->active());
        // The shard it will aim at floats in that hole beside the fox.
        const glm::vec2 at = f->position() + c.offset;
        place(near, at);
        Node* target = shard("target", at, 0.0f);
        start({target});
        step(2);
        Node* bird = player({10.0f, 3.0f});
        start({bird});
        untilNear(f, true);
        // Stays where it was placed: its hole is the last one with a shard.
        EXPECT_EQ(foxOf(f)->nearestShard(), target);
        MammalPilot* p = pilot(f);
        p->setIsDucking(false);
        p->setIsJumping(false);
        p->setJumpDirection(glm::vec2(0.0f, 0.0f));
        step();
        EXPECT_EQ(text(foxOf(f)->aimedShard()), "target");
        EXPECT_EQ(p->isJumping(), c.jumps);
        EXPECT_EQ(p->isDucking(), c.jumps);
        if (c.jumps) {
            EXPECT_NEAR(p->jumpDirection().x, glm::normalize(c.offset).x, 1e-3f);
            EXPECT_NEAR(p->jumpDirection().y, glm::normalize(c.offset).y, 1e-3f);
        }
        nextCase();
    }
}

TEST_F(Foxes, InTheAirTheJumpFlagsAreClearedAndAShardOnItsSpotGivesNoJump)
{
    Node* bush = hole("bush", {200.0f, 1.0f});
    Node* s = shard("shard", {200.0f, 0.4f});
    Node* f = fox({0.0f, 20.0f});
    start({ground(), bush, s, f});
    step();
    ASSERT_EQ(state(f), "fall");
    MammalPilot* p = pilot(f);
    // Woken in the air with the flags set: the first update clears them.
    Node* bird = player({10.0f, 20.0f});
    start({bird});
    untilNear(f, true);
    p->setIsDucking(true);
    p->setIsJumping(true);
    step();
    EXPECT_FALSE(p->isJumping());
    EXPECT_FALSE(p->isDucking());
    EXPECT_TRUE(std::isfinite(p->jumpDirection().x));
}

// --- Hiding ---

class FoxHiding : public Foxes {
protected:
    // The fox sits by hole "b"'s spare shard, "a" nearest to it; it then holds
    // "loot" and hole "a" is moved to `aDistance` from it.
    void SetUp() override
    {
        Foxes::SetUp();
        b = hole("b", {-40.0f, 1.0f});
        a = hole("a", {20.0f, 1.0f});
        spare = shard("spare", {-40.0f, 0.4f});
        loot = shard("loot", {20.0f, 0.4f});
        f = fox({0.0f, kStand});
        start({ground(), a, b, spare, loot, f});
        seconds(0.3f);
        ASSERT_FALSE(foxOf(f)->active());
        ASSERT_EQ(text(foxOf(f)->aimedBush()), "a");
        // A player passing by makes it aim at the shard of the last hole.
        bird = player({10.0f, 3.0f});
        start({bird});
        untilNear(f, true);
        step();
        ASSERT_EQ(text(foxOf(f)->aimedShard()), "loot");
        place(bird, {500.0f, 3.0f});
        untilNear(f, false);
        seconds(0.3f);
        ASSERT_FALSE(foxOf(f)->active()) << "sat down again";
        grabber(f)->grabTarget(loot->getComponent<Grabable>(), glm::vec2(0.0f), false);
        ASSERT_TRUE(grabber(f)->hasTarget());
        step();
    }

    Node* a = nullptr;
    Node* b = nullptr;
    Node* spare = nullptr;
    Node* loot = nullptr;
    Node* f = nullptr;
    Node* bird = nullptr;
};

void expectNear(glm::vec2 a, glm::vec2 b, float tolerance = 0.02f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

TEST_F(FoxHiding, AtExactlyTheHidingDistanceFoxAndShardAppearAtAnotherHoleAndWait)
{
    place(a, f->position() + glm::vec2(5.0f, 0.0f));
    place(bird, {10.0f, 3.0f});
    // The tick the border reports the player, then the tick the fox decides.
    untilNear(f, true);
    ASSERT_TRUE(foxOf(f)->active());
    decide();
    EXPECT_EQ(f->position(), b->position());
    EXPECT_EQ(loot->position(), b->position());
    EXPECT_EQ(body(f)->velocity(), glm::vec2(0.0f));
    EXPECT_FALSE(grabber(f)->hasTarget());
    settle();
    EXPECT_EQ(text(foxOf(f)->aimedBush()), "b");
    EXPECT_FALSE(foxOf(f)->active()) << "inactive for respawnDelay";
    EXPECT_EQ(pilot(f)->walkDirection(), 0);

    // The player leaves meanwhile; back after 3 s, the fox holds its shard.
    place(bird, {500.0f, 3.0f});
    seconds(2.9f);
    EXPECT_FALSE(foxOf(f)->active());
    seconds(0.2f);
    ASSERT_TRUE(foxOf(f)->active());
    ASSERT_TRUE(grabber(f)->hasTarget());
    EXPECT_EQ(grabber(f)->target()->owner, loot);
    EXPECT_FALSE(foxOf(f)->playerIsNear());

    // A player entering while it is still within reach of "b": hidden again.
    place(bird, f->position() + glm::vec2(3.0f, 2.0f));
    untilNear(f, true);
    if (foxOf(f)->active())
        step();
    EXPECT_FALSE(foxOf(f)->active());
    expectNear(f->position(), a->position());
    expectNear(loot->position(), a->position());
}

TEST_F(FoxHiding, WithOneHoleTheShardStaysThereAndAVanishedHoleIsChosenAnew)
{
    // "b" goes: its node is destroyed, so only "a" is left to hide in.
    Singleton<NodeManager>::instance()->destroy(b, true);
    place(a, f->position() + glm::vec2(4.0f, 0.0f));
    // A spare shard in "a" keeps the fox stealing.
    Node* spare2 = shard("spare2", a->position() + glm::vec2(1.0f, -0.6f));
    start({spare2});
    place(bird, {10.0f, 3.0f});
    untilNear(f, true);
    step();
    EXPECT_FALSE(foxOf(f)->active()) << "the redraw ended";
    expectNear(f->position(), a->position());
    expectNear(loot->position(), a->position());
    EXPECT_EQ(text(foxOf(f)->aimedBush()), "a");
}

// --- Nobody near ---

TEST_F(FoxHiding, NobodyNearItDropsTheShardAtTenFromTheHole)
{
    for (float distance : {9.9f, 10.0f}) {
        SCOPED_TRACE(distance);
        place(a, f->position() + glm::vec2(distance, 0.0f));
        foxOf(f)->doRespawn();
        ASSERT_TRUE(grabber(f)->hasTarget());
        decide();
        EXPECT_EQ(grabber(f)->hasTarget(), distance < 10.0f);
        EXPECT_NE(pilot(f)->walkDirection(), 0) << "it walks on either way";
        if (distance < 10.0f) {
            // Back to sitting and holding for the next case.
            foxOf(f)->setActive(false);
            body(f)->setBodyType(b2_staticBody);
        } else {
            EXPECT_EQ(body(loot)->velocity(), glm::vec2(0.0f)) << "the dropped shard is stopped";
        }
        settle();
    }
    EXPECT_FALSE(grabber(f)->active()) << "the grabber searches no more";
}

TEST_F(Foxes, WithoutAHoleInReachItWalksOnWithAPlayerNearAndDropsAtOnceWithout)
{
    Node* far = hole("far", {1500.0f, 1.0f});
    Node* spare = shard("spare", {1500.0f, 0.4f});
    Node* loot = shard("loot", {1.5f, 0.4f});
    Node* f = fox({0.0f, kStand});
    start({ground(), far, spare, loot, f});
    seconds(0.3f);
    ASSERT_EQ(foxOf(f)->aimedBush(), nullptr);
    grabber(f)->grabTarget(loot->getComponent<Grabable>(), glm::vec2(0.0f), false);
    Node* bird = player({10.0f, 3.0f});
    start({bird});
    untilNear(f, true);
    pilot(f)->setWalkDirection(1);
    seconds(0.5f);
    EXPECT_TRUE(grabber(f)->hasTarget()) << "carried on, nowhere to hide it";
    EXPECT_EQ(pilot(f)->walkDirection(), 1);
    EXPECT_TRUE(foxOf(f)->active());

    place(bird, {f->position().x + 500.0f, 3.0f});
    untilNear(f, false);
    if (grabber(f)->hasTarget())
        step();
    EXPECT_FALSE(grabber(f)->hasTarget()) << "nobody near: dropped at once";
}

TEST_F(Foxes, NobodyNearItWalksWithinSitDistanceBeyondItFacesTheShardAndSitsStatic)
{
    Node* bush = hole("bush", {30.0f, 1.0f});
    Node* s = shard("shard", {30.0f, 0.4f});
    Node* f = fox({0.0f, kStand});
    start({ground(), bush, s, f});
    seconds(0.3f);
    ASSERT_FALSE(foxOf(f)->active()) << "no shard had touched a hole at its first update";
    EXPECT_EQ(body(f)->bodyType(), b2_staticBody);

    // Awake with nobody near (a player came and went) and nothing held.
    Node* bird = player({-10.0f, 3.0f});
    start({bird});
    untilNear(f, true);
    place(bird, {-500.0f, 3.0f});
    untilNear(f, false);
    ASSERT_TRUE(foxOf(f)->active());
    grabber(f)->releaseTarget();
    pilot(f)->setWalkDirection(1);
    for (float gap : {7.0f, -7.0f, -7.01f}) {
        SCOPED_TRACE(gap);
        place(bush, f->position() + glm::vec2(gap, 0.6f));
        place(s, f->position() + glm::vec2(gap, 0.0f));
        decide();
        const bool sits = std::fabs(gap) > 7.0f;
        EXPECT_EQ(pilot(f)->isSitting(), sits);
        EXPECT_EQ(foxOf(f)->active(), !sits);
        if (sits) {
            EXPECT_EQ(pilot(f)->walkDirection(), 0);
            EXPECT_EQ(pilot(f)->forceOrientation(), -1);
            EXPECT_EQ(body(f)->velocity(), glm::vec2(0.0f));
        }
        settle();
    }

    // Seated it is static: a boulder falling on it does not move it.
    for (int i = 0; i < 10 && state(f) != "sit"; ++i)
        step();
    ASSERT_EQ(state(f), "sit");
    EXPECT_EQ(body(f)->bodyType(), b2_staticBody);
    const glm::vec2 seat = f->position();
    Node* boulder = make("boulder");
    boulder->setPosition(seat + glm::vec2(0.0f, 3.0f));
    addBody(boulder);
    addBox(boulder, glm::vec2(1.0f, 1.0f), R"(collisionCategory="environment" collisionMask="creature" density="50")");
    start({boulder});
    body(boulder)->setVelocity(glm::vec2(0.0f, -30.0f));
    seconds(0.3f);
    EXPECT_EQ(f->position(), seat);

    // Woken, it stays static until the sit-up is over.
    place(boulder, {0.0f, 500.0f});
    place(bird, f->position() + glm::vec2(3.0f, 2.0f));
    untilNear(f, true);
    // Nor does its body's change of type make the border lose the player.
    for (int i = 0; i < 10 && state(f) != "situp"; ++i) {
        EXPECT_EQ(body(f)->bodyType(), b2_staticBody) << state(f);
        step();
        ASSERT_TRUE(foxOf(f)->playerIsNear());
    }
    ASSERT_EQ(state(f), "situp");
    EXPECT_EQ(body(f)->bodyType(), b2_staticBody);
    for (int i = 0; i < 10 && state(f) == "situp"; ++i) {
        step();
        ASSERT_TRUE(foxOf(f)->playerIsNear());
    }
    EXPECT_EQ(body(f)->bodyType(), b2_dynamicBody);
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_TRUE(foxOf(f)->playerIsNear()) << "tick " << i;
    }
}

// --- The locked world ---

TEST_F(Foxes, SittingDownOrUpDuringTheStepChangesTheBodyRightAfterIt)
{
    Node* f = fox({0.0f, kStand});
    start({ground(), f});
    struct InStep {
        const char* event = nullptr;
        const char* scope = nullptr;
        bool ran = false;
        void hear(void*)
        {
            if (ran)
                return;
            ran = true;
            EXPECT_TRUE(Singleton<Box2dManager>::instance()->isLocked());
            Singleton<EventManager>::instance()->emitEvent(scope, event, nullptr);
        }
    };
    for (auto [event, type] : {std::pair{CreatureEvents::enterSitdown, b2_staticBody}, std::pair{CreatureEvents::exitSitup, b2_dynamicBody}}) {
        SCOPED_TRACE(event);
        Node* ball = make("ball");
        ball->setPosition(f->position() + glm::vec2(0.0f, 0.2f));
        addBody(ball);
        addCircle(ball, 0.2f, true, R"(collisionCategory="environment" useBeginContactEvent="true")");
        InStep probe{event, f->pathName()};
        start({ball});
        Singleton<EventManager>::instance()->getEvent("ball", ContactEvents::beginContact)->connectMethod<InStep, &InStep::hear>(
            &probe);
        TestSupport::engineTick();
        ASSERT_TRUE(probe.ran);
        EXPECT_EQ(body(f)->body()->GetType(), type);
        Singleton<EventManager>::instance()->getEvent("ball", ContactEvents::beginContact)->disconnect(&probe);
        Singleton<NodeManager>::instance()->destroy(ball, true);
    }
}

// --- Lifecycle and bad data ---

TEST_F(Foxes, AFoxOnAnInactiveNodeIsActiveAfterLoading)
{
    Node* f = fox({0.0f, kStand});
    f->setActive(false);
    build(f);
    loaded(f);
    EXPECT_TRUE(foxOf(f)->active());
}

TEST_F(Foxes, AFoxMissingAPartSaysSoOnceAndStaysInert)
{
    struct Case {
        const char* name;
        Parts parts;
        const char* named;
    };
    Parts renamed;
    renamed.trigger = R"(<Trigger name="noticeBorderTrigger" useSpecificFixture="noticeArea"/>)";
    Parts noGrabber;
    noGrabber.grabber = false;
    const Case cases[] = {{"trigger named otherwise", renamed, "Trigger \"noticebordertrigger\""},
                          {"no grabber", noGrabber, "Grabber"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Node* f = fox({0.0f, kStand}, c.parts);
        start({ground(), f});
        step(3);
        EXPECT_EQ(occurrencesIn(log.text(), "the fox stays where it is"), 1u) << log.text();
        EXPECT_NE(log.text().find(c.named), std::string::npos) << log.text();
        EXPECT_FALSE(pilot(f)->isSitting()) << "an inert fox does not even sit down";
        nextCase();
    }
}

} // namespace
