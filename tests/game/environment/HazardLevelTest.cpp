// The storm, its dead branches and the lake's effects in the game's levels,
// run by the engine's frame on the fake clock with the player's keys.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/BirdStateMachine.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/particlesystems/ParticleSystem.h"
#include "environment/EnvironmentEvents.h"
#include "environment/Lightning.h"
#include "environment/LightningArea.h"
#include "environment/VisualizeIntruderPosition.h"
#include "session/SessionManager.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// Fixture that loads a real level through the recording harness, runs it at 60 frames per second
// of the engine's frame, and journals chosen events with the engine's current time, so a test can
// check when each one came.
class HazardLevel : public ::testing::Test {
public:
    void SetUp() override
    {
        // Seeds the C random generator with a fixed value, so any code drawing from rand() gets
        // the same sequence on every run.
        std::srand(74);
        Singleton<SessionManager>::instance()->init();
    }
    void TearDown() override
    {
        // The event manager is a singleton that outlives each case, so every journal listener is
        // disconnected before the Listener objects owned by m_listeners can be freed.
        for (auto& l : m_listeners)
            Singleton<EventManager>::instance()->disconnectReceiver(l.get());
        Singleton<SessionManager>::instance()->init();
    }

    void load(uint32_t level)
    {
        // The bird must be the level's "hoopoe" node. Participant 0 is then bound to player 0, and
        // one frame runs so the level's first update already sees that session.
        ASSERT_TRUE(run.loadLevel(level));
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
    }
    void seconds(double s)
    {
        // Frames are rounded to the nearest whole count at 60 per second: 0.3 s gives int(18.5) =
        // 18 frames, and 1.5 s gives 90.
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    void hold(Key::Code key, double s)
    {
        run.keyDown(key);
        seconds(s);
        run.keyUp(key);
    }
    // The journal's time is this engine time, which slows when the game slows, so tests that wait
    // on game time loop on now() and not on frame counts.
    float now() { return run.engine().currentTime(); }
    glm::vec2 birdAt() const { return bird->getComponent<Box2dBody>()->position(); }

    struct Heard {
        std::string name;
        float at;
        void* payload;
    };
    void listen(const char* scope, const char* name)
    {
        // Unlike the environment fixture's listen, the scope and the name go to getEvent
        // separately. Each Listener is owned by m_listeners for the fixture's whole life.
        auto* l = new Listener{this, name};
        m_listeners.emplace_back(l);
        Singleton<EventManager>::instance()->getEvent(scope, name)->connectMethod<Listener, &Listener::fired>(l);
    }
    // Counts journal entries by exact name, so the same event name heard from two scopes adds up.
    int count(const char* name) const
    {
        int n = 0;
        for (const Heard& h : heard)
            n += h.name == name ? 1 : 0;
        return n;
    }

    // LevelHarness with the Recording backend drives frames, keys and level loading for every
    // case.
    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    std::vector<Heard> heard;

private:
    struct Listener {
        HazardLevel* test;
        std::string name;
        void fired(void* payload) { test->heard.push_back({name, test->now(), payload}); }
    };
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

// Returns null when the loaded level has no node named "storm", or when that node has no
// LightningArea.
LightningArea* storm()
{
    Node* node = LevelHarness::node("storm");
    return node ? node->getComponent<LightningArea>() : nullptr;
}

// Whether the point lies on a solid "environment" fixture: just inside it
// along the ray.
bool onEnvironment(glm::vec2 point, glm::vec2 down)
{
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    const uint16_t environment = physics->collisionCategoryBySymbol(Symbolize("environment"));
    // The point is moved 0.01 along the ray, so a hit point lying exactly on a fixture's surface
    // still tests as inside that fixture.
    const glm::vec2 inside = point + 0.01f * down;
    for (b2Body* body = physics->world()->GetBodyList(); body; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            if (!f->IsSensor() && (f->GetFilterData().categoryBits & environment) && f->TestPoint(b2Vec2(inside.x, inside.y)))
                return true;
    return false;
}

TEST_F(HazardLevel, TheStormFiresBoltsThatEndOnTheGroundATreetopOrItsBottomEdge)
{
    load(19u);
    LightningArea* area = storm();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->bolts().size(), 6u);
    for (PoolHandle h : area->bolts())
        listen(Singleton<NodeManager>::instance()->getNode(h)->pathName(), EnvironmentEvents::fireLightning);
    // y0 of the storm's box is its bottom edge. A bolt that finds no environment in its path ends
    // there.
    const float bottom = LevelHarness::node("storm")->boundingBox().y0;
    int checked = 0;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        // Only entries added during this frame are checked, so each fired bolt is examined once.
        const std::size_t before = heard.size();
        run.frame();
        for (std::size_t i = before; i < heard.size(); ++i) {
            auto* bolt = static_cast<Lightning*>(heard[i].payload);
            // The angle is in degrees. The ray (sin a, −cos a) points straight down at 0°; at 90°
            // it points along +x.
            const float a = bolt->angle() * 3.14159265f / 180.0f;
            const glm::vec2 hit = bolt->hitPoint();
            // The bolt must end on environment along its own direction, or within 1e-3 of the
            // storm's bottom edge.
            EXPECT_TRUE(onEnvironment(hit, {std::sin(a), -std::cos(a)}) || std::fabs(hit.y - bottom) < 1e-3f)
                << hit.x << ", " << hit.y;
            ++checked;
        }
    }
    EXPECT_GE(checked, 1) << "at least one bolt in 20 s";
}

TEST_F(HazardLevel, ABoltArmedAtTheBirdStunsItInItsFirePhaseNotBefore)
{
    load(19u);
    LightningArea* area = storm();
    ASSERT_NE(area, nullptr);
    // With the storm's amount at 0, only the bolt armed below can fire during this case.
    area->setAmount(0); // the storm's own bolts stay idle
    Lightning* bolt = Singleton<NodeManager>::instance()->getNode(area->bolts()[0])->getComponent<Lightning>();
    ASSERT_FALSE(bolt->placed());
    listen(bird->pathName(), BirdEvents::stun);
    listen(bolt->owner->pathName(), EnvironmentEvents::fireLightning);
    listen(bolt->owner->pathName(), EnvironmentEvents::finishedLightning);
    const float x = birdAt().x;
    const Node::Box& box = LevelHarness::node("storm")->boundingBox();
    // A box of zero width at the bird's x, spanning the storm's full height, aims the bolt
    // straight down on the bird.
    ASSERT_TRUE(bolt->initPosition(Node::Box(x, box.y0, x, box.y1), 0.0f, 0.0f));
    // Frames run for up to 8 s until the bolt fires. The result is the journal time of the last
    // entry heard, or −1 when the bolt never fired.
    const float fired = [&] {
        for (int i = 0; i < 8 * 60; ++i) {
            run.frame();
            if (count(EnvironmentEvents::fireLightning))
                break;
        }
        return count(EnvironmentEvents::fireLightning) ? heard.back().at : -1.0f;
    }();
    ASSERT_GT(fired, 0.0f);
    EXPECT_EQ(count(BirdEvents::stun), 0) << "nothing before the strike";
    // The strike's hit slows the game while the death director stages it:
    // the bolt's phases run on game time, so wait on that.
    const float struck = now();
    // The loop stops at 0.5 s of game time after the strike, or after 8 s of frames, whichever
    // comes first.
    for (int i = 0; i < 8 * 60 && now() < struck + 0.5f; ++i)
        run.frame();
    ASSERT_EQ(count(EnvironmentEvents::finishedLightning), 1);
    ASSERT_GE(count(BirdEvents::stun), 1);
    for (const Heard& h : heard)
        if (h.name == BirdEvents::stun) {
            EXPECT_GE(h.at, fired);
            // Every stun must fall inside the fire phase: from the fire time to the fire time plus
            // fireDuration, with one frame of slack.
            EXPECT_LE(h.at, fired + bolt->settings().fireDuration + 1.0f / 60.0f);
        }
}

struct BranchCase {
    const char* what;
    void (*fly)(HazardLevel*);
    bool snapped;
};

TEST_F(HazardLevel, AFastFlightOrADashSnapsADeadBranchAndStunsTheBirdAGlideDoesNot)
{
    // Each case loads the level again, so one branch snapped by one case cannot affect the next.
    const BranchCase cases[] = {
        {"fast flight", [](HazardLevel* t) { t->hold(Key::Right, 3.0); }, true},
        {"dash",
         [](HazardLevel* t) {
             t->run.keyDown(Key::Right);
             t->seconds(0.3);
             // W is held for exactly one frame, 0.3 s into the flight to the right. This press is
             // the dash.
             t->run.keyDown(Key::W);
             t->run.frame();
             t->run.keyUp(Key::W);
             t->seconds(4.5);
             t->run.keyUp(Key::Right);
         },
         true},
        {"glide",
         [](HazardLevel* t) {
             // A glide holds right for 1.5 s, then lets the bird coast for 3 s with no key held.
             t->hold(Key::Right, 1.5);
             t->seconds(3.0);
         },
         false},
    };
    for (const BranchCase& c : cases) {
        SCOPED_TRACE(c.what);
        load(19u);
        Node* branch = LevelHarness::node("deadBranch1");
        ASSERT_NE(branch, nullptr);
        const PoolHandle handle = branch->handle;
        listen(bird->pathName(), BirdEvents::stun);
        c.fly(this);
        EXPECT_GT(birdAt().x, -70.0f) << "it reached the branch (thrown back a little when stunned)";
        // A snapped branch shows as an invalid handle, because its node is destroyed.
        EXPECT_EQ(!Singleton<NodeManager>::instance()->isValid(handle), c.snapped);
        EXPECT_EQ(count(BirdEvents::stun) > 0, c.snapped);
        // TearDown leaves the journal as it is, so heard is cleared by hand before the next case
        // listens again.
        TearDown();
        heard.clear();
        SetUp();
    }
}

// The splashes are the lake's burst emitters; its trail the one that is not.
std::vector<PoolHandle> splashes()
{
    // The splashes are root-level nodes, with no parent, whose ParticleSystem has burst set.
    std::vector<Node*> all;
    Singleton<NodeManager>::instance()->getActiveElementArray(&all);
    std::vector<PoolHandle> out;
    for (Node* node : all)
        if (ParticleSystem* p = node->parent() ? nullptr : node->getComponent<ParticleSystem>())
            if (p->settings().burst)
                out.push_back(node->handle);
    return out;
}

TEST_F(HazardLevel, ADiveInAndOutOfTheLakeSplashesTwiceWithATrailBetween)
{
    load(9u);
    Node* lake = LevelHarness::node("lakeEffects");
    ASSERT_NE(lake, nullptr);
    auto* effects = lake->getComponent<VisualizeIntruderPosition>();
    ASSERT_NE(effects, nullptr);
    // The bird starts over the lake, 30 above its surface.
    const Node::Box& water = lake->boundingBox();
    // The bird is placed at the lake's middle x, 30 above the top of the lake's box.
    bird->getComponent<Box2dBody>()->setPosition({0.5f * (water.x0 + water.x1), water.y1 + 30.0f});
    run.frame();
    std::vector<PoolHandle> seen;
    // Records each splash handle once, even when it shows up over several frames.
    auto note = [&] {
        for (PoolHandle h : splashes())
            if (std::find(seen.begin(), seen.end(), h) == seen.end())
                seen.push_back(h);
    };
    // Folded, it drops in.
    run.keyDown(Key::A);
    // A handle of 0 means no stay effect has been found yet.
    PoolHandle trail = 0;
    for (int i = 0; i < 4 * 60 && !trail; ++i) {
        run.frame();
        note();
        if (!effects->stayEffects().empty())
            trail = effects->stayEffects().begin()->second;
    }
    run.keyUp(Key::A);
    ASSERT_NE(trail, 0u) << "a trail once it is in";
    EXPECT_EQ(seen.size(), 1u) << "one splash where it went in";
    Node* trailNode = Singleton<NodeManager>::instance()->getNode(trail);
    ASSERT_NE(trailNode, nullptr);
    // One more frame lets the trail move to where the bird is now before the distance is measured.
    run.frame();
    EXPECT_LT(glm::length(trailNode->position() - bird->position()), 0.5f) << "the trail follows the bird";

    // Up and out.
    run.keyDown(Key::Up);
    // Up is held for up to 6 s, until the lake has no intruder with a stay effect left.
    for (int i = 0; i < 6 * 60 && !effects->stayEffects().empty(); ++i) {
        run.frame();
        note();
    }
    ASSERT_TRUE(effects->stayEffects().empty()) << "it left the water";
    const float left = now();
    // Ten more frames catch a splash spawned where the bird left the water.
    for (int i = 0; i < 10; ++i) {
        run.frame();
        note();
    }
    run.keyUp(Key::Up);
    // The lake's buoyancy may bob the bird through the surface on its way
    // out: each crossing splashes.
    EXPECT_GE(seen.size(), 2u) << "one more splash where it left";
    auto* particles = trailNode->getComponent<ParticleSystem>();
    EXPECT_FALSE(particles->enabled());
    // No particle outlives lifetime + lifetimeRange, so the trail node must still exist 0.1 s
    // before that time and be gone 0.2 s later.
    const float lifetime = particles->settings().lifetime + particles->settings().lifetimeRange;
    while (now() < left + lifetime - 0.1f)
        run.frame();
    EXPECT_TRUE(Singleton<NodeManager>::instance()->isValid(trail)) << "its bubbles still rise";
    seconds(0.2);
    EXPECT_FALSE(Singleton<NodeManager>::instance()->isValid(trail)) << "gone after its particles' lifetime";
}

} // namespace
