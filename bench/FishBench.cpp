// Fish in numbers: 300 of them in one lake, half self-steering minnows and
// half pilot-driven perches roaming back and forth, with buoyancy, turning
// toward their velocity and their contacts with the lake bed, stones and
// each other. One iteration is a 60 fps frame: five simulation ticks
// (stage 4, the physics step, stage 8), then the task manager and the
// action manager, as the engine's frame runs them. Each fin stroke of a
// minnow is an action; reported per frame: heap allocations, strokes begun
// and the actions running.
#include "bird/Pilot.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dContactListener.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/Path.h"
#include "components/logic/Trigger.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/actions/ActionManager.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/CreatureEvents.h"
#include "creatures/fish/FishMovement.h"
#include "creatures/fish/OrientToVelocity.h"
#include "creatures/fish/Swim.h"
#include "creatures/fish/SwimBackAndForth.h"
#include "environment/Buoyancy.h"
#include "environment/Water.h"
#include "frame/DefaultGame.h"
#include "support/AllocationCounter.h"
#include "support/BenchScene.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::addXml;
using namespace VarnelGames;

// Counts the fin strokes begun ("onFin" of every minnow).
struct Strokes {
    // Rises by one for each fin event heard; the benchmark reads it before and after the timed
    // loop and reports the difference.
    unsigned count = 0;
    // The event's payload is ignored; each call counts as one stroke.
    void heard(void*) { ++count; }
};

// The shared state of the one lake: the clock that drives game time, the stroke counter and the
// fish nodes in the order they were made, so even indices are minnows and odd ones perches.
struct Lake {
    // Installed as the game clock during the lake's setup and advanced only by frame(), one tick
    // and 1/300 s per physics step.
    BenchSupport::FrameClock clock;
    Strokes strokes;
    std::vector<Node*> fish;
};

// A lake 600 wide and 60 deep over a static bed, stones on the bed, and the
// fish spread through it, each made as the level templates make it.
Lake& lake()
{
    // The lake is built on the first call and never torn down; later calls, including every later
    // run of the benchmark, return the same scene, so the simulation carries on from where it
    // stopped.
    static Lake* made = nullptr;
    if (made)
        return *made;
    made = new Lake();
    Lake& s = *made;
    // Static because its address goes to the registries and must stay valid for the rest of the
    // program.
    static DefaultGame game;
    BenchSupport::bootRegistries(&game);
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    config->init();
    // The category names are given their configured values before the Box2d manager loads its
    // configuration two lines below; the fixtures below refer to these categories by name.
    const char* categories[][2] = {{"environment", "1"}, {"fish", "4"}, {"water", "5"}};
    for (const auto& c : categories)
        config->setValue(config->createEntry(c[0], "collisionCategories", nullptr, false, false), c[1]);
    Singleton<Box2dManager>::instance()->init();
    Singleton<Box2dManager>::instance()->loadConfiguration();
    Singleton<Box2dManager>::instance()->world()->SetGravity(b2Vec2(0.0f, -9.81f));
    Singleton<TaskManager>::instance()->init(2000);
    Singleton<TaskManager>::instance()->setTimeSource(&BenchSupport::gameClockTime);
    Singleton<ActionManager>::instance()->init(1000);
    Singleton<ComponentManager>::instance()->recreatePools();
    Singleton<NodeManager>::instance()->initScene(4096);
    Singleton<NodeManager>::instance()->setSceneState(0);
    // The clock is installed before any node is made, so that everything created reads the bench
    // clock.
    GameClock::install(&s.clock);
    // Fixes the C library's generator so that any use of std::rand during the run repeats from one
    // run to the next.
    std::srand(3);

    NodeManager* nodes = Singleton<NodeManager>::instance();
    std::vector<Node*> all;
    Node* bed = nodes->create("bed", "level");
    bed->setPosition(glm::vec2(0.0f, -65.0f));
    addXml<Box2dBody>(bed, "<Box2dBody bodyType=\"static\"/>")->init(nullptr, INIT_TREE_BUILT);
    addXml<Path>(bed, BenchSupport::boxPath(320.0f, 5.0f));
    addXml<Box2dFixture>(bed, "<Box2dFixture shapeType=\"polygon\" collisionCategory=\"environment\"/>")
        ->init(nullptr, INIT_TREE_BUILT);
    all.push_back(bed);
    // A fixed seed gives the same layout every run; the stones draw from `across` first, so the
    // fish positions depend on those 20 draws coming before them.
    std::mt19937 random{11};
    std::uniform_real_distribution<float> across(-290.0f, 290.0f);
    for (int i = 0; i < 20; ++i) {
        Node* stone = nodes->create(("stone" + std::to_string(i)).c_str(), "level");
        stone->setPosition(glm::vec2(across(random), -57.0f));
        addXml<Box2dBody>(stone, "<Box2dBody bodyType=\"static\"/>")->init(nullptr, INIT_TREE_BUILT);
        addXml<Path>(stone, BenchSupport::boxPath(4.0f, 3.0f));
        addXml<Box2dFixture>(stone, "<Box2dFixture shapeType=\"polygon\" collisionCategory=\"environment\"/>")
            ->init(nullptr, INIT_TREE_BUILT);
        all.push_back(stone);
    }
    Node* water = nodes->create("lake", "level");
    water->setPosition(glm::vec2(0.0f, -30.0f));
    addXml<Box2dBody>(water, "<Box2dBody bodyType=\"static\"/>")->init(nullptr, INIT_TREE_BUILT);
    addXml<Path>(water, BenchSupport::boxPath(310.0f, 30.0f));
    // A sensor, so the fish can overlap the water without colliding with it; their collision mask
    // names the water category so that the contact is still reported.
    addXml<Box2dFixture>(water, "<Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"water\"/>")
        ->init(nullptr, INIT_TREE_BUILT);
    addXml<Trigger>(water, "<Trigger/>");
    addXml<Water>(water, "<Water/>");
    all.push_back(water);

    std::uniform_real_distribution<float> depth(-55.0f, -10.0f);
    for (int i = 0; i < 300; ++i) {
        // Alternating kinds gives 150 minnows and 150 perches; the stroke hookup below relies on
        // this parity.
        const bool minnow = i % 2 == 0;
        Node* f = nodes->create(("fish" + std::to_string(i)).c_str(), "level");
        f->setPosition(glm::vec2(across(random), depth(random)));
        addXml<Box2dBody>(f, "<Box2dBody bodyType=\"dynamic\" angularDamping=\"2\"/>")->init(nullptr, INIT_TREE_BUILT);
        // The perch outline is the minnow's scaled by 1.5: a diamond 4.5 by 2.2 against 3 by 1.4.
        addXml<Path>(f, minnow ? "<Path points=\"1.5 0, 0 0.7, -1.5 0, 0 -0.7\"/>"
                               : "<Path points=\"2.25 0, 0 1.1, -2.25 0, 0 -1.1\"/>");
        addXml<Box2dFixture>(f, "<Box2dFixture shapeType=\"polygon\" density=\"1\" friction=\"0.3\" "
                                "collisionCategory=\"fish\" collisionMask=\"environment fish water\"/>")
            ->init(nullptr, INIT_TREE_BUILT);
        addXml<Box2dContactListener>(f, "<Box2dContactListener/>");
        addXml<Buoyancy>(f, "<Buoyancy maxBuoyancyDepth=\"12\" maxBuoyancyForce=\"11.5\" "
                            "massIndependentForce=\"true\" diveDamping=\"1.5\" diveGravityScale=\"1\"/>");
        addXml<CreatureBrain>(f, "<CreatureBrain/>");
        // Minnows steer themselves through Swim; perches are driven by a Pilot, with FishMovement
        // limiting their horizontal range and SwimBackAndForth turning them.
        if (minnow) {
            addXml<Swim>(f, "<Swim/>");
            addXml<OrientToVelocity>(f, "<OrientToVelocity autoFlip=\"true\"/>");
        } else {
            addXml<Pilot>(f, "<Pilot/>");
            addXml<FishMovement>(f, "<FishMovement horizontalLimits=\"30 30\"/>");
            addXml<SwimBackAndForth>(f, "<SwimBackAndForth/>");
            addXml<OrientToVelocity>(f, "<OrientToVelocity autoFlip=\"true\" flipThreshold=\"0.5\"/>");
        }
        all.push_back(f);
        s.fish.push_back(f);
    }
    // Each init stage runs over every node before the next stage begins, so at each stage a node
    // can rely on all others having finished the previous one.
    for (Node* n : all)
        n->callInit(nullptr, INIT_TREE_BUILT);
    for (Node* n : all)
        n->callInit(nullptr, INIT_LEVEL_LOADED);
    for (Node* n : all)
        n->callInit(nullptr, INIT_LEVEL_STARTED);
    // Only the even indices are minnows, so this makes 150 connections; it happens after the level
    // has started.
    for (std::size_t i = 0; i < s.fish.size(); i += 2)
        Singleton<EventManager>::instance()->getEvent(s.fish[i]->pathName(), CreatureEvents::fin)
            ->connectMethod<Strokes, &Strokes::heard>(&s.strokes);
    return s;
}

// One 60 fps frame: five steps of 1/300 s make 1/60 s. The clock moves before stage 4 of each
// step, so components see the new time. The task and action managers then run once per frame.
void frame(Lake& s)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    for (int t = 0; t < 5; ++t) {
        ++s.clock.ticks;
        s.clock.now += 1.0f / 300.0f;
        components->updateComponents(UPDATE_4);
        physics->update(1.0f / 300.0f);
        components->updateComponents(UPDATE_8);
    }
    Singleton<TaskManager>::instance()->update();
    Singleton<ActionManager>::instance()->update();
}

// The benchmark library may call this function several times; each call settles for another 180
// frames on the same lake.
void BM_ThreeHundredFishFrame(benchmark::State& state)
{
    Lake& s = lake();
    // 180 frames at 60 fps make the three seconds.
    for (int i = 0; i < 180; ++i) // three seconds to settle at their depths
        frame(s);
    // Taken after settling, so that only strokes begun during the timed frames are reported.
    const unsigned strokesBefore = s.strokes.count;
    std::size_t running = 0;
    // Constructed after settling, so the allocations of setup and settling are not counted.
    const BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state) {
        frame(s);
        // Sampled once per frame after the action manager's update, then averaged over the frames.
        running += Singleton<ActionManager>::instance()->runningCount();
    }
    const double frames = double(state.iterations());
    state.counters["allocationsPerFrame"] = allocations.report(state.iterations());
    state.counters["strokesPerFrame"] = double(s.strokes.count - strokesBefore) / frames;
    state.counters["actionsRunning"] = double(running) / frames;
    state.counters["fish"] = double(s.fish.size());
}
BENCHMARK(BM_ThreeHundredFishFrame)->Unit(benchmark::kMicrosecond);

} // namespace
