// The convex decomposition on small outlines whose pieces are known.
#include "components/geometry/ConvexDecomposition.h"
#include "platform/system/QuitRequest.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace VRN;

namespace {

using Points = std::vector<std::pair<float, float>>;

// Splits the pairs into the parallel x and y arrays that the b2Polygon constructor takes, keeping
// their order, so a clockwise outline reaches the constructor still clockwise; the vertex count is
// the number of pairs.
b2Polygon polygonOf(const Points& points)
{
    std::vector<float> x, y;
    for (const auto& [px, py] : points) {
        x.push_back(px);
        y.push_back(py);
    }
    return b2Polygon(x.data(), y.data(), static_cast<int32_t>(points.size()));
}

// Compares polygons by their vertices as a set, so the starting vertex and the winding do not
// matter and repeated points collapse into one; coordinates must match exactly, with no tolerance.
std::set<std::pair<float, float>> pointSet(const b2Polygon& p)
{
    std::set<std::pair<float, float>> out;
    for (int32_t i = 0; i < p.vertexCount; ++i)
        out.insert({p.x[static_cast<size_t>(i)], p.y[static_cast<size_t>(i)]});
    return out;
}

// DecomposeConvex may report more pieces than fit in the buffer, so the vector is trimmed to the
// result clamped to [0, maxPieces]; for example, a result of 3 with maxPieces 1 keeps one polygon,
// and a negative result leaves it empty.
std::vector<b2Polygon> decompose(const Points& points, int32_t* result, int32_t maxPieces = 16)
{
    b2Polygon outline = polygonOf(points);
    std::vector<b2Polygon> pieces(static_cast<size_t>(maxPieces));
    *result = DecomposeConvex(&outline, pieces.data(), maxPieces);
    pieces.resize(static_cast<size_t>(std::max(0, std::min(*result, maxPieces))));
    return pieces;
}

// Puts count points evenly on a circle, counter-clockwise from (radius, 0), the constant being 2π;
// with 12 points each step is 30 degrees.
Points regular(int count, float radius)
{
    Points out;
    for (int i = 0; i < count; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

// Counter-clockwise unit square, used as the reference outline by several tests below.
const Points Square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

} // namespace

TEST(ConvexDecomposition, OutlinesGiveTheirKnownPieces)
{
    struct Case {
        const char* what;
        Points outline;
        int32_t pieces;     // expected result of DecomposeConvex
        int32_t usable;     // pieces that IsUsable accepts
    };
    const Case cases[] = {
        {"counter-clockwise square", Square, 1, 1},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 1},
        {"triangle", {{0, 0}, {2, 0}, {1, 1}}, 1, 1},
        {"two vertices", {{0, 0}, {1, 0}}, 0, 0},
        {"L-shaped hexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 2, 2},
        {"square whose last point repeats the first", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t result = 0;
        std::vector<b2Polygon> pieces = decompose(c.outline, &result);
        // The two-vertex outline gives a result of 0, so the loop below checks nothing and usable
        // stays 0.
        EXPECT_EQ(result, c.pieces);
        int32_t usable = 0;
        for (b2Polygon& piece : pieces) {
            EXPECT_GT(piece.GetArea(), 0.0f) << "pieces are counter-clockwise";
            EXPECT_LE(piece.vertexCount, MaxPolygonVertices);
            usable += piece.IsUsable() ? 1 : 0;
        }
        EXPECT_EQ(usable, c.usable);
    }

    // The result is only reused here; these checks look at the returned vectors and their vertex
    // sets, not at the counts.
    int32_t result = 0;
    std::vector<b2Polygon> ccw = decompose(Square, &result);
    std::vector<b2Polygon> cw = decompose({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, &result);
    ASSERT_EQ(ccw.size(), 1u);
    ASSERT_EQ(cw.size(), 1u);
    EXPECT_EQ(ccw[0].vertexCount, 4);
    EXPECT_EQ(pointSet(ccw[0]), pointSet(cw[0])) << "either order gives the same piece";
    std::vector<b2Polygon> repeated = decompose({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, &result);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(pointSet(repeated[0]), pointSet(ccw[0])) << "a repeat of the first point is ignored";
}

// The piece count is not checked, only that nothing returned for four points on one line passes
// IsUsable.
TEST(ConvexDecomposition, CollinearOutlineGivesNoUsablePiece)
{
    int32_t result = 0;
    std::vector<b2Polygon> pieces = decompose({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, &result);
    for (b2Polygon& piece : pieces)
        EXPECT_FALSE(piece.IsUsable());
}

// Twelve vertices are more than one piece may hold, so the outline has to be cut into at least two
// pieces even though it is already convex.
TEST(ConvexDecomposition, LargeConvexOutlineIsCutIntoPiecesOfAtMostEight)
{
    int32_t result = 0;
    std::vector<b2Polygon> pieces = decompose(regular(12, 3.0f), &result);
    EXPECT_GE(result, 2);
    for (b2Polygon& piece : pieces) {
        EXPECT_LE(piece.vertexCount, 8);
        EXPECT_TRUE(piece.IsUsable());
    }
    // Every piece is counted; only maxPieces of them are handed out.
    std::vector<b2Polygon> one = decompose(regular(12, 3.0f), &result, 1);
    EXPECT_GE(result, 2);
    EXPECT_EQ(one.size(), 1u);
}

TEST(ConvexDecomposition, FigureOfEightIsSplitAtItsPinchPoint)
{
    // Two lobes touching at the origin, the origin given twice.
    const Points eight{{0, 0}, {2, -1}, {2, 1}, {0.0005f, 0.0f}, {-2, 1}, {-2, -1}};
    // The fourth point lies 0.0005 from the origin, close enough to count as the origin again; the
    // pinch splits the six points into two triangles of three vertices each.
    b2Polygon partA, partB;
    ASSERT_TRUE(ResolvePinchPoint(polygonOf(eight), partA, partB));
    EXPECT_EQ(partA.vertexCount, 3);
    EXPECT_EQ(partB.vertexCount, 3);

    int32_t result = 0;
    std::vector<b2Polygon> pieces = decompose(eight, &result);
    ASSERT_EQ(result, 2);
    // Each piece must lie wholly on one side of the pinch: all x at or right of 0, or all x at or
    // left of the pinch point's 0.0005.
    for (const b2Polygon& piece : pieces) {
        bool right = true, left = true;
        for (float x : piece.x) {
            right = right && x >= 0.0f;
            left = left && x <= 0.0005f;
        }
        EXPECT_TRUE(right || left) << "a piece spans both lobes";
    }
}

// Passing true makes IsUsable print its reason to standard output, which is captured here and
// compared exactly, newline included, while the reason code comes back through the pointer.
TEST(ConvexDecomposition, IsUsablePrintsItsReason)
{
    struct Case {
        const char* what;
        Points outline;
        int32_t reason;
        const char* printed;
    };
    const Case cases[] = {
        // Its negative area gives reason 3, the corner test at the first
        // vertex replaces it.
        {"clockwise triangle", {{0, 0}, {0, 1}, {1, 0}}, b2Polygon::NearlyParallel,
         "Found invalid polygon, sides are too close to parallel.\n"},
        {"regular 9-gon", regular(9, 1.0f), b2Polygon::VertexCount,
         "Found invalid polygon, must have between 3 and 8 vertices.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b2Polygon polygon = polygonOf(c.outline);
        int32_t reason = -1;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(polygon.IsUsable(true, &reason));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(reason, c.reason);
    }
    // A usable polygon passes and prints nothing, so the captured output is empty.
    b2Polygon square = polygonOf(Square);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(square.IsUsable(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// (1,0) lies on the straight run from (0,0) to (2,0), so it is removed and five vertices become
// four; the other corners are kept.
TEST(ConvexDecomposition, MergeParallelEdgesDropsStraightVertices)
{
    b2Polygon five = polygonOf({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}});
    five.MergeParallelEdges(0.0349f);
    EXPECT_EQ(five.vertexCount, 4);
    EXPECT_EQ(pointSet(five), pointSet(polygonOf({{0, 0}, {2, 0}, {2, 1}, {0, 1}})));

    // Even with all three points on one line, a triangle is never reduced below three vertices.
    b2Polygon triangle = polygonOf({{0, 0}, {1, 0}, {2, 0}});
    triangle.MergeParallelEdges(0.0349f);
    EXPECT_EQ(triangle.vertexCount, 3) << "a triangle is left alone";
}

// The constructor is given (0,0),(0,1),(1,0), which is clockwise, and stores them reordered as
// (0,0),(1,0),(0,1); IsInside counts points on edges and at vertices as inside.
TEST(ConvexDecomposition, TriangleIsStoredCounterClockwiseAndHoldsItsBoundary)
{
    const b2Triangle t(0, 0, 0, 1, 1, 0);
    EXPECT_EQ((std::vector<float>{t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]}),
              (std::vector<float>{0, 0, 1, 0, 0, 1}));
    EXPECT_TRUE(t.IsInside(0.5f, 0.0f)) << "a point on an edge";
    EXPECT_TRUE(t.IsInside(1.0f, 0.0f)) << "a vertex";
    EXPECT_TRUE(t.IsInside(0.2f, 0.2f));
    EXPECT_FALSE(t.IsInside(0.6f, 0.6f));
    EXPECT_FALSE(b2Triangle(0, 0, 1, 1, 2, 2).IsInside(1.0f, 1.0f)) << "a flat triangle holds nothing";
}

// intersect reports only a crossing inside both segments and writes the crossing point into at;
// touching ends and overlapping collinear segments return false.
TEST(ConvexDecomposition, SegmentsCrossOnlyAtInteriorPoints)
{
    b2Vec2 at(-1.0f, -1.0f);
    EXPECT_FALSE(intersect(b2Vec2(0, 0), b2Vec2(1, 1), b2Vec2(1, 1), b2Vec2(2, 0), at)) << "shared end point";
    EXPECT_FALSE(intersect(b2Vec2(0, 0), b2Vec2(2, 0), b2Vec2(1, 0), b2Vec2(3, 0), at)) << "collinear overlap";
    ASSERT_TRUE(intersect(b2Vec2(0, 0), b2Vec2(2, 2), b2Vec2(0, 2), b2Vec2(2, 0), at)) << "an X";
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    // The bow-tie's second and fourth edges cross at (1,1), so IsSimple rejects it.
    EXPECT_FALSE(polygonOf({{0, 0}, {2, 2}, {2, 0}, {0, 2}}).IsSimple());
    EXPECT_TRUE(polygonOf(Square).IsSimple());
}

// On success AddTo points def.shape at the caller's shape, so that shape has to stay alive until
// the fixture is created.
TEST(ConvexDecomposition, AddToGivesBox2dOnlyWhatItTakes)
{
    b2FixtureDef def;
    b2PolygonShape shape;
    ASSERT_TRUE(polygonOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}).AddTo(def, shape));
    EXPECT_EQ(def.shape, &shape);
    EXPECT_EQ(shape.m_count, 4) << "the repeated last vertex is dropped";

    // Each of these would trip an assertion inside b2PolygonShape::Set.
    const Points refused[] = {
        {{0, 0}, {1, 0}, {2, 0}},                 // collinear
        {{0, 0}, {1, 0}, {1.001f, 0}, {1, 0.001f}}, // fewer than 3 after welding
        {{0, 0}, {1, 0}, {1, 0}, {1, 0}},         // repeats leave two vertices
    };
    // Each refused outline must return false and leave the fixture definition's shape null, so no
    // fixture can be made from it by mistake.
    for (const Points& points : refused) {
        b2FixtureDef untouched;
        b2PolygonShape other;
        EXPECT_FALSE(polygonOf(points).AddTo(untouched, other));
        EXPECT_EQ(untouched.shape, nullptr);
    }
}

// Each fixture is made from base, so its friction of 0.7 carries over; the L outline gives two
// fixtures.
TEST(ConvexDecomposition, DecomposeConvexAndAddToMakesFixturesOfUsablePieces)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef bodyDef;
    b2Body* body = world.CreateBody(&bodyDef);
    b2FixtureDef base;
    base.friction = 0.7f;

    b2Polygon l = polygonOf({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    DecomposeConvexAndAddTo(&l, body, &base);
    int fixtures = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        ++fixtures;
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.7f);
    }
    EXPECT_EQ(fixtures, 2);

    // A sliver is split at its flat corner; its halves are too thin for
    // Box2D and are skipped, as is a collinear outline.
    b2Polygon sliver = polygonOf({{0, 0}, {10, 0}, {5, 0.05f}});
    DecomposeConvexAndAddTo(&sliver, body, &base);
    b2Polygon line = polygonOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    DecomposeConvexAndAddTo(&line, body, &base);
    // The sliver and the collinear line must add nothing, so the count stays at the two fixtures
    // from the L outline.
    int after = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        ++after;
    EXPECT_EQ(after, 2);
}

namespace {

// A clockwise comb of `teeth` teeth: 4 * teeth + 2 points, area 4 * teeth
// less the half unit its last corner cuts off.
Points clockwiseComb(int teeth)
{
    // Traced for one tooth: (0,0),(0,1),(0,3),(1,3),(1,1),(2,0), which is six points, or 4·1+2.
    Points points{{0.0f, 0.0f}};
    for (int i = 0; i < teeth; ++i) {
        const float x = 2.0f * static_cast<float>(i);
        points.insert(points.end(), {{x, 1.0f}, {x, 3.0f}, {x + 1.0f, 3.0f}, {x + 1.0f, 1.0f}});
    }
    points.push_back({2.0f * static_cast<float>(teeth), 0.0f});
    return points;
}

// Half the absolute cross product of two edges, so winding does not matter; for (0,0),(1,0),(0,1)
// it gives 0.5.
float triangleArea(const b2Triangle& t)
{
    return 0.5f * std::fabs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]));
}

} // namespace

TEST(ConvexDecomposition, LargeOutlinesAreTriangulatedWholeOrRefused)
{
    // A square whose corner comes thousands of times over: every copy is a
    // pinch, and the parts between copies hold nothing.
    Points copies{{0.0f, 0.0f}, {0.0f, 4.0f}};
    // Three thousand copies of (4,4) between (0,4) and (4,0): each copy is a pinch, with nothing
    // between copies.
    for (int i = 0; i < 3000; ++i)
        copies.push_back({4.0f, 4.0f});
    copies.push_back({4.0f, 0.0f});
    struct Case {
        const char* what;
        Points points;
        int32_t triangles; // -1: refused
        float area;
    } const cases[] = {
        {"a comb of 1000 teeth", clockwiseComb(1000), 4000, 3999.5f},
        // One of the three is the flat one of the last two copies.
        {"3000 copies of one corner", copies, 3, 16.0f},
        {"more points than are cut", clockwiseComb(1100), -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b2Polygon outline = polygonOf(c.points);
        // One slot per input point is more than the n−2 triangles a simple n-gon needs; for
        // example, 4002 comb points give 4000 triangles.
        std::vector<b2Triangle> triangles(c.points.size());
        // Both a refused outline and a quit request give −1, so made has to be checked before the
        // triangles are read.
        const int32_t made = TriangulatePolygon(outline.x.data(), outline.y.data(), outline.vertexCount, triangles.data());
        ASSERT_EQ(made, c.triangles);
        float area = 0.0f;
        for (int32_t i = 0; i < made; ++i)
            area += triangleArea(triangles[static_cast<size_t>(i)]);
        // The tolerance scales with the area, so for the refused case, where the area and the
        // tolerance are both 0, the sum over no triangles must be exactly 0.
        EXPECT_NEAR(area, c.area, 1e-3f * c.area);
    }
}

// The request is raised before the call, so triangulating the 4002-point comb gives −1, the same
// as a refused outline; consume then returning true shows the request was left pending and not
// swallowed.
TEST(ConvexDecomposition, AQuitRequestEndsALongTriangulation)
{
    const b2Polygon outline = polygonOf(clockwiseComb(1000));
    std::vector<b2Triangle> triangles(static_cast<size_t>(outline.vertexCount));
    QuitRequest::raise();
    const int32_t made = TriangulatePolygon(outline.x.data(), outline.y.data(), outline.vertexCount, triangles.data());
    EXPECT_TRUE(QuitRequest::consume());
    EXPECT_EQ(made, -1);
}
