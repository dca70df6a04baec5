// The path and curve renderers in a frame: 20 curves of 16 markers at lod 8
// and degree 3; 100 decorated paths of 50 segments with 50 filled paths of
// 200 points. Each frame runs stage 512 of every renderer, the render
// manager's upload and one camera's draw; CPU time and heap allocations per
// steady-state frame are reported. Needs a window for the OpenGL context:
// without a display the benchmarks are skipped.
#include "components/rendering/DecoratedPathRenderer.h"
#include "components/rendering/NurbsRenderer.h"
#include "components/rendering/PathRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/Layer.h"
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
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::AllocationsPerIteration;

NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
RenderManager* render() { return Singleton<RenderManager>::instance(); }

// "x y, x y, ..." of `count` points on a circle.
std::string circle(unsigned count, float radius)
{
    std::string points;
    for (unsigned i = 0; i < count; ++i) {
        // Points are spaced evenly by angle, 2π·i/count; with count 50 each step is about 0.126
        // rad, and i never reaches count, so the first point is not repeated at the end.
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        // The separator goes only before points after the first, so the list has no leading or
        // trailing comma.
        points += (i ? ", " : "") + std::to_string(radius * std::cos(a)) + " " + std::to_string(radius * std::sin(a));
    }
    return points;
}

// The flat and textured materials of the sample data, a blank texture, one
// camera over the whole scene, and the node trees given as XML.
class Scene {
public:
    explicit Scene(const std::vector<std::string>& trees)
    {
        // The configuration and task managers are initialised only when bootRegistries() returns
        // true; the texture manager, pools and scene below are set up on every construction.
        if (BenchSupport::bootRegistries()) {
            Singleton<ConfigurationManager>::instance()->init();
            Singleton<TaskManager>::instance()->init(64);
        }
        Singleton<TextureManager>::instance()->init();
        Singleton<ComponentManager>::instance()->recreatePools();
        nodes()->initScene(2048);
        nodes()->setSceneState(0);

        const std::string global = System::globalResourcePath();
        loadShader("defaultShader", global + "shaders/default");
        loadShader("texturedShader", global + "shaders/textured");
        loadMaterial("defaultMaterial", "defaultShader");
        loadMaterial("flat", "defaultShader");
        loadMaterial("textured", "texturedShader");
        // A size and channel count with no pixel data; "tuft" is the name the decorated paths' XML
        // asks for with texture="tuft".
        Texture::Def tuft;
        tuft.width = 32;
        tuft.height = 32;
        tuft.numChannels = 4;
        Singleton<TextureManager>::instance()->load(FixedSymbolize("tuft"), &tuft);

        m_camera = new Camera2D("camera1");
        m_camera->init();
        // The generated nodes lie between x -900 and 810 and y -500 and 300, plus path radii of 20
        // or 30, so they fit within a camera 2000 by 1200 units in size.
        m_camera->setSize(glm::vec2(2000.0f, 1200.0f));
        render()->registerCamera(m_camera);
        render()->useDirectorsCam(false);

        // Each tree is parsed on its own; a tree that yields no node gets no callInit and is
        // skipped.
        for (const std::string& tree : trees) {
            TiXmlDocument document;
            document.Parse(tree.c_str());
            if (Node* node = nodes()->createFromXml(document.RootElement(), "level"))
                node->callInit(nullptr, INIT_LEVEL_LOADED);
        }
        nodes()->update();
        ComponentManager* components = Singleton<ComponentManager>::instance();
        // The lists fill in this order, so index 0 holds NurbsRenderer, 1 DecoratedPathRenderer
        // and 2 FilledPathRenderer; frame() casts by that index, and m_kinds ends at 3.
        for (unsigned type : {NurbsRenderer::_info.id, DecoratedPathRenderer::_info.id, FilledPathRenderer::_info.id})
            components->getComponents(m_renderers[m_kinds++], type);
    }

    ~Scene()
    {
        // Nodes go first, then the pools, the render manager, and finally the materials, shaders
        // and textures they used.
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        render()->shutdown();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<ShaderManager>::instance()->unloadAll();
        Singleton<TextureManager>::instance()->shutdown();
    }

    void frame()
    {
        // Node updates and stage 512 of the three renderer kinds run between lock() and unlock();
        // draw() runs only after the unlock.
        render()->lock();
        nodes()->update();
        for (Component* c : m_renderers[0])
            static_cast<NurbsRenderer*>(c)->update(UPDATE_512);
        for (Component* c : m_renderers[1])
            static_cast<DecoratedPathRenderer*>(c)->update(UPDATE_512);
        for (Component* c : m_renderers[2])
            static_cast<FilledPathRenderer*>(c)->update(UPDATE_512);
        render()->unlock();
        render()->draw();
        // Waits for the GL work to finish, so the time spent drawing is counted inside the frame.
        glFinish();
    }

    // The camera's renderer, whose stats give the draw calls checked after the loop.
    Renderer& renderer() { return *m_camera->renderer(); }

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

    // One component list per renderer kind, in the order set by the constructor.
    std::vector<Component*> m_renderers[3];
    unsigned m_kinds = 0;
    Camera2D* m_camera = nullptr;
};

// Returns false after marking the benchmark skipped, so callers return before building a Scene
// that would need a GL context.
bool needWindow(benchmark::State& state)
{
    BenchSupport::bootRegistries();
    if (BenchSupport::openWindow())
        return true;
    state.SkipWithError("no display: the path benchmarks need an OpenGL window (run under Xvfb)");
    return false;
}

void runFrames(benchmark::State& state, Scene& scene, unsigned expectedFaces)
{
    scene.frame(); // first frame: buckets, groups and vertex buffers are made
    scene.frame();
    // Made only after the two untimed frames, so the allocations of the first frame stay out of
    // allocsPerFrame.
    const AllocationsPerIteration allocations;
    for (auto _ : state) {
        // Stats are cleared every iteration, so drawCalls afterwards holds the last frame alone.
        scene.renderer().resetStats();
        scene.frame();
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
    state.counters["drawCalls"] = scene.renderer().stats().drawCalls;
    // expectedFaces is the least number of draws: 20 for the 20 curves, 1 for the single curve,
    // 150 for the 100 decorated plus 50 filled paths.
    if (scene.renderer().stats().drawCalls < expectedFaces)
        state.SkipWithError("fewer draws than expected: see drawCalls");
}

// 20 curves of 16 markers, lod 8, degree 3: 128 samples each per frame.
void BM_CurvesFrame(benchmark::State& state)
{
    if (!needWindow(state))
        return;
    std::vector<std::string> trees;
    for (unsigned c = 0; c < 20; ++c) {
        // Curve c sits at y -400 + 40c, from -400 for c 0 to 360 for c 19; its 16 markers are
        // child nodes at x -450 + 60m, from -450 to 450, alternating between y -15 and 15.
        std::string tree = "<node name=\"curve" + std::to_string(c) + "\" layer=\"main\" position=\"0 "
            + std::to_string(-400.0f + 40.0f * static_cast<float>(c))
            + "\"><NurbsRenderer size=\"1000 100\" useNodeTransform=\"false\" lod=\"8\" degree=\"3\"/>";
        for (unsigned m = 0; m < 16; ++m)
            tree += "<node name=\"m" + std::to_string(m) + "\" position=\"" + std::to_string(-450.0f + 60.0f * static_cast<float>(m))
                + " " + std::to_string(m % 2 ? 15.0f : -15.0f) + "\"><LinkPointRenderer/></node>";
        trees.push_back(tree + "</node>");
    }
    Scene scene(trees);
    runFrames(state, scene, 20);
}
BENCHMARK(BM_CurvesFrame)->Unit(benchmark::kMicrosecond);

// One curve of 24 markers at lod 8 and the degree given: the cost grows with
// the square of the order, not as 2 to its power.
void BM_CurveDegreeFrame(benchmark::State& state)
{
    if (!needWindow(state))
        return;
    // The degree comes from the benchmark argument: 3, 8, 12 or 16, as registered below.
    std::string tree = "<node name=\"curve\" layer=\"main\"><NurbsRenderer size=\"1600 100\" "
                       "useNodeTransform=\"false\" lod=\"8\" degree=\""
        + std::to_string(state.range(0)) + "\"/>";
    // 24 markers from x -720 to 660, 60 units apart, alternating above and below the line.
    for (unsigned m = 0; m < 24; ++m)
        tree += "<node name=\"m" + std::to_string(m) + "\" position=\"" + std::to_string(-720.0f + 60.0f * static_cast<float>(m))
            + " " + std::to_string(m % 2 ? 15.0f : -15.0f) + "\"><LinkPointRenderer/></node>";
    Scene scene({tree + "</node>"});
    // One curve, so one draw call is the least expected.
    runFrames(state, scene, 1);
}
BENCHMARK(BM_CurveDegreeFrame)->Arg(3)->Arg(8)->Arg(12)->Arg(16)->Unit(benchmark::kMicrosecond);

// 100 decorated paths of 50 segments and 50 filled paths of 200 points.
void BM_DecoratedAndFilledPathsFrame(benchmark::State& state)
{
    if (!needWindow(state))
        return;
    std::vector<std::string> trees;
    // The ring string is built once and shared by all 100 paths.
    const std::string ring = circle(50, 20.0f);
    // Laid out 20 to a row: path 99 sits at column 19, row 4, that is x 810 and y -500 + 400 =
    // -100.
    for (unsigned i = 0; i < 100; ++i)
        trees.push_back("<node name=\"decorated" + std::to_string(i) + "\" layer=\"main\" position=\""
                        + std::to_string(-900.0f + 90.0f * static_cast<float>(i % 20)) + " "
                        + std::to_string(-500.0f + 100.0f * static_cast<float>(i / 20))
                        + "\"><Path autoCenter=\"false\" points=\"" + ring
                        + "\"/><DecoratedPathRenderer texture=\"tuft\" density=\"1.5\"/></node>");
    const std::string disc = circle(200, 30.0f);
    // Also 20 to a row, but from y 100: path 49 sits at column 9, row 2, that is x -90 and y 300,
    // clear of the decorated rows below.
    for (unsigned i = 0; i < 50; ++i)
        trees.push_back("<node name=\"filled" + std::to_string(i) + "\" layer=\"main\" position=\""
                        + std::to_string(-900.0f + 90.0f * static_cast<float>(i % 20)) + " "
                        + std::to_string(100.0f + 100.0f * static_cast<float>(i / 20))
                        + "\"><Path autoCenter=\"false\" points=\"" + disc + "\"/><FilledPathRenderer/></node>");
    Scene scene(trees);
    runFrames(state, scene, 150);
}
BENCHMARK(BM_DecoratedAndFilledPathsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
