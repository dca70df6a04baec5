/*
 * Tests for node transforms, bounding boxes, camera tests and the hand-over of render data in the
 * SceneGraph fixture. Local position, rotation, scale and shear are checked against known world
 * points, and world transforms are checked as they chain through parents. Bounding boxes are built
 * from spatial components and children, then shifted by layer parallax against a camera.
 * ActiveCameras swaps the global list of active camera views for the length of a test, so the
 * any-camera and first-camera checks see exactly the cameras the test sets.
 */
#include "SceneGraphFixture.h"

#include "core/CameraView.h"
#include "core/properties/PropertyBase.h"
#include "graphics/RenderMask.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

using namespace VRN;
using namespace VRN::SceneGraphTests;

namespace {

constexpr float kHalfPi = glm::half_pi<float>();
// Tolerance for float comparisons, loose enough for rounding after sin and cos of quarter turns.
constexpr float kEpsilon = 1e-4f;

// Compares each axis on its own so a failure names the axis and the case.
void expectNear(const glm::vec2& actual, const glm::vec2& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kEpsilon) << what;
    EXPECT_NEAR(actual.y, expected.y, kEpsilon) << what;
}

void expectBox(const Node::Box& actual, const Node::Box& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x0, expected.x0, kEpsilon) << what;
    EXPECT_NEAR(actual.y0, expected.y0, kEpsilon) << what;
    EXPECT_NEAR(actual.x1, expected.x1, kEpsilon) << what;
    EXPECT_NEAR(actual.y1, expected.y1, kEpsilon) << what;
}

// Installs a list of active cameras for the scope; puts back the previous one.
class ActiveCameras {
public:
    // The pointer to the current list is saved before the given one is installed. The destructor
    // then restores it when the scope ends.
    explicit ActiveCameras(const CameraViewList* cameras)
        : m_previous(&activeCameraViews())
    {
        installActiveCameraViews(cameras);
    }
    ~ActiveCameras() { installActiveCameraViews(m_previous); }
    // Copying is disabled so that only one object ever restores the saved list.
    ActiveCameras(const ActiveCameras&) = delete;
    ActiveCameras& operator=(const ActiveCameras&) = delete;

private:
    const CameraViewList* m_previous;
};

using Transforms = SceneGraph;

// Local values of a root against the world image of a local point; the
// inverse maps it back.
TEST_F(Transforms, LocalValuesMapKnownPoints)
{
    struct Case {
        const char* what;
        glm::vec2 position;
        float rotation;
        glm::vec2 scale;
        glm::vec2 shear;
        glm::vec2 local;
        glm::vec2 world;
    } cases[] = {
        {"identity", {0, 0}, 0, {1, 1}, {0, 0}, {3, -2}, {3, -2}},
        {"translation", {3, 4}, 0, {1, 1}, {0, 0}, {1, 1}, {4, 5}},
        {"half turn", {0, 0}, 2 * kHalfPi, {1, 1}, {0, 0}, {1, 0}, {-1, 0}},
        {"scale per axis", {0, 0}, 0, {2, 3}, {0, 0}, {1, 1}, {2, 3}},
        {"position, quarter turn, scale", {10, 0}, kHalfPi, {2, 1}, {0, 0}, {1, 0}, {10, 2}},
        {"shear x", {0, 0}, 0, {1, 1}, {1, 0}, {0, 1}, {1, 1}},
        {"shear y", {0, 0}, 0, {1, 1}, {0, 1}, {1, 0}, {1, 1}},
        // scale first, then rotate, then shear, then translate
        {"all four", {1, 2}, kHalfPi, {2, 2}, {1, 0}, {1, 1}, {1, 4}},
    };
    // A worked example for "all four": local (1,1) scaled by 2 is (2,2), a quarter turn makes it
    // (-2,2), x shear adds y to x for (0,2), and translation by (1,2) gives (1,4).
    for (const Case& c : cases) {
        Node* node = make(c.what);
        node->setPosition(c.position);
        node->setRotation(c.rotation);
        node->setScale(c.scale);
        node->setShear(c.shear);
        expectNear(node->localToGlobal(c.local), c.world, c.what);
        expectNear(node->globalToLocal(c.world), c.local, std::string(c.what) + " (inverse)");
    }
}

TEST_F(Transforms, ChildrenFollowTheirParentUnlessTheyOptOut)
{
    Node* parent = make("parent");
    Node* child = make("child", parent);
    Node* free = make("free", parent);
    parent->setPosition({5, 5});
    parent->setRotation(kHalfPi);
    child->setPosition({1, 0});
    free->setPosition({1, 0});
    free->setUseParentTransform(false);

    // The parent's quarter turn maps the child's (1,0) to (0,1), and the parent's position (5,5)
    // then gives (5,6). free ignores the parent and keeps (1,0).
    expectNear(child->worldPosition(), {5, 6}, "child of a turned parent");
    expectNear(free->worldPosition(), {1, 0}, "own position as world position");

    // The cached child transform is marked dirty by the parent's move.
    parent->setRotation(0);
    parent->setPosition({-2, 0});
    expectNear(child->worldPosition(), {-1, 0}, "after the parent moved");
    // The child has no scale of its own, so its world scale is the parent's (3,3).
    parent->setScale({3, 3});
    expectNear(child->worldScale(), {3, 3}, "world scale");
}

TEST_F(Transforms, SetTransformationRecoversRotationAndUniformScale)
{
    Node* source = make("source");
    source->setRotation(0.5f);
    source->setScale({2, 2});
    source->setPosition({7, -1});

    Node* node = make("node");
    // Shear is set before the matrix is applied, so the test can check that setTransformation
    // recovers rotation, uniform scale and position and leaves shear untouched.
    node->setShear({0.25f, 0});
    node->setTransformation(source->transformation());
    EXPECT_NEAR(node->rotation(), 0.5f, kEpsilon);
    expectNear(node->scale(), {2, 2}, "scale");
    expectNear(node->position(), {7, -1}, "position");
    expectNear(node->shear(), {0.25f, 0}, "shear unchanged");
}

using Boxes = SceneGraph;

TEST_F(Boxes, EmptyNodeHasTheZeroBox)
{
    Node* node = make("n");
    node->setPosition({50, 50});
    // With no spatial component the box is all zeros at the origin, ignoring the node's position
    // (50,50), so it meets a small box around the origin.
    expectBox(node->boundingBox(), {0, 0, 0, 0}, "no spatial components");
    EXPECT_TRUE(node->bboxIntersects({-1, -1, 1, 1}, nullptr));
}

TEST_F(Boxes, SpatialComponentsChildrenAndActivity)
{
    Node* root = make("root");
    SpatialProbe* own = attach<SpatialProbe>(root, "own");
    own->setSize({2, 2});
    own->m_center = {1, 0};
    // m_center is written directly, with no setter, so the cached local box is marked dirty by
    // hand before it is read.
    root->setLocalBoundingBoxDirty();
    root->setPosition({10, 0});
    // A 2x2 box centred at local (1,0) on a node at (10,0) covers x 10..12 and y -1..1.
    expectBox(root->boundingBox(), {10, -1, 12, 1}, "own box at its centre");

    Node* child = make("child", root);
    child->setPosition({0, 10});
    attach<SpatialProbe>(child, "child")->setSize({4, 2});
    // The child sits at world (10,10) with a 4x2 box, covering (8,9)-(12,11). The union with the
    // root's box gives (8,-1,12,11).
    expectBox(root->boundingBox(), {8, -1, 12, 11}, "union with the child");

    child->setActive(false);
    expectBox(root->boundingBox(), {10, -1, 12, 1}, "inactive child left out");
    child->setActive(true);
    expectBox(root->boundingBox(), {8, -1, 12, 11}, "back in");

    // A size written through the reflected property reaches the cached box.
    PropertyBase* size = own->getProperty("size");
    ASSERT_NE(size, nullptr);
    // The text "3 4" sets size (3,4), so the own box becomes (9.5,-2,12.5,2). The union with the
    // child's box is (8,-2,12.5,11).
    size->setString(own, "3 4");
    expectNear(own->size(), {3, 4}, "size from text");
    expectBox(root->boundingBox(), {8, -2, 12.5f, 11}, "after the size changed");
}

TEST_F(Boxes, RotatedBoxIsTheHullOfItsCorners)
{
    Node* node = make("n");
    attach<SpatialProbe>(node, "box")->setSize({2, 2});
    node->setRotation(kHalfPi / 2);
    const float r = std::sqrt(2.0f);
    // A 2x2 box turned by kHalfPi/2 puts its corners on the axes at distance sqrt(2), so the
    // enclosing box is ±sqrt(2) on each side.
    expectBox(node->boundingBox(), {-r, -r, r, r}, "quarter-turn-and-a-half");
}

TEST_F(Boxes, ParallaxCameraAndBoxTests)
{
    // parallaxFactors is global state, so the test sets the factor it relies on before building
    // anything.
    Layer::parallaxFactors[Layer::back08Parallax] = 0.5f;
    Node* node = make("far");
    attach<SpatialProbe>(node, "box")->setSize({2, 2});
    node->setPosition({1, 1});
    node->setLayer(Layer::back08Parallax);
    const CameraView cameraAt10({10, 10}, {0, 0, 20, 20});
    const CameraView* camera = &cameraAt10;

    expectBox(node->boundingBox(), {0, 0, 2, 2}, "world box");
    // With factor 0.5 and the camera at (10,10), the centre (1,1) moves to 0.5·1 + 0.5·10 = 5.5,
    // and the size 2 shrinks to 2·0.5 = 1, giving (5,5,6,6).
    expectBox(node->parallaxedBoundingBox(camera), {5, 5, 6, 6}, "tested as");
    expectBox(node->parallaxedBoundingBox(nullptr), {0, 0, 2, 2}, "no camera: unshifted");
    EXPECT_FALSE(node->bboxIntersects({0, 0, 4, 4}, camera)) << "the world box would overlap";
    // The box (6,6,8,8) meets the parallaxed box only at the corner (6,6), which counts as an
    // intersection.
    EXPECT_TRUE(node->bboxIntersects({6, 6, 8, 8}, camera)) << "touching boxes intersect";
    EXPECT_TRUE(node->bboxIncludes(glm::vec2(5, 6), camera));
    EXPECT_TRUE(node->bboxIncludes(Node::Box{4, 4, 7, 7}, camera)) << "node box inside the given one";
    EXPECT_FALSE(node->bboxIncludes(Node::Box{5.2f, 5.2f, 5.8f, 5.8f}, camera)) << "given box inside the node's";

    struct Case {
        const char* what;
        Node::Box view;
        float scale;
        bool expected;
    } cases[] = {
        {"view touching the parallaxed box", {6, 6, 14, 14}, 1, true},
        {"view beside it", {6.5f, 6.5f, 14, 14}, 1, false},
        {"the same view doubled", {6.5f, 6.5f, 14, 14}, 2, true},
    };
    // Only the view box changes from case to case. The camera centre stays at (10,10), so the
    // parallaxed box is the same (5,5,6,6) throughout.
    for (const Case& c : cases) {
        const CameraView view({10, 10}, c.view);
        EXPECT_EQ(node->isInCamera(&view, c.scale, true), c.expected) << c.what;
    }

    // At 0.75 the point keeps a quarter and the camera centre three quarters;
    // at 0.5 the two weights could not be told apart.
    Layer::parallaxFactors[Layer::back08Parallax] = 0.75f;
    // At 0.75 the centre is 0.25·1 + 0.75·10 = 7.75, and the size is 2·0.25 = 0.5, giving
    // (7.5,7.5,8,8).
    expectBox(node->parallaxedBoundingBox(camera), {7.5f, 7.5f, 8, 8}, "tested as at 0.75");
}

// The position is blended with the first active camera's centre; with no
// active camera there is no centre to blend with and the world position
// stands, and no camera sees the node.
TEST_F(Boxes, ParallaxedPositionFollowsTheFirstActiveCamera)
{
    Layer::parallaxFactors[Layer::back08Parallax] = 0.75f;
    Node* far = make("far");
    far->setPosition({1, 1});
    far->setLayer(Layer::back08Parallax);
    Node* near = make("near");
    near->setPosition({1, 1});

    expectNear(far->parallaxedWorldPosition(), {1, 1}, "no active camera");
    EXPECT_FALSE(far->isInAnyCamera(false));
    EXPECT_FALSE(far->isInAnyCamera(100.0f, true));
    EXPECT_FALSE(far->isInCamera(nullptr, 100.0f, false)) << "a missing camera sees nothing";

    const CameraView first({10, 10}, {0, 0, 20, 20});
    const CameraView second({-10, -10}, {-20, -20, 0, 0});
    const CameraViewList cameras{&first, &second};
    const ActiveCameras active(&cameras);
    // The first camera in the list is the one used: 0.25·(1,1) + 0.75·(10,10) = (7.75,7.75). The
    // second camera at (-10,-10) plays no part.
    expectNear(far->parallaxedWorldPosition(), {7.75f, 7.75f}, "a quarter of the point, three quarters of the first camera");
    expectNear(near->parallaxedWorldPosition(), {1, 1}, "no parallax on the layer");
}

// Position tests (useBox false) read the world position, bounds inclusive.
TEST_F(Boxes, CameraEdgeIsInclusive)
{
    const CameraView view({10, 5}, {0, 0, 20, 10});
    const CameraView elsewhere({100, 100}, {90, 90, 110, 110});
    // view is second in the list, after a camera far away, so isInAnyCamera must look past the
    // first entry.
    const CameraViewList cameras{&elsewhere, &view};
    const ActiveCameras active(&cameras);
    const CameraView* camera = &view;
    struct Case {
        const char* what;
        glm::vec2 position;
        bool plain;
        // The margin widens the view by 0.5 in x only, so x reaches 20.5 and (20.01,5) counts as
        // inside.
        bool withMargin; // margin (0.5, 0)
        // Doubling around the centre (10,5) turns the view (0,0,20,10) into x -10..30 and y
        // -5..15. This takes in (29,12) but not (31,5).
        bool doubled;    // scale 2
    } cases[] = {
        {"on the right edge", {20, 5}, true, true, true},
        {"just outside", {20.01f, 5}, false, true, true},
        {"corner", {0, 0}, true, true, true},
        {"far outside", {31, 5}, false, false, false},
        {"within the doubled view", {29, 12}, false, false, true},
    };
    for (const Case& c : cases) {
        Node* node = make(c.what);
        node->setPosition(c.position);
        EXPECT_EQ(node->isInCamera(camera, 1.0f, false), c.plain) << c.what;
        EXPECT_EQ(node->isInCamera(camera, false), c.plain) << c.what;
        EXPECT_EQ(node->isInCamera(camera, glm::vec2(0.5f, 0), false), c.withMargin) << c.what;
        EXPECT_EQ(node->isInCamera(camera, 2.0f, false), c.doubled) << c.what;
        EXPECT_EQ(node->isInside(camera->boundingBox()), c.plain) << c.what;
        EXPECT_EQ(node->isInAnyCamera(false), c.plain) << c.what;
        EXPECT_EQ(node->isInAnyCamera(2.0f, false), c.doubled) << c.what;
    }
}

using RenderHandOver = SceneGraph;

TEST_F(RenderHandOver, LayerAndTransformReachRenderComponentsWhenDirty)
{
    Node* node = make("n");
    RenderProbe* follows = attach<RenderProbe>(node, "follows");
    RenderProbe* fixed = attach<RenderProbe>(node, "fixed");
    // fixed opts out of the node transform, and its translation is set to (9,9) beforehand. After
    // update its transform is expected to be the identity, not the node's matrix.
    fixed->setUseNodeTransform(false);
    fixed->renderInfo().transform[2] = glm::vec2(9, 9);
    node->setLayer(Layer::main);
    node->setPosition({3, 4});
    // A LayerZ value is placed in the mask first, to show that update writes only the layer field
    // and keeps this one.
    RenderMask::setMaskValue(follows->renderInfo().mask, RenderMask::LayerZ, 5);

    nodes()->update();
    EXPECT_FALSE(node->isRenderDirty());
    EXPECT_EQ(RenderMask::layer(follows->renderInfo().mask), static_cast<uint32_t>(Layer::main));
    EXPECT_EQ(RenderMask::layerZ(follows->renderInfo().mask), 5u) << "only the layer field is written";
    EXPECT_EQ(follows->renderInfo().transform, node->transformation());
    EXPECT_EQ(fixed->renderInfo().transform, glm::mat3x2(1.0f));

    // A still node hands nothing over.
    follows->renderInfo().transform[2] = glm::vec2(-1, -1);
    nodes()->update();
    expectNear(follows->renderInfo().transform[2], {-1, -1}, "untouched while clean");

    // A parent's move makes its children dirty.
    Node* parent = make("parent");
    // The child link and the parent link are set by separate calls, and both are made here.
    parent->addChild(node->handle);
    node->setParent(parent);
    nodes()->update();
    parent->setPosition({1, 0});
    EXPECT_TRUE(node->isRenderDirty());
    nodes()->update();
    // The node's (3,4) plus the parent's new (1,0) gives the translation (4,4) that update hands
    // to follows.
    expectNear(follows->renderInfo().transform[2], {4, 4}, "after the parent moved");
}

} // namespace
