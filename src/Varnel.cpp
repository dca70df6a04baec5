#include "Varnel.h"

#include "Profiler.h"

#include "VarnelGame.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "componentsystem/ComponentManager.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/ForceGridResourceManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Initializer.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReferenceManager.h"
#include "core/tasks/TaskManager.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "platform/Logger.h"
#include "platform/system/QuitRequest.h"
#include "platform/OpenGL/GLDevice.h"
#include "platform/OpenGL/null/NullGLDevice.h"
#include "platform/window/RenderContext.h"
#include "platform/system/System.h"
#include "utils/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VRN {

namespace {
constexpr float NO_FACTOR = std::numeric_limits<float>::max();
constexpr float PHYSICS_STEP = static_cast<float>(Varnel::TICK_DURATION);

// Update stages, in the order the frame runs them.
enum : uint32_t {
    STAGE_1 = 1, STAGE_2 = 2, STAGE_4 = 4, STAGE_8 = 8,
    STAGE_16 = 16, STAGE_32 = 32, STAGE_64 = 64,
    STAGE_128 = 128, STAGE_256 = 256, STAGE_512 = 512,
};
} // namespace

Varnel::Varnel()
    : m_timeScaleFactor(NO_FACTOR)
{
}

Varnel::~Varnel() = default;

int Varnel::run(VarnelGame* game, int argc, char** argv)
{
    m_argc = argc;
    m_argv = argv;
    if (game)
        m_game = game;
    init();
    while (m_running)
        update();
    // The engine object is destroyed among the terminators inside shutdown():
    // nothing of it may be touched afterwards.
    shutdown();
    return 0;
}

void Varnel::registerProperties()
{
    PropertyTable<Varnel>("Varnel")
        .readWrite<&Varnel::timeScale, &Varnel::setTimeScale>(PropertyType::f32, "timeScale", 1.0f, "step=0.005 min=0 ")
        .readOnly<&Varnel::currentTime>(PropertyType::f32, "currentTime", "")
        .readOnly<&Varnel::fps>(PropertyType::f32, "FPS", "precision=1 ");
}

void Varnel::initRegistries()
{
    Symbols::createSymbolDatabase();
    PropertyManager::initTypes();
    registerProperties();
    Initializer::Initialize();
}

void Varnel::init()
{
    initRegistries();
    logger.start(false);
    Singleton<PropertyReferenceManager>::instance()->init();
    Profiler::instance().start();
    Singleton<ComponentManager>::instance()->init();
    RenderContext* context = Singleton<RenderContext>::instance();
    context->init();
    // Every GL call of the run goes to this device: the driver, or nowhere
    // when the window is the null one.
    GLDevice::install(context->hasDisplay() ? &GLDevice::openGL() : &NullGLDevice::instance());
    Singleton<RenderManager>::instance()->init();
    Singleton<ConfigurationManager>::instance()->init();
    ConfigurationManager* configuration = Singleton<ConfigurationManager>::instance();
    configuration->addConfigurationProperty("timeScale", "Varnel.timeScale", this, nullptr, true, true);
    configuration->addConfigurationProperty("backgroundColor", "RenderManager.backgroundColor",
                                            Singleton<RenderManager>::instance(), nullptr, true, true);
    configuration->addConfigurationProperty("dimensions", "RenderContext.dimensions",
                                            Singleton<RenderContext>::instance(), nullptr, true, true);
    Singleton<Box2dManager>::instance()->init();
    Singleton<InputManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(1000);
    Singleton<ActionManager>::instance()->init(100);
    Singleton<SoundManager>::instance()->init();
    Singleton<MusicManager>::instance()->init();
    Singleton<TextureManager>::instance()->init();
    Singleton<AnimationManager>::instance()->init();
    Singleton<FontManager>::instance()->init();
    Singleton<GameStateManager>::instance()->init();
    if (m_game)
        m_game->init();
    Singleton<InputManager>::instance()->checkGamepads();
    InputEvents::OnCloseWindow.connectMethod<Varnel, &Varnel::quit>(this);
    InputEvents::OnQuit.connectMethod<Varnel, &Varnel::quit>(this);
    QuitRequest::install();

    if (!readCommandLine(m_argc, m_argv))
        Singleton<GameStateManager>::instance()->setDefaultState("startup");

    startClocks();
}

bool Varnel::readCommandLine(int argc, char** argv)
{
    bool loaded = false;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        auto parts = StringUtils::splitString(argv[i], '=');
        if (parts.size() < 2 || parts[0] != "level")
            continue;
        unsigned index = 0;
        if (!StringUtils::to(parts[1], index)) {
            VRN_LOG(Warning, "Varnel: ignoring command-line argument \"%s\": not a level index", argv[i]);
            continue;
        }
        if (Singleton<GameStateManager>::instance()->loadLevel(index))
            loaded = true;
    }
    return loaded;
}

void Varnel::startClocks()
{
    double now = System::getTime();
    m_lastFrameTime = now;
    m_startTime = now;
    m_timeOffset = now;
    m_realTime = 0;
    m_timeScaleFactor = NO_FACTOR;
}

unsigned Varnel::updateFps(float duration)
{
    m_frameDurationSum -= m_frameDurations[m_frameDurationIndex];
    m_frameDurations[m_frameDurationIndex] = duration;
    m_frameDurationSum += duration;
    m_fps = static_cast<float>(FPS_BUFFER_SIZE) / m_frameDurationSum;
    m_frameDurationIndex = (m_frameDurationIndex + 1) % FPS_BUFFER_SIZE;
    return m_frameDurationIndex;
}

void Varnel::runTick()
{
    ++m_tickCount;
    ComponentManager* components = Singleton<ComponentManager>::instance();
    components->updateComponents(STAGE_1);
    components->updateComponents(STAGE_2);
    components->updateComponents(STAGE_4);
    Singleton<Box2dManager>::instance()->update(PHYSICS_STEP);
    components->updateComponents(STAGE_8);
}

void Varnel::update()
{
    double scale = m_paused ? 0.0 : static_cast<double>(m_timeScale);
    if (m_timeScaleFactor != NO_FACTOR) {
        scale *= m_timeScaleFactor;
        m_timeScaleFactor = NO_FACTOR;
    }

    double now = System::getTime();
    double duration = std::max(0.0, now - m_lastFrameTime);
    updateFps(static_cast<float>(duration));

    double step = scale * duration;
    m_frameTime = step < MAX_DT ? static_cast<double>(static_cast<float>(step))
                                : static_cast<double>(static_cast<float>(MAX_DT));

    m_lastFrameTime = now;
    m_timeOffset += duration * (1.0 - scale);
    m_realTime = now - m_startTime;
    m_gameTime = now - m_timeOffset;

    m_tickAccumulator += m_frameTime;
    auto ticks = static_cast<uint32_t>(std::floor(std::max(m_tickAccumulator, 0.0) / TICK_DURATION));
    for (uint32_t i = 0; i < ticks; ++i)
        runTick();
    m_tickAccumulator -= static_cast<float>(ticks) * TICK_DURATION;
    m_tickAlpha = m_tickAccumulator / TICK_DURATION;

    Singleton<InputManager>::instance()->update();
    if (!m_running)
        return;

    ComponentManager* components = Singleton<ComponentManager>::instance();
    RenderManager* render = Singleton<RenderManager>::instance();
    render->lock();
    components->updateComponents(STAGE_16);
    components->updateComponents(STAGE_32);
    components->updateComponents(STAGE_64);
    render->predraw();
    components->updateComponents(STAGE_128);
    components->updateComponents(STAGE_256);
    Singleton<NodeManager>::instance()->update();
    components->updateComponents(STAGE_512);
    render->unlock();

    Singleton<TaskManager>::instance()->update();
    Singleton<ActionManager>::instance()->update();
    Singleton<GameStateManager>::instance()->update();

    RenderContext* context = Singleton<RenderContext>::instance();
    context->preDraw();
    render->draw();
    Singleton<Box2dManager>::instance()->drawDebug();
    Singleton<SoundManager>::instance()->update();
    Singleton<MusicManager>::instance()->update();
    context->postDraw();
}

void Varnel::shutdown()
{
    Singleton<GameStateManager>::instance()->shutdown();
    Singleton<SceneManager>::instance()->shutdown();
    Singleton<ComponentManager>::instance()->shutdown();
    Singleton<RenderManager>::instance()->shutdown();
    Singleton<FontManager>::instance()->shutdown();
    Singleton<TextureManager>::instance()->shutdown();
    Singleton<ShaderManager>::instance()->shutdown();
    Singleton<MaterialManager>::instance()->shutdown();
    Singleton<AnimationManager>::instance()->shutdown();
    Singleton<ForceGridResourceManager>::instance()->shutdown();
    Singleton<RenderContext>::instance()->shutdown();
    GLDevice::install(nullptr);
    Singleton<InputManager>::instance()->shutdown();
    Singleton<Box2dManager>::instance()->shutdown();
    Singleton<TaskManager>::instance()->shutdown();
    Singleton<ActionManager>::instance()->shutdown();
    Singleton<PropertyManager>::instance()->shutdown();
    Singleton<PropertyReferenceManager>::instance()->shutdown();
    Singleton<ConfigurationManager>::instance()->shutdown();
    Singleton<SoundManager>::instance()->shutdown();
    Profiler::instance().shutdown();
    Initializer::Terminate();
    logger.stop();
    ClearFixedSymbols();
}

void Varnel::quit()
{
    m_running = false;
}

void Varnel::setPaused(bool paused)
{
    m_paused = paused;
    Singleton<EventManager>::instance()->emitEvent("onPauseToggled", &m_paused);
}

void Varnel::setTimeScale(float scale)
{
    m_timeScale = std::max(0.0f, scale);
}

void Varnel::setTimeScaleFactor(float factor)
{
    m_timeScaleFactor = std::min(m_timeScaleFactor, factor);
}

} // namespace VRN
