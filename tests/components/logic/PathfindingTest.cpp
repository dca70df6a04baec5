// The grid search and the path finders that use it: paths and their step
// costs, corners, wind and terrain, blocked goals, the per-tick budget, the
// request queue, reachability and walking the way points.
#include "components/box2d/GridFixture.h"

#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "core/properties/PropertyBase.h"

#include <string>
#include <vector>

using namespace VRN;

namespace {

// Each test builds its own grid and finders. makeGrid sizes the grid from the camera's world frame
// as set at that moment, which the large-grid test changes before calling it.
class Pathfinding : public GridFixture {
protected:
    // 10 x 10 free cells of side 10 over (0, 0, 100, 100), and an AStar.
    void SetUp() override
    {
        GridFixture::SetUp();
        camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 100.0f, 100.0f));
    }

    // The AStar attributes, such as iterationsPerTick, come from the argument. Grid and search
    // share the node named collisionGrid.
    void makeGrid(const std::string& astar = "")
    {
        Node* node = make("collisionGrid");
        grid = TestSupport::addFromXml<CollisionGrid>(node, "<CollisionGrid/>");
        search = TestSupport::addFromXml<AStar>(node, ("<AStar " + astar + "/>").c_str());
        // Built and then loaded like level nodes, so both components are initialised before a
        // request arrives.
        build(node);
        loaded(node);
    }

    Pathfinder* makeFinder(const char* name = "bird")
    {
        Node* node = make(name);
        auto* finder = TestSupport::addFromXml<Pathfinder>(node, "<Pathfinder/>");
        build(node);
        loaded(node);
        return finder;
    }

    // The world position of a cell's centre. For example, cell (3, 0) is at (35, 5).
    static glm::vec2 centre(int column, int row) { return glm::vec2(column * 10 + 5, row * 10 + 5); }
    // Cells are stored row by row, at row * 10 + column, which holds only for the 10-wide grid. In
    // these tests 100 is a neutral cost and 255 blocks.
    void setCost(int column, int row, uint8_t cost) { grid->cells()[row * 10 + column].cost = cost; }
    void setWind(int column, int row, glm::vec2 direction, float strength)
    {
        CollisionGrid::GridPoint& cell = grid->cells()[row * 10 + column];
        cell.windDirection = direction;
        cell.windStrength = strength;
    }

    // Both ends are set before findPath, since the request reads them. Without a budget, the
    // answer is ready when findPath returns.
    static void ask(Pathfinder* finder, glm::vec2 from, glm::vec2 to)
    {
        finder->setFromPosition(from);
        finder->setToPosition(to);
        finder->findPath();
    }
    // The way points as cells.
    static std::vector<glm::ivec2> cells(const Pathfinder* finder)
    {
        std::vector<glm::ivec2> out;
        for (glm::vec2 p : finder->wayPoints())
            out.emplace_back(int(p.x) / 10, int(p.y) / 10);
        return out;
    }
    // The cost from the start of the search to the cell.
    int32_t g(int column, int row) { return search->getPathNodeAt(glm::uvec2(column, row))->g; }
    // One simulation tick of the grid search.
    void tick()
    {
        // Advancing the clock gives the search a fresh per-tick budget, and UPDATE_8 is the pass
        // in which the queued search runs.
        ++clock.ticks;
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_8);
    }

    CollisionGrid* grid = nullptr;
    AStar* search = nullptr;
};

using Cells = std::vector<glm::ivec2>;

TEST_F(Pathfinding, StraightPathsRunThroughTheCellCentresAtTheirStepCosts)
{
    makeGrid();
    Pathfinder* bird = makeFinder();
    ask(bird, centre(0, 0), centre(3, 0));
    EXPECT_FALSE(bird->searching()) << "no budget: answered within the request";
    ASSERT_TRUE(bird->found());
    EXPECT_EQ(bird->wayPoints(), (std::vector<glm::vec2>{centre(0, 0), centre(1, 0), centre(2, 0), centre(3, 0)}));
    // Three steps to the right at 10 each.
    EXPECT_EQ(g(3, 0), 30);

    // The step cost depends on direction. Right or left costs 10, toward a higher row 11 (33 = 3 ×
    // 11), toward a lower row 9, a diagonal toward a lower row 12, and a diagonal toward a higher
    // row 15 (45 = 3 × 15).
    const struct {
        glm::ivec2 to;
        Cells path;
        int32_t cost;
    } cases[] = {
        {{0, 3}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 33},
        {{3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 45},
        {{5, 8}, {{5, 9}, {5, 8}}, 9}, // from (5, 9): one step down
        // Single steps from (5, 5) in the other four directions.
        {{4, 4}, {{5, 5}, {4, 4}}, 12},
        {{4, 5}, {{5, 5}, {4, 5}}, 10},
        {{4, 6}, {{5, 5}, {4, 6}}, 15},
        {{6, 4}, {{5, 5}, {6, 4}}, 12},
    };
    for (const auto& c : cases) {
        // Each case starts at the first cell of its expected path.
        const glm::ivec2 from = c.path.front();
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << ", " << c.to.y);
        ask(bird, centre(from.x, from.y), centre(c.to.x, c.to.y));
        ASSERT_TRUE(bird->found());
        EXPECT_EQ(cells(bird), c.path);
        EXPECT_EQ(g(c.to.x, c.to.y), c.cost);
    }
}

// The blocked cell (3, 0) makes the search open (2, 1) first from (1, 0), at
// 12 + 15 = 27, before it expands (1, 1), from which the same cell costs
// 10 + 10 = 20: the open cell takes the cheaper way, parent and cost.
TEST_F(Pathfinding, AnOpenCellReachedMoreCheaplyLaterTakesTheCheaperWay)
{
    makeGrid();
    // Blocks (3, 0), so row 0 is cut. The goal is reached as (0,1)→(1,1)→(2,1)→(3,1)→(4,1) at 10
    // each, then a step to a lower row at 9: 40 + 9 = 49.
    setCost(3, 0, 255);
    Pathfinder* bird = makeFinder();
    ask(bird, centre(0, 1), centre(4, 0));
    ASSERT_TRUE(bird->found());
    EXPECT_EQ(cells(bird), (Cells{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 0}}));
    EXPECT_EQ(g(2, 1), 20);
    EXPECT_EQ(g(4, 0), 49);
}

TEST_F(Pathfinding, DiagonalStepsNeverCutABlockedCorner)
{
    makeGrid();
    // With (1, 0) blocked, the diagonal from (0, 0) to (1, 1) would pass its corner. The path goes
    // through (0, 1) instead.
    setCost(1, 0, 255);
    Pathfinder* bird = makeFinder();
    ask(bird, centre(0, 0), centre(1, 1));
    ASSERT_TRUE(bird->found());
    EXPECT_EQ(cells(bird), (Cells{{0, 0}, {0, 1}, {1, 1}}));
    setCost(1, 0, 199); // a terrain cost: passable, so the diagonal is allowed
    ask(bird, centre(0, 0), centre(1, 1));
    EXPECT_EQ(cells(bird), (Cells{{0, 0}, {1, 1}}));
}

TEST_F(Pathfinding, FlyingAgainstTheCellsWindCostsUpToTwentyMore)
{
    makeGrid();
    Pathfinder* bird = makeFinder();
    // Wind in cell (5, 5) points right. At strength 10, stepping left adds 20 (30), stepping right
    // adds nothing (10), and stepping to a higher row adds 10 (11 + 10 = 21). Strength 5 adds 10
    // against the wind, and strength 20 still adds only 20.
    const struct {
        float strength;
        glm::ivec2 to;
        int32_t cost;
    } cases[] = {{10, {4, 5}, 30}, {10, {6, 5}, 10}, {5, {4, 5}, 20}, {20, {4, 5}, 30}, {10, {5, 6}, 21},
                 {0, {4, 5}, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << " to " << c.to.x << ", " << c.to.y);
        setWind(5, 5, glm::vec2(1.0f, 0.0f), c.strength);
        ask(bird, centre(5, 5), centre(c.to.x, c.to.y));
        ASSERT_TRUE(bird->found());
        EXPECT_EQ(g(c.to.x, c.to.y), c.cost);
    }
    // The wind of the cell stepped from, not of the one stepped into.
    setWind(5, 5, glm::vec2(0.0f), 0.0f);
    setWind(4, 5, glm::vec2(1.0f, 0.0f), 10.0f);
    ask(bird, centre(5, 5), centre(4, 5));
    EXPECT_EQ(g(4, 5), 10);
}

TEST_F(Pathfinding, TerrainCostsAddAPenaltyAndTwoHundredBlocks)
{
    makeGrid();
    Pathfinder* bird = makeFinder();
    const struct {
        uint8_t cost;
        int32_t penalty;
    } cases[] = {{100, 0}, {150, 25}, {60, -20}, {199, 49}, {1, -49}};
    for (const auto& c : cases) {
        setCost(1, 0, c.cost);
        ask(bird, centre(0, 0), centre(5, 0));
        AStar::PathNode* node = search->getPathNodeAt(glm::uvec2(1, 0));
        EXPECT_EQ(node->terrainPenalty, c.penalty) << int(c.cost);
        EXPECT_EQ(node->f, node->g + node->h + node->terrainPenalty);
    }
    // Cost 200 blocks, so the path must avoid both cells of column 1 in rows 0 and 1 and still
    // reach (5, 0).
    setCost(1, 0, 200);
    setCost(1, 1, 200);
    ask(bird, centre(0, 0), centre(5, 0));
    ASSERT_TRUE(bird->found());
    for (glm::ivec2 cell : cells(bird))
        EXPECT_TRUE(cell != glm::ivec2(1, 0) && cell != glm::ivec2(1, 1)) << cell.x << ", " << cell.y;
    EXPECT_EQ(cells(bird).back(), glm::ivec2(5, 0));
}

TEST_F(Pathfinding, ABlockedGoalMovesToTheFirstFreeCellAroundIt)
{
    makeGrid();
    // Blocks the 3 x 3 square around the goal (5, 5), then frees only (4, 4), the neighbour at
    // offset (−1, −1).
    for (int c = 4; c <= 6; ++c)
        for (int r = 4; r <= 6; ++r)
            setCost(c, r, 255);
    setCost(4, 4, 100);
    Pathfinder* bird = makeFinder();
    ask(bird, centre(0, 0), centre(5, 5));
    ASSERT_TRUE(bird->found());
    EXPECT_EQ(cells(bird).back(), glm::ivec2(4, 4)) << "(-1, -1) comes first";
    EXPECT_EQ(bird->wayPoints().back(), centre(4, 4));

    // With all eight neighbours blocked as well, the request is answered at once, with no path and
    // empty way points.
    setCost(4, 4, 255);
    ask(bird, centre(0, 0), centre(5, 5));
    EXPECT_FALSE(bird->searching());
    EXPECT_FALSE(bird->found()) << "no free cell around the goal";
    EXPECT_TRUE(bird->wayPoints().empty());

    // x = 150 lies beyond the grid's 100.
    ask(bird, centre(0, 0), glm::vec2(150.0f, 5.0f));
    EXPECT_FALSE(bird->searching());
    EXPECT_FALSE(bird->found()) << "a goal outside the grid";
    ask(bird, glm::vec2(-15.0f, 5.0f), centre(1, 1));
    EXPECT_FALSE(bird->found()) << "a start outside the grid";
    // −0.5 / 10 truncated toward zero would give column 0, yet the start must still count as
    // outside.
    ask(bird, glm::vec2(-0.5f, 5.0f), centre(1, 1));
    EXPECT_FALSE(bird->searching());
    EXPECT_FALSE(bird->found()) << "a start less than a cell left of the grid";
}

TEST_F(Pathfinding, OnePerTickAnswersAfterAsManyTicksAsExpansionsBeforeTheGoal)
{
    // A budget of one expansion per tick, so the search spreads over several ticks.
    makeGrid("iterationsPerTick=\"1\"");
    EXPECT_EQ(search->iterationsPerTick(), 1u);
    Pathfinder* bird = makeFinder();
    ask(bird, centre(0, 0), centre(6, 4));
    unsigned ticks = 0;
    // The 1000-tick cap ends the loop even if the search never finishes.
    while (bird->searching() && ticks < 1000) {
        tick();
        ++ticks;
    }
    ASSERT_TRUE(bird->found());
    EXPECT_GT(search->totalIterations(), 1u);
    // One expansion in the request, one per tick; the goal's own is not counted.
    EXPECT_EQ(ticks, search->totalIterations());
    const std::vector<glm::vec2> slow = bird->wayPoints();

    // A budget of 0 runs the whole search inside the request, so the way points can be compared
    // right after ask.
    search->setIterationsPerTick(0);
    EXPECT_EQ(search->iterationsPerTick(), 0u);
    ask(bird, centre(0, 0), centre(6, 4));
    EXPECT_EQ(bird->wayPoints(), slow) << "the budget changes when, not what";

    search->setIterationsPerTick(4);
    ++clock.ticks; // a fresh tick's budget
    ask(bird, centre(0, 0), centre(9, 9));
    // All four expansions of this tick's budget run inside the request.
    EXPECT_EQ(search->totalIterations(), 4u) << "four in the request's tick";
    tick();
    EXPECT_EQ(search->totalIterations(), 8u);
    // Another update in the same tick still makes one expansion, even with the tick's budget
    // spent.
    search->update(UPDATE_8); // the same tick: at least one more
    EXPECT_EQ(search->totalIterations(), 9u);
}

TEST_F(Pathfinding, ACapOfZeroExpandsOneNode)
{
    // A cap of 0 ends the search after its single expansion. A goal one cell away is therefore not
    // found, while start and goal in the same cell are found.
    configure(R"(<config><AStarMaxIterations value="0"/></config>)");
    makeGrid();
    EXPECT_EQ(search->maxIterations(), 0u);
    Pathfinder* bird = makeFinder();
    ask(bird, centre(2, 2), centre(3, 2));
    EXPECT_FALSE(bird->searching());
    EXPECT_FALSE(bird->found());
    // (25, 25) + 2 = (27, 27) is still cell (2, 2).
    ask(bird, centre(2, 2), centre(2, 2) + glm::vec2(2.0f));
    EXPECT_TRUE(bird->found()) << "start and goal in one cell";
}

TEST_F(Pathfinding, RequestsAreServedInOrderAndQueuedOnce)
{
    makeGrid("iterationsPerTick=\"1\"");
    Pathfinder* first = makeFinder("first");
    Pathfinder* second = makeFinder("second");
    ask(first, centre(0, 0), centre(5, 5));
    ask(second, centre(0, 0), centre(2, 0));
    ask(second, centre(0, 0), centre(2, 0));
    // second is already waiting, so asking again adds no entry.
    EXPECT_EQ(search->requests().size(), 2u) << "the waiting one is not queued twice";
    ask(first, centre(0, 0), centre(5, 5));
    // first is the request being searched, so asking again queues a new entry after second.
    EXPECT_EQ(search->requests().size(), 3u) << "the one being searched is queued again";
    std::vector<std::string> answered;
    // Records which finder stops searching on each tick. The cap of 200 ticks keeps the loop
    // bounded.
    for (int i = 0; i < 200 && (first->searching() || second->searching()); ++i) {
        const bool a = first->searching(), b = second->searching();
        tick();
        if (a && !first->searching())
            answered.push_back("first");
        if (b && !second->searching())
            answered.push_back("second");
    }
    EXPECT_EQ(answered, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(second->found());
    EXPECT_EQ(cells(second), (Cells{{0, 0}, {1, 0}, {2, 0}}));
    // The third request, first's again, appended its way points to the
    // answer first had already taken: the requester empties them only when
    // it asks.
    for (int i = 0; i < 200 && !search->requests().empty(); ++i)
        tick();
    // first has its answer once the queue is empty.
    EXPECT_TRUE(first->found());
}

TEST_F(Pathfinding, WithoutAGridRequestsAreAnsweredAtOnceWithNoPath)
{
    Node* node = make("collisionGrid");
    // An AStar without a CollisionGrid on its node.
    search = TestSupport::addFromXml<AStar>(node, "<AStar/>");
    build(node);
    loaded(node);
    Pathfinder* bird = makeFinder();
    ask(bird, centre(0, 0), centre(3, 0));
    EXPECT_FALSE(bird->searching()) << "answered at once";
    EXPECT_FALSE(bird->found());
    EXPECT_TRUE(search->requests().empty());
    EXPECT_FALSE(bird->isReachable(centre(0, 0)));
}

TEST_F(Pathfinding, ReachabilityLooksAtTheCellOrItsNeighbours)
{
    makeGrid();
    // Blocks the 5 x 5 square from (3, 3) to (7, 7) and the 2 x 2 corner. (3, 3) and (1, 1) each
    // have the free neighbour (2, 2). (5, 5) and (0, 0) have only blocked neighbours.
    for (int c = 3; c <= 7; ++c)
        for (int r = 3; r <= 7; ++r)
            setCost(c, r, 255);
    setCost(0, 0, 255);
    setCost(1, 0, 255);
    setCost(0, 1, 255);
    setCost(1, 1, 255);
    const struct {
        glm::vec2 at;
        bool alone, withNeighbours;
    } cases[] = {
        {centre(2, 2), true, true},  {centre(3, 3), false, true},  {centre(5, 5), false, false},
        {centre(0, 0), false, false}, {centre(1, 1), false, true}, {glm::vec2(-15, 5), false, false},
        {glm::vec2(105, 5), false, false},
    };
    Pathfinder* bird = makeFinder();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        EXPECT_EQ(search->isReachable(c.at, false), c.alone);
        EXPECT_EQ(search->isReachable(c.at, true), c.withNeighbours);
        // The finder's check matches the search's check that includes neighbours.
        EXPECT_EQ(bird->isReachable(c.at), c.withNeighbours);
    }
}

TEST_F(Pathfinding, WalkingTheWayPoints)
{
    makeGrid("iterationsPerTick=\"1\"");
    Pathfinder* bird = makeFinder();
    // A sentinel that shows whether getNextTarget wrote anything.
    glm::vec2 target(-1.0f);
    EXPECT_FALSE(bird->getNextTarget(target));
    EXPECT_EQ(target, glm::vec2(-1.0f)) << "no way points: untouched";

    bird->setFromPosition(centre(0, 0));
    bird->setToPosition(centre(2, 0));
    bool write = false;
    // Writing false to findPath starts nothing, while true starts the search.
    bird->getProperty("findPath")->setValue(bird, &write);
    EXPECT_FALSE(bird->searching()) << "false does nothing";
    write = true;
    bird->getProperty("findPath")->setValue(bird, &write);
    EXPECT_TRUE(bird->searching());
    while (bird->searching())
        tick();
    ASSERT_TRUE(bird->found());
    EXPECT_TRUE(bird->hasNextTarget());
    EXPECT_TRUE(bird->getNextTarget(target));
    // The path is (0,0), (1,0), (2,0). Since (0,0) is the start, the first target given is (1,0).
    EXPECT_EQ(target, centre(1, 0)) << "the first way point is where the walker is";
    EXPECT_TRUE(bird->getNextTarget(target));
    EXPECT_EQ(target, centre(2, 0));
    EXPECT_FALSE(bird->hasNextTarget());
    target = glm::vec2(0.0f);
    EXPECT_FALSE(bird->getNextTarget(target));
    // Past the end it returns false but still writes the last way point.
    EXPECT_EQ(target, centre(2, 0)) << "the last one again";

    // The old way points are cleared as soon as the request is made, before the new search ends.
    ask(bird, centre(0, 0), centre(5, 5));
    EXPECT_TRUE(bird->wayPoints().empty()) << "a new request clears the way at once";
    EXPECT_FALSE(bird->hasNextTarget());
    EXPECT_FALSE(bird->found());
    while (bird->searching())
        tick();

    search->setIterationsPerTick(0);
    // (45, 45) to (48, 48) lies inside cell (4, 4), so the path is found but offers no next
    // target.
    ask(bird, centre(4, 4), centre(4, 4) + glm::vec2(3.0f));
    ASSERT_TRUE(bird->found()) << "one cell";
    EXPECT_FALSE(bird->hasNextTarget());
    EXPECT_FALSE(bird->getNextTarget(target));
    EXPECT_EQ(target, centre(4, 4));
}

TEST_F(Pathfinding, WithoutTheCollisionGridNodeNothingIsAsked)
{
    // No node named collisionGrid exists, so the finder has no search to ask.
    Pathfinder* bird = makeFinder();
    EXPECT_EQ(bird->gridSearch(), nullptr);
    ask(bird, centre(0, 0), centre(3, 0));
    EXPECT_FALSE(bird->searching());
    EXPECT_FALSE(bird->found());
    EXPECT_FALSE(bird->isReachable(centre(0, 0)));
}

} // namespace

namespace {

TEST_F(Pathfinding, ASearchOverALargeGridKeepsRecordsOnlyForTheCellsItReaches)
{
    // 1000 x 1000 cells: a record for each would be tens of megabytes per
    // path finder component.
    camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 10000.0f, 10000.0f));
    makeGrid();
    // A world frame of 10000 with cells of side 10 gives 1000 x 1000 cells.
    ASSERT_EQ(grid->cells().size(), 1000000u);
    Pathfinder* bird = makeFinder();
    const struct {
        glm::vec2 from, to;
        size_t steps;
    } cases[] = {
        {centre(0, 0), centre(5, 0), 6},
        {centre(500, 500), centre(503, 504), 5},
    };
    for (const auto& c : cases) {
        ask(bird, c.from, c.to);
        ASSERT_TRUE(bird->found());
        EXPECT_EQ(bird->wayPoints().size(), c.steps);
        // The records in use stay few even though the grid has a million cells.
        EXPECT_LT(search->searchRecords(), 200u);
    }
}

} // namespace
