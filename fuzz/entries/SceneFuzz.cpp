// The scene loader with the game: one level of a copy of the sample data,
// whose resource, template, configuration or objects file (picked by the
// first byte) is the input. The level reads the game's templates (the bird,
// the creatures, the beacon ...) as a level of the game does, and is loaded
// with every manager taking part, the game's too; it runs a few frames (some
// dozen simulation ticks with the physics world, the component updates and a
// drawing into the GL recorder), then is unloaded.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "EngineManagers.h"
#include "Varnel.h"
#include "VarnelGame.h"
#include "frame/DefaultGame.h"
#include "session/GameSymbols.h"
#include "components/box2d/Box2dManager.h"
#include "core/GameClock.h"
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
#include <filesystem>
#include <fstream>
#include <memory>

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
        // The shipped resource lists decode every image and the font each
        // run; a few defaults keep a run short. The images stay for inputs
        // that name them.
        FuzzSupport::writeFile(to + "global/levels/resources.xml", R"(<resources>
            <texture name="defaultTexture" filename="defaultTexture.png"/>
            <shader name="defaultShader" vertexProgram="default.vsh" fragmentProgram="default.fsh"/>
            <material name="defaultMaterial" shader="defaultShader"/>
        </resources>)");
        FuzzSupport::writeFile(to + "Skylume/project.resources.xml", "<resources/>");
        // The game's environment: its templates whole; of its resources the
        // animations alone (its images and sounds would be decoded each run,
        // and a template's sprite falls back to the default texture without
        // them); none of its objects (overlays of a playable level).
        const std::string game = to + "Skylume/environments/game.";
        std::ifstream shipped(game + "resources.xml");
        std::string kept;
        for (std::string line; std::getline(shipped, line);) {
            if (line.find("<texture ") == std::string::npos && line.find("<sound ") == std::string::npos)
                kept += line + "\n";
        }
        FuzzSupport::writeFile(game + "resources.xml", kept);
        FuzzSupport::writeFile(game + "objects.xml", "<objects/>");
        return to;
    }();
    return root;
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
    static const char* const files[] = {"levels/fuzz.resources.xml", "project.templates.xml",
                                        "levels/fuzz.config.xml", "levels/fuzz.objects.xml"};
    const std::string project = root + "Skylume/";
    // The other kinds of the level stay empty; the project's templates stay
    // as shipped unless they are the input.
    FuzzSupport::writeFile(project + files[0], "<resources/>");
    FuzzSupport::writeFile(project + files[2], "<config/>");
    FuzzSupport::writeFile(project + files[3], "<objects/>");
    static const std::string shippedTemplates = [&] {
        std::FILE* file = std::fopen((project + files[1]).c_str(), "rb");
        std::string text;
        char buffer[4096];
        for (size_t n; file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        if (file)
            std::fclose(file);
        return text;
    }();
    FuzzSupport::writeFile(project + files[1], shippedTemplates);
    FuzzSupport::writeFile(project + files[data[0] % 4], data + 1, size - 1);

    Varnel& frames = engine();
    Singleton<Box2dManager>::instance()->shutdown();
    Singleton<Box2dManager>::instance()->init();
    Singleton<SceneManager>::instance()->setDataFolders((root + "global/").c_str(), project.c_str());
    Singleton<TextureManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(100);
    startClock(frames);
    LevelState level({"game"});
    level.name = FixedSymbolize("Fuzz.fuzz");
    level.levelName = FixedSymbolize("fuzz");
    Singleton<SceneManager>::instance()->loadScene(&level);
    Singleton<ComponentManager>::instance()->levelStarts();
    runFrames(frames);
    tidyUp();
    return 0;
}
