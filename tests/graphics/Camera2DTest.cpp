/*
 * Tests Camera2D through CameraFixture. The cases cover view size and zoom, conversions between
 * screen, world, design and parallax spaces, per-camera layer hiding, configuration binding,
 * following a node under the old and new behaviour, shake, and placement of the sound listener.
 * makeCamera and makeNode create named objects, and m_cameras.clear() destroys every camera made
 * so far. FakeBody::present and FakeBody::velocity decide whether a tracked node reports a moving
 * body. clock() and tasks() drive the task that ends a shake. Tests that loop over variants
 * destroy their node and cameras at the end of each pass, so the next pass can reuse the same
 * names.
 */
#include "CameraFixture.h"

#include "audio/SoundManager.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "core/Layer.h"
#include "math/Math.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "support/LogCapture.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace VRN::CameraTests {
namespace {

// Absolute tolerance for EXPECT_VEC2_NEAR and most EXPECT_NEAR checks; it absorbs float rounding
// in values such as 67.5 or rotated extents.
constexpr float kTolerance = 1e-3f;

// Binds the actual expression once to value_, so a call with side effects runs only once. The
// do/while(0) wrapper makes the macro a single statement that works after an unbraced if.
#define EXPECT_VEC2_NEAR(actual, ex, ey)                                                                               \
    do {                                                                                                               \
        const glm::vec2 value_ = (actual);                                                                             \
        EXPECT_NEAR(value_.x, (ex), kTolerance);                                                                       \
        EXPECT_NEAR(value_.y, (ey), kTolerance);                                                                       \
    } while (0)

// True only when both components are finite; the degenerate-input tests use it to show that no NaN
// or infinity leaks out.
bool finite(const glm::vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

using CameraMath = CameraFixture;

// ---- Size, zoom, frame, box ------------------------------------------------------------

TEST_F(CameraMath, AFreshCameraShows240By135AroundTheOriginAcrossTheWholeDesignWindow)
{
    // Fixes the defaults: a view 240 units wide on a 1920x1080 design window. The height is 240 *
    // 1080 / 1920 = 135, and one pixel spans 240 / 1920 = 0.125 units.
    Camera2D* camera = makeCamera();

    EXPECT_VEC2_NEAR(camera->size(), 240.0f, 135.0f);
    EXPECT_VEC2_NEAR(camera->halfExtent(), 120.0f, 67.5f);
    EXPECT_VEC2_NEAR(camera->position(), 0.0f, 0.0f);
    EXPECT_EQ(camera->viewport(), glm::ivec4(0, 0, 1920, 1080));
    EXPECT_NEAR(camera->aspectRatio(), 16.0f / 9.0f, 1e-6f);
    EXPECT_VEC2_NEAR(camera->worldPerPixel(), 0.125f, 0.125f);
    EXPECT_EQ(camera->boundingBox(), AxisAlignedBox2<float>(-120.0f, -67.5f, 120.0f, 67.5f));
    // The view radius is the half diagonal, sqrt(120^2 + 67.5^2) = sqrt(18956.25), about 137.68.
    EXPECT_NEAR(camera->viewRadius(), std::sqrt(120.0f * 120.0f + 67.5f * 67.5f), kTolerance);

    // The centre stays inside the square from (-2000, -2000) to (2000, 2000).
    camera->setPosition(glm::vec2(5000.0f, -2500.0f));
    // Each axis is clamped on its own: x 5000 becomes 2000 and y -2500 becomes -2000.
    EXPECT_VEC2_NEAR(camera->position(), 2000.0f, -2000.0f);
}

TEST_F(CameraMath, SizeAndViewportChangesReDeriveTheHeightFromTheWidth)
{
    Camera2D* camera = makeCamera();

    // The requested height 999 is ignored and rebuilt from the width and the 16:9 window: 300 *
    // 1080 / 1920 = 168.75.
    camera->setSize(glm::vec2(300.0f, 999.0f));
    EXPECT_VEC2_NEAR(camera->size(), 300.0f, 168.75f);

    // A square window: the width stays, the height follows.
    camera->setSize(glm::vec2(240.0f, 135.0f));
    camera->setViewportSize(glm::ivec2(1000, 1000));
    // A 1000x1000 window has aspect 1, so the height equals the width of 240.
    EXPECT_VEC2_NEAR(camera->size(), 240.0f, 240.0f);

    // The viewport is the frame's fractions of the window, truncated.
    camera->setViewportSize(glm::ivec2(1920, 1080));
    camera->setViewportFrame(glm::vec4(0.5f, 0.25f, 0.5f, 0.333f));
    // Traced: x = 0.5 * 1920 = 960, y = 0.25 * 1080 = 270, width = 0.5 * 1920 = 960, height =
    // 0.333 * 1080 = 359.64, truncated to 359.
    EXPECT_EQ(camera->viewport(), glm::ivec4(960, 270, 960, 359));
    // The aspect comes from the truncated pixel viewport, not from the frame fractions.
    EXPECT_NEAR(camera->aspectRatio(), 960.0f / 359.0f, 1e-5f);
}

TEST_F(CameraMath, ANonFiniteViewportFrameIsRefusedWithALogLineAndAHugeOneSaturates)
{
    Camera2D* camera = makeCamera();
    camera->setViewportFrame(glm::vec4(0.0f, 0.0f, 0.5f, 0.5f));
    // A half-size frame gives a known viewport, so a refused call can be seen to leave it
    // untouched.
    const glm::ivec4 before = camera->viewport();
    // Each of NaN, +inf and -inf must log a line and leave the viewport as it was. A fresh
    // LogCapture per pass checks every value's message on its own.
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        LogCapture log;
        camera->setViewportFrame(glm::vec4(0.0f, bad, 1.0f, 1.0f));
        EXPECT_TRUE(log.contains("is not finite")) << log.text();
        EXPECT_EQ(camera->viewport(), before);
    }
    camera->setViewportFrame(glm::vec4(-1e30f, 0.0f, 1e30f, 1.0f));
    // Huge finite fractions saturate at plus or minus 2^30 instead of overflowing the int
    // conversion, while the ordinary y and height still give 0 and 1080.
    EXPECT_EQ(camera->viewport(), glm::ivec4(-(1 << 30), 0, 1 << 30, 1080));
}

TEST_F(CameraMath, AnEmptyViewportKeepsTheAspectAndGivesNoInfiniteValues)
{
    Camera2D* camera = makeCamera();
    // A zero-width viewport would give an aspect of 0 / 1080 and divisions by zero. The camera
    // keeps its last aspect of 16:9, and the derived sizes and conversions stay finite.
    camera->setViewportSize(glm::ivec2(0, 1080));

    EXPECT_NEAR(camera->aspectRatio(), 16.0f / 9.0f, 1e-6f);
    EXPECT_TRUE(finite(camera->size()));
    EXPECT_TRUE(finite(camera->worldPerPixel()));
    EXPECT_TRUE(finite(camera->screenToWorld(glm::vec2(10.0f, 10.0f))));
    EXPECT_TRUE(finite(camera->screenToDesign(glm::vec2(10.0f, 10.0f))));
}

TEST_F(CameraMath, ZoomEasesWhenSmoothAndJumpsWhenForced)
{
    Camera2D* camera = makeCamera();

    // A smooth request only moves the target. zoom() stays at 1 and previousTargetZoom keeps the
    // old target of 1.
    camera->setZoom(2.0f, false);
    EXPECT_FLOAT_EQ(camera->zoom(), 1.0f);
    EXPECT_FLOAT_EQ(camera->targetZoom(), 2.0f);
    EXPECT_FLOAT_EQ(camera->previousTargetZoom(), 1.0f);

    camera->setZoom(2.0f, true);
    // A forced request sets the zoom, target and previous target to 2 at once. This halves the
    // half extent, so 120 and 67.5 become 60 and 33.75.
    EXPECT_FLOAT_EQ(camera->zoom(), 2.0f);
    EXPECT_FLOAT_EQ(camera->targetZoom(), 2.0f);
    EXPECT_FLOAT_EQ(camera->previousTargetZoom(), 2.0f);
    EXPECT_VEC2_NEAR(camera->halfExtent(), 60.0f, 33.75f);

    // Without smoothing every request takes effect at once.
    camera->setSmooth(false);
    // With smoothing off, even a non-forced request jumps straight to 0.5.
    camera->setZoom(0.5f, false);
    EXPECT_FLOAT_EQ(camera->zoom(), 0.5f);
}

TEST_F(CameraMath, ZoomPercentMapsZeroAndOneToTheEndsOfTheZoomRange)
{
    struct Case {
        glm::vec2 range;
        float percent;
        float zoom;
    };
    // The expected zoom is range.x + percent * (range.y - range.x). For example, 0.3 + 0.5 * 1.0 =
    // 0.8, and for the reversed range 2 + 0.25 * (1 - 2) = 1.75.
    const Case cases[] = {
        {{0.3f, 1.3f}, 0.0f, 0.3f},
        {{0.3f, 1.3f}, 1.0f, 1.3f},
        {{0.3f, 1.3f}, 0.5f, 0.8f},
        {{2.0f, 1.0f}, 0.25f, 1.75f}, // a reversed range counts down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range.x << "," << c.range.y << " percent " << c.percent);
        Camera2D* camera = makeCamera();
        camera->setZoomRange(c.range);
        camera->setZoomPercent(c.percent);
        EXPECT_NEAR(camera->targetZoom(), c.zoom, 1e-5f);
        // setZoomPercent only sets the target, so the current zoom is still the default 1.
        EXPECT_FLOAT_EQ(camera->zoom(), 1.0f); // eased, not jumped
    }
}

TEST_F(CameraMath, AZoomOfZeroOrLessIsRefusedWithOneLogLine)
{
    Camera2D* camera = makeCamera();
    LogCapture log;

    // Zero, a negative value and NaN are all refused, whether forced or not.
    camera->setZoom(0.0f, true);
    camera->setZoom(-1.0f, false);
    camera->setZoom(std::nanf(""), true);

    EXPECT_FLOAT_EQ(camera->zoom(), 1.0f);
    EXPECT_FLOAT_EQ(camera->targetZoom(), 1.0f);
    // The message names the camera by its default name, camera1.
    EXPECT_TRUE(log.contains("Camera2D \"camera1\": zoom 0 refused"));
    // A second search starting just past the first "refused" finds nothing, so exactly one refusal
    // line was written for all three calls.
    EXPECT_EQ(log.text().find("refused", log.text().find("refused") + 1), std::string::npos);
}

TEST_F(CameraMath, SpeedRatioTableWithReversedAndEqualRanges)
{
    struct Case {
        glm::vec2 range;
        float speed;
        float ratio;
    };
    // Expected ratio = (speed - lo) / (hi - lo), clamped to 0..1. In (10, 50), speed 30 gives 20 /
    // 40 = 0.5 and speed 20 gives 0.25. In the reversed (50, 10), speed 40 gives (40 - 50) / (10 -
    // 50) = 0.25. An equal range gives 1 for every speed rather than dividing by zero.
    const Case cases[] = {
        {{10, 50}, 30, 0.5f}, {{10, 50}, 5, 0.0f},  {{10, 50}, 10, 0.0f}, {{10, 50}, 50, 1.0f},
        {{10, 50}, 80, 1.0f}, {{10, 50}, 20, 0.25f}, {{50, 10}, 30, 0.5f}, {{50, 10}, 60, 0.0f},
        {{50, 10}, 50, 0.0f}, {{50, 10}, 10, 1.0f},  {{50, 10}, 2, 1.0f},  {{50, 10}, 40, 0.25f},
        {{20, 20}, 0, 1.0f},  {{20, 20}, 20, 1.0f},  {{20, 20}, 99, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Camera2D::speedRatio(c.speed, c.range), c.ratio)
            << "range " << c.range.x << "," << c.range.y << " speed " << c.speed;
    }
}

TEST_F(CameraMath, TheWorldFrameBoundsTheCentreNotTheView)
{
    Camera2D* camera = makeCamera();
    // The frame is origin plus size: (0, 0, 100, 50) limits the centre to x in 0..100 and y in
    // 0..50.
    camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 100.0f, 50.0f));

    struct Case {
        glm::vec2 requested;
        glm::vec2 kept;
    };
    // A point outside is clamped per axis, so (-10, 80) becomes (0, 50). Points inside or on the
    // edge are kept, and (1e6, -1e6) lands on the corner (100, 0).
    const Case cases[] = {
        {{-10, 80}, {0, 50}}, {{50, 25}, {50, 25}}, {{100, 0}, {100, 0}}, {{1e6f, -1e6f}, {100, 0}},
    };
    for (const Case& c : cases) {
        camera->setPosition(c.requested);
        EXPECT_VEC2_NEAR(camera->position(), c.kept.x, c.kept.y);
    }
    // Half a view lies beyond the frame at its edge.
    camera->setPosition(glm::vec2(0.0f, 0.0f));
    // With the centre on the frame's left edge, the view still reaches 120 units past it.
    EXPECT_FLOAT_EQ(camera->boundingBox().x0, -120.0f);
}

TEST_F(CameraMath, TheFollowStepStaysInsideTheWorldFrame)
{
    // Names differ per pass because the first pass's camera and node are not destroyed before the
    // second pass.
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old behaviour" : "new behaviour");
        Camera2D* camera = makeCamera(old ? "cameraOld" : "cameraNew");
        camera->setUseOldBehavior(old);
        camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 100.0f, 50.0f));
        Node* node = makeNode(old ? "farOld" : "farNew", glm::vec2(900.0f, -900.0f));
        camera->setTrackNodeHandle(node->handle);
        // Each of 200 steps at 60 Hz must stay inside the frame while chasing a node at (900,
        // -900). The camera ends on the nearest corner, (100, 0).
        for (int frame = 0; frame < 200; ++frame) {
            camera->predraw(1.0f / 60.0f, false);
            ASSERT_GE(camera->position().x, 0.0f);
            ASSERT_LE(camera->position().x, 100.0f);
            ASSERT_GE(camera->position().y, 0.0f);
            ASSERT_LE(camera->position().y, 50.0f);
        }
        EXPECT_VEC2_NEAR(camera->position(), 100.0f, 0.0f);
    }
}

// A range clamp limits to at most the upper end, then to at least the lower
// one: the lower end wins a reversed range. The world frame clamps the other
// way round (at least its start, then at most its end), so a frame of
// negative width keeps the centre at its end.
TEST_F(CameraMath, AReversedRangeClampsToItsLowerEndAndAReversedFrameToItsEnd)
{
    Camera2D* zooming = makeCamera("zooming");
    // Reversed speed range (0.5, 0.1): min(x, 0.1) and then max(that, 0.5) always gives 0.5.
    zooming->setZoomSpeedRange(glm::vec2(0.5f, 0.1f));
    zooming->setZoom(2.0f, false);
    zooming->predraw(1.0f / 60.0f, false);
    EXPECT_FLOAT_EQ(zooming->zoomSpeed(), 0.5f);

    Camera2D* following = makeCamera("following");
    following->setTargetTrackForceRange(glm::vec2(0.2f, 0.1f));
    following->setTrackNodeHandle(makeNode("rest", glm::vec2(100.0f, 40.0f))->handle);
    // With dt = 1/60 the frame factor 60 * dt is 1, so the reversed force range (0.2, 0.1) shows
    // its clamp result of 0.2 unscaled.
    following->predraw(1.0f / 60.0f, false); // at 60 frames per second the factor 60 dt is 1
    EXPECT_NEAR(following->currentTrackForce(), 0.2f, 1e-5f);

    Camera2D* framed = makeCamera("framed");
    // Start 100 with width -50 puts the end at 50. max(x, 100) and then min(that, 50) gives 50 for
    // x = -500, 75 and 500 alike.
    framed->setWorldFrame(glm::vec4(100.0f, 0.0f, -50.0f, 50.0f));
    for (float x : {-500.0f, 75.0f, 500.0f}) {
        framed->setPosition(glm::vec2(x, 25.0f));
        EXPECT_VEC2_NEAR(framed->position(), 50.0f, 25.0f);
    }
}

TEST_F(CameraMath, ARotatedViewHasTheBoxOfItsTurnedExtent)
{
    Camera2D* camera = makeCamera();
    // A quarter turn swaps the half extents, so the box is 67.5 wide and 120 high on each side of
    // the centre.
    camera->setRotation(Math<float>::HALF_PI);
    const AxisAlignedBox2<float>& box = camera->boundingBox();
    EXPECT_NEAR(box.x0, -67.5f, kTolerance);
    EXPECT_NEAR(box.y0, -120.0f, kTolerance);
    EXPECT_NEAR(box.x1, 67.5f, kTolerance);
    EXPECT_NEAR(box.y1, 120.0f, kTolerance);

    // At 45 degrees each side reaches (hx + hy) / sqrt 2 from the centre.
    camera->setPosition(glm::vec2(10.0f, 20.0f));
    camera->setRotation(Math<float>::QUATER_PI);
    // At 45 degrees each side reaches hx cos 45 + hy sin 45 = 187.5 * 0.7071, about 132.58.
    const float reach = (120.0f + 67.5f) * Math<float>::SQRT_HALF;
    EXPECT_NEAR(camera->boundingBox().x0, 10.0f - reach, kTolerance);
    EXPECT_NEAR(camera->boundingBox().y1, 20.0f + reach, kTolerance);

    // The node's camera tests read the same centre and box.
    const CameraView* view = camera;
    EXPECT_VEC2_NEAR(view->position(), 10.0f, 20.0f);
    EXPECT_EQ(view->boundingBox(), camera->boundingBox());
}

// ---- Conversions ---------------------------------------------------------------------------

TEST_F(CameraMath, TheCentreMapsToTheMiddleOfTheViewportAndBack)
{
    Camera2D* camera = makeCamera();
    camera->setViewportFrame(glm::vec4(0.5f, 0.0f, 0.5f, 1.0f)); // (960, 0, 960, 1080)
    camera->setPosition(glm::vec2(30.0f, -40.0f));

    // With false the result is relative to the viewport origin, so the centre is (480, 540). With
    // true the viewport's x of 960 is added, giving 1440.
    EXPECT_VEC2_NEAR(camera->worldToScreen(camera->position(), false), 480.0f, 540.0f);
    const glm::vec2 pixel = camera->worldToScreen(camera->position(), true);
    EXPECT_VEC2_NEAR(pixel, 1440.0f, 540.0f);
    EXPECT_VEC2_NEAR(camera->screenToWorld(pixel), 30.0f, -40.0f);

    // The viewport's upper right corner is the view's corner.
    const glm::vec2 corner = camera->screenToWorld(glm::vec2(1920.0f, 1080.0f));
    EXPECT_VEC2_NEAR(corner, 30.0f + camera->halfExtent().x, -40.0f + camera->halfExtent().y);
}

// Bounds included; the extent on each axis is the viewport's own (a
// viewport wider than high and one higher than wide tell width from height).
TEST_F(CameraMath, IsInViewportCoversTheViewportWithItsEdges)
{
    struct Case {
        glm::ivec2 window;
        glm::vec4 frame;
        glm::vec2 point;
        bool inside;
    };
    const glm::ivec2 wideWindow(1920, 1080);
    const glm::vec4 wideFrame(0.5f, 0.25f, 0.5f, 0.333f); // (960, 270, 960, 359)
    const glm::ivec2 tallWindow(400, 1000);
    const glm::vec4 tallFrame(0.25f, 0.5f, 0.5f, 0.5f); // (100, 500, 200, 500)
    // The wide viewport covers x 960..1920 and y 270..629, edges included. (1440, 1000) is outside
    // only because 270 + 359 is the limit, not 270 + 960. The tall viewport covers x 100..300 and
    // y 500..1000, and (350, 750) lies within 100 + 500 but outside 100 + 200.
    const Case cases[] = {
        {wideWindow, wideFrame, {960, 270}, true},
        {wideWindow, wideFrame, {1920, 629}, true},
        {wideWindow, wideFrame, {1440, 450}, true},
        {wideWindow, wideFrame, {959.5f, 450}, false},
        {wideWindow, wideFrame, {1920.5f, 450}, false},
        {wideWindow, wideFrame, {1440, 269.5f}, false},
        {wideWindow, wideFrame, {1440, 629.5f}, false},
        {wideWindow, wideFrame, {1440, 1000}, false}, // below y + width
        {wideWindow, wideFrame, {100, 300}, false},   // inside the window, left of the viewport
        {tallWindow, tallFrame, {100, 500}, true},
        {tallWindow, tallFrame, {300, 1000}, true},
        {tallWindow, tallFrame, {200, 750}, true},
        {tallWindow, tallFrame, {350, 750}, false}, // left of x + height
        {tallWindow, tallFrame, {99.5f, 750}, false},
        {tallWindow, tallFrame, {300.5f, 750}, false},
        {tallWindow, tallFrame, {200, 499.5f}, false},
        {tallWindow, tallFrame, {200, 1000.5f}, false},
    };
    Camera2D* camera = makeCamera();
    for (const Case& c : cases) {
        camera->setViewportSize(c.window);
        camera->setViewportFrame(c.frame);
        // The same camera is reused, so the window and frame are set again for every case.
        EXPECT_EQ(camera->isInViewport(c.point), c.inside)
            << "viewport " << camera->viewport().x << "," << camera->viewport().y << "," << camera->viewport().z
            << "," << camera->viewport().w << " point " << c.point.x << "," << c.point.y;
    }
}

TEST_F(CameraMath, ScreenAndWorldRoundTripUnderZoomAndRotation)
{
    Camera2D* camera = makeCamera();
    camera->setPosition(glm::vec2(-300.0f, 75.0f));
    // Forced zoom, rotation and an off-centre viewport are combined, so the round trip exercises
    // every step of the conversion.
    camera->setZoom(1.7f, true);
    camera->setRotation(0.4f);
    camera->setViewportFrame(glm::vec4(0.1f, 0.2f, 0.6f, 0.5f));

    const glm::vec2 points[] = {{-300, 75}, {-250, 100}, {-350, 30}, {-290, 60}};
    for (const glm::vec2& p : points) {
        // Screen to world must undo world to screen within 0.01 units at every sample point.
        const glm::vec2 back = camera->screenToWorld(camera->worldToScreen(p, true));
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    // One pixel spans the rotated, zoomed world vector.
    const glm::vec2 ratio = camera->screenToWorldRatio();
    // One pixel on each axis is the vector (wpp / z, wpp / z) turned by the rotation. Its length
    // is sqrt 2 * wpp / 1.7 whatever the angle.
    EXPECT_NEAR(glm::length(ratio), std::sqrt(2.0f) * camera->worldPerPixel().x / 1.7f, 1e-4f);

    // Lengths ignore the zoom.
    EXPECT_FLOAT_EQ(camera->worldToScreen(camera->screenToWorld(37.0f, 0), 0), 37.0f);
    EXPECT_FLOAT_EQ(camera->screenToWorld(10.0f, 1), 10.0f * camera->worldPerPixel().y);
}

TEST_F(CameraMath, DesignSpaceScalesToTheViewport)
{
    Camera2D* camera = makeCamera();
    // The viewport is half the 1920x1080 design window, so design coordinates are screen
    // coordinates times 2: (480, 270) becomes (960, 540).
    camera->setViewportSize(glm::ivec2(960, 540));
    EXPECT_VEC2_NEAR(camera->screenToDesign(glm::vec2(480.0f, 270.0f)), 960.0f, 540.0f);
    EXPECT_VEC2_NEAR(camera->designToScreen(glm::vec2(1920.0f, 1080.0f)), 960.0f, 540.0f);
}

TEST_F(CameraMath, ParallaxConversionsAreInverseOnEveryLayer)
{
    Camera2D* camera = makeCamera();
    camera->setPosition(glm::vec2(100.0f, -20.0f));
    const glm::vec2 point(200.0f, 35.0f);

    // Walks every layer. A factor of 0 must leave points untouched both ways, and any other factor
    // must round-trip within 0.01.
    for (uint32_t value = 0; value < Layer::Count; ++value) {
        const auto layer = static_cast<Layer::Value>(value);
        SCOPED_TRACE(Layer::label(layer));
        const glm::vec2 shifted = camera->worldToParallax(point, layer);
        if (Layer::parallaxFactor(layer) == 0.0f) {
            EXPECT_EQ(shifted, point);
            EXPECT_EQ(camera->parallaxToWorld(point, layer), point);
        } else {
            const glm::vec2 back = camera->parallaxToWorld(shifted, layer);
            EXPECT_NEAR(back.x, point.x, 1e-2f);
            EXPECT_NEAR(back.y, point.y, 1e-2f);
        }
    }
    // A far background (0.15) and a near foreground (-0.5) with the camera at (100, 0).
    camera->setPosition(glm::vec2(100.0f, 0.0f));
    // The expected values are point - factor * camera: 200 - 0.15 * 100 = 185, and 200 + 0.5 * 100
    // = 250.
    EXPECT_VEC2_NEAR(camera->worldToParallax(glm::vec2(200.0f, 0.0f), Layer::backParallax01), 185.0f, 0.0f);
    EXPECT_VEC2_NEAR(camera->worldToParallax(glm::vec2(200.0f, 0.0f), Layer::frontParallax03), 250.0f, 0.0f);
}

TEST_F(CameraMath, ALayerViewShiftsByTheParallaxAndScreenLayersHaveNone)
{
    Camera2D* camera = makeCamera();
    camera->setPosition(glm::vec2(100.0f, 0.0f));

    // A point drawn on a parallax layer lands where its parallaxed world point would.
    const glm::vec4 onLayer = camera->parallaxView(Layer::backParallax01) * glm::vec4(200.0f, 0.0f, 0.0f, 1.0f);
    const glm::vec4 plain = camera->view() * glm::vec4(185.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(onLayer.x, plain.x, kTolerance);
    EXPECT_NEAR(onLayer.y, plain.y, kTolerance);
    EXPECT_EQ(camera->parallaxView(Layer::main), camera->view());
    EXPECT_EQ(camera->parallaxView(Layer::UI), glm::mat4(1.0f));
}

// ---- Layers -----------------------------------------------------------------------------------

TEST_F(CameraMath, DontDrawHidesTheNamedLayersOnThisCameraOnly)
{
    Camera2D* camera = makeCamera("camera1");
    Camera2D* other = makeCamera("camera2");

    // Names are trimmed, since " camera1.fb0 " still hides that layer. The second camera is not
    // affected.
    camera->setDontDraw({"UI", " camera1.fb0 "});
    EXPECT_FALSE(camera->shouldDrawLayer(Layer::UI));
    EXPECT_FALSE(camera->shouldDrawLayer(Layer::camera1Fb0));
    EXPECT_TRUE(camera->shouldDrawLayer(Layer::main));
    EXPECT_TRUE(other->shouldDrawLayer(Layer::UI));

    // A name that is no layer hides nothing (least of all layer 0).
    LogCapture log;
    // A list holding only an unknown name leaves the mask as it was and logs which name matched no
    // layer.
    const uint64_t before = camera->dontDrawMask();
    camera->setDontDraw({"noSuchLayer"});
    EXPECT_EQ(camera->dontDrawMask(), before);
    EXPECT_TRUE(camera->shouldDrawLayer(Layer::back));
    EXPECT_TRUE(log.contains("\"dontDraw\" names no layer \"noSuchLayer\""));
}

// ---- Configuration --------------------------------------------------------------------------------

TEST_F(CameraMath, TheGroupsValuesApplyInBindingOrder)
{
    // Creates an entry for key in group and stores the text. The values are in place before any
    // camera binds them.
    auto set = [](const char* group, const char* key, const char* text) {
        config()->setValue(config()->createEntry(key, group, "level", true, false), text);
    };
    set("camera1", "useOldBehavior", "true");
    set("camera2", "useOldBehavior", "true");
    set("camera2", "trackForce", "0.3 0.4");
    set("camera2", "zoomRange", "0.5 2");
    set("camera2", "worldFrame", "0 0 10 20");

    // Each camera binds its own group by name. camera1 set only useOldBehavior, so its trackForce
    // keeps the default (0.8, 0.8).
    Camera2D* first = makeCamera("camera1");
    Camera2D* second = makeCamera("camera2");

    EXPECT_TRUE(first->useOldBehavior());
    EXPECT_VEC2_NEAR(first->trackForce(), 0.8f, 0.8f);
    EXPECT_VEC2_NEAR(second->trackForce(), 0.3f, 0.4f);
    EXPECT_VEC2_NEAR(second->zoomRange(), 0.5f, 2.0f);
    // The configured zoom range is also recorded as the saved zoom range.
    EXPECT_VEC2_NEAR(second->savedZoomRange(), 0.5f, 2.0f);
    EXPECT_EQ(second->worldFrame(), glm::vec4(0.0f, 0.0f, 10.0f, 20.0f));

    // The keys are bound, so edits reach the camera through the entry.
    ConfigurationManager::Entry* entry = config()->getEntry("trackForce", "camera1");
    ASSERT_NE(entry, nullptr);
    config()->setValue(entry, "0.2 0.1");
    EXPECT_VEC2_NEAR(first->trackForce(), 0.2f, 0.1f);
    // Every listed key must have an entry with a property attached; offsetFactor is expected to
    // get no entry at all.
    for (const char* key : {"zoomRange", "worldFrame", "trackNode", "secondary", "useOldBehavior",
                            "targetTrackForceRange", "trackForce", "brakeFactor", "accelerationFactor",
                            "speedLimitRange", "zoomBrakeFactor", "zoomAccelerationFactor", "zoomSpeedRange"}) {
        const ConfigurationManager::Entry* bound = config()->getEntry(key, "camera1");
        EXPECT_TRUE(bound && bound->property) << key;
    }
    EXPECT_FALSE(config()->hasEntry("offsetFactor", "camera1"));
}

TEST_F(CameraMath, ADeletedCameraLeavesNoEntryBoundToIt)
{
    makeCamera("camera1");
    ConfigurationManager::Entry* entry = config()->getEntry("trackForce", "camera1");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->property, nullptr);

    const std::string bound = config()->getValue(entry);

    // Destroying the cameras detaches the property, while the entry keeps its text.
    m_cameras.clear();
    EXPECT_EQ(entry->property, nullptr);
    EXPECT_EQ(config()->getValue(entry), bound);
    config()->setValue(entry, "1 1"); // would write into the deleted camera
    // With no camera attached, a write only changes the stored text.
    EXPECT_EQ(config()->getValue(entry), "1 1");

    // A camera of the same name bound later starts from the kept texts.
    Camera2D* again = makeCamera("camera1");
    EXPECT_VEC2_NEAR(again->trackForce(), 1.0f, 1.0f);
    EXPECT_VEC2_NEAR(again->zoomSpeedRange(), 0.01f, 2.0f);
}

TEST_F(CameraMath, OnlyTheDeclaredDefaultOfTheTrackForceRangeDiffers)
{
    Camera2D* camera = makeCamera();
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    // Looks up the properties registered for the Camera2D class. On a fresh camera only
    // targetTrackForceRange reports a non-default value.
    const PropertyBase* range = properties->get("Camera2D", "targetTrackForceRange");
    const PropertyBase* force = properties->get("Camera2D", "trackForce");
    ASSERT_NE(range, nullptr);
    ASSERT_NE(force, nullptr);
    EXPECT_FALSE(range->isDefault(camera));
    EXPECT_TRUE(force->isDefault(camera));
}

// ---- Following ---------------------------------------------------------------------------------------

using CameraFollow = CameraFixture;

TEST_F(CameraFollow, TheOldBehaviourCoversItsTrackForceOfTheDistanceEveryFrameAtAnyRate)
{
    // The old behaviour moves by a fixed share of the remaining distance each frame, whatever dt
    // is. With the default force of 0.8: 0 + 0.8 * 100 = 80, then 80 + 0.8 * 20 = 96. y follows as
    // -40, then -48.
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
        SCOPED_TRACE(dt);
        Camera2D* camera = makeCamera("cameraOld");
        camera->setUseOldBehavior(true);
        Node* node = makeNode("rest", glm::vec2(100.0f, -50.0f));
        camera->setTrackNodeHandle(node->handle);

        camera->predraw(dt, false);
        EXPECT_VEC2_NEAR(camera->position(), 80.0f, -40.0f);
        camera->predraw(dt, false);
        EXPECT_VEC2_NEAR(camera->position(), 96.0f, -48.0f);

        // Removes the node and cameras so the next pass can reuse the names.
        nodes()->destroy(node, false);
        m_cameras.clear();
    }
}

TEST_F(CameraFollow, TheOldBehaviourLooksAheadAlongTheBodysVelocity)
{
    Camera2D* camera = makeCamera();
    camera->setUseOldBehavior(true);
    Node* node = makeNode("bird");
    camera->setTrackNodeHandle(node->handle);
    FakeBody::present = true;
    // Speed 30 in the default range (10, 50) gives a ratio of 0.5, so the target offset is the
    // unit direction (0, -1) times 0.5.
    FakeBody::velocity = glm::vec2(0.0f, -30.0f); // ratio 0.5 in (10, 50)

    const float dt = 0.05f;
    camera->predraw(dt, false);
    EXPECT_VEC2_NEAR(camera->targetOffset(), 0.0f, -0.5f);
    // The offset eases by k = (1.2 - 0.6 * 0.5) * 0.05 = 0.045 per step, so it reaches -0.5 *
    // 0.045 = -0.0225.
    const float k = (1.2f - 0.6f * 0.5f) * dt;
    EXPECT_VEC2_NEAR(camera->offset(), 0.0f, -0.5f * k);
    EXPECT_NEAR(camera->currentOffsetFactor(), 0.62f, 1e-6f);
}

TEST_F(CameraFollow, TheNewBehaviourAimsAHalfViewAheadAtTheSpeedLimit)
{
    Camera2D* camera = makeCamera();
    Node* node = makeNode("bird", glm::vec2(10.0f, 0.0f));
    camera->setTrackNodeHandle(node->handle);
    FakeBody::present = true;

    struct Case {
        glm::vec2 velocity;
        glm::vec2 target;
    };
    // Expected target = node + ratio * half extent along the velocity, with the new range (10,
    // 70). Speed 70 gives 10 + 120 = 130. Speed 40 gives ratio 0.5 and 0 - 0.5 * 67.5 = -33.75.
    // Speed 5 gives no offset.
    const Case cases[] = {
        {{70, 0}, {130, 0}},       // full ratio: half the width ahead
        {{0, -40}, {10, -33.75f}}, // ratio 0.5 in (10, 70), half of half the height
        {{5, 0}, {10, 0}},         // below the range: no look-ahead
    };
    for (const Case& c : cases) {
        FakeBody::velocity = c.velocity;
        camera->predraw(1.0f / 60.0f, false);
        EXPECT_VEC2_NEAR(camera->targetPosition(), c.target.x, c.target.y);
    }

    // Without the velocity look-ahead the fixed offset holds.
    camera->setFollowVelocity(false);
    // The offset counts in half extents: 10 + (-0.5) * 120 = -50.
    camera->setTargetOffset(glm::vec2(-0.5f, 0.0f));
    camera->predraw(1.0f / 60.0f, false);
    EXPECT_VEC2_NEAR(camera->targetPosition(), -50.0f, 0.0f);
}

TEST_F(CameraFollow, TheNewBehaviourClosesInOnAResttingNodeWithoutOvershooting)
{
    Camera2D* camera = makeCamera();
    Node* node = makeNode("rest", glm::vec2(100.0f, 40.0f));
    camera->setTrackNodeHandle(node->handle);

    // Over 15 s at 60 Hz the distance to the node must never grow and x must never pass 100, so
    // the approach has no overshoot. It ends within 0.5 units.
    float previous = glm::length(node->position());
    for (int frame = 0; frame < 900; ++frame) {
        camera->predraw(1.0f / 60.0f, false);
        const float distance = glm::length(node->position() - camera->position());
        ASSERT_LE(distance, previous + 1e-4f) << "frame " << frame;
        ASSERT_LE(camera->position().x, 100.0f + 1e-3f);
        previous = distance;
    }
    EXPECT_LT(previous, 0.5f);
    EXPECT_GE(camera->currentTrackForce(), 0.0f);
}

TEST_F(CameraFollow, FollowingAGlidingBirdTakesTheSpeedZoomRangeFromItsMaxGlideVelocity)
{
    Camera2D* camera = makeCamera();
    Node* plain = makeNode("plain");
    camera->setTrackNodeHandle(plain->handle);
    // A node without the flight component gets the default speed zoom range (10, 50).
    EXPECT_VEC2_NEAR(camera->speedZoomRange(), 10.0f, 50.0f);

    // The game's own flight component, found by its type name.
    Node* bird = makeNode("bird");
    ASSERT_NE(bird->addComponent("BirdFlyingMovement", nullptr), nullptr);
    const float maxGlideVelocity = 20.0f;
    ASSERT_TRUE(bird->setPropertyValue("BirdFlyingMovement", "maxGlideVelocity", &maxGlideVelocity));
    camera->setTrackNode("bird");
    EXPECT_EQ(camera->trackNode(), bird);
    EXPECT_STREQ(camera->trackNodeName(), "bird");
    // With maxGlideVelocity 20 the range becomes (2, 10), that is 0.1 and 0.5 times 20.
    EXPECT_VEC2_NEAR(camera->speedZoomRange(), 2.0f, 10.0f);
}

TEST_F(CameraFollow, AnUnknownNameKeepsTheFollowAndIsRetriedUntilTheNodeExists)
{
    Camera2D* camera = makeCamera();
    Node* first = makeNode("first", glm::vec2(50.0f, 0.0f));
    camera->setTrackNodeHandle(first->handle);

    // An unresolved name is stored but does not drop the node already followed.
    camera->setTrackNode("later");
    EXPECT_EQ(camera->trackNode(), first);
    EXPECT_STREQ(camera->trackNodeName(), "later");

    // The name is retried even while paused.
    Node* later = makeNode("later", glm::vec2(-70.0f, 0.0f));
    // The retry runs even in a paused predraw, but it does not replace a node that is already
    // resolved.
    camera->predraw(1.0f / 60.0f, true);
    EXPECT_EQ(camera->trackNode(), first); // a resolved node is not replaced by the retry

    // A handle that resolves to no node clears both the node and the name. The next setTrackNode
    // then resolves "later" at once.
    camera->setTrackNodeHandle(PoolHandle(0xFFFFFF));
    EXPECT_EQ(camera->trackNode(), nullptr);
    EXPECT_EQ(camera->trackNodeName(), nullptr);
    camera->setTrackNode("later");
    EXPECT_EQ(camera->trackNode(), later);
}

TEST_F(CameraFollow, APausedPredrawFreezesViewZoomAndShake)
{
    Camera2D* camera = makeCamera();
    camera->setTrackNode("bird"); // not there yet
    Node* bird = makeNode("bird", glm::vec2(300.0f, 100.0f));
    camera->setZoom(2.0f, false);
    camera->shake(3.0f, 1.0f);

    // Ten paused steps: the name still resolves, but position, zoom, shake strength and target
    // stay as they were.
    for (int frame = 0; frame < 10; ++frame)
        camera->predraw(1.0f / 60.0f, true);

    EXPECT_EQ(camera->trackNode(), bird); // resolved anyway
    EXPECT_VEC2_NEAR(camera->position(), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera->zoom(), 1.0f);
    EXPECT_FLOAT_EQ(camera->shakeStrength(), 3.0f);
    EXPECT_VEC2_NEAR(camera->targetPosition(), 0.0f, 0.0f);

    camera->stopShake();
    // After stopping the shake, one unpaused step starts moving towards the bird and zooming
    // towards 2.
    camera->predraw(1.0f / 60.0f, false);
    EXPECT_GT(camera->position().x, 0.0f);
    EXPECT_GT(camera->zoom(), 1.0f);
}

TEST_F(CameraFollow, AZeroStepGivesNoNaN)
{
    for (bool old : {false, true}) {
        for (bool moving : {false, true}) {
            SCOPED_TRACE(testing::Message() << (old ? "old" : "new") << (moving ? " moving" : " resting"));
            Camera2D* camera = makeCamera(old ? "cameraOld" : "cameraNew");
            camera->setUseOldBehavior(old);
            Node* node = makeNode("bird", glm::vec2(40.0f, 0.0f));
            camera->setTrackNodeHandle(node->handle);
            FakeBody::present = moving;
            FakeBody::velocity = glm::vec2(35.0f, 12.0f);
            camera->predraw(1.0f / 60.0f, false);
            const glm::vec2 before = camera->position();

            // The first zero step sees a changed zoom target and sets zoomSpeed to the lower end
            // 0.01. The next one sees no change and sets the upper end 2.
            camera->setZoom(1.5f, false); // the target moved: dz > 0
            camera->predraw(0.0f, false);
            EXPECT_FLOAT_EQ(camera->zoomSpeed(), 0.01f);
            camera->predraw(0.0f, false); // dz = 0
            EXPECT_FLOAT_EQ(camera->zoomSpeed(), 2.0f);

            // With dt 0 nothing moves, and none of the follow state may become NaN from dividing
            // by the step.
            EXPECT_EQ(camera->position(), before);
            EXPECT_FLOAT_EQ(camera->zoom(), 1.0f);
            EXPECT_TRUE(finite(camera->targetPosition()));
            EXPECT_TRUE(finite(camera->targetVelocity()));
            EXPECT_TRUE(finite(camera->followPoint()));
            EXPECT_TRUE(finite(camera->offset()));
            EXPECT_TRUE(std::isfinite(camera->currentTrackForce()));
            EXPECT_TRUE(std::isfinite(camera->currentOffsetFactor()));

            // The next real step starts from finite values.
            camera->predraw(1.0f / 60.0f, false);
            EXPECT_TRUE(finite(camera->position()));
            EXPECT_TRUE(std::isfinite(camera->zoom()));

            nodes()->destroy(node, false);
            m_cameras.clear();
        }
    }
}

TEST_F(CameraFollow, ADestroyedNodeStopsTheFollowEvenWhenItsSlotIsReused)
{
    Camera2D* camera = makeCamera();
    Node* bird = makeNode("bird", glm::vec2(100.0f, 0.0f));
    const PoolHandle handle = bird->handle;
    camera->setTrackNodeHandle(handle);
    camera->predraw(1.0f / 60.0f, false);
    const glm::vec2 stoppedAt = camera->position();

    nodes()->destroy(bird, false);
    Node* stranger = makeNode("stranger", glm::vec2(-500.0f, 300.0f));
    // The stranger reuses the bird's pool slot. The stale handle must still resolve to no node, so
    // the camera stops where it was.
    ASSERT_EQ(NodeManager::slotOf(stranger->handle), NodeManager::slotOf(handle));

    for (int frame = 0; frame < 30; ++frame)
        camera->predraw(1.0f / 60.0f, false);
    EXPECT_EQ(camera->trackNode(), nullptr);
    EXPECT_VEC2_NEAR(camera->position(), stoppedAt.x, stoppedAt.y);

    // jumpToTracknode with no node leaves the view alone.
    camera->jumpToTracknode();
    EXPECT_VEC2_NEAR(camera->position(), stoppedAt.x, stoppedAt.y);
}

TEST_F(CameraFollow, JumpsAndTargetsMoveTheRightPoints)
{
    Camera2D* camera = makeCamera();
    Node* bird = makeNode("bird", glm::vec2(25.0f, -5.0f));
    camera->setTrackNodeHandle(bird->handle);

    // A jump sets position, follow point and previous target to the node's position.
    camera->jumpToTracknode();
    EXPECT_VEC2_NEAR(camera->position(), 25.0f, -5.0f);
    EXPECT_VEC2_NEAR(camera->followPoint(), 25.0f, -5.0f);
    EXPECT_VEC2_NEAR(camera->previousTarget(), 25.0f, -5.0f);

    // A non-forced target sets only the target, and the previous target reads (0, 0) afterwards.
    camera->setTargetPosition(glm::vec2(7.0f, 8.0f), false);
    EXPECT_VEC2_NEAR(camera->targetPosition(), 7.0f, 8.0f);
    EXPECT_VEC2_NEAR(camera->previousTarget(), 0.0f, 0.0f);

    // A forced call moves the position itself and leaves the target from before.
    camera->setTargetPosition(glm::vec2(-1.0f, -2.0f), true);
    EXPECT_VEC2_NEAR(camera->position(), -1.0f, -2.0f);
    EXPECT_VEC2_NEAR(camera->targetPosition(), 7.0f, 8.0f);
}

TEST_F(CameraFollow, AShakeEndsWhenItsTaskRuns)
{
    Camera2D* camera = makeCamera();
    camera->shake(4.0f, 0.5f);
    EXPECT_FLOAT_EQ(camera->shakeStrength(), 4.0f);
    EXPECT_TRUE(tasks()->isPending(camera->shakeTask()));

    // The 0.5 s shake has not ended at 0.4 s but has ended at 0.6 s. Its task handle stays valid
    // for reuse.
    clock() = 0.4f;
    tasks()->update();
    EXPECT_FLOAT_EQ(camera->shakeStrength(), 4.0f);
    clock() = 0.6f;
    tasks()->update();
    EXPECT_FLOAT_EQ(camera->shakeStrength(), 0.0f);
    EXPECT_TRUE(tasks()->isValid(camera->shakeTask())); // kept for the next shake

    // stopShake cancels a pending end.
    camera->shake(2.0f, 1.0f);
    camera->stopShake();
    EXPECT_FALSE(tasks()->isPending(camera->shakeTask()));
    EXPECT_FLOAT_EQ(camera->shakeStrength(), 0.0f);

    const PoolHandle task = camera->shakeTask();
    // Destroying the camera frees its shake task.
    m_cameras.clear();
    EXPECT_FALSE(tasks()->isValid(task));
}

TEST_F(CameraFollow, AShakeOffsetsTheViewWithinItsStrength)
{
    Camera2D* still = makeCamera("cameraStill");
    Camera2D* shaken = makeCamera("cameraShaken");
    Node* bird = makeNode("bird", glm::vec2(100.0f, 0.0f));
    still->setTrackNodeHandle(bird->handle);
    shaken->setTrackNodeHandle(bird->handle);
    // Both cameras follow the same node, so any difference in position comes from the shake,
    // bounded by its strength of 5.
    shaken->shake(5.0f, 10.0f);

    still->predraw(1.0f / 60.0f, false);
    shaken->predraw(1.0f / 60.0f, false);
    const float apart = glm::length(shaken->position() - still->position());
    EXPECT_LE(apart, 5.0f + 1e-4f);
}

TEST_F(CameraFollow, EachUpdatedCameraPlacesTheListenerAndTheLastOneWins)
{
    Camera2D* first = makeCamera("camera1");
    Camera2D* second = makeCamera("camera2");
    first->setPosition(glm::vec2(10.0f, 20.0f));
    second->setPosition(glm::vec2(-30.0f, 40.0f));
    SoundManager* sound = Singleton<SoundManager>::instance();
    // Keeps a recorder in scope so that update draws through no real GL.
    GLRecorder gl; // the cameras draw nothing here, but through no real GL

    // Each update places the listener at that camera's position, so the last camera updated
    // decides where it is.
    first->update();
    second->update();
    EXPECT_VEC2_NEAR(sound->listenerPosition(), -30.0f, 40.0f);
    first->update();
    EXPECT_VEC2_NEAR(sound->listenerPosition(), 10.0f, 20.0f);
}

TEST_F(CameraFollow, SmoothZoomApproachesItsTargetFromBelow)
{
    Camera2D* camera = makeCamera();
    // The smooth zoom must rise each frame and never pass 2. It ends within 0.001 of 2 after 10 s,
    // by which point the half width is about 60.
    camera->setZoom(2.0f, false);
    float previous = camera->zoom();
    for (int frame = 0; frame < 600; ++frame) {
        camera->predraw(1.0f / 60.0f, false);
        ASSERT_GE(camera->zoom(), previous);
        ASSERT_LE(camera->zoom(), 2.0f);
        previous = camera->zoom();
    }
    EXPECT_NEAR(camera->zoom(), 2.0f, 1e-3f);
    EXPECT_NEAR(camera->halfExtent().x, 60.0f, 0.1f);
}

} // namespace
} // namespace VRN::CameraTests
