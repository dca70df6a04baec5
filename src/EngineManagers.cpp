#include "EngineManagers.h"

#include "core/Profiler.h"
#include "Varnel.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "componentsystem/ComponentManager.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/ForceGridResourceManager.h"
#include "components/particlesystems/ParticleSystem.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Initializer.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/actions/ActionManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReferenceManager.h"
#include "core/tasks/TaskManager.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "input/InputManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/GLDevice.h"
#include "platform/OpenGL/null/NullGLDevice.h"
#include "platform/window/RenderContext.h"
#include "resources/LanguageManager.h"

#include <cstring>
#include <iterator>

namespace VRN {

namespace {

template <class M>
M* the()
{
    return Singleton<M>::instance();
}

void bindConfiguration(Varnel& engine)
{
    ConfigurationManager* configuration = the<ConfigurationManager>();
    configuration->init();
    configuration->addConfigurationProperty("timeScale", "Varnel.timeScale", &engine, nullptr, true, true);
    configuration->addConfigurationProperty("backgroundColor", "RenderManager.backgroundColor",
                                            the<RenderManager>(), nullptr, true, true);
    configuration->addConfigurationProperty("dimensions", "RenderContext.dimensions", the<RenderContext>(), nullptr,
                                            true, true);
}

void openWindow(Varnel&)
{
    RenderContext* context = the<RenderContext>();
    context->init();
    // Every GL call of the run goes to this device: the driver, or nowhere
    // when the window is the null one.
    GLDevice::install(context->hasDisplay() ? &GLDevice::openGL() : &NullGLDevice::instance());
}

void resetNodes()
{
    NodeManager* nodes = the<NodeManager>();
    nodes->deleteAll();
    nodes->initScene(0);
    nodes->setSceneState(0);
}

// Start-up order: the log, the property references, the profiler, the
// component manager, the window, the render manager, the configuration, the
// physics, the input, tasks, actions, sound and music, the texture,
// animation and font managers, and last the game-state manager. The
// registries (symbols, type table, queued registrations) come up before
// everything else, outside the table (Varnel::initRegistries), and the
// game's own start-up follows it. The steps of a frame slot run in this
// order too.
constexpr EngineManager managers[] = {
    {"Symbols", nullptr, [] { ClearFixedSymbols(); }, nullptr},
    {"Logger", [](Varnel&) { logger.start(false); }, [] { logger.stop(); }, nullptr},
    // Destroys every singleton: everything before it in the shut-down order
    // is shut down first.
    {"Initializer", nullptr, [] { Initializer::Terminate(); }, nullptr},
    {"PropertyManager", nullptr, [] { the<PropertyManager>()->shutdown(); }, nullptr},
    {"PropertyReferenceManager", [](Varnel&) { the<PropertyReferenceManager>()->init(); },
     [] { the<PropertyReferenceManager>()->shutdown(); }, [] { the<PropertyReferenceManager>()->clear(); }},
    {"Profiler", [](Varnel&) { Profiler::instance().start(); }, [] { Profiler::instance().shutdown(); }, nullptr},
    {"ComponentManager", [](Varnel&) { the<ComponentManager>()->init(); }, [] { the<ComponentManager>()->shutdown(); },
     [] { the<ComponentManager>()->recreatePools(); }},
    {"RenderContext", &openWindow,
     [] {
         the<RenderContext>()->shutdown();
         GLDevice::install(nullptr);
     },
     nullptr},
    {"RenderManager", [](Varnel&) { the<RenderManager>()->init(); }, [] { the<RenderManager>()->shutdown(); },
     [] { the<RenderManager>()->unloadCameras(); }, FrameSlot::Draw, [] { the<RenderManager>()->draw(); }},
    {"ConfigurationManager", &bindConfiguration, [] { the<ConfigurationManager>()->shutdown(); },
     [] { the<ConfigurationManager>()->clear(false); }},
    // Its world step runs inside every tick, between stages 4 and 8.
    {"Box2dManager", [](Varnel&) { the<Box2dManager>()->init(); }, [] { the<Box2dManager>()->shutdown(); }, nullptr,
     FrameSlot::Filing, [] { the<Box2dManager>()->drawDebug(); }},
    {"InputManager", [](Varnel&) { the<InputManager>()->init(); }, [] { the<InputManager>()->shutdown(); }, nullptr,
     FrameSlot::Input, [] { the<InputManager>()->update(); }},
    {"TaskManager", [](Varnel&) { the<TaskManager>()->init(1000); }, [] { the<TaskManager>()->shutdown(); },
     [] { the<TaskManager>()->killAll(); }, FrameSlot::AfterStages, [] { the<TaskManager>()->update(); }},
    {"ActionManager", [](Varnel&) { the<ActionManager>()->init(1024); }, [] { the<ActionManager>()->shutdown(); },
     [] { the<ActionManager>()->killAll(); }, FrameSlot::AfterStages, [] { the<ActionManager>()->update(); }},
    {"SoundManager", [](Varnel&) { the<SoundManager>()->init(); }, [] { the<SoundManager>()->shutdown(); },
     [] { the<SoundManager>()->stop(); }, FrameSlot::AfterDraw, [] { the<SoundManager>()->update(); }},
    {"MusicManager", [](Varnel&) { the<MusicManager>()->init(); }, nullptr, [] { the<MusicManager>()->stop(); },
     FrameSlot::AfterDraw, [] { the<MusicManager>()->update(); }},
    {"ShaderManager", nullptr, [] { the<ShaderManager>()->shutdown(); }, nullptr},
    {"MaterialManager", nullptr, [] { the<MaterialManager>()->shutdown(); }, nullptr},
    {"TextureManager", [](Varnel&) { the<TextureManager>()->init(); }, [] { the<TextureManager>()->shutdown(); },
     nullptr},
    {"AnimationManager", [](Varnel&) { the<AnimationManager>()->init(); },
     [] { the<AnimationManager>()->shutdown(); }, nullptr},
    {"FontManager", [](Varnel&) { the<FontManager>()->init(); }, [] { the<FontManager>()->shutdown(); }, nullptr},
    {"ForceGridResourceManager", nullptr, [] { the<ForceGridResourceManager>()->shutdown(); }, nullptr},
    // Made on first use, not started: only their test resets are here.
    {"EventManager", nullptr, nullptr, [] { the<EventManager>()->clear(); }},
    {"NodeManager", nullptr, nullptr, &resetNodes},
    {"TemplateManager", nullptr, nullptr, [] { the<TemplateManager>()->clear(); }},
    {"SceneManager", nullptr, [] { the<SceneManager>()->shutdown(); }, nullptr},
    {"GameStateManager", [](Varnel&) { the<GameStateManager>()->init(); },
     [] { the<GameStateManager>()->shutdown(); }, nullptr, FrameSlot::AfterStages,
     [] { the<GameStateManager>()->update(); }},
};

// Shut-down, in exactly this order: the level, the scene, the component and
// render managers, the resources (fonts, textures, shaders, materials,
// animations, force grids), the window, input, physics, tasks, actions,
// properties, property references, configuration, sound, the profiler, the
// singletons, the log and last the fixed symbols. The game's managers shut
// down after the scene, before the component manager.
constexpr const char* shutdownNames[] = {
    "GameStateManager", "SceneManager", "ComponentManager", "RenderManager", "FontManager", "TextureManager",
    "ShaderManager", "MaterialManager", "AnimationManager", "ForceGridResourceManager", "RenderContext",
    "InputManager", "Box2dManager", "TaskManager", "ActionManager", "PropertyManager",
    "PropertyReferenceManager", "ConfigurationManager", "SoundManager", "Profiler", "Initializer", "Logger",
    "Symbols",
};
constexpr std::size_t GameShutdownPlace = 2;

// Room for the game's managers, so that entries found by name stay put.
constexpr std::size_t TableCapacity = 64;

std::vector<EngineManager>& table()
{
    static std::vector<EngineManager>& entries = [] () -> std::vector<EngineManager>& {
        auto* list = new std::vector<EngineManager>();
        list->reserve(TableCapacity);
        list->assign(std::begin(managers), std::end(managers));
        return *list;
    }();
    return entries;
}

} // namespace

std::span<const EngineManager> engineManagers()
{
    return table();
}

void resetManagerTable()
{
    table().assign(std::begin(managers), std::end(managers));
}

bool addManager(const EngineManager& manager)
{
    if (!manager.name || findEngineManager(manager.name) || table().size() >= TableCapacity) {
        VRN_LOG(Error, "manager table: refusing the manager \"%s\": %s", manager.name ? manager.name : "",
                !manager.name ? "no name" : table().size() >= TableCapacity ? "the table is full" : "the name is taken");
        return false;
    }
    table().push_back(manager);
    return true;
}

std::vector<const EngineManager*> engineShutdownOrder()
{
    std::vector<const EngineManager*> order;
    for (std::size_t i = 0; i < std::size(shutdownNames); ++i) {
        if (i == GameShutdownPlace) {
            for (std::size_t g = std::size(managers); g < table().size(); ++g)
                if (table()[g].shutdown)
                    order.push_back(&table()[g]);
        }
        const EngineManager* manager = findEngineManager(shutdownNames[i]);
        if (manager && manager->shutdown)
            order.push_back(manager);
    }
    return order;
}

void runFrameSlot(FrameSlot slot)
{
    for (const EngineManager& manager : table())
        if (manager.slot == slot && manager.step)
            manager.step();
}

void installLevelSteps()
{
    SceneManager::LevelSteps steps;
    steps.loadCameras = [] { the<RenderManager>()->loadCameras(); };
    steps.loadPhysicsConfiguration = [] { the<Box2dManager>()->loadConfiguration(); };
    steps.selectLanguage = [] {
        LanguageManager* languages = the<LanguageManager>();
        languages->currentLanguage = languages->get(FixedSymbolize("English"));
    };
    steps.reserveSpares = [] { reserveSpareParticleStores(); };
    steps.recreateFramebuffers = [] {
        RenderManager* render = the<RenderManager>();
        render->destroyFramebuffers();
        render->createFramebuffers();
    };
    steps.unloadCameras = [] { the<RenderManager>()->unloadCameras(); };
    steps.clearPhysicsNames = [] {
        the<Box2dManager>()->clearCollisionNames();
        the<Box2dManager>()->renewEmptyWorld();
    };
    steps.stopAudio = [] {
        the<SoundManager>()->stop();
        the<MusicManager>()->stop();
    };
    the<SceneManager>()->setLevelSteps(steps);
}

const EngineManager* findEngineManager(const char* name)
{
    if (!name)
        return nullptr;
    for (const EngineManager& manager : table()) {
        if (std::strcmp(manager.name, name) == 0)
            return &manager;
    }
    return nullptr;
}

} // namespace VRN
