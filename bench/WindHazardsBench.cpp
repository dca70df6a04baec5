// The wind hazards on the default 666 x 666 force grid: eight gusts over
// 40 x 40-unit areas cycling quickly, eight kites of 10 x 10 units drifting
// on the wind and boosting it behind them, and the grid's fade of the
// dynamic forces they write. One iteration is a frame: five simulation ticks
// (stage 2 and the physics step), stage 128 (the fade), stage 512 (gusts and
// boosters) and the due tasks. The figures sit beside bench_wind_riders.
#include "SkylumeTypes.h"

#include "VarnelGame.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/ForceGrid.h"
#include "components/geometry/Path.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/TypeList.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/AllocationCounter.h"
#include "support/BenchScene.h"
#include "support/BenchSupport.h"
#include "wind/CarriedByWind.h"
#include "wind/LocalWindGust.h"
#include "wind/WindBooster.h"
#include "wind/WindEvents.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace VRN;
using BenchSupport::addXml;

struct HazardTypes final : VarnelGame {
    void registerTypes(TypeList& list) override { VarnelGames::skylumeTypes(list); }
    void init() override {}
};

float hazardNow()
{
    return GameClock::get() ? GameClock::get()->currentTime() : 0.0f;
}

// The scene, once per process; the gusts' cycles start at the clock's time.
void hazardScene()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    static HazardTypes game;
    BenchSupport::bootRegistries(&game);
    BenchSupport::bootLevelScene(4096);
    Singleton<TaskManager>::instance()->setTimeSource(&hazardNow);
    NodeManager* nodes = Singleton<NodeManager>::instance();

    ForceGrid* grid = addXml<ForceGrid>(nodes->create("forceGrid", "level"), "<ForceGrid/>");
    std::mt19937 random(3);
    BenchSupport::randomStaticWind(grid, random, 4.0f);
    std::uniform_real_distribution<float> place(-100.0f, 100.0f);
    for (int i = 0; i < 8; ++i) {
        Node* node = nodes->create(("gust" + std::to_string(i)).c_str(), "level");
        node->setPosition(glm::vec2(place(random), place(random)));
        addXml<Box2dBody>(node, "<Box2dBody bodyType=\"static\"/>");
        addXml<Path>(node, "<Path points=\"-20 -20, 20 -20, 20 20, -20 20\"/>");
        addXml<Box2dFixture>(node, "<Box2dFixture shapeType=\"polygon\" sensor=\"true\"/>");
        addXml<VarnelGames::LocalWindGust>(
            node, "<LocalWindGust blowForce=\"0 6\" blowPause=\"0.5 1\" blowDuration=\"0.3 0.6\"/>");
        node->callInit(nullptr, INIT_TREE_BUILT);
        node->callInit(nullptr, INIT_LEVEL_LOADED);
        node->callInit(nullptr, INIT_LEVEL_STARTED);
    }
    for (int i = 0; i < 8; ++i) {
        Node* node = nodes->create(("kite" + std::to_string(i)).c_str(), "level");
        node->setPosition(glm::vec2(place(random), place(random)));
        addXml<Box2dBody>(node, "<Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" linearDamping=\"3\"/>");
        addXml<Path>(node, "<Path points=\"-5 -5, 5 -5, 5 5, -5 5\"/>");
        addXml<Box2dFixture>(node, "<Box2dFixture shapeType=\"polygon\" density=\"0.1\"/>");
        addXml<VarnelGames::CarriedByWind>(node, "<CarriedByWind/>");
        addXml<VarnelGames::WindBooster>(node, "<WindBooster/>");
        node->callInit(nullptr, INIT_TREE_BUILT);
        node->callInit(nullptr, INIT_LEVEL_LOADED);
    }
}

// Each blow's start schedules the gust's stop task and each stop its next
// start (counted; a task keeps its place in the schedule, so rescheduling
// allocates nothing).
struct Schedules {
    void on(void*) { ++count; }
    uint64_t count = 0;
};
Schedules schedules;

void hazardFrame(BenchSupport::FrameClock& clock)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    for (int i = 0; i < 5; ++i) {
        components->updateComponents(UPDATE_2);
        Singleton<Box2dManager>::instance()->update(1.0f / 300.0f);
        clock.now += 1.0f / 300.0f;
        ++clock.ticks;
    }
    components->updateComponents(UPDATE_128);
    components->updateComponents(UPDATE_512);
    Singleton<TaskManager>::instance()->update();
}

void BM_WindHazardsFrame(benchmark::State& state)
{
    hazardScene();
    std::srand(9);
    BenchSupport::FrameClock clock{100.0f};
    GameClock::install(&clock);
    // Past the first blows and the pending lists' first growth.
    for (int i = 0; i < 240; ++i)
        hazardFrame(clock);
    EventManager* events = Singleton<EventManager>::instance();
    for (int i = 0; i < 8; ++i)
        for (const char* name : {VarnelGames::WindEvents::blowStarted, VarnelGames::WindEvents::blowStopped})
            events->registerEvent(("gust" + std::to_string(i)).c_str(), name)->connectMethod<Schedules, &Schedules::on>(
                &schedules);
    schedules.count = 0;
    const uint64_t before = BenchSupport::allocationCount();
    for (auto _ : state)
        hazardFrame(clock);
    const double frames = state.iterations() ? double(state.iterations()) : 1.0;
    const double all = double(BenchSupport::allocationCount() - before);
    // What the hazards and their tasks allocate per frame: 0.
    state.counters["allocs/frame"] = all / frames;
    state.counters["task schedules/frame"] = double(schedules.count) / frames;
    GameClock::install(nullptr);
}
BENCHMARK(BM_WindHazardsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
