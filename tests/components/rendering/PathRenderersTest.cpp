// The renderers that draw Path components (outline, filled, filled multi,
// fan, triangles, trishape, decorated, textured), the bezel and the
// link-point marker, and the curve through markers: the faces they file and
// the vertices in them, with the GL layer recording.
#include "graphics/RenderFixture.h"

#include "components/geometry/Path.h"
#include "components/rendering/Bezel.h"
#include "components/rendering/DecoratedPathRenderer.h"
#include "components/rendering/NurbsRenderer.h"
#include "components/rendering/PathRenderer.h"
#include "components/rendering/TexturedPathRenderer.h"
#include "core/EventManager.h"
#include "core/properties/PropertyBase.h"
#include "graphics/Texture.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace VRN::RenderTests {
namespace {

// Fixture for the path renderers, the bezel, the link-point marker and the curve. It loads the
// standard materials plus "vertexColor" and "texturedRepeat", three textures and a camera. Every
// face the render manager files during a test is recorded in `filed`, so tests can check masks,
// counts and vertex floats without reading GL calls.
class PathRenderers : public RenderFixture {
protected:
    // One observed face: the render mask that picks its bucket, the run inside that bucket, its
    // vertex count, and the RenderInfo of the component that filed it, which filedBy uses to tell
    // renderers apart.
    struct Filed {
        uint64_t mask = 0;
        uint32_t runIndex = 0;
        uint32_t count = 0;
        const RenderInfo* info = nullptr;
    };

    // Materials and textures are loaded before any node, so renderers that name them at load can
    // resolve them. The camera is added here, so camera tests (the fan at 5000, 5000) have a view
    // to miss.
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadMaterial("vertexColor", "vertexColorShader");
        loadMaterial("texturedRepeat", "texturedShader");
        loadTexture("defaultTexture");
        loadTexture("grass");
        loadTexture("linkPoint");
        addCamera();
        // The lambda captures nothing, so it can be passed as a plain callback. The fixture
        // reaches it through the context pointer given as the second argument and cast back to
        // PathRenderers.
        renderManager()->setFaceObserver(
            [](void* self, const RenderInfo& info, const FaceInfo& face, uint32_t count) {
                static_cast<PathRenderers*>(self)->filed.push_back({face.mask, face.runIndex, count, &info});
            },
            this);
    }

    // The observer is removed before the base teardown, so faces filed while the scene is torn
    // down are not pushed into a fixture that is going away.
    void TearDown() override
    {
        renderManager()->setFaceObserver(nullptr, nullptr);
        RenderFixture::TearDown();
    }

    // A root node of the elements at the position, its transforms updated.
    Node* loadNode(const std::string& elements, const char* position = "0 0")
    {
        // The counter gives each root node its own name (n1, n2, ...), so a test can load several
        // nodes without name clashes. nodes()->update() then computes transforms before any
        // renderer reads a position.
        const std::string xml = "<node name=\"n" + std::to_string(++made) + "\" layer=\"main\" position=\""
            + position + "\">" + elements + "</node>";
        Node* node = load(xml.c_str());
        EXPECT_NE(node, nullptr);
        nodes()->update();
        return node;
    }

    // Returns the node's first component that implements T. A null node gives null, so a failed
    // load fails the test's later ASSERT instead of crashing here.
    template <class T>
    static T* first(Node* node)
    {
        return node ? node->getComponentThatImplements<T>() : nullptr;
    }

    // The vertex floats of a filed face (read once the caller wrote them).
    std::vector<float> verticesOf(const Filed& face) const
    {
        // The bucket is found again from the mask, so it reflects what the renderer wrote after
        // filing. Example: vertexSize 2, runStarts[run] 5 and count 3 give floats 10 to 15. at()
        // throws on a run index the bucket does not have.
        const RenderManager::RenderData* bucket = renderManager()->getRenderData(face.mask);
        const std::size_t size = bucket->vertexSize;
        const std::size_t start = static_cast<std::size_t>(bucket->runStarts.at(face.runIndex)) * size;
        return std::vector<float>(bucket->vertices.data() + start,
                                  bucket->vertices.data() + start + static_cast<std::size_t>(face.count) * size);
    }

    // Faces are matched by the address of the renderer's RenderInfo, not by mask, so two renderers
    // that share a material and a bucket are still kept apart.
    std::vector<Filed> filedBy(const RenderBase2D* render) const
    {
        std::vector<Filed> out;
        for (const Filed& face : filed)
            if (face.info == &render->renderInfo())
                out.push_back(face);
        return out;
    }

    // Keeps growing across updates; tests that count faces clear it first.
    std::vector<Filed> filed;
    int made = 0;
};

// Counts non-overlapping matches, resuming each search after the end of the last match: "aa"
// occurs twice in "aaaa".
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A 2 x 2 square with one corner on the node's origin. autoCenter is off, so the points stay as
// written and the expected vertices can be read straight from them.
constexpr const char* square = R"(<Path autoCenter="false" points="0 0, 2 0, 2 2, 0 2"/>)";

// ---- Path lookup and materials --------------------------------------------------

TEST_F(PathRenderers, ARendererDrawsThePathOfItsNameElseTheFirstAndANameMatchingNoneFindsNothing)
{
    // Log lines written while `log` is alive are kept for the checks below.
    LogCapture log;
    // Two paths and three outline renderers: one names "area", one names nothing, and one names a
    // Path that is not on the node.
    Node* node = loadNode(R"(<Path name="border" autoCenter="false" points="0 0, 1 0, 1 1"/>
                             <Path name="area" autoCenter="false" points="0 0, 5 0, 5 5, 0 5"/>
                             <OutlinePathRenderer name="area"/>
                             <OutlinePathRenderer/>
                             <OutlinePathRenderer name="rim"/>)");
    std::vector<Component*> outlines;
    // The components come back in node order, which the three indexes below rely on.
    node->getComponentsThatImplement(&outlines, static_cast<unsigned>(OutlinePathRenderer::_info.id));
    ASSERT_EQ(outlines.size(), 3u);
    auto* named = static_cast<OutlinePathRenderer*>(outlines[0]);
    auto* unnamed = static_cast<OutlinePathRenderer*>(outlines[1]);
    auto* rim = static_cast<OutlinePathRenderer*>(outlines[2]);
    ASSERT_NE(named->path(), nullptr);
    EXPECT_STREQ(named->path()->name(), "area");
    ASSERT_NE(unnamed->path(), nullptr);
    EXPECT_STREQ(unnamed->path()->name(), "border");
    EXPECT_EQ(rim->path(), nullptr);
    EXPECT_TRUE(log.contains("no Path named \"rim\" on the node; nothing is drawn")) << log.text();

    // The one without its path stays inert; the others draw.
    for (Component* outline : outlines)
        static_cast<OutlinePathRenderer*>(outline)->update(UPDATE_512);
    // The unresolved renderer files nothing. The named one draws the four points of "area" and the
    // unnamed one the three points of "border", the first Path on the node.
    EXPECT_EQ(filedBy(rim).size(), 0u);
    ASSERT_EQ(filedBy(named).size(), 1u);
    EXPECT_EQ(filedBy(named)[0].count, 4u);
    EXPECT_EQ(filedBy(unnamed)[0].count, 3u);
}

// Every renderer without the Path it looks for stays inert with one log line.
TEST_F(PathRenderers, RenderersWithoutTheirPathDrawNothing)
{
    // Eight renderers and no Path at all, so none has anything to draw.
    LogCapture log;
    Node* node = loadNode(R"(<OutlinePathRenderer/><FilledPathRenderer/><TriangleFanPathRenderer/>
                             <TrianglePathRenderer/><TrishapePathRenderer/><DecoratedPathRenderer/>
                             <TexturedPathRenderer texture="grass"/><FilledMultiPathRenderer/>)");
    // One update each: any face filed here would be recorded in `filed`.
    first<OutlinePathRenderer>(node)->update(UPDATE_512);
    first<FilledPathRenderer>(node)->update(UPDATE_512);
    first<TriangleFanPathRenderer>(node)->update(UPDATE_512);
    first<TrianglePathRenderer>(node)->update(UPDATE_512);
    first<TrishapePathRenderer>(node)->update(UPDATE_512);
    first<DecoratedPathRenderer>(node)->update(UPDATE_512);
    first<TexturedPathRenderer>(node)->update(UPDATE_512);
    first<FilledMultiPathRenderer>(node)->update(UPDATE_512);
    EXPECT_TRUE(filed.empty());
    // Seven lines, one for each renderer except the multi renderer, which has no path to miss.
    EXPECT_EQ(occurrences(log.text(), "on the node; nothing is drawn"), 7u) << log.text();
    // The multi renderer has no path to miss: it hides itself.
    EXPECT_FALSE(first<FilledMultiPathRenderer>(node)->visible());
}

// Each renderer is given a material by name. When the named material's vertex layout is not the
// one the renderer writes, the renderer swaps in its own default.
TEST_F(PathRenderers, EachMemberKeepsAMaterialOfItsLayoutElseTakesItsOwn)
{
    // Each row gives the component, the material written in the XML, and the material expected
    // after loading.
    const struct {
        const char* component;
        const char* named;
        const char* expected;
    } cases[] = {
        {"OutlinePathRenderer", "defaultMaterial", "defaultMaterial"}, // position-only: kept
        {"OutlinePathRenderer", "textured", "flat"},
        {"FilledPathRenderer", "flat", "flat"},
        {"FilledMultiPathRenderer", "textured", "flat"},
        {"TriangleFanPathRenderer", "vertexColor", "flat"},
        {"TrianglePathRenderer", "defaultMaterial", "defaultMaterial"},
        // The trishape writes colours, the decorated path texture coordinates.
        {"TrishapePathRenderer", "defaultMaterial", "vertexColor"},
        {"TrishapePathRenderer", "flat", "vertexColor"},
        {"TrishapePathRenderer", "defaultEditorMaterial", "defaultEditorMaterial"},
        {"DecoratedPathRenderer", "defaultMaterial", "textured"},
        {"DecoratedPathRenderer", "texturedRepeat", "texturedRepeat"},
        {"DecoratedPathRenderer", "vertexColor", "textured"},
        {"TexturedPathRenderer", "texturedRepeat", "texturedRepeat"},
        {"TexturedPathRenderer", "flat", "textured"},
        {"Bezel", "flat", "textured"},
    };
    // Each case gets a fresh node with the square, so every renderer finds a path. The grass
    // texture is set on all of them, even those that do not draw it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " naming " + c.named);
        Node* node = loadNode(std::string(square) + "<" + c.component + " texture=\"grass\" material=\"" + c.named
                              + "\"/>");
        // The first component on the node that implements RenderBase2D is taken as the renderer
        // under test.
        auto* render = first<RenderBase2D>(node);
        ASSERT_NE(render, nullptr);
        EXPECT_STREQ(render->material(), c.expected);
    }
}

// ---- The flat members -------------------------------------------------------------

TEST_F(PathRenderers, TheOutlineIsALineLoopOfThePointsAsStoredAndTheFanAddsTheOffset)
{
    // The path has an offset of 10 20. The outline draws the points as stored, while the fan adds
    // the offset; flat="false" is read into the fan's settings.
    Node* node = loadNode(R"(<Path autoCenter="false" offset="10 20" points="0 0, 4 0, 0 3"/>
                             <OutlinePathRenderer/><TriangleFanPathRenderer flat="false"/>)");
    auto* outline = first<OutlinePathRenderer>(node);
    auto* fan = first<TriangleFanPathRenderer>(node);
    EXPECT_FALSE(fan->settings().flat);
    outline->update(UPDATE_512);
    fan->update(UPDATE_512);
    ASSERT_EQ(filed.size(), 2u);
    // The two renderers file faces of different primitive modes: 2 for the outline and 6 for the
    // fan.
    EXPECT_EQ(RenderMask::primitiveMode(filed[0].mask), 2u);
    EXPECT_EQ(RenderMask::primitiveMode(filed[1].mask), 6u);
    // The outline's floats are the raw points (0,0) (4,0) (0,3). The fan's are the same points
    // moved by (10,20): (10,20) (14,20) (10,23).
    EXPECT_EQ(verticesOf(filed[0]), (std::vector<float>{0, 0, 4, 0, 0, 3}));
    EXPECT_EQ(verticesOf(filed[1]), (std::vector<float>{10, 20, 14, 20, 10, 23}));

    // The outline skips the camera test; the fan does not.
    node->setPosition(glm::vec2(5000.0f, 5000.0f));
    nodes()->update();
    filed.clear();
    outline->update(UPDATE_512);
    fan->update(UPDATE_512);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].info, &outline->renderInfo());
}

// Only whole groups of three points become triangles.
TEST_F(PathRenderers, TrianglesTakeWholeTriplesOnly)
{
    // Rows give point count and expected vertex count: 7 points keep 6 and drop the last one,
    // while 2 points or 1 point file no face.
    const struct {
        int points;
        uint32_t vertices;
    } cases[] = {{7, 6}, {6, 6}, {3, 3}, {2, 0}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        std::string points;
        // Point i is (i, i*i % 5): for example, i = 3 gives (3, 4) and i = 4 gives (4, 1).
        for (int i = 0; i < c.points; ++i)
            points += (i ? ", " : "") + std::to_string(i) + " " + std::to_string(i * i % 5);
        // The offset 1 1 is added to every vertex, so vertex i is expected at (i + 1, i*i % 5 +
        // 1).
        Node* node = loadNode("<Path autoCenter=\"false\" offset=\"1 1\" points=\"" + points
                              + "\"/><TrianglePathRenderer/>");
        auto* triangles = first<TrianglePathRenderer>(node);
        // The mode is read from the renderer's RenderInfo before any draw.
        EXPECT_EQ(RenderMask::primitiveMode(triangles->renderInfo().mask), 4u);
        filed.clear();
        triangles->update(UPDATE_512);
        // Fewer than three points file no face at all, not an empty one.
        if (c.vertices == 0) {
            EXPECT_TRUE(filed.empty());
            continue;
        }
        ASSERT_EQ(filed.size(), 1u);
        EXPECT_EQ(filed[0].count, c.vertices);
        const std::vector<float> v = verticesOf(filed[0]);
        for (uint32_t i = 0; i < c.vertices; ++i) {
            EXPECT_EQ(v[2 * i], static_cast<float>(i) + 1.0f);
            EXPECT_EQ(v[2 * i + 1], static_cast<float>(i * i % 5) + 1.0f);
        }
    }
}

// An L-shaped, concave path that the fill must split into convex pieces, each drawn as its own
// face.
TEST_F(PathRenderers, AFilledPathFilesOneFanPerConvexPiece)
{
    // A concave L: two or more convex pieces, every vertex one of the path's.
    Node* node = loadNode(R"(<Path autoCenter="false" points="-10 -10, 10 -10, 10 -2, -2 -2, -2 10, -10 10"/>
                             <FilledPathRenderer/>)");
    auto* filled = first<FilledPathRenderer>(node);
    // The decomposition already exists after load, before any update.
    ASSERT_GE(filled->fill().pieceCount(), 2);
    EXPECT_TRUE(filled->visible());
    filled->update(UPDATE_512);
    ASSERT_EQ(filed.size(), static_cast<std::size_t>(filled->fill().pieceCount()));
    // Shoelace formula over each piece's vertices in filing order; j wraps the last vertex back to
    // vertex 0. The signed areas add up only if every piece has the same winding, and the abs at
    // the end allows either winding.
    float area = 0.0f;
    for (const Filed& face : filed) {
        EXPECT_EQ(RenderMask::primitiveMode(face.mask), 6u);
        const std::vector<float> v = verticesOf(face);
        ASSERT_EQ(v.size(), face.count * 2u);
        for (uint32_t i = 0; i < face.count; ++i) {
            const uint32_t j = (i + 1) % face.count;
            area += 0.5f * (v[2 * i] * v[2 * j + 1] - v[2 * j] * v[2 * i + 1]);
        }
    }
    // The pieces cover the L exactly: 20 x 8 plus 8 x 12.
    EXPECT_NEAR(std::abs(area), 256.0f, 1e-3f);

    // The lists are rebuilt only when the pieces change.
    const float* before = filled->fill().vertexLists()[0].data();
    filed.clear();
    filled->update(UPDATE_512);
    EXPECT_EQ(filled->fill().vertexLists()[0].data(), before);
    EXPECT_EQ(filed.size(), static_cast<std::size_t>(filled->fill().pieceCount()));
}

// The triangle's third point lies almost on its first, so the decomposition yields no piece. The
// renderer is hidden right at load.
TEST_F(PathRenderers, AFailedDecompositionHidesAFilledRendererForGood)
{
    // A sliver too thin for any piece.
    Node* node = loadNode(R"(<Path autoCenter="false" points="0 0, 10 0, 0.0001 0.0001"/><FilledPathRenderer/>)");
    // pieceCount 0 is what the hidden state goes with.
    auto* filled = first<FilledPathRenderer>(node);
    EXPECT_EQ(filled->fill().pieceCount(), 0);
    EXPECT_FALSE(filled->visible());
    filled->update(UPDATE_512);
    EXPECT_TRUE(filed.empty());
    // A later successful cut does not show it again.
    filled->path()->setPoints({{0, 0}, {4, 0}, {4, 4}});
    EXPECT_TRUE(filled->onEdited(nullptr));
    EXPECT_FALSE(filled->visible());
}

// Path "a" is the L and path "b" is the sliver that yields no piece.
TEST_F(PathRenderers, FilledMultiDrawsThePiecesOfEveryPathAndStaysVisibleWhenOneHasNone)
{
    Node* node = loadNode(R"(<Path name="a" autoCenter="false" points="-10 -10, 10 -10, 10 -2, -2 -2, -2 10, -10 10"/>
                             <Path name="b" autoCenter="false" points="0 0, 10 0, 0.0001 0.0001"/>
                             <FilledMultiPathRenderer/>)");
    auto* multi = first<FilledMultiPathRenderer>(node);
    ASSERT_EQ(multi->paths().size(), 2u);
    std::vector<b2Polygon> alone;
    // Path "a" is decomposed on its own, with at most 64 polygons. Since "b" adds no piece, the
    // multi fill's count and its faces must equal this number.
    const uint32_t expected = multi->paths()[0]->getConvexPolygons(&alone, 64);
    ASSERT_GE(expected, 2u);
    EXPECT_EQ(multi->fill().pieceCount(), static_cast<int32_t>(expected));
    // Unlike the single filled renderer, a path with no pieces does not hide the multi renderer.
    EXPECT_TRUE(multi->visible());
    multi->update(UPDATE_512);
    EXPECT_EQ(filed.size(), expected);
}

// ---- Trishape ---------------------------------------------------------------------

TEST_F(PathRenderers, TheTrishapeCyclesFullHalfAndAThirdOfItsColourWithAlphaKept)
{
    // Vertex size 6 is two position floats plus four colour floats.
    Node* node = loadNode(std::string(square) + R"(<TrishapePathRenderer blendColor="0.6 0.9 0.3 0.5"/>)");
    auto* trishape = first<TrishapePathRenderer>(node);
    EXPECT_EQ(RenderMask::getVertexSize(trishape->renderInfo().mask), 6u);
    trishape->update(UPDATE_512);
    ASSERT_EQ(filed.size(), 1u);
    // Four edges of the square, one triangle each, so 12 vertices.
    EXPECT_EQ(filed[0].count, 12u);
    EXPECT_EQ(RenderMask::primitiveMode(filed[0].mask), 4u);
    const std::vector<float> v = verticesOf(filed[0]);
    const float corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Triangle t takes 18 floats (three vertices of six floats). The divisor k = t % 3 + 1 cycles
    // 1, 2, 3, 1, so triangle 1 gets (0.3, 0.45, 0.15) and triangle 3 the full colour again. Alpha
    // stays 0.5 throughout.
    for (uint32_t t = 0; t < 4; ++t) {
        const float k = static_cast<float>(t % 3 + 1);
        // Vertex 0 is edge start corner t, vertex 1 (floats 6 and 7) is the next corner, with
        // corner 3 wrapping to corner 0, and vertex 2 (floats 12 and 13) is the node's origin.
        const float* a = &v[t * 18];
        EXPECT_EQ(a[0], corners[t][0]);
        EXPECT_EQ(a[1], corners[t][1]);
        EXPECT_EQ(a[6], corners[(t + 1) % 4][0]);
        EXPECT_EQ(a[7], corners[(t + 1) % 4][1]);
        EXPECT_EQ(a[12], 0.0f); // the origin
        EXPECT_EQ(a[13], 0.0f);
        for (uint32_t corner = 0; corner < 3; ++corner) {
            // The colour starts two floats into each six-float vertex.
            const float* c = a + corner * 6 + 2;
            EXPECT_FLOAT_EQ(c[0], 0.6f / k);
            EXPECT_FLOAT_EQ(c[1], 0.9f / k);
            EXPECT_FLOAT_EQ(c[2], 0.3f / k);
            EXPECT_EQ(c[3], 0.5f);
        }
    }
}

// The offset moves the points to (1,0) and (4,0). Two points give two edges, 0 to 1 and 1 back to
// 0, so there are two triangles and 6 vertices.
TEST_F(PathRenderers, TheTrishapeOnTwoPointsDrawsTwoTrianglesOverOneEdge)
{
    Node* node = loadNode(R"(<Path autoCenter="false" offset="1 0" points="0 0, 3 0"/><TrishapePathRenderer/>)");
    Path* path = node->getComponent<Path>();
    path->setPoints({{0, 0}, {3, 0}}); // stage 1 gives a path its default triangle only when empty
    first<TrishapePathRenderer>(node)->update(UPDATE_512);
    ASSERT_EQ(filed.size(), 1u);
    ASSERT_EQ(filed[0].count, 6u);
    const std::vector<float> v = verticesOf(filed[0]);
    // Floats 0-1 and 6-7 are the first triangle's edge, (1,0) to (4,0). Floats 18-19 and 24-25 are
    // the second triangle's edge, (4,0) back to (1,0).
    EXPECT_EQ((std::vector<float>{v[0], v[1], v[6], v[7], v[18], v[19], v[24], v[25]}),
              (std::vector<float>{1, 0, 4, 0, 4, 0, 1, 0}));
    // With the default colour, the first triangle's red is full (1) and the second's is halved
    // (0.5), following the same 1, 2, 3 cycle.
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[20], 0.5f);
}

// Never more floats than the face holds: a material of another layout
// (here none that fits is loaded) draws nothing, said once.
TEST_F(PathRenderers, TheTrishapeWritesNothingIntoAFaceOfAnotherLayout)
{
    // With "vertexColor" gone, the trishape cannot get a material with six floats per vertex.
    materials()->unload(FixedSymbolize("vertexColor"));
    LogCapture log;
    Node* node = loadNode(std::string(square) + "<TrishapePathRenderer/>");
    auto* trishape = first<TrishapePathRenderer>(node);
    EXPECT_NE(RenderMask::getVertexSize(trishape->renderInfo().mask), 6u);
    // Two updates, yet the checks below expect one log line and no face.
    trishape->update(UPDATE_512);
    trishape->update(UPDATE_512);
    EXPECT_TRUE(filed.empty());
    EXPECT_EQ(occurrences(log.text(), "floats a vertex, not 6; it is not drawn"), 1u) << log.text();
}

// ---- Decorated path ---------------------------------------------------------------

class DecoratedPaths : public PathRenderers {
protected:
    // Builds a path with the given points and closed flag, and a decorated renderer on grass with
    // any extra attributes.
    DecoratedPathRenderer* decorated(const char* points, const char* attributes = "", const char* closed = "false")
    {
        Node* node = loadNode(std::string("<Path autoCenter=\"false\" closed=\"") + closed + "\" points=\"" + points
                              + "\"/><DecoratedPathRenderer texture=\"grass\" " + attributes + "/>");
        return first<DecoratedPathRenderer>(node);
    }
};

TEST_F(DecoratedPaths, AnOpenPathIsWalkedBackToItsFirstPointWithTuftsOnTheLeftOfEachSegment)
{
    DecoratedPathRenderer* d = decorated("0 0, 6 0, 6 3");
    // A new renderer is dirty until its first update builds the decorations.
    EXPECT_TRUE(d->dirty());
    d->update(UPDATE_512);
    EXPECT_FALSE(d->dirty());
    // 4 + 2 + 4 decorations of six vertices.
    EXPECT_EQ(d->vertexCount(), 60u);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].count, 60u);
    EXPECT_EQ(RenderMask::primitiveMode(filed[0].mask), 4u);
    // The floats filed equal the renderer's own vertex array, so later checks can read vertices()
    // directly.
    EXPECT_EQ(verticesOf(filed[0]), d->vertices());

    const std::vector<float>& v = d->vertices();
    // Each decoration is 6 vertices of 4 floats, 24 floats in all. The first four decorations
    // belong to the segment along y = 0.
    for (uint32_t k = 0; k < 4; ++k) {
        const float* quad = &v[k * 24];
        // Q on the segment, Q + B above it: the tuft stands on the upper side.
        EXPECT_EQ(quad[1], 0.0f);
        EXPECT_GE(quad[0], 0.0f);
        EXPECT_LE(quad[0], 6.0f);
        // Float 5 is vertex 1's y: a height of 5 times a factor within 15%, so between 4.25 and
        // 5.75.
        EXPECT_GT(quad[5], 5.0f * 0.85f - 1e-4f);
        EXPECT_LT(quad[5], 5.0f * 1.15f + 1e-4f);
        // u along, v across from 1 on the path to 0.
        EXPECT_EQ((std::vector<float>{quad[2], quad[3], quad[6], quad[7], quad[10], quad[11]}),
                  (std::vector<float>{0, 1, 0, 0, 1, 0}));
    }
    EXPECT_EQ(v[0], 0.0f) << "the first decoration sits at the segment's start";
}

// Closing the path over the same three points yields the same 60 vertices as the open path.
TEST_F(DecoratedPaths, AClosedPathWalksTheSameSegmentsWithoutReadingPastItsPoints)
{
    DecoratedPathRenderer* open = decorated("0 0, 6 0, 6 3");
    DecoratedPathRenderer* closed = decorated("0 0, 6 0, 6 3", "", "true");
    open->update(UPDATE_512);
    closed->update(UPDATE_512);
    EXPECT_EQ(closed->vertexCount(), 60u);
    EXPECT_EQ(open->vertexCount(), closed->vertexCount());
}

TEST_F(DecoratedPaths, AShortSegmentStillTakesItsTwoDrawsAndRebuildsAreIdentical)
{
    // The middle segment (length 1.4, then 0.5) gets no tuft either way; the
    // tufts of the segments after it stay the same.
    DecoratedPathRenderer* a = decorated("0 0, 6 0, 6 1.4, 0 1.4");
    // The update builds the decorations once; onEdited rebuilds them from the same path, and the
    // two results must match float for float.
    a->update(UPDATE_512);
    const std::vector<float> first = a->vertices();
    a->onEdited(nullptr);
    EXPECT_EQ(a->vertices(), first) << "two rebuilds give identical vertices";

    // Lowering the last two points from y 1.4 to y 0.5 moves the third segment down by 0.9 and
    // leaves the first segment alone.
    a->path()->setPoints({{0, 0}, {6, 0}, {6, 0.5f}, {0, 0.5f}});
    a->onEdited(nullptr);
    const std::vector<float>& second = a->vertices();
    ASSERT_EQ(second.size(), first.size());
    // The third segment's tufts start after the first segment's 4 (the
    // second has none): same random factors, moved with their segment.
    const std::size_t third = 4 * 24;
    // Steps four floats at a time over the third segment's vertices: x must not change, and y must
    // drop by exactly 0.9.
    for (std::size_t i = third; i < first.size(); i += 4) {
        EXPECT_NEAR(second[i] - first[i], 0.0f, 1e-4f) << i;
        EXPECT_NEAR(second[i + 1] - first[i + 1], -0.9f, 1e-4f) << i;
    }
}

TEST_F(DecoratedPaths, TheDecorationsLeaveTheSharedRandomSequenceAlone)
{
    // Seeding and drawing once gives the first value of the seeded sequence. After reseeding and
    // building the decorations, the next std::rand must still return that value.
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    DecoratedPathRenderer* d = decorated("0 0, 6 0, 6 3");
    d->update(UPDATE_512);
    EXPECT_EQ(std::rand(), expected);
}

TEST_F(DecoratedPaths, DensityChangesNothingUntilThePathIsEditedAndThenRebuilds)
{
    DecoratedPathRenderer* d = decorated("0 0, 6 0, 6 3");
    d->update(UPDATE_512);
    ASSERT_EQ(d->vertexCount(), 60u);
    // The density is set through the property interface, as a level file would set it.
    Component* component = d;
    component->getProperty("density")->setString(d, "3");
    d->update(UPDATE_512);
    // Still 60 vertices: the new density takes effect only on a rebuild.
    EXPECT_EQ(d->vertexCount(), 60u);
    // The edit event is scoped by the node's handle.
    Singleton<EventManager>::instance()->getEvent(d->owner->handle, "onPathEdited")->emit(nullptr);
    EXPECT_EQ(d->vertexCount(), 6u * (2 + 1 + 2));

    // Unloaded, it no longer listens.
    EventSignal* edited = Singleton<EventManager>::instance()->getEvent(d->owner->handle, "onPathEdited");
    EXPECT_TRUE(edited->isConnected(d));
    // deInit disconnects the renderer from the node's edit event.
    d->deInit();
    EXPECT_FALSE(edited->isConnected(d));
}

TEST_F(DecoratedPaths, FewerThanTwoPointsOrNoDensityMakeNoDecorations)
{
    DecoratedPathRenderer* d = decorated("0 0, 6 0, 6 3");
    d->update(UPDATE_512);
    // A single point gives no segment, and the rebuild leaves the previous 60 vertices in place.
    d->path()->setPoints({{1, 1}});
    d->onEdited(nullptr);
    EXPECT_EQ(d->vertexCount(), 60u) << "the earlier decorations stay";

    LogCapture log;
    // Density 0 builds nothing and says why in the log.
    DecoratedPathRenderer* none = decorated("0 0, 6 0, 6 3", "density=\"0\"");
    none->update(UPDATE_512);
    EXPECT_EQ(none->vertexCount(), 0u);
    EXPECT_TRUE(log.contains("density 0 makes no decorations")) << log.text();

    // Points that are not numbers give their segments no decoration; a
    // density far below the lengths stops at what one face holds.
    none->path()->setPoints({{0, 0}, {std::nanf(""), 0}, {6, 3}});
    none->setDensity(1.5f);
    none->onEdited(nullptr);
    EXPECT_EQ(none->vertexCount(), 6u * 4u);
    // A vanishing density asks for far more decorations than one face holds. The vertex count
    // stops at BucketCapacity and the log says so.
    none->setDensity(1e-30f);
    none->onEdited(nullptr);
    EXPECT_EQ(none->vertexCount(), RenderManager::BucketCapacity);
    EXPECT_TRUE(log.contains("density 1e-30 asks for 50000 decorations or more; those past them are not built"))
        << log.text();
}

// ---- Textured path ----------------------------------------------------------------

class TexturedPaths : public PathRenderers {
protected:
    // The texture coordinates filed for the vertex at (x, y).
    glm::vec2 uvAt(TexturedPathRenderer* render, float x, float y)
    {
        filed.clear();
        render->update(UPDATE_512);
        for (const Filed& face : filed) {
            const std::vector<float> v = verticesOf(face);
            // The bound i + 3 < size keeps the read inside the vector.
            for (std::size_t i = 0; i + 3 < v.size(); i += 4)
                if (v[i] == x && v[i + 1] == y)
                    return {v[i + 2], v[i + 3]};
        }
        ADD_FAILURE() << "no vertex at " << x << " " << y;
        return glm::vec2(-1.0f);
    }
};

// With scale 2 2, the coordinates are u = x / 2 + 0.5 and v = 0.5 - y / 2: (1,-1) maps to (1,1)
// and (0,0) to (0.5,0.5).
TEST_F(TexturedPaths, CoordinatesFollowPositionScaleAndOffsetNotTheFrame)
{
    Node* node = loadNode(R"(<Path autoCenter="false" points="1 -1, 0 0, -1 -1"/>
                             <TexturedPathRenderer texture="grass" material="texturedRepeat" scale="2 2"/>)");
    auto* render = first<TexturedPathRenderer>(node);
    EXPECT_EQ(RenderMask::primitiveMode(render->renderInfo().mask), 6u);
    EXPECT_EQ(uvAt(render, 1, -1), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(uvAt(render, 0, 0), glm::vec2(0.5f, 0.5f));
    // Changing the frame leaves the coordinates where they were.
    render->setFrame(3);
    EXPECT_EQ(uvAt(render, 1, -1), glm::vec2(1.0f, 1.0f));
    // The offset is added: (0,0) becomes (0.5 + 0.25, 0.5 - 0.5) = (0.75, 0).
    render->setOffset(glm::vec2(0.25f, -0.5f));
    EXPECT_EQ(uvAt(render, 0, 0), glm::vec2(0.75f, 0.0f));
}

// With relativeScale, the scale becomes the path's size, 8 x 4: (4,2) maps to u = 4/8 + 0.5 = 1
// and v = 0.5 - 2/4 = 0.
TEST_F(TexturedPaths, RelativeScaleMultipliesByThePathsSize)
{
    Node* node = loadNode(R"(<Path autoCenter="false" points="-4 -2, 4 -2, 4 2"/>
                             <TexturedPathRenderer texture="grass" relativeScale="true"/>)");
    auto* render = first<TexturedPathRenderer>(node);
    ASSERT_EQ(render->path()->size(), glm::vec2(8.0f, 4.0f));
    EXPECT_EQ(uvAt(render, 4, 2), glm::vec2(1.0f, 0.0f));
}

// The renderer naming "rim" draws "rim"; the unnamed one falls back to "ground", the first Path on
// the node.
TEST_F(TexturedPaths, NamedPathsAreDrawnByTheRendererOfTheirName)
{
    Node* node = loadNode(R"(<Path name="ground" autoCenter="false" points="0 0, 4 0, 4 4"/>
                             <Path name="rim" autoCenter="false" points="0 0, 9 0, 9 9"/>
                             <TexturedPathRenderer name="rim" texture="grass"/>
                             <TexturedPathRenderer texture="grass"/>)");
    std::vector<Component*> renders;
    node->getComponentsThatImplement(&renders, static_cast<unsigned>(TexturedPathRenderer::_info.id));
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_STREQ(static_cast<TexturedPathRenderer*>(renders[0])->path()->name(), "rim");
    EXPECT_STREQ(static_cast<TexturedPathRenderer*>(renders[1])->path()->name(), "ground");
}

// ---- Bezel and link point ---------------------------------------------------------

TEST_F(PathRenderers, TheBezelsCellsKeepTheMarginAndMapTheirSourceRectangles)
{
    // A 32 x 32 four-channel texture made in memory, so texel positions map to whole fractions of
    // 32.
    Texture::Def def;
    def.width = 32;
    def.height = 32;
    def.numChannels = 4;
    ASSERT_NE(textures()->load(FixedSymbolize("frame32"), &def), nullptr);
    // Size 100 x 40 puts the bezel at x -50 to 50 and y -20 to 20, and the 8 margin cuts it into a
    // 3 x 3 grid.
    Node* node = loadNode(R"(<Bezel texture="frame32" margin="8 8" size="100 40" padding="0 0"/>)");
    auto* bezel = first<Bezel>(node);
    ASSERT_EQ(bezel->textureObject()->width, 32);
    bezel->update(UPDATE_512);
    ASSERT_EQ(filed.size(), 1u);
    // Nine cells of two triangles each, so 54 vertices.
    EXPECT_EQ(filed[0].count, 54u);
    EXPECT_EQ(RenderMask::primitiveMode(filed[0].mask), 4u);
    const float* v = bezel->vertices();
    struct Cell {
        float x0, x1, y0, y1;
        glm::vec4 rect; // left, top, width, height in texels
    };
    const Cell expected[] = {
        {-50, -42, -20, -12, {0, 0, 8, 8}},
        {-42, 42, -20, -12, {8, 0, 16, 8}},
        {-42, 42, -12, 12, {8, 8, 16, 16}},
        {42, 50, 12, 20, {24, 24, 8, 8}},
    };
    // Cells are numbered by rows of three: 0 is the top-left corner, 1 the top edge, 4 the centre
    // and 8 the bottom-right corner.
    const uint32_t cells[] = {0, 1, 4, 8};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cells[i]);
        // Each cell is 6 vertices of 4 floats, 24 floats; floats 20 to 23 are vertex 5.
        const float* c = v + cells[i] * 24;
        const Cell& e = expected[i];
        // Vertex 0 (X0, Y0) shows the rectangle's left-top, vertex 5 (X1, Y1)
        // its right-bottom.
        EXPECT_FLOAT_EQ(c[0], e.x0);
        EXPECT_FLOAT_EQ(c[1], e.y0);
        EXPECT_FLOAT_EQ(c[20], e.x1);
        EXPECT_FLOAT_EQ(c[21], e.y1);
        // The texture coordinates times 32 give texels. Cell 1's u runs from 8/32 to 24/32, the 16
        // texels between the margins.
        EXPECT_FLOAT_EQ(c[2] * 32, e.rect.x);
        EXPECT_FLOAT_EQ(c[3] * 32, e.rect.y);
        EXPECT_FLOAT_EQ(c[22] * 32, e.rect.x + e.rect.z);
        EXPECT_FLOAT_EQ(c[23] * 32, e.rect.y + e.rect.w);
    }
    // Built once: a later margin shows nothing new.
    const std::vector<float> before(v, v + Bezel::VertexCount * 4);
    bezel->setMargin(glm::vec2(2.0f));
    bezel->update(UPDATE_512);
    EXPECT_EQ(std::vector<float>(bezel->vertices(), bezel->vertices() + Bezel::VertexCount * 4), before);
    // Marked for a new layout, the next update takes the margin.
    bezel->setDirty();
    bezel->update(UPDATE_512);
    EXPECT_FALSE(bezel->dirty());
    // Float 20 is vertex 5's x in cell 0: with margin 2 it is -50 + 2 = -48.
    EXPECT_FLOAT_EQ(bezel->vertices()[20], -48.0f); // the first cell now 2 wide
}

TEST_F(PathRenderers, TheBezelGrowsToItsContentOnceAndNeverShrinks)
{
    // A 10 x 10 bezel grows to 124 x 54, the 120 x 50 content plus 4 on each axis. A 200 x 100
    // bezel is already larger and keeps its size.
    const struct {
        const char* size;
        glm::vec2 expected;
    } cases[] = {{"10 10", {124, 54}}, {"200 100", {200, 100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // A 120 x 50 child makes the content.
        Node* node = loadNode(std::string("<Bezel texture=\"grass\" size=\"") + c.size
                              + "\"/><node name=\"content\"><RectRenderer size=\"120 50\"/></node>");
        auto* bezel = first<Bezel>(node);
        bezel->update(UPDATE_512);
        EXPECT_EQ(bezel->size(), c.expected);
    }
}

TEST_F(PathRenderers, ALinkPointStaysInactiveWhateverIsAsked)
{
    // The XML asks for active="true", but each check below expects inactive.
    Node* node = loadNode(R"(<LinkPointRenderer active="true"/>)");
    auto* marker = first<LinkPointRenderer>(node);
    EXPECT_FALSE(marker->active());
    marker->setActive(true);
    EXPECT_FALSE(marker->active());
    bool on = true;
    // Neither setActive nor the editor toggle turns the marker on.
    marker->onEditorToggled(&on);
    EXPECT_FALSE(marker->active());
    EXPECT_STREQ(marker->texture(), "linkPoint");
    EXPECT_EQ(marker->size(), glm::vec2(2.0f));
    EXPECT_EQ(marker->layerZ(), 15u);
    EXPECT_STREQ(marker->material(), "textured");
}

// ---- Curve ------------------------------------------------------------------------

class Curves : public PathRenderers {
protected:
    // Each marker becomes a child node m0, m1, ... at its position, carrying a LinkPointRenderer.
    // The curve is 400 x 400 and ignores the node transform.
    NurbsRenderer* curve(const std::vector<glm::vec2>& markers, const std::string& attributes = "")
    {
        std::string children;
        for (std::size_t i = 0; i < markers.size(); ++i)
            children += "<node name=\"m" + std::to_string(i) + "\" position=\"" + std::to_string(markers[i].x) + " "
                + std::to_string(markers[i].y) + "\"><LinkPointRenderer/></node>";
        Node* node = loadNode("<NurbsRenderer size=\"400 400\" useNodeTransform=\"false\" " + attributes + "/>"
                                  + children,
                              "0 0");
        // The level-loaded init runs after the children exist, followed by a transform update, so
        // the curve can take the markers' positions as control points.
        node->callInit(nullptr, INIT_LEVEL_LOADED);
        nodes()->update();
        return first<NurbsRenderer>(node);
    }
};

TEST_F(Curves, FourMarkersOfACubicGiveAClampedKnotVectorAndTwelveSamples)
{
    // Four markers and a cubic: order 4 equals the marker count.
    NurbsRenderer* c = curve({{0, 0}, {10, 20}, {20, -20}, {30, 0}});
    ASSERT_EQ(c->controlCount(), 4u);
    EXPECT_EQ(c->order(), 4u);
    std::vector<float> knots;
    for (uint32_t i = 0; i < 8; ++i)
        knots.push_back(c->getStandardKnot(i));
    // Clamped knots: the first four are 0 and the last four are 4 - 3 = 1.
    EXPECT_EQ(knots, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
    c->update(UPDATE_512);
    ASSERT_EQ(filed.size(), 1u);
    // The sample counts in these tests are the marker count times the lod. Four markers at the
    // default of 3 give 12 samples, with 2 floats each.
    EXPECT_EQ(filed[0].count, 12u);
    EXPECT_EQ(RenderMask::primitiveMode(filed[0].mask), 3u);
    // The first sample lies on the first marker.
    const std::vector<float> v = verticesOf(filed[0]);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    // u = 0.999: just short of the last marker.
    glm::vec2 end(0.0f);
    c->getOutpoint(0.999f, &end);
    EXPECT_FLOAT_EQ(v[22], end.x);
    EXPECT_FLOAT_EQ(v[23], end.y);
    EXPECT_NEAR(end.x, 30.0f, 0.1f);
}

TEST_F(Curves, SevenMarkersHitTheInnerKnotsWithBasisSumsOfOne)
{
    // Seven markers and a cubic: the knots run from 0 to 7 - 3 = 4.
    NurbsRenderer* c = curve({{0, 0}, {5, 9}, {10, -3}, {15, 7}, {20, -8}, {25, 4}, {30, 0}});
    c->update(UPDATE_512);
    ASSERT_EQ(c->sampleCount(), 21u);
    // Sample s lies at u = s * 4 / 20, so samples 5, 10 and 15 land on u = 1, 2 and 3, the inner
    // knots.
    const uint32_t atKnots[] = {5, 10, 15};
    for (uint32_t s : atKnots) {
        const float u = static_cast<float>(s) * 4.0f / 20.0f;
        EXPECT_FLOAT_EQ(u, static_cast<float>(s / 5)) << s;
        // The seven basis values must sum to 1 even at a knot.
        float sum = 0.0f;
        for (uint32_t i = 0; i < 7; ++i)
            sum += c->coxDeBoor(u, i, 4);
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << s;
    }
}

TEST_F(Curves, DegreeOneIsThePolyline)
{
    // Degree 1 with lod 4 over 3 markers gives 12 samples on the two straight segments.
    NurbsRenderer* c = curve({{0, 0}, {10, 10}, {20, 0}}, "degree=\"1\" lod=\"4\"");
    c->update(UPDATE_512);
    ASSERT_EQ(c->sampleCount(), 12u);
    for (uint32_t s = 0; s < 12; ++s) {
        const glm::vec2 p = c->samples()[s];
        // The polyline rises along y = x up to x = 10, then falls along y = 20 - x.
        const float expectedY = p.x <= 10.0f ? p.x : 20.0f - p.x;
        EXPECT_NEAR(p.y, expectedY, 1e-3f) << s;
    }
}

TEST_F(Curves, TheBandLiesOnTheLeftOfTheChord)
{
    const struct {
        std::vector<glm::vec2> markers;
        float side;
    } cases[] = {{{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 1.0f}, {{{30, 0}, {20, 0}, {10, 0}, {0, 0}}, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        filed.clear();
        NurbsRenderer* band = curve(c.markers, "drawFilledRect=\"true\" fillDistance=\"6\"");
        // Each sample adds two vertices: the curve point and a point 6 to its left. 12 samples
        // give 24 vertices, read below as 4 floats per sample.
        EXPECT_EQ(RenderMask::primitiveMode(band->renderInfo().mask), 5u);
        band->update(UPDATE_512);
        ASSERT_EQ(filed.size(), 1u);
        ASSERT_EQ(filed[0].count, 24u);
        const std::vector<float> v = verticesOf(filed[0]);
        for (uint32_t s = 0; s < 12; ++s) {
            // The curve point lies on y = 0, and the band point has the same x at y = ±6.
            EXPECT_NEAR(v[4 * s + 1], 0.0f, 1e-4f);
            EXPECT_NEAR(v[4 * s + 3], 6.0f * c.side, 1e-4f);
            EXPECT_NEAR(v[4 * s + 2], v[4 * s], 1e-4f);
        }
    }
}

TEST_F(Curves, InputsWithoutACurveDrawNothing)
{
    const struct {
        const char* what;
        std::vector<glm::vec2> markers;
        const char* attributes;
    } cases[] = {
        {"no marker", {}, ""},
        {"fewer markers than the order", {{0, 0}, {1, 1}, {2, 0}}, ""},
        {"lod 0", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, "lod=\"0\""},
        {"a single sample", {{0, 0}}, "lod=\"1\" degree=\"0\""},
        {"a band whose ends coincide", {{0, 0}, {10, 10}, {20, 0}, {0, 0}}, "drawFilledRect=\"true\" degree=\"1\""},
        {"degree 255", {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, "degree=\"255\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filed.clear();
        NurbsRenderer* n = curve(c.markers, c.attributes);
        n->update(UPDATE_512);
        EXPECT_TRUE(filed.empty());
    }
}

// The recursion as written for one basis value, afresh at every level.
float recursiveBasis(const NurbsRenderer& c, float u, uint32_t i, uint32_t k)
{
    if (k == 0)
        return 0.0f;
    if (k == 1)
        return c.getStandardKnot(i) <= u && u < c.getStandardKnot(i + 1) ? 1.0f : 0.0f;
    const float ti = c.getStandardKnot(i), tik1 = c.getStandardKnot(i + k - 1);
    const float ti1 = c.getStandardKnot(i + 1), tik = c.getStandardKnot(i + k);
    float left = 0.0f, right = 0.0f;
    if (tik1 - ti > 0.0f)
        left = (u - ti) / (tik1 - ti) * recursiveBasis(c, u, i, k - 1);
    if (tik - ti1 > 0.0f)
        right = (tik - u) / (tik - ti1) * recursiveBasis(c, u, i + 1, k - 1);
    return left + right;
}

TEST_F(Curves, BasisValuesAndSamplesAreTheRecursionsToTheBit)
{
    // Nine markers at (7i, 37i % 11): for example, i = 2 gives (14, 8).
    std::vector<glm::vec2> markers;
    for (int i = 0; i < 9; ++i)
        markers.push_back(glm::vec2(7.0f * static_cast<float>(i), static_cast<float>((i * 37) % 11)));
    for (uint32_t degree = 0; degree <= 6; ++degree) {
        SCOPED_TRACE(degree);
        filed.clear();
        NurbsRenderer* c = curve(markers, "degree=\"" + std::to_string(degree) + "\" lod=\"5\"");
        c->update(UPDATE_512);
        // Order k is degree + 1, and the last knot is uMax = n - degree: 9 for degree 0 and 3 for
        // degree 6.
        const uint32_t n = 9, k = degree + 1;
        ASSERT_EQ(c->sampleCount(), 45u);
        const float uMax = static_cast<float>(n - degree);
        for (uint32_t s = 0; s < 45; ++s) {
            // Samples are spread evenly from 0 to uMax, except the last, which is pulled in to
            // uMax - 0.001. At uMax itself every half-open order-1 span is zero.
            const float u = s + 1 == 45 ? uMax - 0.001f : static_cast<float>(s) * uMax / 44.0f;
            glm::vec2 expected(0.0f);
            for (uint32_t i = 0; i < n; ++i) {
                const float basis = recursiveBasis(*c, u, i, k);
                // EXPECT_EQ, not NEAR: each basis value and each summed sample must match the
                // plain recursion to the bit.
                EXPECT_EQ(c->coxDeBoor(u, i, k), basis) << s << " " << i;
                // Basis values at or below BasisThreshold are left out of the sum, as the curve
                // leaves them out of its samples.
                if (basis > NurbsRenderer::BasisThreshold)
                    expected += basis * c->controlPoints()[i];
            }
            EXPECT_EQ(c->samples()[s], expected) << s;
        }
    }
}

TEST_F(Curves, DegreeAndSampleCountAreBounded)
{
    // count points at (i, i % 3).
    const auto markers = [](int count) {
        std::vector<glm::vec2> out;
        for (int i = 0; i < count; ++i)
            out.push_back(glm::vec2(static_cast<float>(i), static_cast<float>(i % 3)));
        return out;
    };
    // Each row gives the marker count, the attributes, the expected sample count, and the log line
    // expected (or none). Degree 16 over 20 markers draws 60 samples. Lod 65535 over 120 markers
    // is cut to lod 136, giving 136 x 120 = 16320 samples.
    const struct {
        const char* what;
        int markers;
        const char* attributes;
        uint32_t samples;
        const char* log;
    } cases[] = {
        {"degree 17", 20, "degree=\"17\"", 0, "degree 17 is more than the largest 16; the curve is not drawn"},
        {"degree 40", 60, "degree=\"40\"", 0, "degree 40 is more than the largest 16"},
        {"degree 16", 20, "degree=\"16\"", 60, ""},
        {"lod 65535 over 120 markers", 120, "lod=\"65535\"", 16320,
         "lod 65535 over 120 markers gives more than 16384 samples; lod 136 is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filed.clear();
        NurbsRenderer* n = curve(markers(c.markers), c.attributes);
        // The capture starts after loading, so only lines written by the two updates are checked.
        LogCapture log;
        n->update(UPDATE_512);
        n->update(UPDATE_512);
        // A drawn curve files one face per update, so 2.
        EXPECT_EQ(filed.size(), c.samples ? 2u : 0u);
        EXPECT_EQ(n->sampleCount(), c.samples);
        if (*c.log)
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
        // Once per curve, not once per frame.
        EXPECT_EQ(log.text().find(c.log, 1 + log.text().find(c.log)), std::string::npos);
    }
}

TEST_F(Curves, MovingAMarkerMovesTheCurveInTheSameDrawAndTheBufferIsKept)
{
    NurbsRenderer* c = curve({{0, 0}, {10, 20}, {20, -20}, {30, 0}});
    c->update(UPDATE_512);
    // The sample buffer's address is kept to check that the next draw reuses it.
    const glm::vec2* buffer = c->samples().data();
    Node* first = c->owner->getChildBySymbol(Symbolize("m0"), false);
    ASSERT_NE(first, nullptr);
    // m0 is moved and the transforms updated; the very next curve update must start at the new
    // position.
    first->setPosition(glm::vec2(-5.0f, 3.0f));
    nodes()->update();
    filed.clear();
    c->update(UPDATE_512);
    EXPECT_EQ(c->samples()[0], glm::vec2(-5.0f, 3.0f));
    EXPECT_EQ(c->samples().data(), buffer);
}

} // namespace
} // namespace VRN::RenderTests
