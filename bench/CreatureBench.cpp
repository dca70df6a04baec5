// Creatures at scale: 200 of them (ten housings of 20) over a 400 x 400
// collision grid with scattered rock, half flying home around it, half
// chasing a target that circles. One iteration is a 60 fps frame: five
// simulation ticks (stages 1, 2 and 4, the physics step, stage 8) and the
// task manager. The pilots' intent moves the bodies directly (no bird
// movement), so the figures are those of the brain, the steering, the
// chase and the path finding. Reported: path requests and heap allocations
// per frame.
#include "bird/Pilot.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/CollisionGrid.h"
#include "components/geometry/Path.h"
#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "frame/DefaultGame.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/AllocationCounter.h"
#include "support/BenchScene.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <tinyxml.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::addXml;
using namespace VarnelGames;

// The vectors run in parallel. pilots[i], bodies[i], finders[i] and goals[i] belong to the same
// creature because they are pushed together, and homing[i] goes with homes[i].
struct Scene {
    BenchSupport::FrameClock clock;
    std::vector<Node*> homing;
    std::vector<glm::vec2> homes;
    std::vector<Node*> chasers;
    std::vector<Pilot*> pilots;
    std::vector<Box2dBody*> bodies;
    std::vector<Pathfinder*> finders;
    std::vector<glm::vec2> goals;
    Node* prey = nullptr;
    // The fixed seed 5 makes the rock, creature and respawn positions repeat across runs.
    std::mt19937 random{5};
};

// The world: 800 x 800 units at cell size 2, rock blocks away from the
// housings, ten housings of 20 creatures (10 homing, 10 chasing each).
Scene& scene()
{
    // The scene is built on the first call and never freed. Later calls, including further
    // benchmark repetitions, continue from whatever state the world is in.
    static Scene* made = nullptr;
    if (made)
        return *made;
    made = new Scene();
    Scene& s = *made;
    // Static, so the game object outlives every benchmark run in the process.
    static DefaultGame game;
    BenchSupport::bootRegistries(&game);
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    config->init();
    // The fixtures below name these two categories: "environment" for rock and "creature" for the
    // flyers.
    config->setValue(config->createEntry("environment", "collisionCategories", nullptr, false, false), "1");
    config->setValue(config->createEntry("creature", "collisionCategories", nullptr, false, false), "3");
    Singleton<Box2dManager>::instance()->init();
    // Loaded after both entries exist. Gravity is then zeroed so only the set velocities move
    // bodies.
    Singleton<Box2dManager>::instance()->loadConfiguration();
    Singleton<Box2dManager>::instance()->world()->SetGravity(b2Vec2(0.0f, 0.0f));
    Singleton<TaskManager>::instance()->init(1000);
    // Tasks are timed by the benchmark's game clock, not wall time.
    Singleton<TaskManager>::instance()->setTimeSource(&BenchSupport::gameClockTime);
    Singleton<ComponentManager>::instance()->recreatePools();
    Singleton<NodeManager>::instance()->initScene(4096);
    Singleton<NodeManager>::instance()->setSceneState(0);
    auto* camera = new Camera2D("camera1");
    camera->init();
    // The world frame starts at (−400, −400) and is 800 wide and high, covering −400 to 400 on
    // both axes.
    camera->setWorldFrame(glm::vec4(-400.0f, -400.0f, 800.0f, 800.0f));
    Singleton<RenderManager>::instance()->registerCamera(camera);
    Singleton<RenderManager>::instance()->useDirectorsCam(false);
    // The clock is installed before any node is initialised.
    GameClock::install(&s.clock);

    NodeManager* nodes = Singleton<NodeManager>::instance();
    std::uniform_real_distribution<float> place(-360.0f, 360.0f);
    std::uniform_real_distribution<float> half(5.0f, 20.0f);
    // 60 rock blocks with centres in [−360, 360] and half-extents of 5 to 20 on each axis.
    for (int i = 0; i < 60; ++i) {
        Node* rock = nodes->create(("rock" + std::to_string(i)).c_str(), "level");
        rock->setPosition(glm::vec2(place(s.random), place(s.random)));
        // Each body is initialised before its fixture is added and initialised. The creatures
        // follow the same order.
        addXml<Box2dBody>(rock, "<Box2dBody bodyType=\"static\"/>")->init(nullptr, INIT_TREE_BUILT);
        addXml<Path>(rock, BenchSupport::boxPath(half(s.random), half(s.random)));
        addXml<Box2dFixture>(rock, "<Box2dFixture shapeType=\"polygon\" collisionCategory=\"environment\"/>")
            ->init(nullptr, INIT_TREE_BUILT);
    }
    // The grid and its A* node are initialised after all the rock exists.
    Node* gridNode = nodes->create("collisionGrid", "level");
    addXml<CollisionGrid>(gridNode, "<CollisionGrid cellSize=\"2\"/>");
    addXml<AStar>(gridNode, "<AStar/>");
    gridNode->callInit(nullptr, INIT_TREE_BUILT);
    gridNode->callInit(nullptr, INIT_LEVEL_LOADED);

    // The prey is kinematic. frame() moves it by setting its transform directly.
    s.prey = nodes->create("prey", "level");
    addXml<Box2dBody>(s.prey, "<Box2dBody bodyType=\"kinematic\"/>")->init(nullptr, INIT_TREE_BUILT);
    s.prey->callInit(nullptr, INIT_LEVEL_LOADED);

    std::vector<Node*> all;
    for (int h = 0; h < 10; ++h) {
        const std::string housingName = "housing" + std::to_string(h);
        Node* housing = nodes->create(housingName.c_str(), "level");
        // x = −300 + 65h runs from −300 to 285, and y alternates between −300 for even h and 300
        // for odd h. For example, h = 3 sits at (−105, 300).
        const glm::vec2 home(-300.0f + 65.0f * h, (h % 2) ? 300.0f : -300.0f);
        housing->setPosition(home);
        addXml<Housing>(housing, "<Housing/>");
        housing->callInit(nullptr, INIT_TREE_BUILT);
        housing->callInit(nullptr, INIT_LEVEL_LOADED);
        for (int i = 0; i < 20; ++i) {
            // Odd i chase and even i fly home, giving 10 of each per housing.
            const bool chaser = i % 2 == 1;
            Node* c = nodes->create(nullptr, "level");
            c->setPosition(glm::vec2(place(s.random), place(s.random)));
            s.pilots.push_back(addXml<Pilot>(c, "<Pilot/>"));
            Box2dBody* body = addXml<Box2dBody>(c, "<Box2dBody bodyType=\"dynamic\" fixedRotation=\"true\"/>");
            body->init(nullptr, INIT_TREE_BUILT);
            s.bodies.push_back(body);
            addXml<Path>(c, BenchSupport::boxPath(0.5f, 0.5f));
            // Creatures collide only with the environment, never with each other.
            addXml<Box2dFixture>(c, "<Box2dFixture shapeType=\"polygon\" density=\"1\" collisionCategory=\"creature\" "
                                    "collisionMask=\"environment\"/>")
                ->init(nullptr, INIT_TREE_BUILT);
            s.finders.push_back(addXml<Pathfinder>(c, "<Pathfinder/>"));
            // Goals start at zero. countNewGoals compares against them to count path requests.
            s.goals.push_back(glm::vec2(0.0f));
            addXml<CreatureBrain>(c, "<CreatureBrain/>");
            if (chaser) {
                addXml<FlyToPosition>(c, "<FlyToPosition/>");
                addXml<CatchTarget>(c, "<CatchTarget target=\"prey\"/>");
                s.chasers.push_back(c);
            } else {
                addXml<FlyToPosition>(c, "<FlyToPosition idleDistance=\"4\"/>");
                addXml<Dweller>(c, "<Dweller housingName=\"" + housingName + "\"/>");
                s.homing.push_back(c);
                s.homes.push_back(home);
            }
            all.push_back(c);
        }
    }
    // All creatures finish one init phase before any of them starts the next.
    for (Node* c : all)
        c->callInit(nullptr, INIT_TREE_BUILT);
    for (Node* c : all)
        c->callInit(nullptr, INIT_LEVEL_LOADED);
    for (Node* c : all)
        c->callInit(nullptr, INIT_LEVEL_STARTED);
    return s;
}

// One 60 fps frame. The pilots' intent sets the velocities; a homing
// creature that arrived starts again from a new place.
unsigned frame(Scene& s)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    for (int t = 0; t < 5; ++t) {
        ++s.clock.ticks;
        s.clock.now += 1.0f / 300.0f;
        // At 0.5 rad/s on a radius of 200, the prey completes a circle in about 2π / 0.5 ≈ 12.6
        // simulated seconds.
        const float angle = s.clock.now * 0.5f;
        // Body and node are set to the same point, so both physics and node queries see the prey
        // in the same place.
        s.prey->getComponent<Box2dBody>()->body()->SetTransform(
            b2Vec2(200.0f * std::cos(angle), 200.0f * std::sin(angle)), 0.0f);
        s.prey->setPosition(glm::vec2(200.0f * std::cos(angle), 200.0f * std::sin(angle)));
        components->updateComponents(UPDATE_1);
        components->updateComponents(UPDATE_2);
        for (std::size_t i = 0; i < s.pilots.size(); ++i) {
            // Index i pairs each pilot with its own body. A pilot that is actively flying moves at
            // 25 units/s along its direction; any other pilot is stopped.
            const glm::vec2 v = s.pilots[i]->isActivelyFlying() ? s.pilots[i]->direction() * 25.0f : glm::vec2(0.0f);
            s.bodies[i]->body()->SetLinearVelocity(b2Vec2(v.x, v.y));
        }
        components->updateComponents(UPDATE_4);
        physics->update(1.0f / 300.0f);
        components->updateComponents(UPDATE_8);
    }
    // The task manager runs once per frame, after all five ticks.
    Singleton<TaskManager>::instance()->update();
    std::uniform_real_distribution<float> place(-360.0f, 360.0f);
    for (std::size_t i = 0; i < s.homing.size(); ++i) {
        Node* c = s.homing[i];
        // A homing creature within 6 units of its housing is moved to a new random place and sent
        // home again. This keeps the homing half in flight.
        if (glm::length(c->position() - s.homes[i]) < 6.0f) {
            const glm::vec2 p(place(s.random), place(s.random));
            c->getComponent<Box2dBody>()->setModelPosition(p);
            c->getComponent<Dweller>()->goHome(nullptr);
        }
    }
    // The number of new path requests this frame. The benchmark adds these up.
    return BenchSupport::countNewGoals(s.finders, s.goals);
}

void BM_TwoHundredCreaturesFrame(benchmark::State& state)
{
    Scene& s = scene();
    for (int i = 0; i < 120; ++i) // settle: the first paths, the first chase
        frame(s);
    // Requests are summed over the timed frames only and divided by the iteration count below.
    uint64_t requests = 0;
    const BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state)
        requests += frame(s);
    state.counters["allocationsPerFrame"] = allocations.report(state.iterations());
    state.counters["pathRequestsPerFrame"] = double(requests) / double(state.iterations());
    state.counters["creatures"] = double(s.pilots.size());
}
BENCHMARK(BM_TwoHundredCreaturesFrame)->Unit(benchmark::kMicrosecond);

} // namespace
