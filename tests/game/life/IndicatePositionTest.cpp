// The off-screen indicator over a camera with a known view box: where the
// arrow stands and how it turns for a bird around the view, and how the
// indicator, its upright content and its countdown are shown and hidden.
#include "life/IndicatePosition.h"

#include "components/logic/CameraTriggered.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/ComponentXml.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include <cmath>
#include <string>

using namespace VRN;
using VarnelGames::IndicatePosition;

namespace {

// Fixture on top of NodeFixture. Each test builds one camera and one bird with its indicator tree,
// and the members below point into that tree for the checks.
class IndicatePositionTest : public NodeFixture {
protected:
    void TearDown() override
    {
        // Cameras stay registered in the RenderManager singleton, which outlives a single test, so
        // they are unloaded here before the nodes go. That is how the no-camera test starts with
        // nothing registered.
        renderManager()->unloadCameras();
        NodeFixture::TearDown();
    }

    static RenderManager* renderManager() { return Singleton<RenderManager>::instance(); }

    // The camera at the origin: its view box is 240 x 135, so the inner
    // rectangle with the margin 3 runs from (-117, -64.5) to (117, 64.5).
    Camera2D* addCamera()
    {
        // The name must match useCamera="camera1" in the CameraTriggered XML that indicate() adds.
        auto* view = new Camera2D("camera1");
        view->init();
        renderManager()->registerCamera(view);
        view->setPosition({0.0f, 0.0f});
        return view;
    }

    // Which pieces indicate() builds, all on by default, so a test switches one off with a
    // designated initialiser. insideAtLoad is what the trigger reports between tree-built and
    // level-loaded, and attributes is pasted as it stands into the IndicatePosition tag.
    struct Parts {
        bool content = true;
        bool pivot = true;
        bool label = true;
        bool trigger = true;
        bool insideAtLoad = false;
        std::string attributes = "indicatorNodeName=\"indicator\"";
    };

    // A bird with its indicator: the arrow, its "pivot" 14 below the centre
    // and "content" (not following the arrow's turn) with the label.
    IndicatePosition* indicate(const Parts& parts)
    {
        bird = make("bird");
        indicator = make("indicator", bird);
        // Not following the bird's transform, the indicator's position is in screen pixels, which
        // is why the placement test compares it with worldToScreen.
        indicator->setUseParentTransform(false);
        arrow = TestSupport::addFromXml<SpriteRenderer>(indicator, "<SpriteRenderer name=\"arrow\"/>");
        if (parts.pivot) {
            pivot = make("pivot", indicator);
            // Rotated by the indicator's turn r, the offset (0, -14) becomes (14 sin r, -14 cos
            // r), the offset the placement test expects for content.
            pivot->setPosition({0.0f, -14.0f});
        }
        // Without a content node the countdown hangs directly under the indicator.
        Node* labelParent = indicator;
        if (parts.content) {
            content = make("content", indicator);
            // Like the indicator it ignores its parent's transform, so it does not take on the
            // arrow's turn.
            content->setUseParentTransform(false);
            labelParent = content;
        }
        if (parts.label) {
            countdown = make("outsideCountdown", labelParent);
            label = TestSupport::addFromXml<BitmapFontLabel>(countdown, "<BitmapFontLabel/>");
        }
        if (parts.trigger)
            trigger = TestSupport::addFromXml<CameraTriggered>(
                bird, "<CameraTriggered useCamera=\"camera1\" onScreenEvent=\"onScreen\" offScreenEvent=\"offScreen\"/>");
        auto* component = TestSupport::addFromXml<IndicatePosition>(
            bird, ("<IndicatePosition " + parts.attributes + "/>").c_str());
        // The tree-built stage runs first, so the nodes exist before the trigger's inside flag is
        // set. The later load stages then see that flag, and the load-time state follows it.
        bird->callInit(nullptr, INIT_TREE_BUILT);
        if (trigger)
            trigger->setInsideCamera(parts.insideAtLoad);
        for (InitStage stage : {INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
            bird->callInit(nullptr, stage);
        return component;
    }

    // Set by indicate(). A part it skips keeps the value held before the call.
    Node* bird = nullptr;
    Node* indicator = nullptr;
    Node* pivot = nullptr;
    Node* content = nullptr;
    Node* countdown = nullptr;
    SpriteRenderer* arrow = nullptr;
    BitmapFontLabel* label = nullptr;
    CameraTriggered* trigger = nullptr;
};

// ---- Geometry ----

struct PlaceCase {
    // Expected outcome for one bird position around the camera at the origin.
    const char* name;
    glm::vec2 bird;
    // False when the bird counts as in view and update must leave the indicator's pose untouched.
    bool moved;
    IndicatePosition::Edge edge;
    // World point where the line from the bird to the camera centre meets the inner rectangle.
    glm::vec2 crossing;
};

class IndicatorPlacement : public IndicatePositionTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(IndicatorPlacement, TheArrowStandsWhereTheLineToTheBirdLeavesTheInnerRectangleTurnedToIt)
{
    const PlaceCase& c = GetParam();
    Camera2D* view = addCamera();
    IndicatePosition* component = indicate({});
    bird->setPosition(c.bird);
    // Sentinel pose, so that an update that does nothing is visible.
    const glm::vec2 untouched(-999.0f, -999.0f);
    indicator->setPosition(untouched);
    indicator->setRotation(1.0f);
    content->setPosition(untouched);

    // edgeCrossing writes the fraction s along bird to camera. For "above", with the bird at (0,
    // 200), the top edge y = 64.5 gives s = (200 - 64.5) / 200 = 0.6775, and so the point (0,
    // 64.5).
    float s = -1.0f;
    const IndicatePosition::Edge edge = IndicatePosition::edgeCrossing(c.bird, view->position(), -117.0f, -64.5f,
                                                                       117.0f, 64.5f, &s);
    // The indicator's frame stage alone, on purpose: its place at exact times.
    component->update(UPDATE_512);
    if (!c.moved) {
        EXPECT_EQ(indicator->position(), untouched) << "the bird counts as in view";
        EXPECT_EQ(indicator->rotation(), 1.0f);
        EXPECT_EQ(content->position(), untouched);
        return;
    }
    EXPECT_EQ(edge, c.edge) << "the first edge in the order top, right, bottom, left";
    EXPECT_NEAR((c.bird + s * (view->position() - c.bird)).x, c.crossing.x, 1e-3f);
    EXPECT_NEAR((c.bird + s * (view->position() - c.bird)).y, c.crossing.y, 1e-3f);
    // Turning the up axis (0, 1) by r gives (-sin r, cos r). Setting that equal to n gives r =
    // atan2(-n.x, n.y), so a bird to the right gives -pi/2.
    const glm::vec2 n = glm::normalize(c.bird - view->position());
    EXPECT_NEAR(indicator->rotation(), std::atan2(-n.x, n.y), 1e-5f) << "its up axis toward the bird";
    // The indicator stands at the crossing point converted to screen pixels.
    const glm::vec2 pixels = view->worldToScreen(c.crossing, false);
    EXPECT_NEAR(indicator->position().x, pixels.x, 0.01f);
    EXPECT_NEAR(indicator->position().y, pixels.y, 0.01f);
    // The content stands upright at the pivot of the new pose.
    const glm::vec2 tip = pixels + glm::vec2(14.0f * std::sin(indicator->rotation()),
                                             -14.0f * std::cos(indicator->rotation()));
    EXPECT_NEAR(content->position().x, tip.x, 0.01f);
    EXPECT_NEAR(content->position().y, tip.y, 0.01f);
    EXPECT_NEAR(content->transformation()[0][0], 1.0f, 1e-6f) << "not turned";
}

// The corner cases are exact ties. For (-234, 129) the line to the origin meets top and left at
// the same point (-117, 64.5), with s = 0.5, so the first edge in order wins: top over left, right
// over bottom, bottom over left. "onTheBoundary" shows that a bird exactly on the inner rectangle
// counts as in view.
INSTANTIATE_TEST_SUITE_P(
    Table, IndicatorPlacement,
    ::testing::Values(PlaceCase{"onTheBoundary", {117.0f, 64.5f}, false, IndicatePosition::noEdge, {}},
                      PlaceCase{"above", {0.0f, 200.0f}, true, IndicatePosition::topEdge, {0.0f, 64.5f}},
                      PlaceCase{"right", {300.0f, 0.0f}, true, IndicatePosition::rightEdge, {117.0f, 0.0f}},
                      PlaceCase{"below", {0.0f, -90.0f}, true, IndicatePosition::bottomEdge, {0.0f, -64.5f}},
                      PlaceCase{"left", {-400.0f, 0.0f}, true, IndicatePosition::leftEdge, {-117.0f, 0.0f}},
                      PlaceCase{"topLeftCorner", {-234.0f, 129.0f}, true, IndicatePosition::topEdge,
                                {-117.0f, 64.5f}},
                      PlaceCase{"topRightCorner", {234.0f, 129.0f}, true, IndicatePosition::topEdge,
                                {117.0f, 64.5f}},
                      PlaceCase{"bottomRightCorner", {234.0f, -129.0f}, true, IndicatePosition::rightEdge,
                                {117.0f, -64.5f}},
                      PlaceCase{"bottomLeftCorner", {-234.0f, -129.0f}, true, IndicatePosition::bottomEdge,
                                {-117.0f, -64.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Turns are counter-clockwise from straight up: above is 0, right is a quarter turn the other way.
TEST_F(IndicatePositionTest, StraightAboveIsTurnedZeroAndToTheRightMinusAQuarterTurn)
{
    addCamera();
    IndicatePosition* component = indicate({});
    bird->setPosition({0.0f, 500.0f});
    component->update(UPDATE_512);
    EXPECT_NEAR(indicator->rotation(), 0.0f, 1e-6f);
    bird->setPosition({500.0f, 0.0f});
    component->update(UPDATE_512);
    EXPECT_NEAR(indicator->rotation(), -glm::half_pi<float>(), 1e-6f);
}

// ---- State ----

TEST_F(IndicatePositionTest, WithoutItsIndicatorNodeItCannotBeSwitchedOnAndTheTextGoesNowhere)
{
    addCamera();
    LogCapture log;
    // The indicator name matches no node, so the component logs once and stays without an
    // indicator.
    IndicatePosition* component = indicate({.attributes = "indicatorNodeName=\"elsewhere\""});
    EXPECT_TRUE(log.contains("no indicator node \"elsewhere\"")) << log.text();
    EXPECT_FALSE(component->active());
    component->setActive(true);
    EXPECT_FALSE(component->active()) << "an activation without an indicator is ignored";
    // The label keeps "7", which shows that setCountdownText has no target.
    label->setText("7");
    component->setCountdownText("3");
    EXPECT_EQ(label->text(), "7");
    // A fall out of view cannot switch it on either.
    component->fellOutOfCamera(nullptr);
    EXPECT_FALSE(component->active());
}

TEST_F(IndicatePositionTest, AtLoadTheNodesShowAsTheTriggerSeesTheBirdAndTheViewEventsSwitchThem)
{
    addCamera();
    // A bird inside the view at load starts with every indicator node hidden.
    IndicatePosition* inView = indicate({.insideAtLoad = true});
    EXPECT_FALSE(indicator->active());
    EXPECT_FALSE(content->active());
    EXPECT_FALSE(countdown->active());
    // The fixture is torn down and set up again inside the test to build a second world with the
    // other load state. After this, inView's tree is gone and it is not used.
    TearDown();
    SetUp();
    addCamera();
    IndicatePosition* outOfView = indicate({.insideAtLoad = false});
    EXPECT_TRUE(indicator->active());
    EXPECT_TRUE(content->active());
    EXPECT_TRUE(countdown->active());
    (void)inView;

    // The camera trigger's events, then the property "active" the respawn writes.
    Singleton<EventManager>::instance()->emitEvent("bird.onScreen", nullptr);
    EXPECT_FALSE(outOfView->active());
    EXPECT_FALSE(indicator->active());
    EXPECT_FALSE(countdown->active());
    Singleton<EventManager>::instance()->emitEvent("bird.offScreen", nullptr);
    EXPECT_TRUE(outOfView->active());
    EXPECT_TRUE(indicator->active());
    EXPECT_TRUE(countdown->active());
    // The property is addressed by component type and name. A true result means it was accepted.
    ASSERT_TRUE(bird->setProperty("IndicatePosition", "active", false));
    EXPECT_FALSE(indicator->active());
    EXPECT_FALSE(content->active());
    ASSERT_TRUE(bird->setProperty("IndicatePosition", "active", true));
    EXPECT_TRUE(indicator->active());
    EXPECT_TRUE(content->active());
}

// A bird removed during the level leaves its view events, which live on
// until the level ends: the component taking its pool slot next must not
// be switched by them.
TEST_F(IndicatePositionTest, ABirdRemovedDuringTheLevelLeavesItsViewEvents)
{
    addCamera();
    IndicatePosition* first = indicate({});
    // Destroying without the second flag frees the component's slot for the next indicate().
    Singleton<NodeManager>::instance()->destroy(bird, false);
    // Without a trigger the new bird subscribes to no view event. Any switch on the event below
    // could only come from the destroyed bird's leftover subscription.
    IndicatePosition* second = indicate({.trigger = false});
    ASSERT_EQ(second, first) << "the freed slot is handed out again";
    second->setActive(true);
    ASSERT_TRUE(second->active());

    Singleton<EventManager>::instance()->emitEvent("bird.onScreen", nullptr);
    EXPECT_TRUE(second->active()) << "a component that joined no view event";
    EXPECT_TRUE(indicator->active());
}

TEST_F(IndicatePositionTest, WithoutTheCountdownTheLabelStaysHiddenButKeepsItsText)
{
    addCamera();
    // useCountdown="false" keeps the countdown node hidden through every activation, while text is
    // still written to the label.
    IndicatePosition* component = indicate({.attributes = "indicatorNodeName=\"indicator\" useCountdown=\"false\" "
                                                          "cntdwnDistance=\"0\""});
    EXPECT_TRUE(indicator->active());
    EXPECT_FALSE(countdown->active());
    component->setActive(false);
    component->setActive(true);
    EXPECT_TRUE(indicator->active());
    EXPECT_FALSE(countdown->active()) << "never shown";
    // Text is written directly here and through the "countdownText" property below.
    component->setCountdownText("2");
    EXPECT_EQ(label->text(), "2");
    ASSERT_TRUE(bird->setProperty("IndicatePosition", "countdownText", std::string("1")));
    EXPECT_EQ(label->text(), "1") << "written through its property too";
}

// ---- Faults ----

TEST_F(IndicatePositionTest, ContentWithoutAPivotStaysWhereItIsWithOneLine)
{
    addCamera();
    // With no pivot node, content has nothing to stand at.
    IndicatePosition* component = indicate({.pivot = false});
    content->setPosition({5.0f, 6.0f});
    bird->setPosition({300.0f, 0.0f});
    LogCapture log;
    // Two updates, so that a warning repeated on every frame would show up as a second line.
    component->update(UPDATE_512);
    component->update(UPDATE_512);
    EXPECT_EQ(content->position(), glm::vec2(5.0f, 6.0f));
    // The bird is to the right, so the arrow is turned by minus a quarter turn.
    EXPECT_NEAR(indicator->rotation(), -glm::half_pi<float>(), 1e-6f) << "the arrow is placed all the same";
    const std::string text = log.text();
    // A search starting after the first hit finds a second line, if there is one.
    const std::size_t first = text.find("no \"pivot\"");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("no \"pivot\"", first + 1), std::string::npos) << "one line";
}

TEST_F(IndicatePositionTest, WithNoCameraTheUpdateIsSkippedWithOneLine)
{
    // No camera is registered, because TearDown unloads the ones from earlier tests.
    IndicatePosition* component = indicate({});
    bird->setPosition({300.0f, 0.0f});
    indicator->setPosition({1.0f, 2.0f});
    LogCapture log;
    component->update(UPDATE_512);
    component->update(UPDATE_512);
    // The indicator keeps the position set before the updates.
    EXPECT_EQ(indicator->position(), glm::vec2(1.0f, 2.0f));
    const std::string text = log.text();
    const std::size_t first = text.find("no camera");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("no camera", first + 1), std::string::npos) << "one line";
}

} // namespace
