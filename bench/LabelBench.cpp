// Bitmap-font labels with the sample data's default font: the layout of a
// 10 000-character text (one setText per iteration); filing that label in a
// frame; a frame of 1 000 labels of 20 characters each (stage 512 of every
// label, the render manager's upload and one camera's draw), with the heap
// allocations per steady-state frame. Needs a window for the OpenGL
// context: without a display the benchmarks are skipped.
#include "components/rendering/BitmapFontLabel.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "core/Layer.h"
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

constexpr unsigned LabelCount = 1000;

NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
RenderManager* render() { return Singleton<RenderManager>::instance(); }

// Printable ASCII the default font has, repeated to the length.
std::string sampleText(std::size_t length)
{
    static const char words[] = "The quick brown fox jumps over the lazy dog. 0123456789 ";
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text += words[i % (sizeof words - 1)];
    return text;
}

// The default font with its page, the "font" material, one camera, and
// `count` labels of `length` characters on the main layer, inside the view.
class Scene {
public:
    Scene(unsigned count, std::size_t length)
    {
        if (BenchSupport::bootRegistries()) {
            Singleton<ConfigurationManager>::instance()->init();
            Singleton<TaskManager>::instance()->init(64);
        }
        Singleton<TextureManager>::instance()->init();
        Singleton<FontManager>::instance()->init();
        ComponentManager* components = Singleton<ComponentManager>::instance();
        components->recreatePools();
        components->recreatePool(BitmapFontLabel::_info.id, count + 1);
        nodes()->initScene(count + 16);
        nodes()->setSceneState(0);

        const std::string global = System::globalResourcePath();
        Shader::Def shaderDef;
        shaderDef.vertexPath = FixedSymbolize((global + "shaders/textured.vsh").c_str());
        shaderDef.fragmentPath = FixedSymbolize((global + "shaders/textured.fsh").c_str());
        Singleton<ShaderManager>::instance()->load(FixedSymbolize("texturedShader"), &shaderDef);
        Material::Def materialDef;
        materialDef.shader = FixedSymbolize("texturedShader");
        Singleton<MaterialManager>::instance()->load(FixedSymbolize("font"), &materialDef);
        Texture::Def pageDef;
        pageDef.filename = FixedSymbolize((global + "fonts/defaultFont.png").c_str());
        Singleton<TextureManager>::instance()->load(FixedSymbolize("defaultFont"), &pageDef);
        Font::Def fontDef;
        fontDef.filename = FixedSymbolize((global + "fonts/defaultFont.xml").c_str());
        Singleton<FontManager>::instance()->load(FixedSymbolize("defaultFont"), &fontDef);

        m_camera = new Camera2D("camera1");
        m_camera->init();
        render()->registerCamera(m_camera);
        render()->useDirectorsCam(false);

        const std::string text = sampleText(length);
        for (unsigned i = 0; i < count; ++i) {
            Node* node = nodes()->create(nullptr, "level");
            node->setLayer(Layer::main);
            node->setPosition(glm::vec2(-100.0f + static_cast<float>(i % 40) * 5.0f,
                                        -50.0f + static_cast<float>(i / 40) * 4.0f));
            node->setScale(glm::vec2(0.05f));
            auto* label = static_cast<BitmapFontLabel*>(node->addComponent(BitmapFontLabel::_info.id, nullptr));
            label->setFont(FixedSymbolize("defaultFont"));
            label->init(nullptr, INIT_DEF_APPLIED);
            label->setText(text);
            m_labels.push_back(label);
        }
        nodes()->update();
    }

    ~Scene()
    {
        m_labels.clear();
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
        render()->lock();
        nodes()->update();
        for (BitmapFontLabel* label : m_labels)
            label->update(UPDATE_512);
        render()->unlock();
        render()->draw();
        glFinish();
    }

    std::vector<BitmapFontLabel*>& labels() { return m_labels; }
    Renderer& renderer() { return *m_camera->renderer(); }

private:
    std::vector<BitmapFontLabel*> m_labels;
    Camera2D* m_camera = nullptr;
};

bool needWindow(benchmark::State& state)
{
    BenchSupport::bootRegistries();
    if (BenchSupport::openWindow())
        return true;
    state.SkipWithError("no display: the label benchmarks need an OpenGL window (run under Xvfb)");
    return false;
}

// setText of a 10 000-character text: the layout into glyph quads.
void BM_LabelLayout(benchmark::State& state)
{
    if (!needWindow(state))
        return;
    Scene scene(1, 1);
    BitmapFontLabel* label = scene.labels().front();
    const std::string texts[2] = {sampleText(10000), sampleText(9999) + "!"};
    unsigned i = 0;
    for (auto _ : state) {
        label->setText(texts[i++ & 1u]);
        benchmark::DoNotOptimize(label->vertexCount());
    }
    state.counters["glyphs"] = label->vertexCount() / 4;
}
BENCHMARK(BM_LabelLayout)->Unit(benchmark::kMicrosecond);

// Filing the laid-out 10 000-character label, with the frame's upload and draw.
void BM_LabelFiling(benchmark::State& state)
{
    if (!needWindow(state))
        return;
    Scene scene(1, 10000);
    scene.frame();
    const AllocationsPerIteration allocations;
    for (auto _ : state)
        scene.frame();
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    state.counters["drawCalls"] = scene.renderer().stats().drawCalls / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_LabelFiling)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A frame of 1 000 labels of 20 characters: every label files one indexed
// face; no heap allocation in the steady state.
void BM_ThousandLabelsFrame(benchmark::State& state)
{
    if (!needWindow(state))
        return;
    Scene scene(LabelCount, 20);
    scene.frame(); // first frame: buckets and groups are made
    scene.renderer().resetStats();
    const AllocationsPerIteration allocations;
    for (auto _ : state) {
        scene.renderer().resetStats();
        scene.frame();
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    state.counters["drawCalls"] = scene.renderer().stats().drawCalls;
    if (scene.renderer().stats().drawCalls != LabelCount)
        state.SkipWithError("not every label was drawn: see drawCalls");
}
BENCHMARK(BM_ThousandLabelsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
