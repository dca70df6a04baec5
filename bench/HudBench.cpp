// The head-up display's per-frame work: 200 time labels whose texts are
// rewritten every frame from their timers (the game clock moves a tenth of
// a second a frame), and 200 progress circles of 60 notches, each filing
// 360 vertices; stage 512 of both, the render manager's upload and one
// camera's draw, with the heap allocations per steady-state frame. A text
// of unchanged length reuses the label's glyph buffers. Needs a window for
// the OpenGL context: without a display the benchmark is skipped.
#include "components/logic/Timer.h"
#include "components/rendering/ProgressCircle.h"
#include "components/rendering/TimeLabel.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/GameClock.h"
#include "core/Layer.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/Renderer.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "platform/system/System.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <string>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::AllocationsPerIteration;

// 200 clocks and 200 rings, one of each per element; the steady-state check expects twice this
// number of draw calls.
constexpr unsigned ElementCount = 200;
// With i % Notches active, the circles cover every count from 0 to 59: three full cycles plus 20
// more.
constexpr uint32_t Notches = 60;

NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
RenderManager* render() { return Singleton<RenderManager>::instance(); }

// Game time moved by hand, a tenth of a second a frame.
class SteppedClock final : public GameClock {
public:
    // m_clock is Scene's first member, so it is installed before the scene body builds anything
    // and uninstalled only after the Scene destructor's body has deleted the nodes.
    SteppedClock() { GameClock::install(this); }
    ~SteppedClock() { GameClock::install(nullptr); }
    float currentTime() const override { return time; }
    // Fixed at 0.1 s to match the step frame() adds to time.
    double frameTime() const override { return 0.1; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    float time = 0.0f;
};

class Scene {
public:
    Scene()
    {
        // The configuration and task managers are initialised only when bootRegistries reports
        // true.
        if (BenchSupport::bootRegistries()) {
            Singleton<ConfigurationManager>::instance()->init();
            Singleton<TaskManager>::instance()->init(64);
        }
        Singleton<TextureManager>::instance()->init();
        Singleton<FontManager>::instance()->init();
        ComponentManager* components = Singleton<ComponentManager>::instance();
        components->recreatePools();
        // One spare slot over the 200 components of each type.
        for (unsigned id : {Timer::_info.id, TimeLabel::_info.id, ProgressCircle::_info.id})
            components->recreatePool(id, ElementCount + 1);
        // Two nodes per element (clock and ring) plus 16 spare.
        nodes()->initScene(2 * ElementCount + 16);
        nodes()->setSceneState(0);

        const std::string global = System::globalResourcePath();
        Shader::Def shaderDef;
        shaderDef.vertexPath = FixedSymbolize((global + "shaders/textured.vsh").c_str());
        shaderDef.fragmentPath = FixedSymbolize((global + "shaders/textured.fsh").c_str());
        Singleton<ShaderManager>::instance()->load(FixedSymbolize("texturedShader"), &shaderDef);
        Material::Def materialDef;
        materialDef.shader = FixedSymbolize("texturedShader");
        for (const char* material : {"font", "textured"})
            Singleton<MaterialManager>::instance()->load(FixedSymbolize(material), &materialDef);
        Texture::Def pageDef;
        pageDef.filename = FixedSymbolize((global + "fonts/defaultFont.png").c_str());
        Singleton<TextureManager>::instance()->load(FixedSymbolize("defaultFont"), &pageDef);
        Texture::Def notchDef;
        notchDef.filename = FixedSymbolize((global + "textures/defaultTexture.png").c_str());
        notchDef.cols = 2;
        Singleton<TextureManager>::instance()->load(FixedSymbolize("notch"), &notchDef);
        Font::Def fontDef;
        fontDef.filename = FixedSymbolize((global + "fonts/defaultFont.xml").c_str());
        Singleton<FontManager>::instance()->load(FixedSymbolize("defaultFont"), &fontDef);

        m_camera = new Camera2D("camera1");
        m_camera->init();
        render()->registerCamera(m_camera);
        // Turning off the director's camera leaves this camera to draw, and its renderer's stats
        // are read by the benchmark.
        render()->useDirectorsCam(false);

        for (unsigned i = 0; i < ElementCount; ++i) {
            // A grid of 20 per row at 10-unit spacing: element 0 sits at (-100, -50) and element
            // 199 at (90, 40).
            const glm::vec2 position(-100.0f + static_cast<float>(i % 20) * 10.0f,
                                     -50.0f + static_cast<float>(i / 20) * 10.0f);
            // A clock: a stopwatch timer (no events) and its label.
            Node* clock = nodes()->create(nullptr, "level");
            clock->setLayer(Layer::main);
            clock->setPosition(position);
            clock->setScale(glm::vec2(0.05f));
            auto* timer = static_cast<Timer*>(clock->addComponent(Timer::_info.id, nullptr));
            // Each timer gets its own duration, from 60 s up to 259 s.
            timer->setDuration(60.0f + static_cast<float>(i));
            timer->init(nullptr, INIT_DEF_APPLIED);
            auto* label = static_cast<TimeLabel*>(clock->addComponent(TimeLabel::_info.id, nullptr));
            label->setFont(FixedSymbolize("defaultFont"));
            label->init(nullptr, INIT_DEF_APPLIED);
            label->init(nullptr, INIT_TREE_BUILT);
            // Started only after the label has been initialised.
            timer->start();
            m_labels.push_back(label);

            Node* ring = nodes()->create(nullptr, "level");
            ring->setLayer(Layer::main);
            // Each ring sits 5 units to the right of its clock.
            ring->setPosition(position + glm::vec2(5.0f, 0.0f));
            auto* circle = static_cast<ProgressCircle*>(ring->addComponent(ProgressCircle::_info.id, nullptr));
            circle->setTexture(FixedSymbolize("notch"));
            circle->setSize(glm::vec2(2.0f));
            circle->init(nullptr, INIT_DEF_APPLIED);
            // The notch count is set after the circle's init.
            circle->setNotches(Notches);
            circle->setActiveNotches(i % Notches);
            m_circles.push_back(circle);
        }
        // A single node update before the first frame.
        nodes()->update();
    }

    ~Scene()
    {
        // The pointers are dropped before deleteAll destroys the components they point into.
        m_labels.clear();
        m_circles.clear();
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        render()->shutdown();
        Singleton<FontManager>::instance()->shutdown();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<ShaderManager>::instance()->unloadAll();
        Singleton<TextureManager>::instance()->shutdown();
    }

    void frame()
    {
        // Time advances before the label updates, so every label gets a new text each frame.
        m_clock.time += 0.1f;
        render()->lock();
        nodes()->update();
        for (TimeLabel* label : m_labels)
            label->update(UPDATE_512);
        for (ProgressCircle* circle : m_circles)
            circle->update(UPDATE_512);
        render()->unlock();
        render()->draw();
        // Waits for the GPU, so the wall-clock time (UseRealTime) includes the drawing as well as
        // the filing.
        glFinish();
    }

    Renderer& renderer() { return *m_camera->renderer(); }

private:
    SteppedClock m_clock;
    std::vector<TimeLabel*> m_labels;
    std::vector<ProgressCircle*> m_circles;
    Camera2D* m_camera = nullptr;
};

// A frame of 200 rewritten time labels and 200 circles of 60 notches:
// 400 faces; no heap allocation in the steady state.
void BM_HudFrame(benchmark::State& state)
{
    BenchSupport::bootRegistries();
    if (!BenchSupport::openWindow()) {
        state.SkipWithError("no display: the head-up display benchmark needs an OpenGL window (run under Xvfb)");
        return;
    }
    Scene scene;
    // Two frames before measuring, so the first frame's setup and any growth after it are left out
    // of the allocation count.
    scene.frame(); // first frame: buckets and groups are made
    scene.frame();
    const AllocationsPerIteration allocations;
    for (auto _ : state) {
        // Reset each iteration, so the stats read after the loop describe only the last frame,
        // which should show 400 draw calls.
        scene.renderer().resetStats();
        scene.frame();
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    state.counters["drawCalls"] = scene.renderer().stats().drawCalls;
    if (scene.renderer().stats().drawCalls != 2 * ElementCount)
        state.SkipWithError("not every label and circle was drawn: see drawCalls");
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
