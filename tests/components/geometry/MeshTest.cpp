// The mesh component configured from XML on a node, as levels give it.
#include "components/geometry/Mesh.h"
#include "support/ComponentXml.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

using namespace VRN;
using glm::uvec2;
using glm::vec2;

namespace {

// Adds a Mesh, configured from an XML element, to a freshly made node.
class MeshTest : public NodeFixture {
protected:
    Mesh* addMesh(const std::string& attributes, vec2 position = vec2(0.0f))
    {
        // The counter gives every node its own name ("mesh1", "mesh2", …), so several meshes fit
        // in one test.
        Node* node = make(("mesh" + std::to_string(++m_count)).c_str());
        node->setPosition(position);
        return TestSupport::addFromXml<Mesh>(node, ("<Mesh " + attributes + "/>").c_str());
    }

    int m_count = 0;
};

TEST_F(MeshTest, TheDefaultGridIsCentredOnItsNode)
{
    // Default: a 2 x 2 grid of unit spacing from (0, 0) to (1, 1). Auto-centring shifts the points
    // by their centre (0.5, 0.5) and moves the node by the same amount, from (3, 4) to (3.5, 4.5),
    // so the points stay put in the world.
    Mesh* mesh = addMesh("", vec2(3.0f, 4.0f));
    EXPECT_EQ(mesh->dimensions(), uvec2(2u, 2u));
    const std::vector<vec2> expected = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    EXPECT_EQ(mesh->points(), expected);
    EXPECT_EQ(mesh->size(), vec2(1.0f, 1.0f));
    EXPECT_EQ(mesh->center(), vec2(0.0f));
    EXPECT_EQ(mesh->owner->position(), vec2(3.5f, 4.5f));

    // With centring off, the 3 x 2 grid keeps its corner at the origin: centre (1, 0.5) is half of
    // size (2, 1), and the node does not move.
    Mesh* fixed = addMesh(R"(autoCenter="false" dimensions="3 2")", vec2(3.0f, 4.0f));
    EXPECT_EQ(fixed->points().size(), 6u);
    EXPECT_EQ(fixed->center(), vec2(1.0f, 0.5f));
    EXPECT_EQ(fixed->size(), vec2(2.0f, 1.0f));
    EXPECT_EQ(fixed->owner->position(), vec2(3.0f, 4.0f));
}

TEST_F(MeshTest, NewDimensionsRegenerateOnlyANewCount)
{
    Mesh* mesh = addMesh(R"(autoCenter="false")");
    // A new point count regenerates a unit grid, row by row, but the cached size is left at the
    // old 1 x 1.
    mesh->setDimensions(3, 2);
    const std::vector<vec2> grid = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    EXPECT_EQ(mesh->points(), grid);
    EXPECT_EQ(mesh->size(), vec2(1.0f, 1.0f)) << "no repositioning";

    Mesh* kept = addMesh(R"(points="5 5, 6 5, 5 6, 6 6" autoCenter="false")");
    // 1 x 4 keeps the count of four, so the given points stay and only the dimensions change.
    kept->setDimensions(1, 4);
    EXPECT_EQ(kept->dimensions(), uvec2(1u, 4u));
    EXPECT_EQ(kept->points()[3], vec2(6.0f, 6.0f));

    LogCapture log;
    // 100000 * 100000 points is refused with a "too large" message, leaving no points.
    Mesh* huge = addMesh(R"(dimensions="100000 100000")");
    EXPECT_TRUE(huge->points().empty());
    EXPECT_TRUE(log.contains("too large")) << log.text();
}

TEST_F(MeshTest, PointsByColumnAndRow)
{
    Mesh* mesh = addMesh(R"(dimensions="3 2" autoCenter="false")");
    // The index is row * columns + column: (2, 1) is index 5. Row 2 is past the end, so the
    // FLT_MAX pair comes back; (4, 0) is index 4, point (1, 1).
    EXPECT_EQ(mesh->getPoint(2, 1), vec2(2.0f, 1.0f));
    EXPECT_EQ(mesh->getPoint(0, 2), vec2(FLT_MAX, FLT_MAX));
    EXPECT_EQ(mesh->getPoint(4, 0), vec2(1.0f, 1.0f)) << "a column past the count reaches the next row";

    // setPoint recomputes the bounds: y 3 makes the size (2, 3).
    mesh->setPoint(1, 1, vec2(1.0f, 3.0f));
    EXPECT_EQ(mesh->getPoint(1, 1), vec2(1.0f, 3.0f));
    EXPECT_EQ(mesh->size(), vec2(2.0f, 3.0f)) << "repositioned";
    // Index 5 * 3 + 0 = 15 lies outside the six points, so nothing moves and the size is kept.
    mesh->setPoint(0, 5, vec2(9.0f, 9.0f));
    EXPECT_EQ(mesh->size(), vec2(2.0f, 3.0f));
}

TEST_F(MeshTest, ClosestPointTakesTheLowerIndexOnATie)
{
    Mesh* mesh = addMesh(R"(dimensions="3 2" autoCenter="false")");
    EXPECT_EQ(mesh->getClosestPoint(vec2(1.1f, 0.9f)), uvec2(1u, 1u));
    // (0.5, 0) is as far from (0, 0) as from (1, 0); the lower index wins.
    EXPECT_EQ(mesh->getClosestPoint(vec2(0.5f, 0.0f)), uvec2(0u, 0u));
    // Equally far from (2, 0) and (2, 1); the row 0 point has the lower index.
    EXPECT_EQ(mesh->getClosestPoint(vec2(2.0f, 0.5f)), uvec2(2u, 0u));

    // Points given with no columns: no grid position to name, no fault.
    Mesh* flat = addMesh(R"(dimensions="0 3" points="0 0, 1 0" autoCenter="false")");
    // With no columns the closest point has no column and row, so both come back as 0xFFFFFFFF.
    EXPECT_EQ(flat->getClosestPoint(vec2(1.0f, 0.0f)), uvec2(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_EQ(flat->getPoint(1, 7), vec2(1.0f, 0.0f)) << "the index is row * 0 + column";
}

} // namespace
