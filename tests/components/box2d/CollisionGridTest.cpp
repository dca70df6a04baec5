// The collision grid: cells over the camera's frame, costs from the static
// environment and from terrain, the smoothing next to blocked cells, the
// summed wind of every force grid, and a rebuild when the cell size changes.
#include "components/box2d/GridFixture.h"

#include "core/EventManager.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

#include <cmath>

using namespace VRN;

namespace {

// Fixture that fixes the camera's frame at (0, 0, 100, 100), so a grid at the default cell size of
// 10 spans 10 by 10 cells; the helpers turn a column and row into world coordinates and read one
// cell's cost back.
class CollisionGridTest : public GridFixture {
protected:
    // 10 x 10 cells of side 10 over (0, 0, 100, 100).
    void SetUp() override
    {
        GridFixture::SetUp();
        // Set before any test adds a grid, since the tests below show the grid's column and row
        // counts following this frame.
        camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 100.0f, 100.0f));
    }

    // Column 3, row 2 gives (35, 25): the frame starts at the origin and each cell is 10 wide, so
    // the offset of 5 lands on the centre.
    static glm::vec2 centre(int column, int row) { return glm::vec2(column * 10 + 5, row * 10 + 5); }
    // A small block in the middle of the cell.
    VRN::Node* blockAt(int column, int row)
    {
        // Column and row go into the node name so each block gets its own, such as "block4_5".
        const std::string name = "block" + std::to_string(column) + "_" + std::to_string(row);
        return addBlock(name.c_str(), centre(column, row), glm::vec2(1.0f));
    }
    static unsigned cost(const CollisionGrid* grid, int column, int row)
    {
        return grid->cellAt(glm::uvec2(column, row)).cost;
    }
};

// The frame is replaced before the grid is added, so this test measures a 4000-unit square instead
// of the fixture's 100.
TEST_F(CollisionGridTest, CellsAreRoundedUpOverTheDefaultFrame)
{
    camera->setWorldFrame(glm::vec4(-2000.0f, -2000.0f, 4000.0f, 4000.0f));
    CollisionGrid* grid = addCollisionGrid();
    // At the default size, 4000 / 10 gives exactly 400 cells each way.
    EXPECT_EQ(grid->columns(), 400u);
    EXPECT_EQ(grid->rows(), 400u);
    // The grid's node stays at the origin even though the frame starts at -2000.
    EXPECT_EQ(grid->owner->position(), glm::vec2(0.0f));
    grid->setCellSize(6.0f);
    EXPECT_EQ(grid->columns(), 667u) << "4000 / 6 rounded up";
    EXPECT_EQ(grid->rows(), 667u);
    EXPECT_EQ(grid->cells().size(), 667u * 667u);
    // Cell 300 is in range after the rebuild (300 < 667), and it holds no geometry.
    EXPECT_EQ(cost(grid, 300, 300), CollisionGrid::FREE);
}

TEST_F(CollisionGridTest, OnlyTheShapeOfStaticEnvironmentGeometryBlocks)
{
    // A bar along the diagonal: its bounding box covers nearly the whole grid.
    addBlock("bar", glm::vec2(50.0f), glm::vec2(60.0f, 0.5f), b2_staticBody, "environment", 0.78539816f);
    addBlock("crate", centre(8, 3), glm::vec2(2.0f), b2_dynamicBody);
    addBlock("cloud", centre(1, 8), glm::vec2(2.0f), b2_staticBody, "object");
    addBlock("mist", centre(2, 8), glm::vec2(2.0f), b2_staticBody, "environment", 0.0f, true);
    CollisionGrid* grid = addCollisionGrid();
    // Cells (1, 1) to (8, 8) lie on the diagonal through the bar's centre at (50, 50).
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(cost(grid, i, i), 255u) << i;
    EXPECT_EQ(cost(grid, 8, 1), CollisionGrid::FREE) << "inside the bar's box only";
    EXPECT_EQ(cost(grid, 8, 3), CollisionGrid::FREE) << "a dynamic body";
    EXPECT_EQ(cost(grid, 1, 8), CollisionGrid::FREE) << "not environment";
    EXPECT_EQ(cost(grid, 2, 8), CollisionGrid::FREE) << "a sensor";
    EXPECT_EQ(cost(grid, 3, 2), 255u) << "touched at a corner";
    // Free but next to blocked cells, so it gets a smoothed cost instead of FREE.
    EXPECT_EQ(cost(grid, 4, 2), 166u) << "beside the bar";
}

TEST_F(CollisionGridTest, TerrainGivesItsCostToAnyFixtureUnlessBlocked)
{
    VRN::Node* bush = addBlock("bush", centre(2, 2), glm::vec2(2.0f), b2_dynamicBody, "object", 0.0f, true);
    // A terrain cost is expected even on a dynamic sensor that would never block.
    TestSupport::addFromXml<Terrain>(bush, R"(<Terrain cost="30"/>)");
    VRN::Node* marsh = addBlock("marsh", centre(7, 7), glm::vec2(2.0f), b2_staticBody, "object");
    TestSupport::addFromXml<Terrain>(marsh, R"(<Terrain cost="150"/>)");
    VRN::Node* clay = addBlock("clay", centre(5, 2), glm::vec2(2.0f), b2_staticBody, "object");
    TestSupport::addFromXml<Terrain>(clay, R"(<Terrain cost="30"/>)");
    // The rock is static environment inside the same cell as the clay terrain.
    addBlock("rock", centre(5, 2), glm::vec2(1.0f));
    VRN::Node* air = addBlock("air", centre(2, 7), glm::vec2(2.0f), b2_staticBody, "object");
    TestSupport::addFromXml<Terrain>(air, R"(<Terrain cost="0"/>)");
    CollisionGrid* grid = addCollisionGrid();
    EXPECT_EQ(cost(grid, 2, 2), 30u) << "terrain on a dynamic sensor";
    EXPECT_EQ(cost(grid, 7, 7), 150u);
    EXPECT_EQ(cost(grid, 5, 2), 255u) << "terrain and environment: blocked wins";
    EXPECT_EQ(cost(grid, 2, 7), CollisionGrid::FREE) << "cost 0 counts as free";
    // Beside the blocked (5, 2): (100 + 400) / 3 = 166, the same smoothed value as in the other
    // tests.
    EXPECT_EQ(cost(grid, 4, 2), (100u + 400u) / 3u);
}

TEST_F(CollisionGridTest, FreeCellsBesideBlockedOnesAreSmoothedByTheirCount)
{
    // Around (5, 5): five blocked neighbours; around (2, 5): six.
    for (auto [c, r] : {std::pair{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}})
        blockAt(c, r);
    // Six blocked cells around (2, 5), one more than around (5, 5).
    for (auto [c, r] : {std::pair{1, 6}, {2, 6}, {3, 6}, {1, 5}, {3, 5}, {1, 4}})
        blockAt(c, r);
    // The corner: three blocked neighbours, five outside the grid.
    for (auto [c, r] : {std::pair{1, 0}, {0, 1}, {1, 1}})
        blockAt(c, r);
    VRN::Node* bog = addBlock("bog", centre(8, 8), glm::vec2(1.0f), b2_staticBody, "object");
    TestSupport::addFromXml<Terrain>(bog, R"(<Terrain cost="60"/>)");
    blockAt(9, 9);
    CollisionGrid* grid = addCollisionGrid();
    EXPECT_EQ(cost(grid, 5, 5), 166u);
    // More blocked neighbours give a lower cost here: 67 for six against 166 for five.
    EXPECT_EQ(cost(grid, 2, 5), 67u) << "six blocked: (2 * 100 + 1) / 3";
    EXPECT_EQ(cost(grid, 0, 0), 166u);
    // The cell next to the blocked (9, 9) gets (60 + 400) / 3 = 153 from its terrain cost.
    EXPECT_EQ(cost(grid, 8, 8), (60u + 400u) / 3u) << "terrain is smoothed too";
    // Rows 8 and 9, columns 4 to 6, hold no block, so the cell stays free.
    EXPECT_EQ(cost(grid, 5, 9), CollisionGrid::FREE);
}

TEST_F(CollisionGridTest, ANewCellSizeRebuildsTheGrid)
{
    blockAt(3, 3);
    CollisionGrid* grid = addCollisionGrid();
    ASSERT_EQ(grid->columns(), 10u);
    // With 20-unit cells, 100 / 20 gives 5 columns.
    grid->setCellSize(20.0f);
    EXPECT_EQ(grid->columns(), 5u);
    EXPECT_EQ(cost(grid, 1, 1), 255u) << "the block at (35, 35) in the 20-unit cell (1, 1)";
    EXPECT_EQ(cost(grid, 3, 3), CollisionGrid::FREE);
    // Setting the value as a string through the property rebuilds as well: 100 / 25 gives 4
    // columns, and 35 / 25 = 1.4 still puts the block in cell (1, 1).
    grid->getProperty("cellSize")->setString(grid, "25");
    EXPECT_EQ(grid->columns(), 4u) << "through the property as well";
    EXPECT_EQ(cost(grid, 1, 1), 255u);
}

// A cell size of 0 would leave the grid empty without a word (and a tiny
// one ask for billions of cells): one not above 0 keeps the default, said.
TEST_F(CollisionGridTest, ACellSizeNotAbove0KeepsTheDefaultAndIsSaid)
{
    // Collects log output during the test so the warnings can be matched.
    LogCapture log;
    CollisionGrid* grid = addCollisionGrid("cellSize=\"0\"");
    EXPECT_EQ(grid->cellSize(), 10.0f);
    EXPECT_EQ(grid->columns(), 10u);
    EXPECT_TRUE(log.contains("CollisionGrid on node collisionGrid: \"cellSize\" 0 is not above 0; 10 is used"))
        << log.text();
    VRN::ForceGrid* wind = addForceGrid("cellSize=\"-3\"");
    // The force grid's default is 6, not 10, and a negative size is replaced the same way as 0.
    EXPECT_EQ(wind->cellSize(), 6.0f);
    EXPECT_TRUE(log.contains("ForceGrid on node forceGrid: \"cellSize\" -3 is not above 0; 6 is used")) << log.text();
}

TEST_F(CollisionGridTest, GridPointAndWorldPointMeetAtTheCellCentre)
{
    CollisionGrid* grid = addCollisionGrid();
    const struct {
        glm::vec2 at;
        glm::uvec2 cell;
    } cases[] = {{{0, 0}, {0, 0}}, {{9.99f, 0}, {0, 0}}, {{10, 0}, {1, 0}}, {{55, 37}, {5, 3}}, {{99.9f, 99.9f}, {9, 9}}};
    for (const auto& c : cases) {
        const glm::uvec2 cell = grid->gridPoint(c.at);
        EXPECT_EQ(cell, c.cell);
        EXPECT_EQ(grid->worldPoint(cell.x, cell.y), centre(int(c.cell.x), int(c.cell.y)));
    }
    // Left of or below the frame, on its far edge at 100, far past it, or NaN, each point maps to
    // a cell that is reported as not inside and reads back as blocked.
    for (glm::vec2 outside : {glm::vec2(-15, 5), glm::vec2(5, -15), glm::vec2(-0.5f, 5), glm::vec2(5, -0.01f),
                              glm::vec2(100, 5), glm::vec2(5, 1e9f), glm::vec2(NAN, 5)}) {
        EXPECT_FALSE(grid->inside(grid->gridPoint(outside))) << outside.x << ", " << outside.y;
        EXPECT_EQ(grid->cellAt(grid->gridPoint(outside)).cost, 255u);
    }
}

TEST_F(CollisionGridTest, TheWindOfEveryForceGridAddsUp)
{
    // 100 vectors, one for each 10 by 10 cell.
    addResource("east", std::vector<glm::vec2>(100, glm::vec2(1.0f, 0.0f)), false);
    addResource("up", std::vector<glm::vec2>(100, glm::vec2(0.0f, 2.0f)));
    addForceGrid("cellSize=\"10\" resourceName=\"east\"", "forceGrid");
    addForceGrid("cellSize=\"10\" resourceName=\"up\"", "moreWind");
    CollisionGrid* grid = addCollisionGrid();
    const CollisionGrid::GridPoint& cell = grid->cellAt(glm::uvec2(4, 4));
    // (1, 0) from one grid plus (0, 2) from the other gives (1, 2), whose length is the square
    // root of 5 and whose unit direction has x = 1 / sqrt(5).
    EXPECT_EQ(cell.windSum, glm::vec2(1.0f, 2.0f));
    EXPECT_FLOAT_EQ(cell.windStrength, std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(cell.windDirection.x, 1.0f / std::sqrt(5.0f));
    EXPECT_EQ(grid->cellAt(glm::uvec2(9, 4)).windSum, glm::vec2(0.0f)) << "beyond the last interpolation cell";
    EXPECT_EQ(grid->cellAt(glm::uvec2(9, 4)).windDirection, glm::vec2(0.0f));
}

TEST_F(CollisionGridTest, WithoutAnActiveCameraTheGridIsEmptyAndSaysSo)
{
    // The cameras are unloaded before the grid is built, so it has no frame to cover.
    renderManager()->unloadCameras();
    LogCapture log;
    CollisionGrid* grid = addCollisionGrid();
    EXPECT_TRUE(log.contains("no active camera")) << log.text();
    EXPECT_EQ(grid->cells().size(), 0u);
    // Even with no cells, a lookup still answers 255 as it does outside the frame.
    EXPECT_EQ(grid->cellAt(grid->gridPoint(glm::vec2(0.0f))).cost, 255u);
}

} // namespace
