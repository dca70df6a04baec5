/*
 * Drives the engine. Constructing a Varnel installs it as the game clock and as the engine the
 * input sink checks for running frames. run() calls init, then update while m_running holds, then
 * shutdown. init builds the registries, rebuilds the manager table with the game's additions and
 * runs each init, the engine's first and then the game's. Each update turns elapsed real time,
 * scaled and capped at MAX_DT, into whole fixed ticks through an accumulator, then runs the frame
 * slots, the render-locked frame stages and the draw.
 */
#include "Varnel.h"

#include "core/Profiler.h"

#include "EngineManagers.h"
#include "EngineTypes.h"
#include "VarnelGame.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "componentsystem/ComponentManager.h"
#include "components/box2d/Box2dManager.h"
#include "core/EventManager.h"
#include "core/Initializer.h"
#include "core/NodeManager.h"
#include "core/SceneEvents.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TypeList.h"
#include "core/actions/ActionManager.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "input/WindowInput.h"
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
// Marks that no factor was requested this frame; because setTimeScaleFactor keeps the minimum,
// starting from the largest float lets any requested factor win.
constexpr float NO_FACTOR = std::numeric_limits<float>::max();
constexpr float PHYSICS_STEP = static_cast<float>(Varnel::TICK_DURATION);

// The engine whose frames the window's event pump waits on.
const Varnel* pumpingEngine = nullptr;

// False once no engine is registered or the registered one has stopped running, so the pump stops
// waiting on frames.
bool framesRunning() { return pumpingEngine && pumpingEngine->isRunning(); }

} // namespace

Varnel::Varnel()
    : m_timeScaleFactor(NO_FACTOR)
{
    GameClock::install(this);
    pumpingEngine = this;
    InputEventsSink::setRunningCheck(&framesRunning);
}

Varnel::~Varnel()
{
    // Uninstalls only when still the installed clock, so destroying an older engine cannot undo a
    // newer engine's install.
    if (GameClock::get() == this)
        GameClock::install(nullptr);
    if (pumpingEngine == this) {
        pumpingEngine = nullptr;
        InputEventsSink::setRunningCheck(nullptr);
    }
}

int Varnel::run(VarnelGame* game, int argc, char** argv)
{
    m_argc = argc;
    m_argv = argv;
    // A null game keeps whatever setGame stored.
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
        .readWrite<&Varnel::timeScale, &Varnel::setTimeScale>(PropertyType::f32, "timeScale", 1.0f, "step=0.005 min=0 atLeast=0")
        .readOnly<&Varnel::currentTime>(PropertyType::f32, "currentTime", "")
        .readOnly<&Varnel::fps>(PropertyType::f32, "FPS", "precision=1 ");
    // The window's size, with or without a window, so configuration can bind
    // it. Typed as two floats, as data names it; the values are whole pixels.
    if (!PropertyManager::instance()->get("RenderContext", "dimensions"))
        PropertyTable<RenderContext>("RenderContext")
            .readOnly<&RenderContext::dimensions>(PropertyType::V2f, "dimensions", "");
}

void Varnel::initRegistries(VarnelGame* game)
{
    Symbols::createSymbolDatabase();
    PropertyManager::initTypes();
    registerProperties();
    TypeList types;
    engineTypes(types);
    if (game)
        game->registerTypes(types);
    types.queue();
    Initializer::Initialize();
    installLevelSteps();
    // Cameras place the sound listener; the sound manager lies beside the
    // graphics, not below it.
    Camera2D::setListenerSink([](const glm::vec2& position, const glm::vec2& velocity) {
        Singleton<SoundManager>::instance()->setListenerPosition(position, velocity, 0);
    });
}

void Varnel::init()
{
    // First, so that a signal arriving while the managers start (opening the
    // sound device can take seconds) is recorded and ends the first frame
    // cleanly instead of killing the process.
    QuitRequest::install();
    initRegistries(m_game);
    // Rebuilt before addManagers, since addManager refuses a taken name and a second init would
    // otherwise refuse every game manager.
    resetManagerTable();
    if (m_game) {
        m_game->addManagers();
        Singleton<RenderContext>::instance()->setTitle(m_game->name());
    }
    for (const EngineManager& manager : engineManagers()) {
        if (manager.init)
            manager.init(*this);
    }
    if (m_game)
        m_game->init();
    Singleton<InputManager>::instance()->checkGamepads();
    InputEvents::OnCloseWindow.connectMethod<Varnel, &Varnel::quit>(this);
    InputEvents::OnQuit.connectMethod<Varnel, &Varnel::quit>(this);

    // When no "level=N" argument loaded a level, the game-state machine starts in "startup".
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
        // "level=3" splits into "level" and "3"; arguments with any other key, or without '=', are
        // skipped.
        if (parts.size() < 2 || parts[0] != "level")
            continue;
        unsigned index = 0;
        if (!StringUtils::to(parts[1], index)) {
            VRN_LOG(Warning, "Varnel: ignoring command-line argument \"%s\": not a level index", argv[i]);
            continue;
        }
        // Every valid index is loaded in argument order; the result is true if any load succeeded.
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
    // With the offset at now, game time reads 0 at start-up and afterwards lags real time by the
    // time lost to pausing and scaling.
    m_timeOffset = now;
    m_realTime = 0;
    m_timeScaleFactor = NO_FACTOR;
}

unsigned Varnel::updateFps(float duration)
{
    // Ring of the last 60 durations: the oldest is taken out of the sum before the new one goes
    // in, so fps = 60 / sum; sixty frames of 1/60 s give a sum of 1 and 60 FPS. The return value
    // is the next slot, 0 when the ring has just wrapped.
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
    runTickStages();
}

void Varnel::runTickStages()
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    components->updateComponents(UPDATE_1);
    components->updateComponents(UPDATE_2);
    components->updateComponents(UPDATE_4);
    // The physics manager's tick step; its frame step draws its debug view.
    Singleton<Box2dManager>::instance()->update(PHYSICS_STEP);
    components->updateComponents(UPDATE_AFTER_PHYSICS);
}

void Varnel::update()
{
    double scale = m_paused ? 0.0 : static_cast<double>(m_timeScale);
    // The factor scales one frame only and is then cleared.
    if (m_timeScaleFactor != NO_FACTOR) {
        scale *= m_timeScaleFactor;
        m_timeScaleFactor = NO_FACTOR;
    }

    double now = System::getTime();
    // Clamped at 0 so a clock that steps backwards yields no negative time.
    double duration = std::max(0.0, now - m_lastFrameTime);
    updateFps(static_cast<float>(duration));

    double step = scale * duration;
    // Capped at MAX_DT: a 0.2 s hitch at scale 1 advances 0.05 s, which at the class comment's 300
    // Hz is 15 ticks, not 60.
    m_frameTime = step < MAX_DT ? static_cast<double>(static_cast<float>(step))
                                : static_cast<double>(static_cast<float>(MAX_DT));

    m_lastFrameTime = now;
    // The offset absorbs the unscaled share of the duration: at scale 0.5 over 0.02 s it grows by
    // 0.01, so game time advances 0.01 s. Game time is not capped by MAX_DT.
    m_timeOffset += duration * (1.0 - scale);
    m_realTime = now - m_startTime;
    m_gameTime = now - m_timeOffset;

    m_tickAccumulator += m_frameTime;
    // Whole ticks only; the remainder stays in the accumulator and tickAlpha, in [0, 1), is the
    // fraction of a tick left for interpolation. Ticks skipped for a pending quit are still taken
    // from the accumulator.
    auto ticks = static_cast<uint32_t>(std::floor(std::max(m_tickAccumulator, 0.0) / TICK_DURATION));
    for (uint32_t i = 0; i < ticks && !QuitRequest::pending(); ++i)
        runTick();
    m_tickAccumulator -= static_cast<float>(ticks) * TICK_DURATION;
    m_tickAlpha = m_tickAccumulator / TICK_DURATION;

    runFrameSlot(FrameSlot::Input);
    // The input slot's window events can call quit through OnCloseWindow or OnQuit; the rest of
    // that frame is then skipped.
    if (!m_running)
        return;

    runFrameStages();

    runFrameSlot(FrameSlot::AfterStages);

    RenderContext* context = Singleton<RenderContext>::instance();
    context->preDraw();
    runFrameSlot(FrameSlot::Draw);
    runFrameSlot(FrameSlot::AfterDraw);
    context->postDraw();
}

void Varnel::runFrameStages()
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    RenderManager* render = Singleton<RenderManager>::instance();
    // Stages 16 to 512 and the filing slot all run inside this lock.
    render->lock();
    components->updateComponents(UPDATE_16);
    components->updateComponents(UPDATE_32);
    components->updateComponents(UPDATE_64);
    render->predraw();
    components->updateComponents(UPDATE_128);
    components->updateComponents(UPDATE_256);
    Singleton<NodeManager>::instance()->update();
    components->updateComponents(UPDATE_RENDER);
    // Filed with the renderers' faces, so the debug view is drawn in the
    // frame whose physics state it shows.
    runFrameSlot(FrameSlot::Filing);
    render->unlock();
}

void Varnel::shutdown()
{
    // Only entries with a shutdown are listed; the order puts the game's managers after the scene
    // manager and before the component manager.
    for (const EngineManager* manager : engineShutdownOrder())
        manager->shutdown();
}

void Varnel::quit()
{
    m_running = false;
}

void Varnel::setPaused(bool paused)
{
    m_paused = paused;
    // Listeners get a pointer to the flag itself, already holding the new value.
    Singleton<EventManager>::instance()->emitEvent(SceneEvents::pauseToggled, &m_paused);
}

void Varnel::setTimeScale(float scale)
{
    // Negative scales become 0, the same as a pause.
    m_timeScale = std::max(0.0f, scale);
}

void Varnel::setTimeScaleFactor(float factor)
{
    // Several requests in one frame keep the smallest: 0.5 then 0.2 gives 0.2 for the next update
    // only.
    m_timeScaleFactor = std::min(m_timeScaleFactor, factor);
}

} // namespace VRN
