// The path component configured from XML on a node, as levels give it.
#include "components/geometry/ConvexDecomposition.h"
#include "components/geometry/Path.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "support/ComponentXml.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;
using glm::vec2;

// Adds a Path, configured from an XML element, to a freshly made node with a distinct name.
class PathTest : public NodeFixture {
protected:
    Path* addPath(const std::string& attributes, vec2 position = vec2(0.0f))
    {
        Node* node = make(("path" + std::to_string(++m_count)).c_str());
        node->setPosition(position);
        return TestSupport::addFromXml<Path>(node, ("<Path " + attributes + "/>").c_str());
    }

    int m_count = 0;
};

// The default triangle is (-2, -2), (2, -2), (0, 2.8): size 4 x 4.8, box centre y (-2 + 2.8) / 2 =
// 0.4. Auto-centring shifts the points down 0.4 and the node up 0.4, to (10, 10.4); autoreverse
// reverses the point order.
TEST_F(PathTest, DefaultTriangleIsCentredOnItsNode)
{
    struct Case {
        const char* what;
        const char* attributes;
        std::vector<vec2> points;
        vec2 center;
        vec2 nodePosition;
    };
    const Case cases[] = {
        {"autoCenter", "", {{-2, -2.4f}, {2, -2.4f}, {0, 2.4f}}, {0, 0}, {10, 10.4f}},
        {"autoCenter off", R"(autoCenter="false")", {{-2, -2}, {2, -2}, {0, 2.8f}}, {0, 0.4f}, {10, 10}},
        {"autoreverse", R"(autoreverse="true")", {{0, 2.4f}, {2, -2.4f}, {-2, -2.4f}}, {0, 0}, {10, 10.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Path* path = addPath(c.attributes, vec2(10.0f, 10.0f));
        ASSERT_NE(path, nullptr);
        // ASSERT before indexing three points.
        ASSERT_EQ(path->pointCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(path->points()[i].x, c.points[i].x, 1e-5f) << i;
            EXPECT_NEAR(path->points()[i].y, c.points[i].y, 1e-5f) << i;
        }
        EXPECT_NEAR(path->size().x, 4.0f, 1e-5f);
        EXPECT_NEAR(path->size().y, 4.8f, 1e-5f);
        EXPECT_NEAR(path->center().y, c.center.y, 1e-5f);
        EXPECT_NEAR(path->owner->position().x, c.nodePosition.x, 1e-5f);
        EXPECT_NEAR(path->owner->position().y, c.nodePosition.y, 1e-5f);
    }
}

TEST_F(PathTest, CentringKeepsTheOutlineInPlaceUnderARotatedScaledNode)
{
    // The world positions are taken before the Path exists, from a node turned 90 degrees and
    // scaled 2 x 3.
    Node* node = make("turned");
    node->setPosition(vec2(1.0f, 2.0f));
    node->setRotation(1.5707963f);
    node->setScale(vec2(2.0f, 3.0f));
    const std::vector<vec2> local{{2, 0}, {6, 0}, {6, 4}};
    std::vector<vec2> world;
    for (const vec2& p : local)
        world.push_back(node->localToGlobal(p));
    // The local points span x 2..6 and y 0..4, so the box centre is (4, 2); centring must move the
    // node to that centre's world position.
    const vec2 centre = node->localToGlobal(vec2(4.0f, 2.0f));

    Path* path = TestSupport::addFromXml<Path>(node, R"(<Path points="2 0, 6 0, 6 4"/>)");
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(node->worldPosition().x, centre.x, 1e-4f);
    EXPECT_NEAR(node->worldPosition().y, centre.y, 1e-4f);
    for (size_t i = 0; i < local.size(); ++i) {
        // After centring, each shifted local point maps back to the world point it had before.
        const vec2 now = node->localToGlobal(path->points()[i]);
        EXPECT_NEAR(now.x, world[i].x, 1e-4f) << i;
        EXPECT_NEAR(now.y, world[i].y, 1e-4f) << i;
    }
}

TEST_F(PathTest, EditingClampsIndicesAndKeepsTheSentinel)
{
    Path* path = addPath(R"(points="0 0, 4 0, 4 4" autoCenter="false")");
    // Index 99 is clamped to count - 1 = 2, so the point goes before the last one: (4, 4) moves to
    // index 3.
    EXPECT_EQ(path->insertPoint(vec2(9, 9), 99), 2) << "never appends";
    EXPECT_EQ(path->points()[2], vec2(9, 9));
    EXPECT_EQ(path->points()[3], vec2(4, 4));
    // A negative index is clamped to 0.
    EXPECT_EQ(path->insertPoint(vec2(-1, -1), -5), 0);
    EXPECT_EQ(path->points()[0], vec2(-1, -1));
    EXPECT_EQ(path->pointCount(), 5u);

    Path* three = addPath(R"(points="0 0, 4 0, 4 4" autoCenter="false")");
    // 3.4028235e38f is FLT_MAX: index 3 of three points and index -1 both give the sentinel pair.
    EXPECT_EQ(three->getPoint(3), vec2(3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(three->getPoint(-1), vec2(FLT_MAX, FLT_MAX));
    three->setPoint(vec2(7, 7), 3);
    // setPoint and removePoint at index 3 are out of range and change nothing; the count stays 3.
    three->removePoint(3);
    EXPECT_EQ(three->pointCount(), 3u);
    three->setPoint(vec2(8, 0), 1);
    EXPECT_EQ(three->size(), vec2(4, 4)) << "setPoint does not recompute";
    three->movePoint(vec2(0, 0), 7);
    // The bad index moves nothing, but the size is recomputed and now takes in the earlier (8, 0):
    // 8 x 4.
    EXPECT_EQ(three->size(), vec2(8, 4)) << "movePoint recomputes even for a bad index";
}

TEST_F(PathTest, ClosestPointPrefersTheLowerIndexOnATie)
{
    Path* path = addPath(R"(points="-1 0, 1 0, 0 5" autoCenter="false")");
    // (0, 0) is 1 from both (-1, 0) and (1, 0); index 0 wins.
    EXPECT_EQ(path->getClosestPoint(vec2(0, 0)), 0u);
    EXPECT_EQ(path->getClosestPoint(vec2(0, 4)), 2u);
    Path* empty = addPath(R"(autoCenter="false")");
    empty->removePoint(0);
    empty->removePoint(0);
    empty->removePoint(0);
    // 4294967295 is the largest unsigned value, given when there is no point to choose.
    EXPECT_EQ(empty->getClosestPoint(vec2(0, 0)), 4294967295u);
    // The return is the new point's index.
    EXPECT_EQ(empty->insertClosestPoint(vec2(3, 3)), 0) << "an empty path takes the point as its first";
    EXPECT_EQ(empty->pointCount(), 1u);
}

TEST_F(PathTest, SamplersFollowThePointsAndStopAtTheLast)
{
    Path* line = addPath(R"(points="0 0, 4 0" autoCenter="false")");
    // t is scaled by the count n, not n - 1: 0.5 * 2 = 1 is point 1, 0.25 * 2 = 0.5 the midpoint,
    // and 1.0 * 2 is clamped to the last point.
    EXPECT_EQ(line->getInterpolatedPoint(0.5f), vec2(4, 0)) << "the parameter is scaled by the count";
    EXPECT_EQ(line->getInterpolatedPoint(0.25f), vec2(2, 0));
    EXPECT_EQ(line->getInterpolatedPoint(1.0f), vec2(4, 0));

    Path* curve = addPath(R"(points="0 0, 1 2, 3 3, 5 1" autoCenter="false")");
    EXPECT_EQ(curve->getCatmullRomPoint(0.0f), vec2(0, 0));
    // 0.8 * 4 = 3.2 lies past the last index 3, so the last point comes back.
    EXPECT_EQ(curve->getCatmullRomPoint(0.8f), vec2(5, 1)) << "t * n beyond n - 1";
    // 0.25 * 4 = 1 lands exactly on point 1, (1, 2).
    const vec2 through = curve->getCatmullRomPoint(0.25f);
    EXPECT_NEAR(through.x, 1.0f, 1e-5f);
    EXPECT_NEAR(through.y, 2.0f, 1e-5f);
    std::vector<vec2> samples;
    // Eight samples, the first at the start point.
    curve->getCatmullRomPoints(&samples, 8);
    ASSERT_EQ(samples.size(), 8u);
    EXPECT_EQ(samples[0], vec2(0, 0));

    Path* empty = addPath("");
    for (int i = 0; i < 3; ++i)
        empty->removePoint(0);
    // With no points both samplers give the origin.
    EXPECT_EQ(empty->getInterpolatedPoint(0.5f), vec2(0, 0));
    EXPECT_EQ(empty->getCatmullRomPoint(0.5f), vec2(0, 0));
}

TEST_F(PathTest, AveragePointInsertion)
{
    Path* closed = addPath(R"(points="0 0, 4 0, 4 4, 0 4" autoCenter="false")");
    // Index 0 on a closed path averages the last point (0, 4) and the first (0, 0), giving (0, 2),
    // which is inserted at 0.
    EXPECT_EQ(closed->insertAvgPoint(0), 0);
    EXPECT_EQ(closed->points()[0], vec2(0, 2)) << "between the last and the first point";
    EXPECT_EQ(closed->pointCount(), 5u);
    // Past the end a closed path wraps: the closing segment is split again.
    EXPECT_EQ(closed->insertAvgPoint(5), 0);
    EXPECT_EQ(closed->points()[0], vec2(0, 3));

    // Open, on a node at (7, 8).
    Path* open = addPath(R"(points="0 0, 4 0" closed="false" autoCenter="false")", vec2(7, 8));
    EXPECT_EQ(open->insertAvgPoint(0), 0);
    // An open path has no point before the first to average with.
    EXPECT_EQ(open->points()[0], vec2(7, 8)) << "the node's position";
    // Index 9 is past the end: the new point at index 3 repeats the last point, (4, 0).
    EXPECT_EQ(open->insertAvgPoint(9), 3);
    EXPECT_EQ(open->points()[3], vec2(4, 0));

    Path* coincident = addPath(R"(points="0 0, 2 0, 1 0, 1 3" autoCenter="false")");
    // No point is inserted when the midpoint already exists; the return is 0 and the count stays
    // 4.
    EXPECT_EQ(coincident->insertAvgPoint(1), 0) << "the midpoint of (0, 0) and (2, 0) is a point already";
    EXPECT_EQ(coincident->pointCount(), 4u);
}

TEST_F(PathTest, ConvexPiecesAreReplacedOrAppended)
{
    Path* square = addPath(R"(points="0 0, 1 0, 1 1, 0 1")");
    Path* l = addPath(R"(points="0 0, 2 0, 2 1, 1 1, 1 2, 0 2")");
    std::vector<b2Polygon> pieces;
    // The L-shaped hexagon is split into two convex pieces, written into the empty vector.
    EXPECT_EQ(l->getConvexPolygons(&pieces, 64), 2u);
    EXPECT_EQ(pieces.size(), 2u);
    b2Polygon extra(pieces[0]);
    // A third piece, so appending must keep existing entries rather than replace them.
    pieces.push_back(extra);
    EXPECT_EQ(square->appendConvexPolygons(&pieces, 64), 1u);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[3].vertexCount, 4) << "the square comes last";

    Path* two = addPath(R"(points="0 0, 1 0")");
    std::vector<b2Polygon> none;
    // Two points give no polygon: zero pieces and nothing added in either call.
    EXPECT_EQ(two->getConvexPolygons(&none, 64), 0u);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(two->appendConvexPolygons(&pieces, 64), 0u);
    EXPECT_EQ(pieces.size(), 4u) << "nothing appended";
}

TEST_F(PathTest, PointsSurviveTextAndThePoolHoldsManyPaths)
{
    Path* path = addPath(R"(points="0 0, 4 0, 4 2" closed="false" autoCenter="false")");
    // The Def is a snapshot of the path's current points, closed flag and size; the unique_ptr
    // owns it.
    std::unique_ptr<Component::Def> def(path->createDef());
    // Path's createDef gives a Path::Def, so the cast is to that type.
    const auto* record = static_cast<const Path::Def*>(def.get());
    EXPECT_EQ(record->points, (std::vector<vec2>{{0, 0}, {4, 0}, {4, 2}}));
    EXPECT_FALSE(record->closed);
    EXPECT_EQ(record->size, vec2(4, 2));
    // The pool is found by the Path type id; its capacity must allow at least 2048 paths.
    auto* pool = Singleton<ComponentManager>::instance()->pool(Path::_info.id);
    ASSERT_NE(pool, nullptr);
    EXPECT_GE(pool->capacity(), 2048u);
}
