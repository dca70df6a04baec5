// Path actions: a point moved over time, points inserted and removed (once
// with a duration of 0, every step with a longer one), reversed, and
// indices outside the path.
#include "support/NodeFixture.h"

#include "components/actions/PathActions.h"
#include "components/geometry/Path.h"
#include "support/ComponentXml.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VRN;
using namespace VRN::Actions;

namespace {

// Each call makes a new node carrying a four-point square path, so every test edits its own
// outline.
class PathActions : public NodeFixture {
protected:
    Path* path()
    {
        Node* node = make("outline");
        return TestSupport::addFromXml<Path>(node, R"(<Path points="0 0, 0 4, 4 4, 4 0" autoCenter="false"/>)");
    }
};

TEST_F(PathActions, MovePathNodeToStepsThePointFromWhereItIsAtStart)
{
    Path* outline = path();
    ASSERT_NE(outline, nullptr);
    // The start is read back from the path instead of taken from the XML text.
    const glm::vec2 from = outline->getPoint(2);
    const glm::vec2 to = from + glm::vec2(4.0f, 2.0f);
    MovePathNodeTo move(outline, 1.0f, 2, to);
    // Each t is the progress reached after another 0.25 s; the point must lie that fraction along
    // the line from `from` to `to`.
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
        move.update(0.25f);
        const glm::vec2 point = outline->getPoint(2);
        EXPECT_NEAR(point.x, from.x + 4.0f * t, 1e-5f) << t;
        EXPECT_NEAR(point.y, from.y + 2.0f * t, 1e-5f) << t;
    }
    EXPECT_TRUE(move.isDone());
}

TEST_F(PathActions, InsertAndRemoveActOncePerStepAndReversedTheOtherWay)
{
    Path* outline = path();
    const std::vector<glm::vec2> before = outline->points();

    // With duration 0 the insert is a one-shot: one update with any time applies it once and
    // finishes.
    InsertPathNode insert(outline, 0.0f, 1, glm::vec2(-1.0f, 2.0f));
    insert.update(0.1f);
    EXPECT_TRUE(insert.isDone());
    ASSERT_EQ(outline->pointCount(), 5u);
    EXPECT_EQ(outline->getPoint(1), glm::vec2(-1.0f, 2.0f));

    // Reversed, the insert at index 1 removes the point there, which restores the original four
    // points.
    InsertPathNode undo(outline, 0.0f, 1, glm::vec2(-1.0f, 2.0f));
    undo.reverse();
    undo.update(0.1f);
    EXPECT_EQ(outline->points(), before);

    // Removing index 3 drops the last point, so index 2 still holds its original value.
    RemovePathNode remove(outline, 0.0f, 3);
    remove.update(0.1f);
    ASSERT_EQ(outline->pointCount(), 3u);
    EXPECT_EQ(outline->getPoint(2), before[2]);

    // Reversed, it puts in the point that was at the index when it started.
    RemovePathNode putBack(outline, 0.0f, 1);
    // Index 1 holds before[1] at this point. The reversed remove inserts a copy of it there, so
    // indices 1 and 2 both equal before[1] and the count goes from 3 to 4.
    putBack.reverse();
    putBack.update(0.1f);
    ASSERT_EQ(outline->pointCount(), 4u);
    EXPECT_EQ(outline->getPoint(1), before[1]);
    EXPECT_EQ(outline->getPoint(2), before[1]);

    // With a duration every update with time inserts once.
    InsertPathNode slow(outline, 1.0f, 0, glm::vec2(9.0f, 9.0f));
    slow.update(0.25f);
    slow.update(0.0f);
    slow.update(0.25f);
    EXPECT_EQ(outline->pointCount(), 6u);
}

TEST_F(PathActions, AnIndexOutsideThePathLeavesMovesAndRemovalsWithoutEffect)
{
    Path* outline = path();
    const std::vector<glm::vec2> before = outline->points();
    // Index 9 lies past the four points, and neither the move nor the remove changes the path.
    MovePathNodeTo move(outline, 1.0f, 9, glm::vec2(1.0f, 1.0f));
    move.update(1.0f);
    RemovePathNode remove(outline, 0.0f, 9);
    remove.update(0.1f);
    EXPECT_EQ(outline->points(), before);

    // Insert at 9 still adds a point, taking the count from 4 to 5; insertion is not bounded the
    // way moves and removals are.
    InsertPathNode insert(outline, 0.0f, 9, glm::vec2(7.0f, 7.0f));
    insert.update(0.1f);
    EXPECT_EQ(outline->pointCount(), 5u);
}

} // namespace
