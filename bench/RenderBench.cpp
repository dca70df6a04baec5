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
// parallax, inside the camera's view.
class Scene {
public:
    Scene(unsigned materialCount, unsigned layerCount, unsigned spriteCount = DefaultSpriteCount)
        : m_materialCount(materialCount)
        , m_layerCount(layerCount)
    {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        components->recreatePools();
        components->recreatePool(SpriteRenderer::_info.id, spriteCount);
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
    const Camera2D& camera() const { return *m_camera; }
    const Shader* shader() const { return m_shader; }
    const std::vector<SpriteRenderer*>& sprites() const { return m_sprites; }
    uint32_t textureName(unsigned material) const { return m_textures[material]->glTexture; }
    unsigned materialOf(unsigned sprite) const { return (sprite / m_layerCount) % m_materialCount; }
    unsigned layerOf(unsigned sprite) const { return sprite % m_layerCount; }

private:
    static NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
    static RenderManager* render() { return Singleton<RenderManager>::instance(); }

    std::vector<std::unique_ptr<Texture>> m_textures;
    std::vector<SpriteRenderer*> m_sprites;
    Camera2D* m_camera = nullptr;
    const Shader* m_shader = nullptr;
    unsigned m_materialCount;
    unsigned m_layerCount;
};

// The floor under the engine's sprite frame: the scene's sprites drawn by
// plain OpenGL calls in the engine's drawing order (by layer, then by
// material), one draw per face with its model matrix and blend colour, from a
// vertex buffer filled once. Same program, textures and window.
class BareLoop {
public:
    explicit BareLoop(const Scene& scene)
        : m_scene(scene)
    {
        const auto& sprites = scene.sprites();
        std::vector<unsigned> order(sprites.size());
        for (unsigned i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
            if (scene.layerOf(a) != scene.layerOf(b))
                return scene.layerOf(a) < scene.layerOf(b);
            return scene.materialOf(a) < scene.materialOf(b);
        });
        std::vector<float> vertices;
        vertices.reserve(sprites.size() * 16);
        for (unsigned i : order) {
            const glm::vec2 half = 0.5f * SpriteSize;
            const float quad[16] = {-half.x, -half.y, 0.0f, 1.0f, -half.x, half.y, 0.0f, 0.0f,
                                    half.x,  -half.y, 1.0f, 1.0f, half.x,  half.y, 1.0f, 0.0f};
            vertices.insert(vertices.end(), quad, quad + 16);
            Face face;
            face.model = glm::mat4(1.0f);
            face.model[3] = glm::vec4(sprites[i]->owner->position(), 0.0f, 1.0f);
            face.texture = scene.textureName(scene.materialOf(i));
            m_faces.push_back(face);
        }
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    ~BareLoop() { glDeleteBuffers(1, &m_buffer); }

    void frame()
    {
        const Camera2D& camera = m_scene.camera();
        const Shader& shader = *m_scene.shader();
        const glm::ivec4& viewport = camera.viewport();
        glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(shader.program);
        glUniformMatrix4fv(shader.projectionMatrixUniform, 1, GL_FALSE, &camera.projection()[0][0]);
        glUniformMatrix4fv(shader.viewMatrixUniform, 1, GL_FALSE, &camera.view()[0][0]);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        glEnable(GL_TEXTURE_2D);
        GLuint bound = 0;
        const glm::vec4 white(1.0f);
        GLint first = 0;
        for (const Face& face : m_faces) {
            if (face.texture != bound) {
                glBindTexture(GL_TEXTURE_2D, face.texture);
                bound = face.texture;
            }
            glUniformMatrix4fv(shader.modelMatrixUniform, 1, GL_FALSE, &face.model[0][0]);
            glUniform4fv(shader.blendColorUniform, 1, &white[0]);
            glDrawArrays(GL_TRIANGLE_STRIP, first, 4);
            first += 4;
        }
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glFinish();
    }

private:
    struct Face {
        glm::mat4 model;
        GLuint texture = 0;
    };
    const Scene& m_scene;
    std::vector<Face> m_faces;
    GLuint m_buffer = 0;
};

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
    Scene scene(materials, layers, sprites);
    BareLoop bare(scene);
    scene.frame();
    bare.frame();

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
                timeBlock([&] { bare.frame(); }, bareWall, bareMain);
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
    ->Args({2048, 1, 1})
    ->Args({10000, 8, 4})
    ->ArgNames({"sprites", "materials", "layers"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseRealTime();

} // namespace
