// Riding the wind on the default 666 x 666 force grid: 1000 bodies carrying
// CarriedByWind and 400 wind followers (half with bodies, each with a
// sprite) searching, moving and fading. One iteration is a frame: five
// simulation ticks (stage 2 and the physics step) and stage 128. The
// figures sit beside the wind queries of bench_wind.
#include "SkylumeTypes.h"

#include "VarnelGame.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/ForceGrid.h"
#include "components/geometry/Path.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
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
#include "wind/ForceGridWindMovement.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace VRN;
using BenchSupport::addXml;

// It registers the game's component types, and its init does nothing, so no game setup runs.
struct TypesOnly final : VarnelGame {
    void registerTypes(TypeList& list) override { VarnelGames::skylumeTypes(list); }
    void init() override {}
};

// Each body gets the given Box2dBody element, a four-point Path 0.5 from its centre, and a circle
// fixture of density 1.
void addBody(Node* node, const char* bodyXml)
{
    addXml<Box2dBody>(node, bodyXml);
    addXml<Path>(node, "<Path points=\"0.5 0, 0 0.5, -0.5 0, 0 -0.5\"/>");
    addXml<Box2dFixture>(node, "<Box2dFixture shapeType=\"circle\" density=\"1\"/>");
}

// The scene, once per process.
void scene()
{
    // The scene is built once and shared by all runs of the benchmark.
    static bool built = false;
    if (built)
        return;
    built = true;
    static TypesOnly game;
    BenchSupport::bootRegistries(&game);
    BenchSupport::bootLevelScene(4096);
    NodeManager* nodes = Singleton<NodeManager>::instance();

    ForceGrid* grid = addXml<ForceGrid>(nodes->create("forceGrid", "level"), "<ForceGrid/>");
    std::mt19937 random(7);
    BenchSupport::randomStaticWind(grid, random, 5.0f);
    // All 1000 carried bodies start inside a 300 x 300 area at the grid's centre.
    std::uniform_real_distribution<float> place(-150.0f, 150.0f);
    for (int i = 0; i < 1000; ++i) {
        Node* node = nodes->create(("carried" + std::to_string(i)).c_str(), "level");
        node->setPosition(glm::vec2(place(random), place(random)));
        addBody(node, "<Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" linearDamping=\"2\"/>");
        addXml<VarnelGames::CarriedByWind>(node, "<CarriedByWind/>");
        node->callInit(nullptr, INIT_TREE_BUILT);
        node->callInit(nullptr, INIT_LEVEL_LOADED);
    }
    for (int i = 0; i < 400; ++i) {
        Node* node = nodes->create(("follower" + std::to_string(i)).c_str(), "level");
        // Odd indices get a body, which is 200 of the 400 followers.
        if (i % 2)
            addBody(node, "<Box2dBody bodyType=\"dynamic\" gravityScale=\"0\" linearDamping=\"1\"/>");
        addXml<SpriteRenderer>(node, "<SpriteRenderer size=\"4 1\" blendColor=\"1 1 1 0.6\"/>");
        // Over i % 4: index 0 has no body and spawns only outside, 1 has a body and spawns only
        // outside, 2 has no body and maps force to alpha, and 3 has a body and maps force to
        // alpha. That gives 100 followers of each kind.
        addXml<ForceGridWindMovement>(node, i % 4 < 2 ? "<ForceGridWindMovement onlySpawnOutside=\"true\"/>"
                                                      : "<ForceGridWindMovement mapForceToAlpha=\"true\"/>");
        node->callInit(nullptr, INIT_TREE_BUILT);
        node->callInit(nullptr, INIT_LEVEL_LOADED);
    }
}

void frame(BenchSupport::FrameClock& clock)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    // Five ticks of 1/300 s add up to 1/60 s of simulated time per frame.
    for (int i = 0; i < 5; ++i) {
        components->updateComponents(UPDATE_2);
        Singleton<Box2dManager>::instance()->update(1.0f / 300.0f);
        clock.now += 1.0f / 300.0f;
        ++clock.ticks;
    }
    components->updateComponents(UPDATE_128);
}

void BM_WindRidersFrame(benchmark::State& state)
{
    scene();
    // Seeding std::rand here means any use of it in the frames starts from the same sequence in
    // each run.
    std::srand(5);
    BenchSupport::FrameClock clock{100.0f};
    GameClock::install(&clock);
    // Past the first jumps and the lists' first growth.
    for (int i = 0; i < 120; ++i)
        frame(clock);
    // It is constructed after the 120 warm-up frames (2 s of simulated time), so only the timed
    // frames are counted.
    BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state)
        frame(clock);
    state.counters["allocs/frame"] = allocations.report(state.iterations());
    // The clock is a local, so it is uninstalled before the function returns.
    GameClock::install(nullptr);
}
BENCHMARK(BM_WindRidersFrame)->Unit(benchmark::kMicrosecond);

} // namespace
