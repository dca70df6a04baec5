// The scene loader with the game: a level of a copy of the sample data whose
// files come from the input, so that a value in one file (a configuration
// key) meets the component that reads it in another. The input holds up to
// five sections split by zero bytes:
//   environments \0 configuration \0 objects \0 resources \0 templates
// The first section names environments of the project (other words are
// skipped; an empty section means "game"), read before the level's own
// files as a level of the game reads them; the next three are the level's
// files, the last the project's templates. An absent or empty section
// leaves its file empty (the templates as shipped). The level
// is loaded with every manager taking part, the game's too; it runs a few
// frames (some dozen simulation ticks with the physics world, the component
// updates and a drawing into the GL recorder), then is unloaded.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "EngineManagers.h"
#include "Varnel.h"
#include "VarnelGame.h"
#include "frame/DefaultGame.h"
#include "session/GameSymbols.h"
#include "components/box2d/Box2dManager.h"
#include "core/GameClock.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/sound/null/NullOutput.h"
#include "platform/system/System.h"

#include "audio/SoundManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Symbols.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/TaskManager.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "resources/LanguageManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace VRN;

namespace {

// A copy of the sample data, made once.
const std::string& dataTree()
{
    static const std::string root = [] {
        const std::string to = FuzzSupport::scratch() + "data/";
        const std::string from = VARNEL_SOURCE_DIR "/data/";
        const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        std::filesystem::create_directories(to);
        std::filesystem::copy(from + "global", to + "global", options);
        std::filesystem::copy(from + "Skylume", to + "Skylume", options);
        // The game's resources but for its images and sounds (they would be
        // decoded each run, and a sprite falls back to the default texture
        // without them): the environments' and the project's. The global
        // defaults stay whole (small: the default texture, font and sound).
        std::vector<std::string> lists = {to + "Skylume/project.resources.xml"};
        for (const auto& entry : std::filesystem::directory_iterator(to + "Skylume/environments")) {
            if (entry.path().string().ends_with(".resources.xml"))
                lists.push_back(entry.path().string());
        }
        for (const std::string& path : lists) {
            std::ifstream shipped(path);
            std::string kept;
            for (std::string line; std::getline(shipped, line);) {
                if (line.find("<texture ") == std::string::npos && line.find("<sound ") == std::string::npos)
                    kept += line + "\n";
            }
            shipped.close();
            FuzzSupport::writeFile(path, kept);
        }
        // Files named by resources (animation bundles, fonts, sounds) are
        // found under the data folder and the project's, as in the game.
        setenv("VARNEL_DATA_DIR", to.c_str(), 1);
        System::setProjectName("Skylume");
        return to;
    }();
    return root;
}

// The names of the project's environments (each has a file in
// "environments/"), as fixed symbols: the words an input's first section may
// use.
const std::vector<const char*>& knownEnvironments()
{
    static const std::vector<const char*> names = [] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dataTree() + "Skylume/environments")) {
            const std::string file = entry.path().filename().string();
            for (const char* suffix : {".resources.xml", ".templates.xml", ".config.xml", ".objects.xml"}) {
                if (file.ends_with(suffix))
                    found.insert(file.substr(0, file.size() - std::strlen(suffix)));
            }
        }
        std::vector<const char*> symbols;
        for (const std::string& name : found)
            symbols.push_back(FixedSymbolize(name.c_str()));
        return symbols;
    }();
    return names;
}

// The environments the first section names, in its order, each once; other
// words are skipped ("none" names none). An empty section is the game's
// environment alone.
std::vector<const char*> environmentsOf(std::string_view words)
{
    constexpr std::size_t mostEnvironments = 16;
    std::vector<const char*> chosen;
    for (std::size_t at = 0; at < words.size() && chosen.size() < mostEnvironments;) {
        const std::size_t end = std::min(words.find_first_of(" \t\r\n,", at), words.size());
        const std::string_view word = words.substr(at, end - at);
        at = end + 1;
        for (const char* name : knownEnvironments()) {
            if (word == name && std::find(chosen.begin(), chosen.end(), name) == chosen.end())
                chosen.push_back(name);
        }
    }
    if (words.empty())
        chosen.push_back(FixedSymbolize("game"));
    return chosen;
}

// Wall time for the engine's frames, moved by hand.
double wallClock = 0.0;
double readWallClock() { return wallClock; }

// Where the game's entries begin in the manager table (after the engine's).
size_t firstGameManager = 0;

std::span<const EngineManager> gameManagers()
{
    const std::span<const EngineManager> table = engineManagers();
    return table.subspan(std::min(firstGameManager, table.size()));
}

// The engine whose frames run the level, with the managers the frames use
// and the game's; made once, the physics world made afresh for every input.
Varnel& engine()
{
    static Varnel* made = [] {
        auto* engine = new Varnel;
        System::setTimeSource(&readWallClock);
        // Programs report the attributes their sources declare, as a driver
        // would: the renderers' materials get their vertex layouts, and
        // sprites, labels and particles are drawn.
        if (GLRecorder* recorder = GLRecorder::current())
            recorder->locationsFromSources = true;
        for (const char* name : {"PropertyReferenceManager", "RenderManager", "ConfigurationManager", "Box2dManager",
                                 "TaskManager", "ActionManager"}) {
            if (const EngineManager* manager = findEngineManager(name); manager && manager->init)
                manager->init(*engine);
        }
        // Sounds and music mix offline into a null output: no device.
        SoundManager* sounds = Singleton<SoundManager>::instance();
        if (!sounds->initialised()) {
            sounds->setOutput(std::make_unique<Audio::NullOutput>(Audio::NullOutput::Mode::Offline, 48000));
            sounds->init();
        }
        if (const EngineManager* music = findEngineManager("MusicManager"); music && music->init)
            music->init(*engine);
        // The game's managers join the table and start, as in the game's
        // start-up. Of the game's own start-up only its symbols: its level
        // registry would let an input switch to a shipped level that
        // outlives the input.
        resetManagerTable();
        firstGameManager = engineManagers().size();
        FuzzEntries::game().addManagers();
        for (const EngineManager& manager : gameManagers()) {
            if (manager.init)
                manager.init(*engine);
        }
        VarnelGames::Symbols::createGameSymbolDatabase();
        return engine;
    }();
    return *made;
}

// The engine's game time back at 0 for a level about to load: the level's
// tasks are scheduled on it.
void startClock(Varnel& engine)
{
    GameClock::install(&engine);
    engine.startClocks();
    engine.update(); // no time has passed: no tick, a frame of nothing
}

// Three frames of the longest step the engine takes (0.05 s): 45 ticks.
void runFrames(Varnel& engine)
{
    for (int frame = 0; frame < 3; ++frame) {
        wallClock += Varnel::MAX_DT;
        engine.update();
    }
}

void tidyUp()
{
    SceneManager* scene = Singleton<SceneManager>::instance();
    scene->unloadCurrentScene();
    scene->setState(SceneManager::LOADING);
    Singleton<TextureManager>::instance()->shutdown();
    Singleton<ShaderManager>::instance()->shutdown();
    Singleton<MaterialManager>::instance()->unloadAll();
    Singleton<FontManager>::instance()->unloadAll();
    Singleton<AnimationManager>::instance()->unloadAll();
    Singleton<LanguageManager>::instance()->unloadAll();
    Singleton<SoundManager>::instance()->unloadAll();
    Singleton<TaskManager>::instance()->killAll();
    Singleton<NodeManager>::instance()->initScene(0);
    Singleton<ComponentManager>::instance()->recreatePools();
    Singleton<EventManager>::instance()->clear();
    ClearSymbols();
    scene->setDataFolders(nullptr, nullptr);
    FuzzSupport::forgetGLCalls();
    // The game's managers as they started (the session's players and
    // scores): no input inherits another's.
    for (const EngineManager& manager : gameManagers()) {
        if (manager.reset)
            manager.reset();
    }
}

} // namespace

VRN::VarnelGame& VRN::FuzzEntries::game()
{
    static VarnelGames::DefaultGame game;
    return game;
}

int VRN::FuzzEntries::fuzzScene(const uint8_t* data, size_t size)
{
    const std::string& root = dataTree();
    if (size == 0)
        return 0;
    // The sections, split at zero bytes; a zero byte past the fifth section
    // is the templates' own.
    enum Section { Environments, Configuration, Objects, Resources, Templates, SectionCount };
    std::string_view sections[SectionCount];
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (int section = 0; section < SectionCount && at <= input.size(); ++section) {
        const std::size_t end = section == Templates ? input.size() : std::min(input.find('\0', at), input.size());
        sections[section] = input.substr(at, end - at);
        at = end + 1;
    }
    const std::string project = root + "Skylume/";
    static const std::string shippedTemplates = [&] {
        std::ifstream file(project + "project.templates.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    const auto write = [&](const char* file, std::string_view text, std::string_view otherwise) {
        const std::string_view chosen = text.empty() ? otherwise : text;
        FuzzSupport::writeFile(project + file, reinterpret_cast<const uint8_t*>(chosen.data()), chosen.size());
    };
    write("levels/fuzz.config.xml", sections[Configuration], "<config/>");
    write("levels/fuzz.objects.xml", sections[Objects], "<objects/>");
    write("levels/fuzz.resources.xml", sections[Resources], "<resources/>");
    write("project.templates.xml", sections[Templates], shippedTemplates);

    Varnel& frames = engine();
    Singleton<Box2dManager>::instance()->shutdown();
    Singleton<Box2dManager>::instance()->init();
    Singleton<SceneManager>::instance()->setDataFolders((root + "global/").c_str(), project.c_str());
    Singleton<TextureManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(100);
    startClock(frames);
    LevelState level(environmentsOf(sections[Environments]));
    level.name = FixedSymbolize("Fuzz.fuzz");
    level.levelName = FixedSymbolize("fuzz");
    Singleton<SceneManager>::instance()->loadScene(&level);
    Singleton<ComponentManager>::instance()->levelStarts();
    runFrames(frames);
    tidyUp();
    return 0;
}
