// A frame of 10 000 sprites: the node hand-over, every sprite's camera test
// and filing (update stage 512), the render manager's upload and one
// camera's draw, finished by the driver. Once with every sprite sharing one
// material on one layer, once spread over 8 materials (each with its own
// texture) and 4 layers. Counters per frame: faces drawn (one draw call
// each), groups (distinct layer and state runs), groups that needed a GL
// state change, and the state changes themselves. BM_SpriteFrameVsBare
// times the frame against the bare per-face loop (support/BareLoop.h), also
// over a backdrop sprite covering the view. Needs a window for the OpenGL
// context: without a display the benchmarks are skipped.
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
#include "support/BareLoop.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace VRN;

constexpr unsigned DefaultSpriteCount = 10000;
constexpr glm::vec2 SpriteSize(4.0f, 4.0f);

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
// parallax, inside the camera's view; with a backdrop, under them on layer
// "back" one more sprite of material "m0", larger than the view.
class Scene {
public:
    Scene(unsigned materialCount, unsigned layerCount, unsigned spriteCount = DefaultSpriteCount,
          bool backdrop = false)
        : m_materialCount(materialCount)
        , m_layerCount(layerCount)
    {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        components->recreatePools();
        components->recreatePool(SpriteRenderer::_info.id, spriteCount + 1);
        nodes()->initScene(spriteCount + 16);
        nodes()->setSceneState(0);

        const std::string folder = std::string(System::globalResourcePath()) + "shaders/";
        Shader::Def shaderDef;
        shaderDef.vertexPath = FixedSymbolize((folder + "textured.vsh").c_str());
        shaderDef.fragmentPath = FixedSymbolize((folder + "textured.fsh").c_str());
        m_shader = Singleton<ShaderManager>::instance()->load(FixedSymbolize("texturedShader"), &shaderDef);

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
        if (backdrop) {
            Node* node = nodes()->create(nullptr, "level");
            node->setLayer(Layer::back);
            m_backdrop = static_cast<SpriteRenderer*>(node->addComponent(SpriteRenderer::_info.id, nullptr));
            m_backdrop->setSize(1.5f * m_camera->size());
            m_backdrop->setMaterial(FixedSymbolize(materialName(0).c_str()));
            m_backdrop->setTexture(m_textures[0].get());
        }
        for (unsigned i = 0; i < spriteCount; ++i) {
            Node* node = nodes()->create(nullptr, "level");
            node->setLayer(layers[i % layerCount]);
            node->setPosition(glm::vec2(x(random), y(random)));
            auto* sprite = static_cast<SpriteRenderer*>(node->addComponent(SpriteRenderer::_info.id, nullptr));
            const unsigned material = (i / layerCount) % materialCount;
            sprite->setSize(SpriteSize);
            sprite->setMaterial(FixedSymbolize(materialName(material).c_str()));
            sprite->setTexture(m_textures[material].get());
            m_sprites.push_back(sprite);
        }
        nodes()->update();
    }

    ~Scene()
    {
        m_backdrop = nullptr;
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
        if (m_backdrop)
            m_backdrop->update(UPDATE_512);
        for (SpriteRenderer* sprite : m_sprites)
            sprite->update(UPDATE_512);
        render()->unlock();
        render()->draw();
        glFinish();
    }

    Renderer& renderer() { return *m_camera->renderer(); }
    const Camera2D& camera() const { return *m_camera; }
    const Shader* shader() const { return m_shader; }
    const std::vector<SpriteRenderer*>& sprites() const { return m_sprites; }
    const SpriteRenderer* backdrop() const { return m_backdrop; }
    uint32_t textureName(unsigned material) const { return m_textures[material]->glTexture; }
    unsigned materialOf(unsigned sprite) const { return (sprite / m_layerCount) % m_materialCount; }
    unsigned layerOf(unsigned sprite) const { return sprite % m_layerCount; }

private:
    static NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
    static RenderManager* render() { return Singleton<RenderManager>::instance(); }

    std::vector<std::unique_ptr<Texture>> m_textures;
    std::vector<SpriteRenderer*> m_sprites;
    SpriteRenderer* m_backdrop = nullptr;
    Camera2D* m_camera = nullptr;
    const Shader* m_shader = nullptr;
    unsigned m_materialCount;
    unsigned m_layerCount;
};

// The scene's quads for the bare loop, in the engine's drawing order: the
// backdrop, then the sprites by layer, then by material.
std::vector<BenchSupport::BareQuad> bareQuads(const Scene& scene)
{
    std::vector<BenchSupport::BareQuad> quads;
    if (const SpriteRenderer* backdrop = scene.backdrop())
        quads.push_back({backdrop->owner->position(), backdrop->size(), scene.textureName(0)});
    const auto& sprites = scene.sprites();
    std::vector<unsigned> order(sprites.size());
    for (unsigned i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        if (scene.layerOf(a) != scene.layerOf(b))
            return scene.layerOf(a) < scene.layerOf(b);
        return scene.materialOf(a) < scene.materialOf(b);
    });
    for (unsigned i : order)
        quads.push_back({sprites[i]->owner->position(), SpriteSize, scene.textureName(scene.materialOf(i))});
    return quads;
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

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
    if (stats.groups != materials * layers || stats.drawCalls != DefaultSpriteCount)
        state.SkipWithError("unexpected runs or draws: see the counters");
}
BENCHMARK(BM_SpriteFrame)
    ->Args({1, 1})
    ->Args({8, 4})
    ->ArgNames({"materials", "layers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The engine's sprite frame against the bare per-face loop, in one run:
// blocks of frames taken in turn (each side first in every other block), so
// a busy machine slows both alike.
void BM_SpriteFrameVsBare(benchmark::State& state)
{
    bootRegistries();
    if (!openWindow()) {
        state.SkipWithError("no display: the render benchmarks need an OpenGL window (run under Xvfb)");
        return;
    }
    const auto sprites = static_cast<unsigned>(state.range(0));
    const auto materials = static_cast<unsigned>(state.range(1));
    const auto layers = static_cast<unsigned>(state.range(2));
    Scene scene(materials, layers, sprites, state.range(3) != 0);
    const BenchSupport::BareLoop bare(bareQuads(scene));
    const auto bareFrame = [&] {
        bare.draw(scene.camera(), *scene.shader());
        glFinish();
    };
    scene.frame();
    bareFrame();

    constexpr int Block = 10;
    double engineWall = 0.0, bareWall = 0.0, engineMain = 0.0, bareMain = 0.0;
    uint64_t frames = 0;
    bool engineFirst = true;
    const auto timeBlock = [](auto&& draw, double& wall, double& main) {
        const double mainBefore = threadCpuMilliseconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        for (int i = 0; i < Block; ++i)
            draw();
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
        main += threadCpuMilliseconds() - mainBefore;
    };
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == engineFirst)
                timeBlock([&] { scene.frame(); }, engineWall, engineMain);
            else
                timeBlock(bareFrame, bareWall, bareMain);
        }
        engineFirst = !engineFirst;
        frames += Block;
    }
    const double n = static_cast<double>(frames);
    state.counters["engine_ms"] = engineWall / n;
    state.counters["bare_ms"] = bareWall / n;
    state.counters["ratio"] = bareWall > 0.0 ? engineWall / bareWall : 0.0;
    state.counters["engine_main_ms"] = engineMain / n;
    state.counters["bare_main_ms"] = bareMain / n;
    state.counters["ratio_main"] = bareMain > 0.0 ? engineMain / bareMain : 0.0;
}
BENCHMARK(BM_SpriteFrameVsBare)
    ->Args({2048, 1, 1, 0})
    ->Args({2048, 1, 1, 1})
    ->Args({10000, 8, 4, 0})
    ->ArgNames({"sprites", "materials", "layers", "backdrop"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseRealTime();

} // namespace
