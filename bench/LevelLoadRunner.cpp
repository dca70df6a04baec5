// Any level's load time against parsing its files with TinyXML alone, in one
// run: a plain program like bench_level.
//
//   bench_loadlevel [runs]                                    the generated level
//   bench_loadlevel <project> <group> <level> [runs] [environment...]
//
// Without a level it writes a level of 5000 nodes into a temporary data
// tree (50 parents of 99 children each, every node a sprite from a
// template) and loads that. A named level comes from $VARNEL_DATA_DIR (else
// the engine's usual search), e.g.
//   VARNEL_DATA_DIR=$PWD/data build/bench/bench/bench_loadlevel Skylume Menu gameIntro 21 menu
//
// One warm-up load brings the level's resources in; they stay loaded, so a
// run times what a restart of the level costs. Each run loads the level
// (scene load and level start), unloads it, and reads and parses the files
// the load read with TinyXML. Printed: the median of the runs of each, the
// ratio of load to parse, nodes per second loaded, and the time per node of
// building and destroying the level, with and without the load's own parse
// (load + unload, and load - parse + unload, over the nodes), all in the
// process's CPU time (a busy machine slows the wall clock of both alike).
// The GL layer records instead of drawing, so neither a window nor the GPU
// upload is timed.
#include "SkylumeTypes.h"
#include "VarnelGame.h"
#include "componentsystem/ComponentManager.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/TaskManager.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/system/System.h"
#include "support/BenchSupport.h"
#include "support/GeneratedLevels.h"

#include <tinyxml.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace VRN;

// The generated data tree in a temporary folder, removed again at exit: a
// global folder of its own with the template "sprite", and the project
// "Bench" with its level "large".
class GeneratedLevel : public BenchSupport::TempDataTree {
public:
    GeneratedLevel()
        : TempDataTree("varnel-loadlevel-")
    {
        if (root.empty())
            return;
        for (const char* kind : {"resources", "config", "objects"})
            write(std::string("global/levels/") + kind + ".xml", std::string("<") + kind + "/>");
        write("global/levels/templates.xml", R"(<templates>
    <node templateName="sprite" layer="main">
        <SpriteRenderer texture="defaultTexture" size="16 16"/>
    </node>
</templates>)");
        BenchSupport::writeLargeLevel(*this, false);
    }
};

// The process's CPU time: other programs on a busy machine leave it
// alone, and work handed to another thread still counts.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    const bool named = argc >= 4;
    if (argc == 3) {
        std::fprintf(stderr, "usage: %s [runs] | <project> <group> <level> [runs] [environment...]\n", argv[0]);
        return 2;
    }
    const char* runsText = named ? (argc > 4 ? argv[4] : nullptr) : (argc > 1 ? argv[1] : nullptr);
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 21;

    // The loader's log lines are not what is measured; they are counted
    // (a level that logs may load less than it says); VARNEL_BENCH_LOG=1
    // shows them.
    static unsigned logLines = 0;
    static const bool showLog = std::getenv("VARNEL_BENCH_LOG") != nullptr;
    logger.setSink([](const char* text, size_t length) {
        ++logLines;
        if (showLog)
            std::fwrite(text, 1, length, stderr);
    });
    // The game's types too, so that a level of the game loads whole.
    struct TypesOnly final : VarnelGame {
        void registerTypes(TypeList& list) override { VarnelGames::skylumeTypes(list); }
        void init() override {}
    } game;
    BenchSupport::bootRegistries(&game);
    Singleton<TextureManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(1000);
    GLRecorder gl;

    SceneManager* scene = Singleton<SceneManager>::instance();
    GeneratedLevel* generated = nullptr;
    std::string levelName;
    std::vector<const char*> environments;
    if (named) {
        System::setProjectName(argv[1]);
        levelName = std::string(argv[2]) + "." + argv[3];
        environments.assign(argv + std::min(argc, 5), argv + argc);
    } else {
        generated = new GeneratedLevel;
        if (generated->root.empty()) {
            std::fprintf(stderr, "bench_loadlevel: no temporary folder\n");
            return 1;
        }
        scene->setDataFolders((generated->root + "global/").c_str(), (generated->root + "Bench/").c_str());
        levelName = "Bench.large";
    }
    LevelState level(environments);
    level.name = FixedSymbolize(levelName.c_str());
    ComponentManager* components = Singleton<ComponentManager>::instance();
    NodeManager* nodes = Singleton<NodeManager>::instance();

    // Warm-up: resources in, the file list known.
    const unsigned bootLogLines = logLines;
    const uint64_t componentsRefusedBefore = components->componentsNotCreated();
    const uint64_t nodesRefusedBefore = nodes->notCreated();
    level.onEnter();
    components->levelStarts();
    const unsigned nodeCount = nodes->count();
    std::vector<std::string> files;
    for (const SceneManager::LevelFile& file : scene->filesRead())
        files.push_back(file.path);
    level.onExit();
    gl.clear();
    const unsigned loadLogLines = logLines - bootLogLines;
    // A full pool drops the rest of the level but for the log: say so, or a
    // run of fewer nodes passes for the level's.
    const uint64_t componentsNotCreated = components->componentsNotCreated() - componentsRefusedBefore;
    const uint64_t nodesNotCreated = nodes->notCreated() - nodesRefusedBefore;
    if (nodeCount == 0) {
        std::fprintf(stderr, "bench_loadlevel: level %s loaded no node\n", levelName.c_str());
        return 1;
    }

    std::vector<double> load;
    std::vector<double> unload;
    std::vector<double> parse;
    for (int i = 0; i < runs; ++i) {
        double start = cpuMilliseconds();
        level.onEnter();
        components->levelStarts();
        double end = cpuMilliseconds();
        load.push_back(end - start);
        start = end;
        level.onExit();
        end = cpuMilliseconds();
        unload.push_back(end - start);
        gl.clear();

        start = cpuMilliseconds();
        for (const std::string& path : files) {
            TiXmlDocument document;
            if (!document.LoadFile(path.c_str(), TIXML_ENCODING_UTF8) && i == 0)
                std::fprintf(stderr, "bench_loadlevel: TinyXML cannot read %s\n", path.c_str());
        }
        parse.push_back(cpuMilliseconds() - start);
    }
    scene->setDataFolders(nullptr, nullptr);
    delete generated;

    const double loadMs = median(load);
    const double unloadMs = median(unload);
    const double parseMs = median(parse);
    std::printf("level %s: %u nodes from %zu files, median of %d runs\n", levelName.c_str(), nodeCount, files.size(),
                runs);
    if (componentsNotCreated > 0 || nodesNotCreated > 0)
        std::printf("warning: the data did not fit: %llu components and %llu nodes not created (pool full)\n",
                    static_cast<unsigned long long>(componentsNotCreated),
                    static_cast<unsigned long long>(nodesNotCreated));
    if (loadLogLines > 0)
        std::printf("the first load logged %u lines (warnings or errors included)\n", loadLogLines);
    std::printf("%-34s %10.3f ms\n", "load (scene load and level start)", loadMs);
    std::printf("%-34s %10.3f ms\n", "unload", unloadMs);
    std::printf("%-34s %10.3f ms\n", "parse with TinyXML", parseMs);
    std::printf("%-34s %10.2f x\n", "load / parse", parseMs > 0.0 ? loadMs / parseMs : 0.0);
    std::printf("%-34s %10.0f\n", "nodes per second (load)", loadMs > 0.0 ? nodeCount / (loadMs * 1e-3) : 0.0);
    std::printf("%-34s %10.3f us\n", "build and destroy, per node", (loadMs + unloadMs) * 1e3 / nodeCount);
    std::printf("%-34s %10.3f us\n", "the same without the parse", (loadMs - parseMs + unloadMs) * 1e3 / nodeCount);
    return 0;
}
