// The wind field and path finding: wind queries on the default 666 x 666
// force grid, the per-frame fade over one camera's window, and a corner-to-
// corner search on a 400 x 400 collision grid with scattered blocked areas,
// with the time to build and check that grid.
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "componentsystem/ComponentManager.h"
#include "core/tasks/TaskManager.h"
#include "components/geometry/Path.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/CollisionGrid.h"
#include "components/box2d/ForceGrid.h"
#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "core/ConfigurationManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/BenchScene.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::addXml;

// Registries, a physics world and one active camera over the default world
// frame (-2000, -2000, 4000, 4000), once per process.
Camera2D* scene()
{
    // The static pointer makes every benchmark in this process share one scene: the first caller
    // boots the registries, managers and node scene in this order, and each later call only
    // returns the same camera.
    static Camera2D* camera = nullptr;
    if (!camera) {
        BenchSupport::bootRegistries();
        Singleton<ConfigurationManager>::instance()->init();
        Singleton<Box2dManager>::instance()->init();
        Singleton<TaskManager>::instance()->init(64);
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<NodeManager>::instance()->initScene(4096);
        Singleton<NodeManager>::instance()->setSceneState(0);
        // The camera is created with new and never deleted, so it stays registered for the rest of
        // the process.
        camera = new Camera2D("camera1");
        camera->init();
        Singleton<RenderManager>::instance()->registerCamera(camera);
        Singleton<RenderManager>::instance()->useDirectorsCam(false);
    }
    return camera;
}

// Built once, after scene(), from an empty ForceGrid element, so it takes the grid's default size.
ForceGrid* defaultForceGrid()
{
    static ForceGrid* grid = nullptr;
    if (!grid) {
        scene();
        grid = addXml<ForceGrid>(Singleton<NodeManager>::instance()->create("forceGrid", "level"), "<ForceGrid/>");
        // The fixed seed 7 gives every run the same static wind, each component drawn from [-5,
        // 5).
        std::mt19937 random(7);
        std::uniform_real_distribution<float> force(-5.0f, 5.0f);
        // gridPoints() gives only const access, so the const_cast writes the static force in
        // place; this touches every point once, at setup.
        for (const ForceGrid::GridPoint& point : grid->gridPoints())
            const_cast<ForceGrid::GridPoint&>(point).staticForce = glm::vec2(force(random), force(random));
    }
    return grid;
}

// The fixed seed 11 gives every run the same points. The range reaches 10 units past each edge of
// the default frame (-2000 to 2000), so some queries land outside the grid.
std::vector<glm::vec2> randomPoints(std::size_t count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-2010.0f, 2010.0f);
    std::vector<glm::vec2> points(count);
    for (glm::vec2& p : points)
        p = glm::vec2(coordinate(random), coordinate(random));
    return points;
}

void BM_NearestWindQuery(benchmark::State& state)
{
    ForceGrid* grid = defaultForceGrid();
    const std::vector<glm::vec2> points = randomPoints(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid->getForceAt(points[i], combinedForce));
        // The mask wraps i to 0..4095. This works only because 4096 is a power of two, and it must
        // match the count passed to randomPoints or the read runs past the vector.
        i = (i + 1) & 4095;
    }
    // There is one query per iteration, so the items rate is queries per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestWindQuery);

void BM_BilinearWindQuery(benchmark::State& state)
{
    ForceGrid* grid = defaultForceGrid();
    const std::vector<glm::vec2> points = randomPoints(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        // These are the same 4096 points as the nearest query, so the two figures differ only by
        // the lookup.
        benchmark::DoNotOptimize(grid->getInterpolatedForceAt(points[i], combinedForce));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BilinearWindQuery);

// Every point of the window carries a fading force; the fade never ends
// within the run, so every frame does the full work.
void BM_FadeOneCameraWindow(benchmark::State& state)
{
    ForceGrid* grid = defaultForceGrid();
    Camera2D* camera = scene();
    // Centring the camera on the origin puts its window in the middle of the grid.
    camera->setPosition(glm::vec2(0.0f));
    BenchSupport::FrameClock clock{100.0f};
    GameClock::install(&clock);
    // The camera's box becomes a half-open range of columns and rows, [first, end), which the
    // loops below walk.
    const ForceGrid::IndexBox window = grid->getIndices(Singleton<RenderManager>::instance()->getActiveCameraAABB());
    for (uint32_t row = window.firstRow; row < window.endRow; ++row) {
        for (uint32_t column = window.firstColumn; column < window.endColumn; ++column) {
            ForceGrid::GridPoint* point = nullptr;
            grid->getGridPoint(grid->pointPosition(column, row), &point);
            point->dynamicForce = glm::vec2(3.0f, 1.0f);
            // With the stamp at now and a fade of 1e9 s, frames of 1/60 s would need about 6e10
            // iterations to finish the fade.
            point->dynamicStamp = clock.now;
            point->fadeDuration = 1e9f;
        }
    }
    for (auto _ : state) {
        clock.now += 1.0f / 60.0f;
        // Stage 128 runs the grid's fade over the points written above.
        grid->update(UPDATE_128);
    }
    // The clock is a local, so it is uninstalled before it goes out of scope.
    GameClock::install(nullptr);
    // The cell count is the window's width times its height; items processed is that times the
    // iterations, so the rate is cells faded per second.
    const double cells = double(window.endColumn - window.firstColumn) * (window.endRow - window.firstRow);
    state.counters["cells"] = cells;
    state.SetItemsProcessed(int64_t(state.iterations() * cells));
}
BENCHMARK(BM_FadeOneCameraWindow)->Unit(benchmark::kMicrosecond);

// 400 x 400 cells (the default frame at cell size 10) with 300 static
// blocks of 20 to 120 units, clear of the two corners.
CollisionGrid* blockedGrid()
{
    static CollisionGrid* grid = nullptr;
    if (grid)
        return grid;
    scene();
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    // This sets "environment" to "1" and has Box2dManager reload its configuration before any
    // fixture names that category.
    config->setValue(config->createEntry("environment", "collisionCategories", nullptr, false, false), "1");
    Singleton<Box2dManager>::instance()->loadConfiguration();
    NodeManager* nodes = Singleton<NodeManager>::instance();
    std::mt19937 random(3);
    // Centres within ±1900 and half sizes up to 60 keep every block inside ±1960, which is 35
    // units short of the path's corner points at ±1995.
    std::uniform_real_distribution<float> place(-1900.0f, 1900.0f);
    std::uniform_real_distribution<float> half(10.0f, 60.0f);
    for (int i = 0; i < 300; ++i) {
        Node* node = nodes->create(("block" + std::to_string(i)).c_str(), "level");
        node->setPosition(glm::vec2(place(random), place(random)));
        // The body is initialised before its Path and fixture are added; the fixture is
        // initialised last, once the Path exists.
        addXml<Box2dBody>(node, "<Box2dBody bodyType=\"static\"/>")->init(nullptr, INIT_TREE_BUILT);
        const std::string hx = std::to_string(half(random)), hy = std::to_string(half(random));
        // This is a box from (-hx, -hy) to (hx, hy). With hx = 30, its first point reads
        // "-30.000000 -…", since std::to_string writes six decimals.
        const std::string path = "<Path points=\"-" + hx + " -" + hy + ", " + hx + " -" + hy + ", " + hx + " " + hy +
                                 ", -" + hx + " " + hy + "\"/>";
        addXml<Path>(node, path.c_str());
        addXml<Box2dFixture>(node, "<Box2dFixture shapeType=\"polygon\" collisionCategory=\"environment\"/>")
            ->init(nullptr, INIT_TREE_BUILT);
    }
    Node* node = nodes->create("collisionGrid", "level");
    // A cell size of 10 over the 4000-unit frame gives 400 cells a side, or 160,000 cells.
    grid = addXml<CollisionGrid>(node, "<CollisionGrid cellSize=\"10\"/>");
    addXml<AStar>(node, "<AStar/>");
    // Both init stages run only after all 300 blocks exist.
    node->callInit(nullptr, INIT_TREE_BUILT);
    node->callInit(nullptr, INIT_LEVEL_LOADED);
    return grid;
}

void BM_BuildAndCheckCollisionGrid(benchmark::State& state)
{
    CollisionGrid* grid = blockedGrid();
    // Only the rebuild is timed; the blocked count below reads the grid the last rebuild left.
    for (auto _ : state)
        grid->rebuildGrid();
    unsigned blocked = 0;
    for (const CollisionGrid::GridPoint& cell : grid->cells())
        blocked += cell.cost >= CollisionGrid::BLOCKED;
    state.counters["cells"] = double(grid->cells().size());
    state.counters["blocked"] = blocked;
}
BENCHMARK(BM_BuildAndCheckCollisionGrid)->Unit(benchmark::kMillisecond);

void BM_PathCornerToCorner(benchmark::State& state)
{
    CollisionGrid* grid = blockedGrid();
    // This is the AStar that blockedGrid added to the grid's own node.
    AStar* search = grid->owner->getComponent<AStar>();
    // A cap of 1,000,000 is above the grid's 160,000 cells.
    search->setMaxIterations(1000000);
    search->setIterationsPerTick(0);
    // The pathfinder is made once and kept. With cells 10 units wide starting at -2000, ±1995 are
    // the centres of the two corner cells.
    static Pathfinder* finder = nullptr;
    if (!finder) {
        Node* bird = Singleton<NodeManager>::instance()->create("bird", "level");
        finder = addXml<Pathfinder>(bird, "<Pathfinder fromPosition=\"-1995 -1995\" toPosition=\"1995 1995\"/>");
        bird->callInit(nullptr, INIT_LEVEL_LOADED);
    }
    uint64_t expanded = 0;
    for (auto _ : state) {
        finder->findPath();
        // Each search's iteration count is added up, and the kIsRate counter divides the sum by
        // the run's time to give nodes per second.
        expanded += search->totalIterations();
    }
    state.counters["found"] = finder->found() ? 1 : 0;
    state.counters["wayPoints"] = double(finder->wayPoints().size());
    // This count is from the last search only.
    state.counters["nodesPerSearch"] = double(search->totalIterations());
    state.counters["nodesPerSecond"] = benchmark::Counter(double(expanded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PathCornerToCorner)->Unit(benchmark::kMillisecond);

} // namespace
