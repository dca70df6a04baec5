// A frame of 10 000 sprites: the node hand-over, every sprite's camera test
// and filing (update stage 512), the render manager's upload and one
// camera's draw, finished by the driver. Once with every sprite sharing one
// material on one layer, once spread over 8 materials (each with its own
// texture) and 4 layers. Counters per frame: faces drawn (one draw call
// each), groups (distinct layer and state runs), groups that needed a GL
// state change, and the state changes themselves. Needs a window for the
// OpenGL context: without a display the benchmarks are skipped.
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "core/Layer.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/Renderer.h"
#include "graphics/ShaderManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/OpenGL/RenderTarget.h"
#include "platform/system/System.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace VRN;

constexpr unsigned SpriteCount = 10000;

using BenchSupport::AllocationsPerIteration;
using BenchSupport::openWindow;

void bootRegistries()
{
    if (!BenchSupport::bootRegistries())
        return;
    Singleton<TextureManager>::instance()->init();
    Singleton<ConfigurationManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(64);
}

std::string materialName(unsigned i)
{
    // Appended, not concatenated: GCC 12 warns falsely about "m" + string.
    std::string name("m");
    name.append(std::to_string(i));
    return name;
}

// The scene: materials "m0".."m<materials-1>" over one shader, each with a
// 16 x 16 texture of its own; the sprites on `layers` world layers without
// parallax, inside the camera's view.
class Scene {
public:
    Scene(unsigned materialCount, unsigned layerCount)
    {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        components->recreatePools();
        components->recreatePool(SpriteRenderer::_info.id, SpriteCount);
        nodes()->initScene(SpriteCount + 16);
        nodes()->setSceneState(0);

        const std::string folder = std::string(System::globalResourcePath()) + "shaders/";
        Shader::Def shaderDef;
        shaderDef.vertexPath = FixedSymbolize((folder + "textured.vsh").c_str());
        shaderDef.fragmentPath = FixedSymbolize((folder + "textured.fsh").c_str());
        Singleton<ShaderManager>::instance()->load(FixedSymbolize("texturedShader"), &shaderDef);

        std::vector<uint8_t> pixels(16 * 16 * 4, 200);
        for (unsigned i = 0; i < materialCount; ++i) {
            const std::string name = materialName(i);
            Material::Def materialDef;
            materialDef.shader = FixedSymbolize("texturedShader");
            Singleton<MaterialManager>::instance()->load(FixedSymbolize(name.c_str()), &materialDef);
            auto texture = std::make_unique<Texture>();
            texture->setPixels(16, 16, 4, pixels.data());
            texture->setGrid(1, 1);
            texture->upload();
            m_textures.push_back(std::move(texture));
        }

        m_camera = new Camera2D("camera1");
        m_camera->init();
        render()->registerCamera(m_camera);
        render()->useDirectorsCam(false);

        // The world layers without parallax, spread over the draw order.
        const Layer::Value layers[4] = {Layer::back01, Layer::main, Layer::front01, Layer::front};
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(-100.0f, 100.0f);
        std::uniform_real_distribution<float> y(-55.0f, 55.0f);
        for (unsigned i = 0; i < SpriteCount; ++i) {
            Node* node = nodes()->create(nullptr, "level");
            node->setLayer(layers[i % layerCount]);
            node->setPosition(glm::vec2(x(random), y(random)));
            auto* sprite = static_cast<SpriteRenderer*>(node->addComponent(SpriteRenderer::_info.id, nullptr));
            const unsigned material = (i / layerCount) % materialCount;
            sprite->setSize(glm::vec2(4.0f, 4.0f));
            sprite->setMaterial(FixedSymbolize(materialName(material).c_str()));
            sprite->setTexture(m_textures[material].get());
            m_sprites.push_back(sprite);
        }
        nodes()->update();
    }

    ~Scene()
    {
        m_sprites.clear();
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        render()->shutdown();
        m_textures.clear();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<ShaderManager>::instance()->unloadAll();
    }

    void frame()
    {
        render()->lock();
        nodes()->update();
        for (SpriteRenderer* sprite : m_sprites)
            sprite->update(UPDATE_512);
        render()->unlock();
        render()->draw();
        glFinish();
    }

    Renderer& renderer() { return *m_camera->renderer(); }

private:
    static NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
    static RenderManager* render() { return Singleton<RenderManager>::instance(); }

    std::vector<std::unique_ptr<Texture>> m_textures;
    std::vector<SpriteRenderer*> m_sprites;
    Camera2D* m_camera = nullptr;
};

void BM_SpriteFrame(benchmark::State& state)
{
    bootRegistries();
    if (!openWindow()) {
        state.SkipWithError("no display: the render benchmarks need an OpenGL window (run under Xvfb)");
        return;
    }
    const auto materials = static_cast<unsigned>(state.range(0));
    const auto layers = static_cast<unsigned>(state.range(1));
    Scene scene(materials, layers);
    scene.frame(); // first frame: buckets and groups are made

    Renderer::Stats stats;
    uint64_t frames = 0;
    const AllocationsPerIteration allocations;
    for (auto _ : state) {
        scene.renderer().resetStats();
        scene.frame();
        stats = scene.renderer().stats();
        ++frames;
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["runs"] = stats.groups;
    state.counters["stateRuns"] = stats.stateRuns;
    state.counters["stateChanges"] = stats.stateChanges();
    state.counters["programs"] = stats.programChanges;
    state.counters["textures"] = stats.textureBinds;
    state.counters["materials"] = stats.materialChanges;
    state.counters["buffers"] = stats.bufferBinds;
    if (stats.groups != materials * layers || stats.drawCalls != SpriteCount)
        state.SkipWithError("unexpected runs or draws: see the counters");
}
BENCHMARK(BM_SpriteFrame)
    ->Args({1, 1})
    ->Args({8, 4})
    ->ArgNames({"materials", "layers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
