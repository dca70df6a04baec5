// Colour and light in a window of the display's size (1920 x 1080 under the
// test Xvfb): a frame of a scene of 200 textured sprites drawn straight into
// the window ("postProcess" off), through the post-process pass with every
// colour-and-light stage neutral, and with all five stages active; and a
// frame of 500 moving-texture sprites, each with its own material clone,
// with the GL state changes they cost counted. Without a display the
// benchmarks are skipped.
#include "components/rendering/MovingTextureRenderer.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/rendering/shaders/ColorTemperature.h"
#include "components/rendering/shaders/Exposure.h"
#include "components/rendering/shaders/HueShiftLigthness.h"
#include "components/rendering/shaders/Noise.h"
#include "components/rendering/shaders/TonemapFilmic.h"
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
#include "graphics/Renderer.h"
#include "graphics/ShaderManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/system/System.h"
#include "platform/window/RenderContext.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <tinyxml.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace VRN;

using BenchSupport::AllocationsPerIteration;
using BenchSupport::openWindow;

// Shortcuts to the managers used throughout this file.
NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
RenderManager* render() { return Singleton<RenderManager>::instance(); }
ConfigurationManager* config() { return Singleton<ConfigurationManager>::instance(); }

// The texture, configuration and task managers are initialised only when
// BenchSupport::bootRegistries returns true. A call that gets false leaves them as they were.
void bootRegistries()
{
    if (!BenchSupport::bootRegistries())
        return;
    Singleton<TextureManager>::instance()->init();
    config()->init();
    Singleton<TaskManager>::instance()->init(64);
}

// Builds the vertex and fragment paths under the global resource path's shaders/ folder. For
// example, file "textured" becomes shaders/textured.vsh and shaders/textured.fsh. Each parameter
// name is mapped to its symbolized type.
void loadShader(const char* name, const char* file, const std::vector<std::pair<const char*, const char*>>& parameters)
{
    const std::string folder = std::string(System::globalResourcePath()) + "shaders/";
    Shader::Def def;
    def.vertexPath = FixedSymbolize((folder + file + ".vsh").c_str());
    def.fragmentPath = FixedSymbolize((folder + file + ".fsh").c_str());
    for (const auto& [parameter, type] : parameters)
        def.parameters.emplace(FixedSymbolize(parameter), FixedSymbolize(type));
    Singleton<ShaderManager>::instance()->load(FixedSymbolize(name), &def);
}

// The material names its shader by symbol, so Stage loads the shaders before the materials that
// use them. Values are kept as text, keyed by symbolized parameter name.
void loadMaterial(const char* name, const char* shader, uint32_t wrapMode,
                  const std::vector<std::pair<const char*, const char*>>& values = {})
{
    Material::Def def;
    def.shader = FixedSymbolize(shader);
    def.wrapMode = wrapMode;
    for (const auto& [parameter, text] : values)
        def.parameterValues.emplace(FixedSymbolize(parameter), text);
    Singleton<MaterialManager>::instance()->load(FixedSymbolize(name), &def);
}

// Creates the node under "level" from the XML's root element. Callers run whatever init phases
// they need themselves.
Node* loadNode(const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    return nodes()->createFromXml(document.RootElement(), "level");
}

// Shutting down and re-initialising the configuration drops earlier values. Only the single
// postProcess element is then parsed in.
void setPostProcess(bool on)
{
    TiXmlDocument document;
    document.Parse(on ? "<config><postProcess value=\"true\"/></config>" : "<config><postProcess value=\"false\"/></config>");
    config()->shutdown();
    config()->init();
    config()->parseScene(document.RootElement()->FirstChildElement(), "level");
}

// Shaders, materials, textures, pools and the camera the scenes share.
class Stage {
public:
    // Build order: pools, then the node scene, shaders, materials, the texture and finally the
    // camera.
    Stage()
    {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        components->recreatePools();
        // 1024 per renderer type holds the 200 or 500 sprites and the display sprite.
        for (uint32_t id : {SpriteRenderer::_info.id, MovingTextureRenderer::_info.id})
            components->recreatePool(id, 1024);
        // The grading node has one component of each of these five types, so a pool of 4 is
        // enough.
        for (uint32_t id : {ColorTemperature::_info.id, Exposure::_info.id, TonemapFilmic::_info.id,
                            HueShiftLigthness::_info.id, Noise::_info.id})
            components->recreatePool(id, 4);
        nodes()->initScene(2048);
        nodes()->setSceneState(0);

        loadShader("texturedShader", "textured", {});
        loadShader("movingTexturedAlphaShader", "movingTexturedAlpha", {{"scale", "V2f"}, {"speed", "V2f"}, {"time", "f32"}});
        // shiftColor is the only V3f parameter. The 17 names after it are all f32.
        std::vector<std::pair<const char*, const char*>> parameters = {{"shiftColor", "V3f"}};
        for (const char* name : {"exposure", "offset", "gamma", "filmicTMShoulderStrength", "filmicTMLinearStrength",
                                 "filmicTMLinearAngle", "filmicTMToeStrength", "filmicTMToeNumerator",
                                 "filmicTMToeDenominator", "filmicTMLinearWhitePoint", "tonemap", "applyHSL",
                                 "saturation", "ligthness", "noiseFactor", "noiseStrength", "time"})
            parameters.emplace_back(name, "f32");
        loadShader("pp_colorandlightShader", "pp_colorandlight", parameters);
        loadMaterial("textured", "texturedShader", 0x812F);
        loadMaterial("movingTexturedAlpha", "movingTexturedAlphaShader", 0x2901);
        // Only these six parameters get values here. The grading components in BM_PostProcessChain
        // are what change the look away from neutral.
        loadMaterial("pp_colorandlight", "pp_colorandlightShader", 0x812F,
                     {{"shiftColor", "1 1 1"}, {"exposure", "1"}, {"gamma", "1"}, {"saturation", "1"},
                      {"ligthness", "1"}, {"filmicTMToeDenominator", "0.3"}});

        // A 64 × 64 RGBA texture takes 16384 bytes, filled with a fixed repeating pattern so every
        // run samples the same texels.
        std::vector<uint8_t> pixels(64 * 64 * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 37) % 251);
        m_texture = std::make_unique<Texture>();
        m_texture->setPixels(64, 64, 4, pixels.data());
        // A 1 × 1 grid makes the whole texture a single frame.
        m_texture->setGrid(1, 1);
        // The upload needs the GL context. Both benchmarks open the window before building a
        // Stage.
        m_texture->upload();

        // The display node in BM_PostProcessChain takes its name and layer from "camera1".
        m_camera = new Camera2D("camera1");
        m_camera->init();
        render()->registerCamera(m_camera);
        render()->useDirectorsCam(false);
    }

    // Order of teardown: nodes before pools, framebuffers before the render shutdown, and the
    // texture before the materials and shaders are unloaded. Post-processing is set back to off at
    // the end.
    ~Stage()
    {
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        render()->destroyFramebuffers();
        render()->shutdown();
        m_texture.reset();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<ShaderManager>::instance()->unloadAll();
        setPostProcess(false);
    }

    Texture* texture() const { return m_texture.get(); }
    Renderer& renderer() { return *m_camera->renderer(); }

    // Sprites of the kind at random places of the view.
    template <class T>
    std::vector<T*> scatter(unsigned count, float size)
    {
        std::vector<T*> sprites;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(-100.0f, 100.0f);
        std::uniform_real_distribution<float> y(-55.0f, 55.0f);
        for (unsigned i = 0; i < count; ++i) {
            Node* node = nodes()->create(nullptr, "level");
            node->setLayer(Layer::main);
            node->setPosition(glm::vec2(x(random), y(random)));
            auto* sprite = static_cast<T*>(node->addComponent(T::_info.id, nullptr));
            sprite->setSize(glm::vec2(size));
            sprite->setTexture(m_texture.get());
            sprites.push_back(sprite);
        }
        return sprites;
    }

    // Scene and sprite updates happen between lock and unlock, then draw runs. glFinish waits for
    // the GL commands to complete, so the real-time figures include the GPU work.
    void frame(const std::vector<RenderBase2D*>& sprites)
    {
        render()->lock();
        nodes()->update();
        for (RenderBase2D* sprite : sprites)
            static_cast<SpriteRenderer*>(sprite)->update(UPDATE_512);
        render()->unlock();
        render()->draw();
        glFinish();
    }

private:
    std::unique_ptr<Texture> m_texture;
    Camera2D* m_camera = nullptr;
};

// Writes the stats of the last frame that was measured.
void reportStats(benchmark::State& state, const Renderer::Stats& stats)
{
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["stateChanges"] = stats.stateChanges();
    state.counters["programs"] = stats.programChanges;
    state.counters["textures"] = stats.textureBinds;
    state.counters["materials"] = stats.materialChanges;
}

// range(0): 0 "postProcess" off, 1 on with every stage neutral, 2 on with
// all five stages active.
void BM_PostProcessChain(benchmark::State& state)
{
    // The registries are booted before the window is opened. Without a display the benchmark stops
    // here, marked skipped.
    bootRegistries();
    if (!openWindow()) {
        state.SkipWithError("no display: the benchmark needs an OpenGL window (run under Xvfb)");
        return;
    }
    const auto mode = state.range(0);
    // Set before the Stage and framebuffers are made. Modes 1 and 2 both turn post-processing on.
    setPostProcess(mode != 0);
    Stage stage;
    std::vector<RenderBase2D*> sprites;
    for (SpriteRenderer* sprite : stage.scatter<SpriteRenderer>(200, 12.0f)) {
        sprite->setMaterial(FixedSymbolize("textured"));
        sprites.push_back(sprite);
    }
    // Centred at (960, 540) with size 1920 × 1080, this sprite covers a 1920 × 1080 area from the
    // origin to (1920, 1080). It joins the list so it gets the stage-512 update every frame.
    Node* display = loadNode(R"(<node name="camera1.fb0" layer="camera1.fb0" position="960 540">
                                    <SpriteRenderer material="pp_colorandlight" size="1920 1080"/></node>)");
    sprites.push_back(display->getComponent<SpriteRenderer>());
    // Only mode 2 adds the grading node. It goes through the LEVEL_LOADED init phase only.
    if (mode == 2) {
        Node* grading = loadNode(R"(<node name="postprocessing">
            <ColorTemperature kelvin="3000"/><Exposure exposure="1.5"/><TonemapFilmic applyFactor="1"/>
            <HueShiftLigthness saturation="1.3"/><Noise noiseFactor="0.1"/></node>)");
        grading->callInit(nullptr, INIT_LEVEL_LOADED);
    }
    // Framebuffers are created once every node exists. One untimed frame follows before measuring.
    render()->createFramebuffers();
    stage.frame(sprites);

    // stats is overwritten on each iteration, so only the final frame is reported.
    Renderer::Stats stats;
    const AllocationsPerIteration allocations;
    for (auto _ : state) {
        stage.renderer().resetStats();
        stage.frame(sprites);
        stats = stage.renderer().stats();
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    const glm::ivec2 window = Singleton<RenderContext>::instance()->getDimensions();
    state.counters["width"] = window.x;
    state.counters["height"] = window.y;
    reportStats(state, stats);
    // If post-processing ended up in a different state from the one the mode asked for, the run is
    // marked as an error instead of being reported as that mode.
    if (render()->postProcess() != (mode != 0))
        state.SkipWithError("post-processing is not in the state asked for");
}
BENCHMARK(BM_PostProcessChain)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 moving-texture sprites: every one draws with a material of its own,
// so each face is a state change (the material's parameters, "time"
// included, are uploaded with it).
void BM_MovingTextureSprites(benchmark::State& state)
{
    bootRegistries();
    if (!openWindow()) {
        state.SkipWithError("no display: the benchmark needs an OpenGL window (run under Xvfb)");
        return;
    }
    setPostProcess(false);
    Stage stage;
    std::vector<RenderBase2D*> sprites;
    // i gives each sprite a horizontal speed of 0.01 × (i % 17), which yields 17 speeds from 0 to
    // 0.16. Sprite 20 gets 20 % 17 = 3, so 0.03.
    unsigned i = 0;
    for (MovingTextureRenderer* sprite : stage.scatter<MovingTextureRenderer>(500, 6.0f)) {
        sprite->setSpeed(glm::vec2(0.01f * static_cast<float>(i++ % 17), 0.0f));
        sprite->setScale(glm::vec2(1.0f));
        sprites.push_back(sprite);
    }
    // One untimed frame runs before measuring. This benchmark never calls createFramebuffers.
    stage.frame(sprites);

    Renderer::Stats stats;
    const AllocationsPerIteration allocations;
    for (auto _ : state) {
        stage.renderer().resetStats();
        stage.frame(sprites);
        stats = stage.renderer().stats();
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    reportStats(state, stats);
    // Each of the 500 sprites should produce exactly one draw call. Any other count marks the run
    // as an error.
    if (stats.drawCalls != 500)
        state.SkipWithError("not every sprite was drawn: see the counters");
}
BENCHMARK(BM_MovingTextureSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
