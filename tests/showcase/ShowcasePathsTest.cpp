// The showcase level of the path and curve renderers run by the engine's
// frame with the GL layer recording: the draws each shape files, and the
// curve following its moving markers.
#include "support/LevelHarness.h"

#include "components/rendering/Bezel.h"
#include "components/rendering/DecoratedPathRenderer.h"
#include "components/rendering/NurbsRenderer.h"
#include "components/rendering/PathRenderer.h"
#include "components/rendering/TexturedPathRenderer.h"
#include "core/Layer.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

class ShowcasePaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Showcase.paths"));
        ASSERT_NE(LevelHarness::node("ell"), nullptr);
        run.frame();
    }

    static uint32_t slotOf(const char* material)
    {
        const Material* m = Singleton<MaterialManager>::instance()->getIfLoaded(FixedSymbolize(material));
        return m ? m->slot() : 0xFFFFFFFFu;
    }

    template <class T>
    static T* component(const char* node)
    {
        Node* n = LevelHarness::node(node);
        return n ? n->getComponentThatImplements<T>() : nullptr;
    }

    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(ShowcasePaths, EveryShapeFilesTheDrawsItsRendererMakes)
{
    // The star: one line loop of its ten points, in the position-only
    // default material, which path renderers keep.
    auto star = run.facesOf("star");
    ASSERT_EQ(star.size(), 1u);
    EXPECT_EQ(star[0].primitiveMode, 2u);
    EXPECT_EQ(star[0].vertexCount, 10u);
    EXPECT_EQ(star[0].materialSlot, slotOf("defaultMaterial"));

    // The L: one fan per convex piece, at least two.
    auto* ell = component<FilledPathRenderer>("ell");
    ASSERT_NE(ell, nullptr);
    auto ellFaces = run.facesOf("ell");
    ASSERT_GE(ellFaces.size(), 2u);
    EXPECT_EQ(ellFaces.size(), static_cast<std::size_t>(ell->fill().pieceCount()));
    for (const auto& face : ellFaces)
        EXPECT_EQ(face.primitiveMode, 6u);

    // Two paths under one renderer: a triangle and a square, one fan each.
    auto pair = run.facesOf("pair");
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].vertexCount + pair[1].vertexCount, 7u);

    // The fan and the outline over it.
    auto fan = run.facesOf("fan");
    ASSERT_EQ(fan.size(), 2u);
    EXPECT_EQ(fan[0].primitiveMode + fan[1].primitiveMode, 6u + 2u);

    // Seven points: two triangles.
    auto triangles = run.facesOf("triangles");
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_EQ(triangles[0].primitiveMode, 4u);
    EXPECT_EQ(triangles[0].vertexCount, 6u);

    // The gem: six facets of three vertex-coloured vertices.
    auto gem = run.facesOf("gem");
    ASSERT_EQ(gem.size(), 1u);
    EXPECT_EQ(gem[0].vertexCount, 18u);
    EXPECT_EQ(gem[0].materialSlot, slotOf("vertexColor"));
    EXPECT_EQ(RenderMask::getVertexSize(gem[0].key), 6u);

    // The stone hills: fans of the repeating textured material and the tile.
    const Texture* stone = Singleton<TextureManager>::instance()->getIfLoaded(FixedSymbolize("stone"));
    ASSERT_NE(stone, nullptr);
    for (const char* hill : {"stoneHill", "stretchedHill"}) {
        SCOPED_TRACE(hill);
        auto faces = run.facesOf(hill);
        ASSERT_GE(faces.size(), 1u);
        for (const auto& face : faces) {
            EXPECT_EQ(face.primitiveMode, 6u);
            EXPECT_EQ(face.texture, stone->glTexture);
            EXPECT_EQ(face.materialSlot, slotOf("texturedRepeat"));
        }
    }

    // The grass hills: the earth's fans and one face of tufts each.
    for (const char* hill : {"grassOpen", "grassClosed"}) {
        SCOPED_TRACE(hill);
        auto* decorated = component<DecoratedPathRenderer>(hill);
        ASSERT_NE(decorated, nullptr);
        EXPECT_GT(decorated->vertexCount(), 0u);
        uint32_t tufts = 0;
        for (const auto& face : run.facesOf(hill))
            if (face.primitiveMode == 4u) {
                ++tufts;
                EXPECT_EQ(face.vertexCount, decorated->vertexCount());
                EXPECT_EQ(face.materialSlot, slotOf("textured"));
            }
        EXPECT_EQ(tufts, 1u);
    }

    // The bezel: nine cells around the label, grown to it.
    auto bezel = run.facesOf("bezelFrame");
    ASSERT_EQ(bezel.size(), 1u);
    EXPECT_EQ(bezel[0].vertexCount, 54u);
    auto* frame = component<Bezel>("bezelFrame");
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->size().x, 40.0f);

    // The curve: a line strip and a triangle strip over six markers.
    auto curve = run.facesOf("curve");
    ASSERT_EQ(curve.size(), 2u);
    for (const auto& face : curve) {
        EXPECT_TRUE(face.primitiveMode == 3u || face.primitiveMode == 5u) << face.primitiveMode;
        EXPECT_EQ(face.vertexCount, face.primitiveMode == 3u ? 18u : 36u);
        EXPECT_EQ(face.transform, glm::mat3x2(1.0f)) << "world vertices, no node transform";
    }
    // The markers draw nothing.
    EXPECT_TRUE(run.facesOf("curve.m0").empty());
}

// What reaches the GL layer: every convex piece of the L its own fan draw,
// the star one line loop, the curve a line strip and a triangle strip.
TEST_F(ShowcasePaths, EachPieceIsItsOwnDrawOfItsPrimitive)
{
    ASSERT_NE(run.recorder(), nullptr);
    run.recorder()->clear();
    run.frame();
    std::multiset<std::pair<int, int>> draws; // (mode, vertex count)
    for (const auto& call : run.recorder()->calls)
        if (std::string(call.function) == "VBO::drawArrays")
            draws.insert({static_cast<int>(call.args[0]), static_cast<int>(call.args[2])});
    auto* ell = component<FilledPathRenderer>("ell");
    ASSERT_NE(ell, nullptr);
    std::multiset<std::pair<int, int>> expected{{2, 10}, {3, 18}, {5, 36}};
    for (const auto& list : ell->fill().vertexLists())
        if (!list.empty())
            expected.insert({6, static_cast<int>(list.size() / 2)});
    for (const auto& draw : expected) {
        SCOPED_TRACE(testing::Message() << "mode " << draw.first << ", " << draw.second << " vertices");
        EXPECT_GE(draws.count(draw), expected.count(draw));
    }
}

TEST_F(ShowcasePaths, TheCurveFollowsItsShuttlingMarkers)
{
    auto* curve = component<NurbsRenderer>("curve");
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->controlCount(), 6u);
    const std::vector<glm::vec2> before = curve->controlPoints();
    const std::vector<glm::vec2> samples(curve->samples().begin(), curve->samples().begin() + curve->sampleCount());
    for (int i = 0; i < 20; ++i)
        run.frame();
    const std::vector<glm::vec2>& after = curve->controlPoints();
    // The first and last markers stay; the shuttled ones have moved.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[5], before[5]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_NE(after[4], before[4]);
    EXPECT_EQ(curve->samples()[0], after[0]);
    bool moved = false;
    for (uint32_t s = 0; s < curve->sampleCount(); ++s)
        moved = moved || curve->samples()[s] != samples[s];
    EXPECT_TRUE(moved);
}

} // namespace
