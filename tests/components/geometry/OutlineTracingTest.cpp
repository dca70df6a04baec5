// Outline tracing of self-crossing polygons, the convex hull and the turn
// preference they walk by.
#include "components/geometry/OutlineTracing.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace VRN;

namespace {

// Copies the polygon's separate x and y arrays into one list of vectors, in vertex order.
std::vector<b2Vec2> vertices(const b2Polygon& polygon)
{
    std::vector<b2Vec2> out;
    for (int32_t i = 0; i < polygon.vertexCount; ++i)
        out.emplace_back(polygon.x[static_cast<size_t>(i)], polygon.y[static_cast<size_t>(i)]);
    return out;
}

void expectVertices(const b2Polygon& polygon, const std::vector<b2Vec2>& expected)
{
    const std::vector<b2Vec2> got = vertices(polygon);
    // ASSERT, so a count mismatch stops the test before the loop indexes past either list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // A tolerance, as crossing vertices are computed values.
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5f) << "vertex " << i;
    }
}

TEST(OutlineTracing, TurnPreference)
{
    // Swapping the two directions flips the answer, as the first two checks show.
    EXPECT_TRUE(IsRighter(-0.5f, 0.8f, 0.5f, 0.8f));
    EXPECT_FALSE(IsRighter(0.5f, 0.8f, -0.5f, 0.8f));
    EXPECT_TRUE(IsRighter(0.5f, 0.8f, 0.9f, 0.4f));
}

TEST(OutlineTracing, TracesTheOutsideOfPolygons)
{
    const b2Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    b2Polygon p(square, 4);
    // The traced square comes back without area set and starts at (1, 0), not at the input's first
    // vertex.
    b2Polygon outline = TraceEdge(&p);
    EXPECT_FALSE(outline.hasArea);
    expectVertices(outline, {{1, 0}, {1, 1}, {0, 1}, {0, 0}});

    // The crossing becomes a vertex, passed twice.
    const b2Vec2 bowTie[] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    b2Polygon tie(bowTie, 4);
    // The bow tie's crossing (1, 1) becomes a vertex and is visited twice, giving six vertices
    // from four.
    expectVertices(TraceEdge(&tie), {{2, 0}, {2, 2}, {1, 1}, {0, 2}, {0, 0}, {1, 1}});
}

TEST(OutlineTracing, DegenerateInputGivesAnEmptyOutline)
{
    const b2Vec2 point[] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    b2Polygon same(point, 5);
    // Five copies of one point, only two vertices, and a null polygon all give zero vertices.
    EXPECT_EQ(TraceEdge(&same).vertexCount, 0);
    b2Polygon two(point, 2);
    EXPECT_EQ(TraceEdge(&two).vertexCount, 0);
    EXPECT_EQ(TraceEdge(nullptr).vertexCount, 0);

    // A star of 40 spikes through one point: that crossing would need more
    // neighbours than a node holds.
    std::vector<b2Vec2> star;
    for (int i = 0; i < 40; ++i) {
        // 6.2831855 is 2π as a float. Rim points alternate with the origin, so all 40 spikes meet
        // there.
        const float a = 6.2831855f * static_cast<float>(i) / 40.0f;
        star.emplace_back(std::cos(a), std::sin(a));
        star.emplace_back(0.0f, 0.0f);
    }
    b2Polygon spikes(star.data(), static_cast<int32_t>(star.size()));
    LogCapture log;
    EXPECT_EQ(TraceEdge(&spikes).vertexCount, 0);
    // The trace gives up with a message rather than an outline.
    EXPECT_TRUE(log.contains("neighbours; no outline")) << log.text();
}

TEST(OutlineTracing, ConvexHullWrapsThePoints)
{
    const b2Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The hull comes out starting at (0, 1) and running clockwise; for the five points the inner
    // (1, 1) is dropped.
    expectVertices(ConvexHull(square, 4), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    const b2Vec2 five[] = {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}};
    expectVertices(ConvexHull(five, 5), {{0, 2}, {2, 2}, {2, 0}, {0, 0}});
    // Points on an edge are merged away.
    const b2Vec2 edge[] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    // (1, 0) lies on the bottom edge, so four vertices are left of five.
    EXPECT_EQ(ConvexHull(edge, 5).vertexCount, 4);
    // A single point gives an empty hull.
    EXPECT_EQ(ConvexHull(square, 1).vertexCount, 0);
}

} // namespace
