// Any level as a benchmark: loads the named level of a data tree in a real
// window, runs frames without the frame-rate limit and vertical sync, and
// prints wall and CPU time per frame (median, min, max) and allocations per
// frame.
//
//   bench_level <project> <group> <level> [frames] [environment...]
//   bench_level <project> level=N [frames]
//   bench_level sprites=N [frames] [nobackdrop]
//   bench_level large [frames]
//
// The second form runs level N of the game's own registry, as `level=N`
// starts it: the game's level class, its environments and its start-up. An
// index the registry lacks (or no number) is said and ends the run with
// status 2, as a wrong argument does: nothing is measured.
//
// The last two write a level of their own as level XML into a temporary
// data tree (its global folder the data tree's) and run it as the first form
// runs a level (support/GeneratedLevels.h). `sprites=N`: N static 4 x 4
// sprites of one texture in a view of 800 x 450 units over a backdrop
// sprite covering it (none with "nobackdrop"), taken in turns of 10 frames
// with the bare per-face loop over the same quads (support/BareLoop.h), each
// frame of both presented in the window; it prints the bare loop's figures
// too and the ratios of the medians. `large`: the 5000 nodes of three sprite
// kinds that bench_loadlevel loads, all in view.
//
// Any allocation in a measured frame (after the warm-up) is an error: it is
// reported and the exit status is 3. A frame that loads a level (another or
// the same again) and the 60 after it do not count. What the OpenGL driver allocates itself
// (Mesa compiling a shader variant on a state's first use) and the window
// library's event queue (SFML) are counted apart.
// VARNEL_BENCH_TRACE_ALLOCATIONS=N prints the call stacks of the first N
// of them.
//
// The data tree is $VARNEL_DATA_DIR (else the engine's usual search). Run it
// under Xvfb, with ALSOFT_DRIVERS=null for a silent sound device:
//   VARNEL_DATA_DIR=$PWD/data build/bench/bench/bench_level Skylume Menu gameIntro 600 menu
#include "Varnel.h"
#include "support/AllocationCounter.h"
#include "support/BareLoop.h"
#include "support/GeneratedLevels.h"
#include "frame/DefaultGame.h"
#include "VarnelGame.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "componentsystem/ComponentManager.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/TextureManager.h"
#include "platform/system/System.h"
#include "platform/window/RenderContext.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// Every allocation of the program is counted (support/AllocationCounter.h).

namespace {

using namespace VRN;

class LevelGame final : public VarnelGame {
public:
    LevelGame(const char* project, const char* group, const char* level, std::vector<const char*> environments)
        : m_project(project), m_group(group), m_level(level), m_environments(std::move(environments))
    {
    }

    // The game's name, types and managers, as the game registers them.
    const char* name() const override { return m_game.name(); }
    void registerTypes(TypeList& list) override { m_game.registerTypes(list); }
    void addManagers() override { m_game.addManagers(); }

    void init() override
    {
        System::setProjectName(m_project);
        auto* state = new LevelState(m_environments);
        state->group = FixedSymbolize(m_group);
        GameStateManager* states = Singleton<GameStateManager>::instance();
        states->registerLevel(m_level, state);
        states->setStartLevel(m_group, m_level);
    }

private:
    VarnelGames::DefaultGame m_game;
    const char* m_project;
    const char* m_group;
    const char* m_level;
    std::vector<const char*> m_environments;
};

// The game as it registers itself, starting at one level of its registry.
class RegistryGame final : public VarnelGame {
public:
    RegistryGame(const char* project, unsigned index) : m_project(project), m_index(index) {}

    const char* name() const override { return m_game.name(); }
    void registerTypes(TypeList& list) override { m_game.registerTypes(list); }
    void addManagers() override { m_game.addManagers(); }

    void init() override
    {
        System::setProjectName(m_project);
        m_game.init();
        GameStateManager* states = Singleton<GameStateManager>::instance();
        if (m_index >= states->levelCount()) {
            std::fprintf(stderr, "bench_level: no level %u in the registry (%u levels)\n", m_index,
                         states->levelCount());
            return;
        }
        const std::string fullName = states->levelName(m_index);
        const std::size_t dot = fullName.find('.');
        if (dot == std::string::npos)
            return;
        m_group = fullName.substr(0, dot);
        m_level = fullName.substr(dot + 1);
        states->setStartLevel(m_group.c_str(), m_level.c_str());
        m_found = true;
    }

    std::string levelName() const { return m_group + "." + m_level; }
    // The registry has the level asked for.
    bool found() const { return m_found; }

private:
    VarnelGames::DefaultGame m_game;
    const char* m_project;
    unsigned m_index;
    std::string m_group;
    std::string m_level;
    bool m_found = false;
};

// The N of "level=N": false for anything but a whole number.
bool levelIndex(const char* text, unsigned* index)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value > 0xFFFFFFFFul || std::strchr(text, '-'))
        return false;
    *index = static_cast<unsigned>(value);
    return true;
}


// The generated level "sprites=N": its camera's zoom and so its view (the
// camera's 240 x 135 units at zoom 1), and the sprites and the backdrop in
// it.
constexpr float SpriteZoom = 0.3f;
constexpr glm::vec2 SpriteView = glm::vec2(240.0f, 135.0f) / SpriteZoom;
constexpr glm::vec2 SpriteSize(4.0f, 4.0f);
constexpr glm::vec2 BackdropSize(1000.0f, 600.0f);

std::vector<glm::vec2> spritePositions(unsigned count)
{
    std::mt19937 random(7);
    const glm::vec2 room = 0.5f * (SpriteView - SpriteSize);
    std::uniform_real_distribution<float> x(-room.x, room.x);
    std::uniform_real_distribution<float> y(-room.y, room.y);
    std::vector<glm::vec2> positions(count);
    for (glm::vec2& position : positions)
        position = glm::vec2(x(random), y(random));
    return positions;
}

// A level written into a temporary data tree whose global folder is the
// data tree's; the engine reads the temporary tree from then on.
class GeneratedTree : public BenchSupport::TempDataTree {
public:
    GeneratedTree()
        : TempDataTree("varnel-level-")
    {
        std::error_code error;
        const std::string data = System::findResourcePath();
        if (!root.empty())
            std::filesystem::create_directory_symlink(data + "global", root + "global", error);
        if (root.empty() || error)
            return;
        setenv("VARNEL_DATA_DIR", root.c_str(), 1);
        ready = true;
    }
    bool ready = false;
};

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The main thread alone: the engine's own work and the GL driver's front
// end, without a software rasterizer's worker threads.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Summary {
    double median, min, max;
};

Summary summarise(std::vector<double> values)
{
    if (values.empty())
        return {0.0, 0.0, 0.0};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    return {median, values.front(), values.back()};
}

// The times of a run's frames, in milliseconds.
struct FrameTimes {
    std::vector<double> wall, cpu, thread;

    explicit FrameTimes(int frames)
    {
        wall.reserve(static_cast<std::size_t>(frames));
        cpu.reserve(static_cast<std::size_t>(frames));
        thread.reserve(static_cast<std::size_t>(frames));
    }

    // Times one frame.
    template <class Frame>
    void time(Frame&& frame)
    {
        const double cpuBefore = cpuSeconds();
        const double threadCpuBefore = threadCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        frame();
        const auto wallAfter = std::chrono::steady_clock::now();
        cpu.push_back((cpuSeconds() - cpuBefore) * 1e3);
        thread.push_back((threadCpuSeconds() - threadCpuBefore) * 1e3);
        wall.push_back(std::chrono::duration<double, std::milli>(wallAfter - wallBefore).count());
    }

    void print(const char* prefix) const
    {
        const Summary w = summarise(wall), c = summarise(cpu), t = summarise(thread);
        std::printf("%s%-*s %10.3f %10.3f %10.3f\n", prefix, 22 - static_cast<int>(std::strlen(prefix)),
                    "wall time (ms)", w.median, w.min, w.max);
        std::printf("%s%-*s %10.3f %10.3f %10.3f\n", prefix, 22 - static_cast<int>(std::strlen(prefix)),
                    "CPU time (ms)", c.median, c.min, c.max);
        std::printf("%s%-*s %10.3f %10.3f %10.3f\n", prefix, 22 - static_cast<int>(std::strlen(prefix)),
                    "main thread CPU (ms)", t.median, t.min, t.max);
    }
};

double ratio(const std::vector<double>& engine, const std::vector<double>& bare)
{
    const double floor = summarise(bare).median;
    return floor > 0.0 ? summarise(engine).median / floor : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool sprites = argc >= 2 && std::strncmp(argv[1], "sprites=", 8) == 0;
    const bool large = argc >= 2 && std::strcmp(argv[1], "large") == 0;
    const bool generated = sprites || large;
    const bool fromRegistry = !generated && argc >= 3 && std::strncmp(argv[2], "level=", 6) == 0;
    if (argc < 4 && !fromRegistry && !generated) {
        std::fprintf(stderr, "usage: %s <project> <group> <level> [frames] [environment...]\n"
                             "       %s <project> level=N [frames]\n"
                             "       %s sprites=N [frames] [nobackdrop]\n"
                             "       %s large [frames]\n", argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    unsigned index = 0;
    if (fromRegistry && !levelIndex(argv[2] + 6, &index)) {
        std::fprintf(stderr, "bench_level: \"%s\" names no level index\n", argv[2]);
        return 2;
    }
    const int frameArgument = generated ? 2 : fromRegistry ? 3 : 4;
    const int frames = argc > frameArgument ? std::max(1, std::atoi(argv[frameArgument])) : 600;
    std::vector<const char*> environments;
    if (!generated)
        environments.assign(argv + std::min(argc, 5), argv + argc);

    std::unique_ptr<GeneratedTree> tree;
    std::vector<glm::vec2> positions;
    const bool backdrop = !(sprites && argc > 3 && std::strcmp(argv[3], "nobackdrop") == 0);
    if (generated) {
        tree = std::make_unique<GeneratedTree>();
        if (!tree->ready) {
            std::fprintf(stderr, "bench_level: no temporary data tree\n");
            return 1;
        }
        if (sprites) {
            positions = spritePositions(static_cast<unsigned>(std::strtoul(argv[1] + 8, nullptr, 10)));
            BenchSupport::writeSpriteLevel(*tree, SpriteZoom, positions, SpriteSize,
                                           backdrop ? BackdropSize : glm::vec2(0.0f));
        } else {
            BenchSupport::writeLargeLevel(*tree, true);
        }
    }
    LevelGame levelGame(generated ? "Bench" : argv[1], generated ? "Bench" : argv[2],
                        generated ? (sprites ? "sprites" : "large") : fromRegistry ? "" : argv[3], environments);
    RegistryGame registryGame(argv[1], index);

    Varnel* engine = Singleton<Varnel>::instance();
    engine->setGame(fromRegistry ? static_cast<VarnelGame*>(&registryGame) : &levelGame);
    engine->init();
    // A level the registry lacks: an empty level measured would pass for one.
    if (fromRegistry && !registryGame.found()) {
        engine->shutdown();
        return 2;
    }
    const std::string levelName = fromRegistry ? registryGame.levelName()
                                  : generated  ? std::string(argv[1])
                                               : std::string(argv[2]) + "." + argv[3];
    RenderContext* context = Singleton<RenderContext>::instance();
    if (!context->hasDisplay())
        std::fprintf(stderr, "bench_level: no display; the null window draws nothing\n");
    context->setFramePacing(false, 0);

    // The start-up state loads the level over the first frames; then the
    // caches fill.
    const int warmUp = 60;
    for (int i = 0; i < warmUp && engine->isRunning(); ++i)
        engine->update();

    // The bare loop of "sprites=N": the level's quads with the program of
    // its sprites' material, through its camera.
    std::unique_ptr<BenchSupport::BareLoop> bare;
    const Camera2D* camera = Singleton<RenderManager>::instance()->getCamera(Symbols::camera1);
    const Material* material = Singleton<MaterialManager>::instance()->getIfLoaded(Symbols::textured);
    const Texture* texture = Singleton<TextureManager>::instance()->getIfLoaded(FixedSymbolize("defaultTexture"));
    if (sprites) {
        if (!camera || !material || !material->shader || !texture) {
            std::fprintf(stderr, "bench_level: the generated level has no camera1, \"textured\" or "
                                 "\"defaultTexture\"\n");
            engine->shutdown();
            return 1;
        }
        std::vector<BenchSupport::BareQuad> quads;
        if (backdrop)
            quads.push_back({glm::vec2(0.0f), BackdropSize, texture->glTexture});
        for (const glm::vec2& position : positions)
            quads.push_back({position, SpriteSize, texture->glTexture});
        bare = std::make_unique<BenchSupport::BareLoop>(quads);
    }

    FrameTimes times(frames);
    FrameTimes bareTimes(bare ? frames : 0);
    std::vector<double> allocated;
    allocated.reserve(static_cast<std::size_t>(frames));
    // VARNEL_BENCH_TRACE_ALLOCATIONS=N prints the call stacks of the first N
    // allocations after the warm-up.
    VRN::BenchSupport::separateDriverAllocations();
    const unsigned long long driverAllocationsBefore = VRN::BenchSupport::driverAllocationCount();
    if (const char* traces = std::getenv("VARNEL_BENCH_TRACE_ALLOCATIONS"))
        VRN::BenchSupport::traceAllocations(std::atoi(traces));
    // A level change loads in a frame: that frame and a warm-up's worth
    // after it are timed but not held against the allocations.
    GameStateManager* states = Singleton<GameStateManager>::instance();
    const SceneManager* scenes = Singleton<SceneManager>::instance();
    int warmUntil = -1;
    std::vector<std::string> changes;
    // The bare loop's turns: 10 frames each, engine and bare first in turn.
    constexpr int Turn = 10;
    for (int i = 0; i < frames && engine->isRunning(); ++i) {
        if (bare && i % Turn == 0 && i / Turn % 2 == 1)
            for (int k = 0; k < Turn; ++k)
                bareTimes.time([&] {
                    bare->draw(*camera, *material->shader);
                    context->postDraw();
                });
        const LevelState* levelBefore = states->currentLevel();
        const uint64_t loadsBefore = scenes->loadCount();
        if (states->pendingLevel())
            warmUntil = i + warmUp;
        const unsigned long long allocationsBefore = VRN::BenchSupport::allocationCount();
        times.time([&] { engine->update(); });
        const double allocations = static_cast<double>(VRN::BenchSupport::allocationCount() - allocationsBefore);
        if (states->currentLevel() != levelBefore || scenes->loadCount() != loadsBefore) {
            warmUntil = i + warmUp;
            const LevelState* now = states->currentLevel();
            changes.push_back("frame " + std::to_string(i) + " to "
                              + (now && now->name ? std::string(now->name) : std::string("another state")));
        }
        if (i > warmUntil)
            allocated.push_back(allocations);
        if (bare && i % Turn == Turn - 1 && i / Turn % 2 == 0)
            for (int k = 0; k < Turn; ++k)
                bareTimes.time([&] {
                    bare->draw(*camera, *material->shader);
                    context->postDraw();
                });
    }
    VRN::BenchSupport::traceAllocations(0);
    const unsigned long long driverAllocations = VRN::BenchSupport::driverAllocationCount() - driverAllocationsBefore;
    const bool ran = !times.wall.empty();
    // What the load and the frames could not make: a full component pool or
    // node pool drops the rest silently but for the log.
    const uint64_t componentsNotCreated = Singleton<ComponentManager>::instance()->componentsNotCreated();
    const uint64_t nodesNotCreated = Singleton<NodeManager>::instance()->notCreated();
    engine->shutdown();
    if (!ran) {
        std::fprintf(stderr, "bench_level: the engine stopped before the first measured frame\n");
        return 1;
    }

    if (allocated.empty())
        allocated.push_back(0.0);
    const Summary a = summarise(allocated);
    std::printf("level %s of %s, %zu frames (after %d warm-up frames)\n", levelName.c_str(),
                generated ? "a generated data tree" : argv[1], times.wall.size(), warmUp);
    if (componentsNotCreated > 0 || nodesNotCreated > 0)
        std::printf("warning: the data did not fit: %llu components and %llu nodes not created (pool full)\n",
                    static_cast<unsigned long long>(componentsNotCreated),
                    static_cast<unsigned long long>(nodesNotCreated));
    std::printf("%-22s %10s %10s %10s\n", "per frame", "median", "min", "max");
    times.print("");
    std::printf("%-22s %10.0f %10.0f %10.0f\n", "allocations", a.median, a.min, a.max);
    if (bare) {
        bareTimes.print("bare ");
        std::printf("engine / bare: wall %.2f, CPU %.2f, main thread %.2f (medians; %zu bare frames in turns of "
                    "%d)\n", ratio(times.wall, bareTimes.wall), ratio(times.cpu, bareTimes.cpu),
                    ratio(times.thread, bareTimes.thread), bareTimes.wall.size(), Turn);
    }
    for (const std::string& change : changes)
        std::printf("the level changed at %s: that frame and the %d after it count for no allocations\n",
                    change.c_str(), warmUp);
    if (driverAllocations > 0)
        std::printf("the OpenGL driver and the window library allocated %llu times (not counted above)\n",
                    driverAllocations);
    // Nothing may allocate in a frame once the level runs.
    const auto allocatingFrames = std::count_if(allocated.begin(), allocated.end(), [](double n) { return n > 0.0; });
    if (allocatingFrames > 0) {
        const auto first = std::find_if(allocated.begin(), allocated.end(), [](double n) { return n > 0.0; });
        std::printf("error: %ld of %zu counted frames allocated after the warm-up (the first: frame %ld of them, "
                    "the worst: %.0f)\n",
                    static_cast<long>(allocatingFrames), allocated.size(),
                    static_cast<long>(first - allocated.begin()), a.max);
        return 3;
    }
    return 0;
}
