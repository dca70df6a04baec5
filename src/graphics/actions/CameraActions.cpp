/*
 * Linear tweens that each drive one setter of a Camera2D, reached through CameraAction's pointer,
 * which is not owned and may be null. Each class keeps its own start, end and difference: start()
 * runs the base start, may replace the start with the camera's current value, and computes the
 * difference; step(t) writes start + t * difference to the camera. reverse() flips the base's
 * reversed flag and swaps the ends. The difference begins at zero and is set only in start(), so a
 * step before start writes the start value unchanged.
 */
#include "graphics/actions/CameraActions.h"

#include "graphics/Camera2D.h"

#include <utility>

namespace VRN::Actions {

VRN_REGISTER_ACTION(CameraAction)
VRN_REGISTER_ACTION(CameraTrackforce)
VRN_REGISTER_ACTION(MoveCameraTo)
VRN_REGISTER_ACTION(ZoomCameraTo)
VRN_REGISTER_ACTION(FrameZoomCameraTo)
VRN_REGISTER_ACTION(MoveCameraOffsetTo)
VRN_REGISTER_ACTION(ShakeCamera)

namespace {

// Start values below this stand for the camera's own value.
constexpr glm::vec2 UNSET_POINT{-1.0f, 0.0f};
// Scalar form of the marker; start() tests for any negative value, so -1 and -5 behave alike.
constexpr float UNSET = -1.0f;

// Swaps the ends and recomputes the difference so the tween runs back: from 1, to 3 (delta 2)
// becomes from 3, to 1, delta -2.
template <typename T>
void swapEnds(T& from, T& to, T& delta)
{
    std::swap(from, to);
    delta = to - from;
}

} // namespace

CameraAction::CameraAction(Camera2D* camera, float duration)
    : FiniteTimeAction(duration)
    , m_camera(camera)
{
}

// ---- CameraTrackforce -----------------------------------------------------------

CameraTrackforce::CameraTrackforce(Camera2D* camera, float duration, float to)
    : CameraTrackforce(camera, duration, UNSET, to)
{
}

CameraTrackforce::CameraTrackforce(Camera2D* camera, float duration, float from, float to)
    : CameraAction(camera, duration)
    , m_from(from)
    , m_to(to)
{
}

void CameraTrackforce::start()
{
    FiniteTimeAction::start();
    // Only x of the camera's track force is read, while step writes the tweened value into both x
    // and y. Without a camera the negative start is kept as given.
    if (m_from < 0.0f && m_camera)
        m_from = m_camera->trackForce().x;
    m_delta = m_to - m_from;
}

void CameraTrackforce::step(float t)
{
    FiniteTimeAction::step(t);
    if (m_camera) {
        // Example: from 2, to 6, t 0.25 gives 2 + 0.25 * 4 = 3; t 0 gives the start and t 1 the
        // end.
        const float force = m_from + t * m_delta;
        m_camera->setTrackForce(glm::vec2(force, force));
    }
}

void CameraTrackforce::reverse()
{
    // reversed belongs to the base class; reversing twice restores both the flag and the original
    // ends.
    reversed = !reversed;
    swapEnds(m_from, m_to, m_delta);
}

// ---- MoveCameraTo -----------------------------------------------------------------

MoveCameraTo::MoveCameraTo(Camera2D* camera, float duration, const glm::vec2& to, bool jump)
    : MoveCameraTo(camera, duration, UNSET_POINT, to, jump)
{
}

MoveCameraTo::MoveCameraTo(Camera2D* camera, float duration, const glm::vec2& from, const glm::vec2& to, bool jump)
    : CameraAction(camera, duration)
    , m_from(from)
    , m_to(to)
    , m_jump(jump)
{
}

void MoveCameraTo::start()
{
    FiniteTimeAction::start();
    // The camera's current position becomes the start; a given start with negative x is replaced
    // as well, whatever its y.
    if (m_from.x < 0.0f && m_camera)
        m_from = m_camera->position();
    m_delta = m_to - m_from;
}

void MoveCameraTo::step(float t)
{
    FiniteTimeAction::step(t);
    if (m_camera)
        m_camera->setTargetPosition(m_from + t * m_delta, m_jump);
}

void MoveCameraTo::reverse()
{
    reversed = !reversed;
    swapEnds(m_from, m_to, m_delta);
}

// ---- ZoomCameraTo -------------------------------------------------------------------

ZoomCameraTo::ZoomCameraTo(Camera2D* camera, float duration, float to, bool immediate)
    : ZoomCameraTo(camera, duration, UNSET, to, immediate)
{
}

ZoomCameraTo::ZoomCameraTo(Camera2D* camera, float duration, float from, float to, bool immediate)
    : CameraAction(camera, duration)
    , m_from(from)
    , m_to(to)
    , m_immediate(immediate)
{
}

void ZoomCameraTo::start()
{
    FiniteTimeAction::start();
    if (m_from < 0.0f && m_camera)
        m_from = m_camera->zoom();
    m_delta = m_to - m_from;
}

void ZoomCameraTo::step(float t)
{
    FiniteTimeAction::step(t);
    if (m_camera)
        m_camera->setZoom(m_from + t * m_delta, m_immediate);
}

void ZoomCameraTo::reverse()
{
    reversed = !reversed;
    swapEnds(m_from, m_to, m_delta);
}

// ---- FrameZoomCameraTo ---------------------------------------------------------------

FrameZoomCameraTo::FrameZoomCameraTo(Camera2D* camera, float duration, const glm::vec2& to)
    : FrameZoomCameraTo(camera, duration, camera ? camera->size() : to, to)
{
}

FrameZoomCameraTo::FrameZoomCameraTo(Camera2D* camera, float duration, const glm::vec2& from, const glm::vec2& to)
    : CameraAction(camera, duration)
    , m_from(from)
    , m_to(to)
{
}

void FrameZoomCameraTo::start()
{
    FiniteTimeAction::start();
    // No camera value is read here: the start is what the constructor got, so the one-target form
    // tweens from the size at construction even if it changed before start. With no camera, from
    // equals to and the difference is zero.
    m_delta = m_to - m_from;
}

void FrameZoomCameraTo::step(float t)
{
    FiniteTimeAction::step(t);
    if (m_camera)
        m_camera->setSize(m_from + t * m_delta);
}

void FrameZoomCameraTo::reverse()
{
    reversed = !reversed;
    swapEnds(m_from, m_to, m_delta);
}

// ---- MoveCameraOffsetTo -----------------------------------------------------------------

MoveCameraOffsetTo::MoveCameraOffsetTo(Camera2D* camera, float duration, const glm::vec2& to)
    : MoveCameraOffsetTo(camera, duration, UNSET_POINT, to)
{
}

MoveCameraOffsetTo::MoveCameraOffsetTo(Camera2D* camera, float duration, const glm::vec2& from, const glm::vec2& to)
    : CameraAction(camera, duration)
    , m_from(from)
    , m_to(to)
{
}

void MoveCameraOffsetTo::start()
{
    FiniteTimeAction::start();
    if (m_from.x < 0.0f && m_camera)
        m_from = m_camera->offset();
    m_delta = m_to - m_from;
}

void MoveCameraOffsetTo::step(float t)
{
    FiniteTimeAction::step(t);
    if (!m_camera)
        return;
    const glm::vec2 offset = m_from + t * m_delta;
    // The choice is made again on every step, so a camera whose smooth setting changes mid-tween
    // switches between target offset and direct offset.
    if (m_camera->smooth())
        m_camera->setTargetOffset(offset);
    else
        m_camera->setOffset(offset);
}

void MoveCameraOffsetTo::reverse()
{
    reversed = !reversed;
    swapEnds(m_from, m_to, m_delta);
}

// ---- ShakeCamera ------------------------------------------------------------------------

ShakeCamera::ShakeCamera(Camera2D* camera, float duration, float from, float to)
    : CameraAction(camera, duration)
    , m_from(from)
    , m_to(to)
{
}

// With no camera the start strength is 0.
ShakeCamera::ShakeCamera(Camera2D* camera, float duration, float to)
    : ShakeCamera(camera, duration, camera ? camera->shakeStrength() : 0.0f, to)
{
}

void ShakeCamera::start()
{
    FiniteTimeAction::start();
    // As in FrameZoomCameraTo, the start is fixed at construction and nothing is read from the
    // camera here.
    m_delta = m_to - m_from;
}

void ShakeCamera::step(float t)
{
    FiniteTimeAction::step(t);
    if (m_camera)
        m_camera->setShakeStrength(m_from + t * m_delta);
}

void ShakeCamera::reverse()
{
    reversed = !reversed;
    swapEnds(m_from, m_to, m_delta);
}

} // namespace VRN::Actions
