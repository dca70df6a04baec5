// Camera actions: start values read at start (a negative one stands for the
// camera's own), the quantities they drive, and reversal.
#include "graphics/CameraFixture.h"

#include "graphics/actions/CameraActions.h"

#include <gtest/gtest.h>

namespace VRN::CameraTests {
namespace {

using namespace VRN::Actions;
using CameraActions = CameraFixture;

// Shared tolerance for the tweened float values read back from the camera.
constexpr float kActionTolerance = 1e-4f;

TEST_F(CameraActions, ZoomCameraToReadsTheZoomAtItsFirstUpdateAndReversedZoomsBack)
{
    Camera2D* camera = makeCamera();
    camera->setSmooth(false);
    camera->setZoom(1.0f, true);
    ZoomCameraTo zoom(camera, 1.0f, 3.0f, false);
    camera->setZoom(2.0f, true);
    // The start zoom is taken at this first update, not at construction: halfway from 2 to 3 gives
    // 2.5, and the 1 set before construction plays no part.
    zoom.update(0.5f);
    EXPECT_NEAR(camera->zoom(), 2.5f, kActionTolerance);

    // Built from 1 to 2 with the extra flag set; after reverse() it runs from 2 back toward 1, so
    // a quarter of the way along gives 2 - 0.25 = 1.75.
    ZoomCameraTo back(camera, 1.0f, 1.0f, 2.0f, true);
    back.reverse();
    back.update(0.25f);
    EXPECT_NEAR(camera->zoom(), 1.75f, kActionTolerance);
}

TEST_F(CameraActions, MoveCameraToWithANegativeStartXStartsFromTheCamera)
{
    Camera2D* camera = makeCamera();
    // The second argument jumps the camera, so both position and target are (10, 20) before the
    // action starts.
    camera->setTargetPosition(glm::vec2(10.0f, 20.0f), true);
    // Any negative x counts as unset, so the given (-3, 4) is replaced.
    MoveCameraTo move(camera, 1.0f, glm::vec2(-3.0f, 4.0f), glm::vec2(20.0f, 40.0f), true);
    // With the start taken from the camera (10, 20), halfway to (20, 40) gives (15, 30).
    move.update(0.5f);
    EXPECT_NEAR(camera->position().x, 15.0f, kActionTolerance);
    EXPECT_NEAR(camera->position().y, 30.0f, kActionTolerance);

    // Without jump only the target moves; the camera tracks it itself.
    MoveCameraTo target(camera, 1.0f, glm::vec2(15.0f, 30.0f), glm::vec2(35.0f, 30.0f), false);
    target.update(1.0f);
    EXPECT_NEAR(camera->targetPosition().x, 35.0f, kActionTolerance);
    // No camera update runs between the two actions, so the position is still the 15 left by the
    // jumping move.
    EXPECT_NEAR(camera->position().x, 15.0f, kActionTolerance);
}

TEST_F(CameraActions, OneTargetShakeAndFrameZoomKeepTheValueReadAtConstruction)
{
    Camera2D* camera = makeCamera();
    camera->setShakeStrength(1.0f);
    // Strength 1 is read here, at construction, so setting 0.2 afterwards is ignored: one second
    // of a two-second tween to 0 gives 0.5.
    ShakeCamera shake(camera, 2.0f, 0.0f);
    camera->setShakeStrength(0.2f);
    shake.update(1.0f);
    EXPECT_NEAR(camera->shakeStrength(), 0.5f, kActionTolerance);

    const glm::vec2 size = camera->size();
    // The start size is read here; the later tripling is ignored, so halfway from size to 2 * size
    // gives 1.5 * size.
    FrameZoomCameraTo frame(camera, 1.0f, size * 2.0f);
    camera->setSize(size * 3.0f);
    frame.update(0.5f);
    EXPECT_NEAR(camera->size().x, size.x * 1.5f, 1e-2f);
}

TEST_F(CameraActions, TrackForceAndOffsetFollowTheTween)
{
    Camera2D* camera = makeCamera();
    camera->setTrackForce(glm::vec2(0.2f, 0.9f));
    // Both components are expected at 0.4, halfway from 0.2 to 0.6; the starting y of 0.9 does not
    // enter the result.
    CameraTrackforce force(camera, 1.0f, 0.6f);
    force.update(0.5f);
    EXPECT_NEAR(camera->trackForce().x, 0.4f, kActionTolerance);
    EXPECT_NEAR(camera->trackForce().y, 0.4f, kActionTolerance);

    camera->setOffset(glm::vec2(0.0f));
    camera->setSmooth(false);
    // Smoothing is off, so the offset itself moves: halfway from 0 to 0.5 gives 0.25.
    MoveCameraOffsetTo offset(camera, 1.0f, glm::vec2(0.5f, 0.25f));
    offset.update(0.5f);
    EXPECT_NEAR(camera->offset().x, 0.25f, kActionTolerance);

    camera->setSmooth(true);
    MoveCameraOffsetTo eased(camera, 1.0f, glm::vec2(0.0f), glm::vec2(1.0f, 0.0f));
    eased.update(1.0f);
    EXPECT_NEAR(camera->targetOffset().x, 1.0f, kActionTolerance);
    // With smoothing on, only the target offset is driven; the offset still holds the 0.25 left by
    // the previous action.
    EXPECT_NEAR(camera->offset().x, 0.25f, kActionTolerance);
}

} // namespace
} // namespace VRN::CameraTests
