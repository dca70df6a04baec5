// Node actions: tweens through the node-editing functions (a body follows),
// colours and fades of the render components below a node, switching it on
// and off, and a node destroyed while its action runs.
#include "components/box2d/PhysicsFixture.h"

#include "components/actions/NodeActions.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/NodeManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VRN;
using namespace VRN::Actions;

namespace {

// Shared tolerance for every float check in this file; tweens summed over several updates are not
// bit-exact.
constexpr float kTolerance = 1e-4f;

// The actual value is evaluated once into a local, so an expression with side effects runs only
// once. The do/while(0) wrapper lets the macro stand as a single statement before its semicolon.
#define EXPECT_VEC2_NEAR(actual, ex, ey)                                                                               \
    do {                                                                                                               \
        const glm::vec2 value_ = (actual);                                                                             \
        EXPECT_NEAR(value_.x, (ex), kTolerance);                                                                       \
        EXPECT_NEAR(value_.y, (ey), kTolerance);                                                                       \
    } while (0)

using NodeActions = PhysicsFixture;

// The first action is built before the node is moved to 5, yet halfway it sits at 7.5, midway
// between 5 and 10. So the start point is read at the first update, not at construction.
TEST_F(NodeActions, MoveNodeToStartsWhereTheNodeIsAtStartAndReversedLeadsBack)
{
    Node* node = make("mover");
    MoveNodeTo late(node, 1.0f, glm::vec2(10.0f, 0.0f));
    node->setPosition(glm::vec2(5.0f, 0.0f));
    late.update(0.5f);
    EXPECT_VEC2_NEAR(node->position(), 7.5f, 0.0f);

    node->setPosition(glm::vec2(0.0f));
    // Built with the extra true argument while the node is at 0: 0.4 s of a 1 s tween toward 10
    // gives 4.
    MoveNodeTo move(node, 1.0f, true, glm::vec2(10.0f, 0.0f));
    move.update(0.4f);
    EXPECT_VEC2_NEAR(node->position(), 4.0f, 0.0f);
    // The reversed leg does not keep the forward rate: 0.1 s covers 2 units here, where forward
    // 0.1 s covered 1.
    move.reverse();
    move.update(0.1f);
    EXPECT_VEC2_NEAR(node->position(), 2.0f, 0.0f);
    move.update(0.5f);
    EXPECT_VEC2_NEAR(node->position(), 0.0f, 0.0f);
    EXPECT_TRUE(move.isDone());
}

// One row of the table. build makes the action on a fresh node and may preset its state first;
// read picks the value checked after each step. The action comes from new and the loop deletes it.
struct TweenCase {
    const char* name;
    ActionBase* (*build)(Node* node);
    float (*read)(const Node* node);
    std::vector<float> expected; // after each 0.25 s update of a 1 s tween
};

TEST_F(NodeActions, TweenTable)
{
    // The expected rows assume a fresh node with scale 1 and position 0. For example, ScaleNodeBy
    // adds 0.5 to 1, reaching 1.5, and MoveNodeBy runs y from 0 to -4.
    const TweenCase cases[] = {
        {"RotateNodeTo 3 to -3 turns the long way",
         [](Node* n) -> ActionBase* {
             // Rotation is set before construction and the first step gives 1.5, so the tween
             // measures from 3. It steps linearly through 0 rather than taking a shorter arc.
             n->setRotation(3.0f);
             return new RotateNodeTo(n, 1.0f, -3.0f);
         },
         [](const Node* n) { return n->rotation(); }, {1.5f, 0.0f, -1.5f, -3.0f}},
        {"RotateNodeBy adds", [](Node* n) -> ActionBase* { return new RotateNodeBy(n, 1.0f, 2.0f); },
         [](const Node* n) { return n->rotation(); }, {0.5f, 1.0f, 1.5f, 2.0f}},
        {"ScaleNodeBy adds to the scale",
         [](Node* n) -> ActionBase* { return new ScaleNodeBy(n, 1.0f, glm::vec2(0.5f, 0.5f)); },
         [](const Node* n) { return n->scale().y; }, {1.125f, 1.25f, 1.375f, 1.5f}},
        {"ScaleNodeTo", [](Node* n) -> ActionBase* { return new ScaleNodeTo(n, 1.0f, glm::vec2(3.0f, 3.0f)); },
         [](const Node* n) { return n->scale().x; }, {1.5f, 2.0f, 2.5f, 3.0f}},
        {"MoveNodeBy", [](Node* n) -> ActionBase* { return new MoveNodeBy(n, 1.0f, glm::vec2(0.0f, -4.0f)); },
         [](const Node* n) { return n->position().y; }, {-1.0f, -2.0f, -3.0f, -4.0f}},
    };
    // Each row gets its own node, and SCOPED_TRACE tags any failing expectation with the row name.
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = make("tweened");
        ActionBase* action = c.build(node);
        for (float expected : c.expected) {
            // Four 0.25 s steps use up exactly the 1 s duration, so isDone must hold after the
            // last one.
            action->update(0.25f);
            EXPECT_NEAR(c.read(node), expected, kTolerance);
        }
        EXPECT_TRUE(action->isDone());
        delete action;
    }
}

// The body follows the node on every update, not only at a physics step: after 0.5 s it is at (2,
// 1), half of (4, 2).
TEST_F(NodeActions, ABodyOnAMovedNodeFollowsEveryStep)
{
    Node* node = make("crate");
    Box2dBody* body = addBody(node);
    addCircle(node, 0.5f);
    MoveNodeTo move(node, 1.0f, glm::vec2(4.0f, 2.0f));
    move.update(0.5f);
    EXPECT_VEC2_NEAR(body->position(), 2.0f, 1.0f);
    move.update(0.5f);
    EXPECT_VEC2_NEAR(body->position(), 4.0f, 2.0f);
}

TEST_F(NodeActions, ANodeDestroyedWhileItsActionRunsIsNeverTouched)
{
    Node* node = make("doomed");
    MoveNodeTo move(node, 1.0f, glm::vec2(10.0f, 0.0f));
    FadeOutNode fade(node, 1.0f);
    SetNodeActive off(node, false);
    move.update(0.25f);
    // The slot is read before destroy; after it, node must not be dereferenced.
    const uint32_t slot = Handle::slot(node->handle);
    Singleton<NodeManager>::instance()->destroy(node, false);
    // Its slot is given to a new node.
    Node* successor = make("successor");
    // The freed slot is reused by the next make, so any action resolving by slot alone would reach
    // the successor.
    ASSERT_EQ(Handle::slot(successor->handle), slot);
    // The successor gets a position none of the actions would write, so any stray write shows.
    successor->setPosition(glm::vec2(-1.0f, -1.0f));
    move.update(0.5f);
    move.update(0.5f);
    fade.update(1.0f);
    // A SetNodeActive(false) that reached the successor would switch it off; active() staying true
    // shows it did not.
    off.update(0.0f);
    EXPECT_TRUE(move.isDone());
    // Once its node is gone, node() gives null rather than whatever now holds the slot.
    EXPECT_EQ(move.node(), nullptr);
    EXPECT_VEC2_NEAR(successor->position(), -1.0f, -1.0f);
    EXPECT_TRUE(successor->active());
}

TEST_F(NodeActions, NodeColoursAndFadesReachTheVisibleActiveRenderComponentsBelow)
{
    Node* root = make("root");
    Node* child = make("child", root);
    auto* shown = TestSupport::addFromXml<SpriteRenderer>(root, "<SpriteRenderer/>");
    auto* hidden = TestSupport::addFromXml<SpriteRenderer>(child, "<SpriteRenderer visible=\"false\"/>");
    auto* below = TestSupport::addFromXml<SpriteRenderer>(child, "<SpriteRenderer/>");

    // A 2 s SetNodeColor applies its colour on the first update, to all three sprites including
    // the invisible one. It still runs out its full 2 s before isDone.
    SetNodeColor colour(root, 2.0f, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    colour.update(0.1f);
    for (SpriteRenderer* sprite : {shown, hidden, below})
        EXPECT_EQ(sprite->blendColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FALSE(colour.isDone());
    colour.update(1.9f);
    EXPECT_TRUE(colour.isDone());

    FadeOutNode fade(root, 1.0f);
    EXPECT_EQ(fade.spriteActionCount(), 2u); // the invisible sprite is left out
    fade.update(0.5f);
    // Alpha goes linearly from 1 to 0, so 0.5 s of 1 s gives 0.5 on both visible sprites and
    // leaves the hidden one at 1.
    EXPECT_NEAR(shown->blendColor().a, 0.5f, kTolerance);
    EXPECT_NEAR(below->blendColor().a, 0.5f, kTolerance);
    EXPECT_NEAR(hidden->blendColor().a, 1.0f, kTolerance);
    fade.update(0.5f);
    EXPECT_NEAR(shown->blendColor().a, 0.0f, kTolerance);

    FadeInNode fadeIn(root, 1.0f);
    fadeIn.update(1.0f);
    EXPECT_NEAR(shown->blendColor().a, 1.0f, kTolerance);

    // FadeNodeTo tweens every channel: red from the 0.5 left by SetNodeColor toward 0 reaches 0.25
    // halfway.
    FadeNodeTo tint(root, 1.0f, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    tint.update(0.5f);
    EXPECT_NEAR(below->blendColor().r, 0.25f, kTolerance);

    Node* bare = make("bare");
    // A node with no sprites yields no sub-actions, yet the action keeps its own 1 s clock and is
    // not done after 0.5 s.
    FadeOutNode nothing(bare, 1.0f);
    EXPECT_EQ(nothing.spriteActionCount(), 0u);
    nothing.update(0.5f);
    EXPECT_FALSE(nothing.isDone());
}

TEST_F(NodeActions, SetNodeActiveSwitchesTheSubtreeAndReversedTheOtherWay)
{
    Node* root = make("root");
    Node* child = make("child", root);
    SetNodeActive off(root, false);
    // A zero-time update is enough for this one-shot, and switching the root off reaches its
    // child.
    off.update(0.0f);
    EXPECT_FALSE(child->active());
    // Reversed, a SetNodeActive(false) switches the subtree on, undoing the previous step.
    SetNodeActive reversed(root, false);
    reversed.reverse();
    reversed.update(0.0f);
    EXPECT_TRUE(child->active());
}

} // namespace
