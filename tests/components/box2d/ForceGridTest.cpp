// The force grid: laid over the camera's world frame, static forces in the
// grid's own order, nearest and bilinear lookups, writes, the fade of the
// dynamic forces in view and the main-layer filter.
#include "components/box2d/GridFixture.h"

#include "core/EventManager.h"
#include "support/LogCapture.h"
#include "utils/Enum.h"

#include <cfloat>

using namespace VRN;

namespace {

// Each test builds its grid from the fixture's camera frame and named resources; smallGrid keeps
// the numbers small enough to check by hand.
class ForceGridTest : public GridFixture {
protected:
    // A 5 x 3 grid: frame (0, 0, 30, 18) at cell size 6, point (c, r) at
    // (6c, 6r), force (c, 10 r).
    ForceGrid* smallGrid()
    {
        // At cell size 6 this frame gives 30 / 6 = 5 columns and 18 / 6 = 3 rows, so 15 points.
        camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 30.0f, 18.0f));
        std::vector<glm::vec2> forces;
        // Forces are listed row by row with the column changing fastest, so the force at index r *
        // 5 + c belongs to point (c, r); for example, point (2, 1) gets (2, 10).
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                forces.emplace_back(float(c), float(10 * r));
        addResource("wind", forces);
        return addForceGrid("resourceName=\"wind\"");
    }
};

TEST_F(ForceGridTest, TheDefaultFrameGivesSixHundredSixtySixPointsASide)
{
    // With no resource named, every force is zero. The camera frame here spans 4000 on each axis,
    // centred on the origin.
    ForceGrid* grid = addForceGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), 666u) << "4000 / 6 truncated";
    EXPECT_EQ(grid->rows(), 666u);
    // 666 * 666 = 443556 points. The owner stays at the frame's centre, the origin, and the offset
    // of 2000 puts point (0, 0) at -2000.
    EXPECT_EQ(grid->gridPoints().size(), 443556u);
    EXPECT_EQ(grid->owner->position(), glm::vec2(0.0f));
    EXPECT_EQ(grid->worldOffset(), glm::vec2(2000.0f, 2000.0f));
    EXPECT_EQ(grid->pointPosition(0, 0), glm::vec2(-2000.0f, -2000.0f));
    EXPECT_EQ(grid->size(), glm::vec2(4000.0f, 4000.0f));
    // Points start with FLT_MAX as their original stream force; the lookup test below reads the
    // same value for any point inside the grid.
    EXPECT_EQ(grid->gridPoints()[1234].originalStreamForce, FLT_MAX);
    EXPECT_EQ(grid->getForceAt(glm::vec2(0.0f), combinedForce), glm::vec2(0.0f)) << "the default resource is calm";
}

TEST_F(ForceGridTest, NearestLookupsRoundToTheClosestPointAndReachOneAndAHalfCellsOut)
{
    ForceGrid* grid = smallGrid();
    EXPECT_EQ(grid->owner->position(), glm::vec2(15.0f, 9.0f));
    // The nearest point is the position over 6, rounded. For example, 8.9 gives 1.48 and point 1,
    // while 9.1 gives 1.52 and point 2. Before column 0, a lookup still lands there at -1.4 cells
    // but not at -1.6. At the far end, 26.9 (4.48 cells) rounds to column 4, while 27.1 rounds to
    // column 5, which does not exist.
    const struct {
        glm::vec2 at;
        bool inside;
        glm::vec2 force;
    } cases[] = {
        {{0, 0}, true, {0, 0}},         {{6, 6}, true, {1, 10}},       {{8.9f, 6}, true, {1, 10}},
        {{9.1f, 6}, true, {2, 10}},     {{24, 12}, true, {4, 20}},     {{-1.4f * 6, 0}, true, {0, 0}},
        {{-1.6f * 6, 0}, false, {0, 0}}, {{0, -1.4f * 6}, true, {0, 0}}, {{0, -1.6f * 6}, false, {0, 0}},
        {{26.9f, 0}, true, {4, 0}},     {{27.1f, 0}, false, {0, 0}},   {{NAN, 0}, false, {0, 0}},
        {{1e30f, 0}, false, {0, 0}},    {{-1e30f, 0}, false, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        ForceGrid::GridPoint* point = nullptr;
        // An outside case leaves the pointer null and reads zero force, OutsideType and a stream
        // force of 0. An inside case reads type 0 and FLT_MAX.
        EXPECT_EQ(grid->getGridPoint(c.at, &point), c.inside);
        EXPECT_EQ(point != nullptr, c.inside);
        EXPECT_EQ(grid->getForceAt(c.at, staticForce), c.force);
        EXPECT_EQ(grid->getTypeAt(c.at), c.inside ? 0u : ForceGrid::OutsideType);
        EXPECT_EQ(grid->getOriginalStreamForceAt(c.at), c.inside ? FLT_MAX : 0.0f);
    }
}

TEST_F(ForceGridTest, StaticForcesAreReadInTheGridsOrderAndExtrasIgnored)
{
    // A 12 x 12 frame gives a 2 x 2 grid, so only the first four of the six listed forces are
    // stored.
    camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 12.0f, 12.0f));
    addResource("wind", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 9}, {9, 9}});
    ForceGrid* grid = addForceGrid("resourceName=\"wind\"");
    ASSERT_EQ(grid->gridPoints().size(), 4u);
    EXPECT_EQ(grid->getForceAt(glm::vec2(0, 0), staticForce), glm::vec2(1, 0));
    EXPECT_EQ(grid->getForceAt(glm::vec2(6, 0), staticForce), glm::vec2(2, 0));
    // Point 3 is (6, 6), and its stored length is |(4, 0)| = 4.
    EXPECT_EQ(grid->getForceAt(glm::vec2(0, 6), staticForce), glm::vec2(3, 0)) << "row 1 follows row 0";
    EXPECT_EQ(grid->gridPoints()[3].staticForceLength, 4.0f);

    addResource("wind", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 9}, {9, 9}}, false);
    addResource("short", {{1, 1}});
    // The short resource holds one force, which reaches point 0 only.
    ForceGrid* calm = addForceGrid("resourceName=\"short\"", "other");
    EXPECT_EQ(calm->getForceAt(glm::vec2(6, 6), staticForce), glm::vec2(0.0f)) << "missing forces are zero";
}

TEST_F(ForceGridTest, BilinearLookupsBlendTheFourCornersAndStopBeforeTheLastColumnAndRow)
{
    ForceGrid* grid = smallGrid();
    // Off a point, the four corners are weighted by distance. At (9, 9), the centre of the cell
    // from point (1, 1) to (2, 2), the corners (1, 10), (2, 10), (1, 20) and (2, 20) average to
    // (1.5, 15). At (7.5, 6), a quarter of the way along, x is 1 + 0.25 = 1.25.
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(6, 6), staticForce), glm::vec2(1, 10)) << "on a point";
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(9, 9), staticForce), glm::vec2(1.5f, 15.0f));
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(7.5f, 6), staticForce), glm::vec2(1.25f, 10.0f));
    // Column 4 (x 24) is the last: only a corner of column 3's cells.
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(24, 6), staticForce), glm::vec2(0.0f));
    // The nearest lookup reads this last-column point that the bilinear lookup leaves at zero.
    EXPECT_EQ(grid->getForceAt(glm::vec2(24, 6), staticForce), glm::vec2(4, 10));
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(6, 12), staticForce), glm::vec2(0.0f)) << "last row";
    // A position just left of column 0 and a NaN position both fall outside every cell and give
    // zero.
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(-0.01f, 6), staticForce), glm::vec2(0.0f));
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(NAN, 6), staticForce), glm::vec2(0.0f));
}

TEST_F(ForceGridTest, ForceTypesSelectWhatLookupsReturnAndWhatWritesKeep)
{
    ForceGrid* grid = smallGrid();
    ForceGrid::GridPoint* point = nullptr;
    ASSERT_TRUE(grid->getGridPoint(glm::vec2(6, 6), &point));
    // The combined type adds both kinds: (1, 10) + (5, 5) = (6, 15). Type codes 3 and -1 select
    // neither kind and read zero.
    point->dynamicForce = glm::vec2(5, 5);
    const struct {
        int32_t type;
        glm::vec2 force;
    } reads[] = {{combinedForce, {6, 15}}, {staticForce, {1, 10}}, {dynamicForce, {5, 5}}, {3, {0, 0}}, {-1, {0, 0}}};
    for (const auto& r : reads) {
        EXPECT_EQ(grid->getForceAt(glm::vec2(6, 6), r.type), r.force) << r.type;
        EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(6, 6), r.type), r.force) << r.type;
    }

    const struct {
        int32_t type;
        glm::vec2 staticForce, dynamicForce;
    } writes[] = {{staticForce, {2, 3}, {0, 0}}, {dynamicForce, {0, 0}, {2, 3}}, {combinedForce, {0, 0}, {0, 0}}};
    for (const auto& w : writes) {
        // Both forces start at (7, 7), so each write shows what it clears. A static write stores
        // (2, 3) and zeroes the dynamic force, a dynamic write does the reverse, and a combined
        // write zeroes both.
        point->staticForce = point->dynamicForce = glm::vec2(7, 7);
        point->dynamicStamp = 4.0f;
        grid->setForceAt(glm::vec2(6, 6), glm::vec2(2, 3), w.type);
        EXPECT_EQ(point->staticForce, w.staticForce) << w.type;
        EXPECT_EQ(point->dynamicForce, w.dynamicForce) << w.type;
        EXPECT_EQ(point->dynamicStamp, 4.0f) << "the stamp is the writer's";
    }
    grid->setForceAt(glm::vec2(-100, 6), glm::vec2(2, 3), staticForce); // outside: nothing

    // The type codes also have text labels, found under the ForceType enum.
    const Enum* labels = Enum::find(PropertyType::ForceType);
    ASSERT_NE(labels, nullptr);
    EXPECT_STREQ(labels->name(), "ForceType");
    EXPECT_STREQ(labels->getLabel(combinedForce), "combinedForce");
    EXPECT_STREQ(labels->getLabel(dynamicForce), "dynamicForce");
}

TEST_F(ForceGridTest, DynamicForcesInViewFadeCompoundingAndFutureStampsWait)
{
    ForceGrid* grid = addForceGrid();
    // With the camera at the origin, its view covers the points at (0, 0) and (6, 0) but not the
    // one at (-1990, -1990).
    camera->setPosition(glm::vec2(0.0f));
    const AxisAlignedBox2<float>& view = camera->boundingBox();
    ASSERT_LT(view.x1 - view.x0, 3000.0f) << "the view must leave cells out";
    ForceGrid::GridPoint* now = nullptr;
    ForceGrid::GridPoint* later = nullptr;
    ForceGrid::GridPoint* away = nullptr;
    ASSERT_TRUE(grid->getGridPoint(glm::vec2(0, 0), &now));
    ASSERT_TRUE(grid->getGridPoint(glm::vec2(6, 0), &later));
    ASSERT_TRUE(grid->getGridPoint(glm::vec2(-1990, -1990), &away));
    ASSERT_FALSE(view.contains(-1990.0f, -1990.0f));
    // In these traces, each update multiplies the current force by 1 - (now - stamp) /
    // fadeDuration. At 10.25 that gives 8 * 0.75 = 6, and at 10.5 it gives 6 * 0.5 = 3.
    clock.now = 10.0f;
    for (ForceGrid::GridPoint* p : {now, later, away}) {
        p->dynamicForce = glm::vec2(8, 0);
        p->dynamicStamp = 10.0f;
        p->fadeDuration = 1.0f;
    }
    // This stamp is half a second ahead. At 10.5 the elapsed time is 0 and the factor is 1; at
    // 10.75 it is 0.25 and the force becomes 8 * 0.75.
    later->dynamicStamp = 10.5f;

    clock.now = 10.25f;
    grid->update(UPDATE_128);
    EXPECT_FLOAT_EQ(now->dynamicForce.x, 8.0f * 0.75f);
    clock.now = 10.5f;
    grid->update(UPDATE_128);
    EXPECT_FLOAT_EQ(now->dynamicForce.x, 8.0f * 0.75f * 0.5f) << "compounds, not the linear 4";
    EXPECT_FLOAT_EQ(later->dynamicForce.x, 8.0f) << "held until its stamp";
    clock.now = 10.75f;
    grid->update(UPDATE_128);
    EXPECT_FLOAT_EQ(later->dynamicForce.x, 8.0f * 0.75f);
    // At an elapsed time of 1.0, equal to the fade duration, the point is cleared to zero force
    // and zero stamp.
    clock.now = 11.0f;
    grid->update(UPDATE_128);
    EXPECT_EQ(now->dynamicForce, glm::vec2(0.0f)) << "gone at its duration";
    EXPECT_EQ(now->dynamicStamp, 0.0f);
    EXPECT_EQ(away->dynamicForce, glm::vec2(8, 0)) << "out of view: untouched";
    EXPECT_EQ(away->dynamicStamp, 10.0f);
}

TEST_F(ForceGridTest, IndexBoxesCoverTheBoxAndOneMoreEndAndClampToTheGrid)
{
    ForceGrid* grid = smallGrid();
    // Boxes are (x0, y0, x1, y1) and the indices form half-open ranges: (7, 1, 11, 5) spans
    // columns 1 to 3 and rows 0 to 2. First indices clamp to at most the column and row counts,
    // and end indices to between 1 and those counts. So a box off the grid, or an inverted one,
    // leaves nothing between first and end.
    const struct {
        glm::vec4 box;
        ForceGrid::IndexBox indices;
    } cases[] = {
        {{0, 0, 30, 18}, {0, 0, 5, 3}},   {{7, 1, 11, 5}, {1, 0, 3, 2}},    {{-50, -50, -40, -40}, {0, 0, 1, 1}},
        {{100, 100, 200, 200}, {5, 3, 5, 3}}, {{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}, {5, 3, 1, 1}},
    };
    for (const auto& c : cases) {
        const ForceGrid::IndexBox got = grid->getIndices(c.box);
        EXPECT_EQ(got.firstColumn, c.indices.firstColumn);
        EXPECT_EQ(got.firstRow, c.indices.firstRow);
        EXPECT_EQ(got.endColumn, c.indices.endColumn);
        EXPECT_EQ(got.endRow, c.indices.endRow);
    }
    // The offset follows the negated lower corner: -6, -12 sets (6, 12), but a later corner of
    // -100 would widen it and is not taken.
    grid->resize(glm::vec4(-6, -12, 100, 100));
    EXPECT_EQ(grid->worldOffset(), glm::vec2(6, 12));
    grid->resize(glm::vec4(-100, -100, 100, 100));
    EXPECT_EQ(grid->worldOffset(), glm::vec2(6, 12)) << "bounds only shrink";
}

TEST_F(ForceGridTest, WithoutAnActiveCameraTheGridIsEmptyAndSaysSo)
{
    // With no camera, the grid has no frame to size itself from, so it holds no points. Every
    // lookup and the update below then run on an empty grid.
    renderManager()->unloadCameras();
    camera = nullptr;
    LogCapture log;
    ForceGrid* grid = addForceGrid();
    EXPECT_TRUE(log.contains("no active camera")) << log.text();
    EXPECT_EQ(grid->gridPoints().size(), 0u);
    EXPECT_FALSE(grid->getGridPoint(glm::vec2(0.0f), nullptr));
    EXPECT_EQ(grid->getInterpolatedForceAt(glm::vec2(0.0f), combinedForce), glm::vec2(0.0f));
    grid->update(UPDATE_128);
}

TEST_F(ForceGridTest, TheLoadedLevelHearsOfTheGridFromItsNode)
{
    struct Listener {
        void onAdd(void* data) { heard = data; }
        void* heard = nullptr;
    } listener;
    ForceGrid* grid = smallGrid();
    // The listener connects before the owner node is loaded, so it can see that loading sends the
    // grid itself as the data of the forceGrid scope's event.
    Singleton<EventManager>::instance()
        ->getEvent("forceGrid", "onAddToScene")
        ->connectMethod<Listener, &Listener::onAdd>(&listener);
    loaded(grid->owner);
    EXPECT_EQ(listener.heard, grid);
}

TEST_F(ForceGridTest, MainLayerFilteringCalmsPointsInsideStaticEnvironmentGeometry)
{
    ForceGrid* grid = smallGrid();
    // Only a static, non-sensor body on the environment layer calms the points it covers. The
    // blocks cover point (2, 1) for the rock, (3, 1) for the crate, (1, 2) for the cloud and (4,
    // 2) for the mist.
    addBlock("rock", glm::vec2(12, 6), glm::vec2(1, 1));                               // covers point (2, 1)
    addBlock("crate", glm::vec2(18, 6), glm::vec2(1, 1), b2_dynamicBody);               // not static
    addBlock("cloud", glm::vec2(6, 12), glm::vec2(1, 1), b2_staticBody, "object");      // not environment
    addBlock("mist", glm::vec2(24, 12), glm::vec2(1, 1), b2_staticBody, "environment", 0.0f, true); // sensor
    grid->filterMainLayer();
    EXPECT_EQ(grid->getForceAt(glm::vec2(12, 6), staticForce), glm::vec2(0.0f));
    // A calmed point stays in the grid, with both its static force and its stored length at zero.
    EXPECT_EQ(grid->getGridPoint(glm::vec2(12, 6), nullptr), true);
    ForceGrid::GridPoint* rock = nullptr;
    grid->getGridPoint(glm::vec2(12, 6), &rock);
    EXPECT_EQ(rock->staticForceLength, 0.0f);
    EXPECT_EQ(grid->getForceAt(glm::vec2(18, 6), staticForce), glm::vec2(3, 10));
    EXPECT_EQ(grid->getForceAt(glm::vec2(6, 12), staticForce), glm::vec2(1, 20));
    EXPECT_EQ(grid->getForceAt(glm::vec2(24, 12), staticForce), glm::vec2(4, 20));
    // Point (1, 1), next to the rock, keeps its force.
    EXPECT_EQ(grid->getForceAt(glm::vec2(6, 6), staticForce), glm::vec2(1, 10));
}

} // namespace
