// Loading and unloading the start level "Menu.gameIntro" of the sample data,
// against parsing the same XML files with TinyXML alone. The GL layer records
// instead of drawing, so no window is needed and the GPU upload is not timed.
//
// LevelReload: the level unloaded and loaded again, resources staying loaded
// (what a restart of the level costs). LevelLoadCold: every resource is
// unloaded after each cycle, so textures are decoded again. ParseOnly: the
// files a load reads, each read and parsed by TinyXML. The ratio of the
// first two to the last is what the loader adds to the parser.
#include "audio/SoundManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/TaskManager.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/system/System.h"
#include "resources/LanguageManager.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace VRN;

void boot()
{
    if (!BenchSupport::bootRegistries())
        return;
    Singleton<TextureManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(1000);
    System::setProjectName("Skylume");
    // The loader's log lines (templates, cameras) are not what is measured.
    logger.setSink([](const char*, size_t) {});
}

LevelState& gameIntro()
{
    static LevelState* level = [] {
        auto* state = new LevelState({"menu", "hud", "environment", "env.tutorial", "singlescreen"});
        state->name = FixedSymbolize("Menu.gameIntro");
        return state;
    }();
    return *level;
}

void loadAndUnload()
{
    LevelState& level = gameIntro();
    level.onEnter();
    Singleton<ComponentManager>::instance()->levelStarts();
    level.onExit();
}

void unloadResources()
{
    Singleton<TextureManager>::instance()->shutdown();
    Singleton<ShaderManager>::instance()->shutdown();
    Singleton<MaterialManager>::instance()->unloadAll();
    Singleton<FontManager>::instance()->unloadAll();
    Singleton<AnimationManager>::instance()->unloadAll();
    Singleton<LanguageManager>::instance()->unloadAll();
}

void reportPeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void LevelReload(benchmark::State& state)
{
    boot();
    GLRecorder gl;
    loadAndUnload(); // resources in place
    for (auto _ : state) {
        loadAndUnload();
        gl.clear();
    }
    reportPeakMemory(state);
    gameIntro().onEnter();
    state.counters["nodesPerLoad"] = static_cast<double>(Singleton<NodeManager>::instance()->count());
    Singleton<ComponentManager>::instance()->levelStarts();
    gameIntro().onExit();
    unloadResources();
}
BENCHMARK(LevelReload)->Unit(benchmark::kMillisecond);

void LevelLoadCold(benchmark::State& state)
{
    boot();
    GLRecorder gl;
    for (auto _ : state) {
        loadAndUnload();
        unloadResources();
        gl.clear();
    }
    reportPeakMemory(state);
}
BENCHMARK(LevelLoadCold)->Unit(benchmark::kMillisecond);

void ParseOnly(benchmark::State& state)
{
    boot();
    // The very files a load reads, in its order.
    std::vector<std::string> files;
    {
        GLRecorder gl;
        gameIntro().onEnter();
        for (const SceneManager::LevelFile& file : Singleton<SceneManager>::instance()->filesRead())
            files.push_back(file.path);
        Singleton<ComponentManager>::instance()->levelStarts();
        gameIntro().onExit();
        unloadResources();
    }
    for (auto _ : state) {
        for (const std::string& path : files) {
            TiXmlDocument document;
            benchmark::DoNotOptimize(document.LoadFile(path.c_str(), TIXML_ENCODING_UTF8));
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    reportPeakMemory(state);
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

} // namespace
