// A frame of particles: 70 emitters on screen with about 290 live particles
// each (20 000 in all), each with a movement affector, drawn as quads, a
// fifth of them as ribbons and a fifth as triangles. One 60 fps frame is
// five simulation ticks (stage 8), the view test (stage 16), the affectors
// (stages 32 and 64) and the filing of the renderers (stage 512); its CPU
// time and heap allocations are reported (0 expected in the steady state).
// The render manager's upload and draw, which empty the buckets, run with
// the timer paused. Needs a window for the OpenGL context: without a display
// the benchmark is skipped.
//
// BM_ParticleFrameWithLooks is the same frame with a realistic mix of
// affectors: every emitter fades in and out under a life envelope, a fifth
// steps through texture frames, and a tenth rides the wind of a force grid
// over the view (mover, scaler and pusher).
#include "components/box2d/ForceGrid.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/system/System.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

using namespace VRN;

constexpr unsigned EmitterCount = 70;

NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
RenderManager* render() { return Singleton<RenderManager>::instance(); }
ComponentManager* components() { return Singleton<ComponentManager>::instance(); }

class Scene {
public:
    explicit Scene(bool looks = false)
    {
        if (BenchSupport::bootRegistries()) {
            Singleton<ConfigurationManager>::instance()->init();
            Singleton<TaskManager>::instance()->init(64);
        }
        Singleton<TextureManager>::instance()->init();
        components()->recreatePools();
        nodes()->initScene(256);
        nodes()->setSceneState(0);

        const std::string global = System::globalResourcePath();
        loadShader("texturedVertexColorShader", global + "shaders/texturedVertexColor");
        loadShader("vertexColorShader", global + "shaders/vertexColor");
        loadMaterial("particles", "texturedVertexColorShader");
        loadMaterial("defaultEditorMaterial", "vertexColorShader");
        Texture::Def puff;
        puff.width = 32;
        puff.height = 32;
        puff.numChannels = 4;
        puff.cols = 2;
        puff.rows = 2;
        Singleton<TextureManager>::instance()->load(FixedSymbolize("puff"), &puff);

        m_camera = new Camera2D("camera1");
        m_camera->init();
        m_camera->setSize(glm::vec2(200.0f, 120.0f));
        render()->registerCamera(m_camera);
        render()->useDirectorsCam(false);

        // The wind over the camera's view, a steady breeze up and to the right.
        ForceGrid* grid = nullptr;
        if (looks) {
            TiXmlDocument document;
            document.Parse(R"(<node name="forceGrid" layer="main"><ForceGrid cellSize="6"/></node>)");
            Node* node = nodes()->createFromXml(document.RootElement(), "level");
            grid = node ? node->getComponent<ForceGrid>() : nullptr;
            if (grid)
                for (uint32_t row = 0; row < grid->rows(); ++row)
                    for (uint32_t column = 0; column < grid->columns(); ++column)
                        grid->setForceAt(grid->pointPosition(column, row), glm::vec2(0.4f, 0.6f), staticForce);
        }

        // 290 per second living 1 s: about 290 alive, quota 291.
        for (unsigned i = 0; i < EmitterCount; ++i) {
            const char* renderer = i % 5 == 0 ? "<RibbonParticleRenderer texture=\"puff\"/>"
                : i % 5 == 1                  ? "<TriangleParticleRenderer material=\"defaultEditorMaterial\" rotate=\"true\"/>"
                                              : "<ParticleRenderer texture=\"puff\" rotate=\"true\"/>";
            const std::string position
                = std::to_string(-80.0f + 16.0f * static_cast<float>(i % 10)) + " "
                + std::to_string(-45.0f + 15.0f * static_cast<float>(i / 10));
            std::string affectors;
            if (looks) {
                affectors = "<FadeInOutAffector fadeInDuration=\"0.2\" fadeOutDuration=\"0.4\"/>"
                            "<ColorEnvelopeAffector2 startColor=\"1 1 0.6 0\" attackColor=\"1 0.8 0.2 1\""
                            " targetColor=\"0.9 0.3 0.1 0.8\" endColor=\"0.4 0.4 0.4 0\""
                            " adsrIntervals=\"0.1 0.3 0.3 0.3\"/>";
                if (i % 5 == 2)
                    affectors += "<AnimationAffector fps=\"8\" numFrames=\"4\"/>";
                if (i % 10 == 3)
                    affectors += "<ForceGridMover killThreshold=\"0\"/><ForceGridScaler/>"
                                 "<ForceGridPusher forceFactor=\"2\"/>";
            }
            const std::string xml = "<node layer=\"main\" position=\"" + position
                + "\"><ParticleSystem shape=\"Circle\" size=\"6 6\" emissionRate=\"290\" lifetime=\"1\""
                  " speed=\"3\" angleRange=\"180\" angularVelocity=\"90\" force=\"0 2\" keepOrder=\"true\""
                  " scale=\"0.5 0.5\"/><MovementAffector/>"
                + affectors + renderer + "</node>";
            TiXmlDocument document;
            document.Parse(xml.c_str());
            if (Node* node = nodes()->createFromXml(document.RootElement(), "level"))
                node->callInit(nullptr, INIT_LEVEL_LOADED);
        }
        if (grid && grid->owner)
            grid->owner->callInit(nullptr, INIT_LEVEL_LOADED);
        nodes()->update();
        components()->getComponents(m_systems, ParticleSystem::_info.id);
    }

    ~Scene()
    {
        nodes()->deleteAll();
        nodes()->initScene(0);
        components()->recreatePools();
        render()->shutdown();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<ShaderManager>::instance()->unloadAll();
        Singleton<TextureManager>::instance()->shutdown();
    }

    // The particle work of one frame.
    void simulate()
    {
        for (int tick = 0; tick < 5; ++tick)
            components()->updateComponents(UPDATE_8);
        for (uint32_t stage : {UPDATE_16, UPDATE_32, UPDATE_64})
            components()->updateComponents(stage);
        render()->lock();
        nodes()->update();
        components()->updateComponents(UPDATE_512);
        render()->unlock();
    }

    void draw()
    {
        render()->draw();
        glFinish();
    }

    uint32_t liveParticles() const
    {
        uint32_t live = 0;
        for (const Component* c : m_systems)
            live += static_cast<const ParticleSystem*>(c)->particleCount();
        return live;
    }

private:
    static void loadShader(const char* name, const std::string& stem)
    {
        Shader::Def def;
        def.vertexPath = FixedSymbolize((stem + ".vsh").c_str());
        def.fragmentPath = FixedSymbolize((stem + ".fsh").c_str());
        Singleton<ShaderManager>::instance()->load(FixedSymbolize(name), &def);
    }
    static void loadMaterial(const char* name, const char* shader)
    {
        Material::Def def;
        def.shader = FixedSymbolize(shader);
        Singleton<MaterialManager>::instance()->load(FixedSymbolize(name), &def);
    }

    std::vector<Component*> m_systems;
    Camera2D* m_camera = nullptr;
};

void runFrames(benchmark::State& state, bool looks)
{
    BenchSupport::bootRegistries();
    if (!BenchSupport::openWindow()) {
        state.SkipWithError("no display: the particle benchmark needs an OpenGL window (run under Xvfb)");
        return;
    }
    Scene scene(looks);
    // Two seconds of frames: every emitter at its steady count.
    for (int frame = 0; frame < 120; ++frame) {
        scene.simulate();
        scene.draw();
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = BenchSupport::allocationCount();
        scene.simulate();
        allocations += BenchSupport::allocationCount() - before;
        state.PauseTiming();
        scene.draw();
        state.ResumeTiming();
    }
    state.counters["allocsPerFrame"]
        = state.iterations() ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
    state.counters["particles"] = scene.liveParticles();
    if (scene.liveParticles() < 19000)
        state.SkipWithError("fewer live particles than the scene should hold: see the counter");
}

void BM_ParticleFrame(benchmark::State& state) { runFrames(state, false); }
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

void BM_ParticleFrameWithLooks(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_ParticleFrameWithLooks)->Unit(benchmark::kMillisecond);

} // namespace
