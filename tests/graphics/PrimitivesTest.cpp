// Debug and editor primitives: what they file with the render manager.
#include "RenderFixture.h"

#include "support/LogCapture.h"
#include "ui/Primitives.h"

#include <cmath>

namespace VRN::RenderTests {
namespace {

// Each test starts with the fixture's standard materials and one active camera. The faces that the
// primitives file are then read back from that camera's renderer and from the render manager's
// vertex bucket.
class PrimitivesTest : public RenderFixture {
protected:
    // The base SetUp resets the pools, configuration and tasks first. The primitives file through
    // "defaultEditorMaterial", so the materials must be loaded, and the camera must exist for the
    // faces to reach a renderer.
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        camera = addCamera();
    }

    // One filed face decoded for comparison: mode and layer unpacked from its mask, and its
    // interleaved vertices split into positions and RGBA colours.
    struct Face {
        uint32_t mode;
        uint32_t layer;
        glm::mat3x2 transform;
        std::vector<glm::vec2> points;
        std::vector<glm::vec4> colours;
    };

    // The faces the camera got, in filing order, with their vertices.
    std::vector<Face> filed() const
    {
        std::vector<Face> out;
        // Pointers into the renderer's groups stay valid only while nothing is filed or cleared,
        // and filed() both collects and reads them before returning.
        std::vector<const FaceInfo*> faces;
        for (const auto& group : camera->renderer()->groups())
            for (const FaceInfo& face : group.second)
                faces.push_back(&face);
        // Iterating the groups does not follow filing order, so the faces are sorted by runIndex.
        // Every primitive here files into the same six-float editor bucket, so one run sequence
        // orders them all.
        std::sort(faces.begin(), faces.end(),
                  [](const FaceInfo* a, const FaceInfo* b) { return a->runIndex < b->runIndex; });
        for (const FaceInfo* face : faces) {
            RenderManager::RenderData* bucket = renderManager()->getRenderData(face->mask);
            // Six floats per vertex for the editor material: x, y, then r, g, b, a, matching the
            // split below.
            EXPECT_EQ(bucket->vertexSize, 6u);
            Face f{RenderMask::primitiveMode(face->mask), RenderMask::layer(face->mask), face->transform, {}, {}};
            // Run i covers vertices runStarts[i] up to runStarts[i + 1]. For example, with
            // runStarts {0, 4, 7}, run 1 is vertices 4, 5 and 6.
            for (uint32_t v = bucket->runStarts[face->runIndex]; v < bucket->runStarts[face->runIndex + 1]; ++v) {
                // The index is widened before multiplying by six so that a large vertex index
                // cannot wrap in 32-bit arithmetic.
                const float* vertex = &bucket->vertices[static_cast<std::size_t>(v) * 6];
                f.points.emplace_back(vertex[0], vertex[1]);
                f.colours.emplace_back(vertex[2], vertex[3], vertex[4], vertex[5]);
            }
            out.push_back(f);
        }
        return out;
    }

    Camera2D* camera = nullptr;
};

TEST_F(PrimitivesTest, ABoxIsOneLineLoopOnTheEditorLayer)
{
    // Columns (1, 0), (0, 1), (5, 6): identity plus a (5, 6) translation. The points below come
    // back untranslated, because the transform travels with the face instead of being applied to
    // the vertices.
    const glm::mat3x2 transform(1, 0, 0, 1, 5, 6);
    Primitives::drawAABB(glm::vec2(0, 0), glm::vec2(2, 1), transform, glm::vec4(0, 1, 0, 1));

    const auto faces = filed();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].mode, Primitives::LineLoop);
    EXPECT_EQ(faces[0].layer, static_cast<uint32_t>(Layer::UI_EDITOR_WORLD));
    EXPECT_EQ(faces[0].transform, transform);
    // Corners of min (0, 0) and max (2, 1), in the order (0, 1), (2, 1), (2, 0), (0, 0).
    EXPECT_EQ(faces[0].points, (std::vector<glm::vec2>{{0, 1}, {2, 1}, {2, 0}, {0, 0}}));
    EXPECT_EQ(faces[0].colours[3], glm::vec4(0, 1, 0, 1));

    // Layer 55 is drawn over the window, last: the debug view shows.
    gl.clear();
    camera->renderer()->draw(*camera);
    EXPECT_EQ(gl.count("VBO::drawArrays"), 1u);
}

TEST_F(PrimitivesTest, SolidShapesAreAHalfColourFanThenTheOutline)
{
    // Three x, y pairs: (0, 0), (4, 0), (0, 3).
    const float triangle[6] = {0, 0, 4, 0, 0, 3};
    Primitives::drawSolidPolygon(triangle, 3, glm::vec4(1, 0, 0, 1));

    auto faces = filed();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].mode, Primitives::TriangleFan);
    // The fill's colour is the given colour halved in every component, alpha included: (1, 0, 0,
    // 1) becomes (0.5, 0, 0, 0.5).
    EXPECT_EQ(faces[0].colours[0], glm::vec4(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(faces[1].mode, Primitives::LineLoop);
    EXPECT_EQ(faces[1].colours[2], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(faces[0].points, faces[1].points);

    // The faces are cleared so that filed() sees only the two rectangles.
    camera->renderer()->clearFaces();
    Primitives::drawSolidRect({0, 0}, {1, 0}, {1, 1}, {0, 1}, glm::vec4(1), false);
    Primitives::drawSolidRect({0, 0}, {1, 0}, {1, 1}, {0, 1}, glm::vec4(1), true);
    faces = filed();
    // The plain rectangle files one full-colour face; the solid one files a half-colour face plus
    // its outline, three in all.
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].points, (std::vector<glm::vec2>{{1, 0}, {0, 1}, {1, 1}, {0, 0}})); // p1, p3, p2, p0
    EXPECT_EQ(faces[0].colours[0], glm::vec4(1));
    EXPECT_EQ(faces[1].colours[0], glm::vec4(0.5f));
    EXPECT_EQ(faces[2].mode, Primitives::LineLoop);
}

TEST_F(PrimitivesTest, PathsCirclesAndCarets)
{
    const glm::vec2 line[2] = {{1, 1}, {2, 3}};
    // The offset (10, 20) is added to each point: (1, 1) becomes (11, 21) and (2, 3) becomes (12,
    // 23). With these flags the path is filed as a LineStrip.
    Primitives::drawPath(line, 2, glm::vec4(1), false, false, glm::vec2(10, 20));
    Primitives::drawCircle(glm::vec2(5, 5), 2.0f, glm::vec4(1), true);
    Primitives::drawCaret(glm::vec2(1, 1), glm::vec2(1, 2), glm::mat3x2(1.0f), glm::vec4(1));
    const float points[4] = {0, 0, 1, 1};
    const float colours[8] = {1, 0, 0, 1, 0, 0, 1, 1};
    Primitives::drawColoredPath(points, colours, 2, glm::mat3x2(1.0f), Primitives::LineStrip, glm::vec2(0));
    Primitives::drawSolidCircle(glm::vec2(0), 1.0f, 1.0f, glm::vec4(1));
    Primitives::drawPoint(glm::vec2(0), 1.0f, glm::vec4(1));

    const auto faces = filed();
    ASSERT_EQ(faces.size(), 5u);
    EXPECT_EQ(faces[0].mode, Primitives::LineStrip);
    EXPECT_EQ(faces[0].points, (std::vector<glm::vec2>{{11, 21}, {12, 23}}));

    EXPECT_EQ(faces[1].mode, Primitives::TriangleFan);
    ASSERT_EQ(faces[1].points.size(), 32u);
    // Thirty-two points around centre (5, 5) with radius 2. Point 0 is at angle 0, so (5 + 2, 5) =
    // (7, 5). Point 8 is 8/32 of a turn later, so it lands at (5, 7).
    EXPECT_EQ(faces[1].points[0], glm::vec2(7, 5));
    EXPECT_NEAR(faces[1].points[8].x, 5.0f, 1e-5f); // a quarter turn
    EXPECT_NEAR(faces[1].points[8].y, 7.0f, 1e-5f);

    EXPECT_EQ(faces[2].points, (std::vector<glm::vec2>{{0, 3}, {2, 3}, {2, -1}, {0, -1}}));
    EXPECT_EQ(faces[3].mode, Primitives::LineLoop);

    // Each vertex takes its own four floats from the colour array: red, then blue.
    EXPECT_EQ(faces[4].colours, (std::vector<glm::vec4>{{1, 0, 0, 1}, {0, 0, 1, 1}}));
}

TEST_F(PrimitivesTest, AnEmptyPathFilesNothing)
{
    // A null pointer is acceptable when the count is zero, because nothing is read.
    Primitives::drawPolygon(nullptr, 0, glm::vec4(1));
    const float point[2] = {0, 0};
    Primitives::drawPath(point, 0, glm::vec4(1), true, false);
    EXPECT_EQ(camera->renderer()->faceCount(), 0u);
}

TEST_F(PrimitivesTest, WithoutTheEditorMaterialNothingIsFiledAndItIsSaidOnce)
{
    materials()->unload(FixedSymbolize("defaultEditorMaterial"));
    // The capture starts after the unload, so it holds only what the draw call logs.
    LogCapture log;
    Primitives::drawSegment(glm::vec2(0), glm::vec2(1), glm::vec4(1));
    EXPECT_EQ(camera->renderer()->faceCount(), 0u);
    EXPECT_TRUE(log.contains("\"defaultEditorMaterial\" is not loaded")) << log.text();
}

} // namespace
} // namespace VRN::RenderTests
