/*
 * Drives a 2D camera that follows a tracked node, eases its zoom, shakes on request and converts
 * points between screen, world, design and parallax spaces. preMain registers the properties;
 * after construction, init binds the configuration keys, sizes the viewport, makes the renderer
 * and creates the shake task. predraw runs each frame before update: it moves the position toward
 * a target point ahead of the node and eases the zoom. update then draws and reports to the
 * listener sink. recomputeViewport sets the aspect ratio that updateSpatialData uses to derive the
 * size and half extent, which the following, the bounding box and the projection all read.
 */
#include "graphics/Camera2D.h"

#include "core/GameClock.h"
#include "core/ConfigurationManager.h"
#include "core/Initializer.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "core/properties/PropertyReference.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Renderer.h"
#include "math/Math.h"
#include "platform/Logger.h"
#include "platform/window/RenderContext.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace VRN {

namespace {

// The keys of the camera's configuration group bound to its properties, in
// binding order: a configured "useOldBehavior" resets the track force, and a
// configured "trackForce" bound after it wins.
const char* const CONFIG_KEYS[] = {
    "zoomRange",
    "worldFrame",
    "trackNode",
    "secondary",
    "useOldBehavior",
    "targetTrackForceRange",
    "trackForce",
    "brakeFactor",
    "accelerationFactor",
    "speedLimitRange",
    "zoomBrakeFactor",
    "zoomAccelerationFactor",
    "zoomSpeedRange",
};

// Limit to at most hi, then to at least lo (lo wins for a reversed range).
float clampToRange(float value, const glm::vec2& range)
{
    // NaN fails both comparisons and comes back unchanged. With range (0.05, 1.0), 1.4 becomes 1.0
    // and 0.01 becomes 0.05.
    value = value > range.y ? range.y : value;
    return value < range.x ? range.x : value;
}

// The direction of v, or v itself when it has no length.
glm::vec2 direction(const glm::vec2& v)
{
    // The squared length is tested first, so a zero vector is never divided. For example, (3, 4)
    // gives (0.6, 0.8).
    const float lengthSquared = glm::dot(v, v);
    return lengthSquared != 0.0f ? v / std::sqrt(lengthSquared) : v;
}

} // namespace

// These hooks are shared by every camera. While either is null, body velocities are not read or
// the listener is not told.
Camera2D::BodyVelocityReader Camera2D::s_bodyVelocityReader = nullptr;
Camera2D::ListenerSink Camera2D::s_listenerSink = nullptr;

// Each readWrite entry goes through its setter, so a loaded zoom range, track node or offset
// factor also updates the live state. The default worldFrame lets the position range from -2000 to
// 2000 on each axis.
void Camera2D::preMain()
{
    PropertyTable<Camera2D>("Camera2D")
        .readWrite<&Camera2D::savedZoomRange, &Camera2D::setSavedZoomRange>(PropertyType::V2f, "zoomRange",
                                                                             glm::vec2(0.3f, 1.3f), " nolabel ")
        .readWrite<&Camera2D::worldFrame, &Camera2D::setWorldFrame>(PropertyType::V4f, "worldFrame",
                                                                   glm::vec4(-2000.0f, -2000.0f, 4000.0f, 4000.0f))
        .readWrite<&Camera2D::savedTrackNodeName, &Camera2D::setSavedTrackNode>(PropertyType::objectName,
                                                                               "trackNode", nullptr)
        .readWrite<&Camera2D::savedOffsetFactor, &Camera2D::setSavedOffsetFactor>(PropertyType::f32, "offsetFactor",
                                                                                 0.62f, " nolabel ")
        .member(&Camera2D::m_secondary, PropertyType::boolType, "secondary", false)
        .member(&Camera2D::m_trackForce, PropertyType::V2f, "trackForce", glm::vec2(0.075f, 0.075f))
        .member(&Camera2D::m_targetTrackForceRange, PropertyType::V2f, "targetTrackForceRange", glm::vec2(0.05f, 1.0f))
        .member(&Camera2D::m_speedLimitRange, PropertyType::V2f, "speedLimitRange", glm::vec2(10.0f, 70.0f))
        .member(&Camera2D::m_accelerationFactor, PropertyType::f32, "accelerationFactor", 0.15f, "precision=5")
        .member(&Camera2D::m_brakeFactor, PropertyType::f32, "brakeFactor", 0.006f, "precision=5")
        .readWrite<&Camera2D::useOldBehavior, &Camera2D::setUseOldBehavior>(PropertyType::boolType,
                                                                           "useOldBehavior", false)
        .member(&Camera2D::m_zoomSpeedRange, PropertyType::V2f, "zoomSpeedRange", glm::vec2(0.01f, 2.0f))
        .member(&Camera2D::m_zoomAccelerationFactor, PropertyType::f32, "zoomAccelerationFactor", 0.15f,
                "precision=5")
        .member(&Camera2D::m_zoomBrakeFactor, PropertyType::f32, "zoomBrakeFactor", 0.1f, "precision=5");
}

void Camera2D::setBodyVelocityReader(BodyVelocityReader reader)
{
    s_bodyVelocityReader = reader;
}

// ---- Life cycle -----------------------------------------------------------------------

Camera2D::Camera2D(const char* name)
    : m_name(FixedSymbolize(name))
{
}

// The task holds a raw pointer to this camera, so it is killed rather than just unscheduled;
// otherwise it could later call stopShake on a deleted object. This only happens while the manager
// still exists.
Camera2D::~Camera2D()
{
    if (m_hasShakeTask && Singleton<TaskManager>::exists())
        Singleton<TaskManager>::instance()->cancel(m_shakeTask, true);

    // The group's entries outlive the camera when it is deleted before the
    // configuration is cleared: leave none of them bound to it, each keeping
    // the text it read as, so that a camera bound to them later starts from
    // the same values (not from empty texts).
    ConfigurationManager* config =
        Singleton<ConfigurationManager>::exists() ? Singleton<ConfigurationManager>::instance() : nullptr;
    if (config && m_name && config->getGroup(m_name)) {
        for (const char* key : CONFIG_KEYS) {
            ConfigurationManager::Entry* entry = config->getEntry(key, m_name);
            // Only bindings whose property points at this camera are undone. Another object bound
            // under the same group keeps its binding.
            if (entry && entry->property && entry->property->object == this) {
                entry->value = config->getValue(entry);
                delete entry->property;
                entry->property = nullptr;
            }
        }
    }
}

// Each key is bound under this camera's group with the full name "Camera2D.<key>", such as
// "Camera2D.zoomRange".
void Camera2D::init()
{
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    std::string fullName;
    for (const char* key : CONFIG_KEYS) {
        fullName = "Camera2D.";
        fullName += key;
        config->addConfigurationProperty(key, fullName.c_str(), this, m_name, true, false);
    }

    // Without a window (no display, tests) the design size stands in.
    const glm::ivec2 window = Singleton<RenderContext>::instance()->getDimensions();
    // A window reporting zero or negative size leaves m_viewportSize unchanged.
    if (window.x > 0 && window.y > 0)
        m_viewportSize = window;
    m_viewportFrame = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    // The order matters: recomputeViewport sets the aspect ratio that updateSpatialData then uses
    // to derive the height from the width.
    recomputeViewport();
    updateSpatialData(deriveHeightToo);

    m_renderer = std::make_unique<Renderer>();

    m_currentOffsetFactor = m_offsetFactor;
    m_zoomRange = m_savedZoomRange;

    // The task is created once and only scheduled by shake. If the pool was full, the handle does
    // not resolve, and addTask and cancel then ignore it.
    TaskBase* task = new Task0(this, &Camera2D::stopShake);
    m_shakeTask = task->handle();
    m_hasShakeTask = true;
}

// ---- Per frame -------------------------------------------------------------------------

void Camera2D::predraw()
{
    const GameClock* clock = GameClock::get();
    predraw(static_cast<float>(clock->frameTime()), clock->isPaused());
}

// Retracking happens before the pause check, so a node that appears while paused is picked up.
// Paused frames skip all movement and zoom easing.
void Camera2D::predraw(float dt, bool paused)
{
    Node* node = trackNode();
    if (!node && m_trackNodeName)
        node = retrack();
    if (paused)
        return;

    // A zero force freezes the old-behaviour blend: the new position becomes 0·goal + 1·position.
    const glm::vec2 g = dt >= FLT_EPSILON ? m_trackForce : glm::vec2(0.0f);
    if (node)
        followStep(node, dt, g);
    if (m_smooth)
        easeZoom(dt);
}

// updateCameraOffset runs first, so the target position used below reflects this frame's node
// position and velocity.
void Camera2D::followStep(Node* node, float dt, const glm::vec2& g)
{
    updateCameraOffset(dt);

    // The old behaviour blends straight toward the goal. With g = 0.8, each frame covers 80% of
    // the remaining distance.
    if (m_useOldBehavior) {
        const glm::vec2& p = node->position();
        const glm::vec2 goal = p + m_halfExtent * m_offset * m_currentOffsetFactor;
        m_position = g * goal + (glm::vec2(1.0f) - g) * m_position;
        updateBoundingBox();
        return;
    }

    // The early return leaves the target velocity and previous target untouched for this frame.
    if (glm::length(m_position - m_targetPosition) <= FLT_EPSILON)
        return;

    const glm::vec2 previousVelocity = m_targetVelocity;
    // The target velocity is measured from how far the target point moved since the previous
    // frame.
    m_targetVelocity = dt >= FLT_EPSILON ? (m_targetPosition - m_previousTarget) / dt : glm::vec2(0.0f);
    m_previousTarget = m_targetPosition;

    // frameScale turns per-frame coefficients into 60 fps units: dt = 1/60 gives 1, and dt = 1/30
    // gives 2.
    const float frameScale = 60.0f * dt;
    // Changes in target velocity brake the force and acceleration raises it; it is then clamped
    // and scaled. The stored value is the scaled one, and the next frame starts from it. Example:
    // 0.5 with no velocity change, 0.15 acceleration and dt 1/60 gives 0.5025.
    m_currentTrackForce = clampToRange(m_currentTrackForce
                                           - glm::length(previousVelocity - m_targetVelocity) * m_brakeFactor * dt
                                           + m_accelerationFactor * dt,
                                       m_targetTrackForceRange)
        * frameScale;
    const float k = m_currentTrackForce;
    m_followPoint = m_followPoint * (1.0f - k) + m_targetPosition * k;

    // The blend weight runs from trackForce.x at low speed to trackForce.y at high speed. Speed 40
    // in the range (10, 70) gives r = 0.5, halfway between.
    const float r = speedRatio(glm::length(m_targetVelocity), m_speedLimitRange);
    const float w = (m_trackForce.x + r * (m_trackForce.y - m_trackForce.x)) * frameScale;

    glm::vec2 shakeOffset(0.0f);
    // The angle is uniform over 0 to 360 degrees and the length over 0 to the strength. std::rand
    // shares global state with any other caller.
    if (m_shakeStrength > Math<float>::ZERO_TOLERANCE) {
        const double angleValue = static_cast<double>(std::rand()) / RAND_MAX;
        const double lengthValue = static_cast<double>(std::rand()) / RAND_MAX;
        const float angle = static_cast<float>(angleValue * 360.0) * Math<float>::DEG_TO_RAD;
        const float length = static_cast<float>(lengthValue * m_shakeStrength);
        shakeOffset = glm::vec2(std::cos(angle), std::sin(angle)) * length;
    }

    // updateBoundingBox also clamps the shaken position into the world frame.
    m_position = m_position * (1.0f - w) + m_followPoint * w + shakeOffset;
    updateBoundingBox();
}

// The zoom speed is driven the same way as the track force: the rate of change of the target zoom
// brakes it and the acceleration factor raises it.
void Camera2D::easeZoom(float dt)
{
    const float dz = std::fabs(m_targetZoom - m_previousTargetZoom);
    m_previousTargetZoom = m_targetZoom;

    // Example: speed 1.0, dz 0 and acceleration 0.15 give 1.15, which stays inside the range
    // (0.01, 2).
    if (dt >= FLT_EPSILON) {
        m_zoomSpeed = clampToRange(m_zoomSpeed - (dz / dt) * m_zoomBrakeFactor + m_zoomAccelerationFactor,
                                   m_zoomSpeedRange);
    } else if (dz == 0.0f || m_zoomBrakeFactor < 0.0f) {
        // No step: no finite rate of change to brake with.
        m_zoomSpeed = m_zoomSpeedRange.y;
    } else if (m_zoomBrakeFactor > 0.0f) {
        // A nonzero change in no time is an unbounded rate, so a positive brake drives the speed
        // straight to its minimum.
        m_zoomSpeed = m_zoomSpeedRange.x;
    } else {
        m_zoomSpeed = clampToRange(m_zoomSpeed + m_zoomAccelerationFactor, m_zoomSpeedRange);
    }

    // k is the fraction of the remaining gap closed this frame. Speed 2 at dt 1/60 closes about
    // 3.3%.
    const float k = m_zoomSpeed * dt;
    m_zoom = m_zoom * (1.0f - k) + m_targetZoom * k;
    // keepSize matches no case in updateSpatialData's switch, so the size stays and only the
    // zoom-dependent values are refreshed.
    updateSpatialData(keepSize);
}

// The listener gets a zero velocity when no node is tracked or when the reader is missing or
// fails.
void Camera2D::update()
{
    if (m_renderer)
        m_renderer->draw(*this);

    if (!s_listenerSink)
        return;
    glm::vec2 velocity(0.0f);
    if (const Node* node = trackNode()) {
        glm::vec2 bodyVelocity(0.0f);
        if (s_bodyVelocityReader && s_bodyVelocityReader(node, &bodyVelocity))
            velocity = bodyVelocity;
    }
    s_listenerSink(m_position, velocity);
}

// ---- Following -------------------------------------------------------------------------

Node* Camera2D::trackNode() const
{
    return m_hasTrackNode ? Singleton<NodeManager>::instance()->getNode(m_trackNode) : nullptr;
}

// The name is kept even when no node has it yet, so predraw keeps retrying through retrack. A null
// symbol returns early and leaves the current handle as it is.
void Camera2D::setTrackNode(const char* name)
{
    m_trackNodeName = Symbolize(name);
    if (!m_trackNodeName)
        return;
    Node* node = Singleton<NodeManager>::instance()->getNodeBySymbol(m_trackNodeName);
    if (node)
        setTrackNodeHandle(node->handle);
}

Node* Camera2D::retrack()
{
    // The name is a symbol already: looked up by address, never interned
    // again while the node is missing.
    if (Node* node = Singleton<NodeManager>::instance()->getNodeBySymbol(m_trackNodeName))
        setTrackNodeHandle(node->handle);
    return trackNode();
}

// A handle that no longer resolves clears both the flag and the name, so predraw stops retrying.
void Camera2D::setTrackNodeHandle(PoolHandle handle)
{
    Node* node = Singleton<NodeManager>::instance()->getNode(handle);
    if (!node) {
        m_hasTrackNode = false;
        m_trackNodeName = nullptr;
        return;
    }
    m_trackNode = node->handle;
    m_hasTrackNode = true;
    m_trackNodeName = node->givenName() ? node->givenName() : Symbolize(node->idText());

    float maxGlideVelocity = 0.0f;
    // A node's glide velocity sets the range used by the old-behaviour offset. For example, 100
    // gives (10, 50).
    if (node->getPropertyValue("BirdFlyingMovement", "maxGlideVelocity", &maxGlideVelocity))
        m_speedZoomRange = glm::vec2(0.1f * maxGlideVelocity, 0.5f * maxGlideVelocity);
}

void Camera2D::setSavedTrackNode(const char* name)
{
    // A null name is stored as an empty text for saving, while setTrackNode still receives the
    // null.
    m_savedTrackNodeName = name ? name : "";
    setTrackNode(name);
}

void Camera2D::jumpToTracknode()
{
    Node* node = trackNode();
    if (!node && m_trackNodeName)
        node = retrack();
    if (!node)
        return;
    // The position, follow point and previous target are all snapped together, so the next
    // followStep measures no jump in target velocity.
    m_position = node->position();
    m_followPoint = m_position;
    m_previousTarget = m_position;
}

// Without jump, only the target moves and the following eases toward it. The old target becomes
// the previous one used for velocity.
void Camera2D::setTargetPosition(glm::vec2 position, bool jump)
{
    if (jump) {
        m_position = position;
        m_followPoint = position;
        m_previousTarget = position;
    } else {
        m_previousTarget = m_targetPosition;
        m_targetPosition = position;
    }
}

void Camera2D::updateCameraOffset()
{
    updateCameraOffset(static_cast<float>(GameClock::get()->frameTime()));
}

// Nothing changes unless smoothing is on and a node is tracked.
void Camera2D::updateCameraOffset(float dt)
{
    if (!m_smooth)
        return;
    const Node* node = trackNode();
    if (!node)
        return;

    glm::vec2 velocity(0.0f);
    // No velocity is used when velocity following is off, no reader is installed, or the reader
    // reports failure.
    const bool noVelocity = !m_followVelocity || !s_bodyVelocityReader || !s_bodyVelocityReader(node, &velocity);
    const float speed = glm::length(velocity);

    if (m_useOldBehavior) {
        float k = 1.2f;
        if (!noVelocity) {
            const float r = speedRatio(speed, m_speedZoomRange);
            m_targetOffset = direction(velocity) * r;
            // The offset blend rate falls from 1.2 at rest to 0.6 at full speed. For example, r =
            // 0.5 gives 0.9 before the dt scaling.
            k = r <= 0.0f ? 1.2f : (r >= 1.0f ? 0.6f : 1.2f - 0.6f * r);
        }
        k *= dt;
        m_offset = m_offset * (1.0f - k) + m_targetOffset * k;
        m_currentOffsetFactor = m_currentOffsetFactor * (1.0f - k) + m_offsetFactor * k;
        return;
    }

    // The new behaviour leads the node in its direction of travel. With speed 40 in (10, 70), half
    // extent (400, 300) and motion along +x, the target lies 200 right of the node.
    m_previousTarget = m_targetPosition;
    const glm::vec2& p = node->position();
    if (noVelocity) {
        m_targetPosition = p + m_targetOffset * m_halfExtent;
    } else {
        const float r = speedRatio(speed, m_speedLimitRange);
        m_targetPosition = p + direction(velocity) * r * m_halfExtent;
    }
}

// The result is the position of speed within the range, from 0 to 1. A reversed range mirrors the
// test: lo 70, hi 10 and speed 40 give (40 - 70) / (10 - 70) = 0.5.
float Camera2D::speedRatio(float speed, const glm::vec2& range)
{
    const float lo = range.x;
    const float hi = range.y;
    if (lo == hi)
        return 1.0f;
    if (lo < hi) {
        if (speed <= lo)
            return 0.0f;
        if (speed >= hi)
            return 1.0f;
    } else {
        if (speed >= lo)
            return 0.0f;
        if (speed <= hi)
            return 1.0f;
    }
    return (speed - lo) / (hi - lo);
}

// ---- Position, size, zoom, viewport -------------------------------------------------------

void Camera2D::setPosition(const glm::vec2& position)
{
    m_position = position;
    updateBoundingBox();
}

// The width is kept and the height is derived from the aspect ratio.
void Camera2D::setSize(glm::vec2 size)
{
    m_size = size;
    updateSpatialData(deriveHeightToo);
}

// Only stored; no size, projection or bounding box is recomputed here.
void Camera2D::setBaseSize(glm::vec2 size)
{
    m_baseSize = size;
}

void Camera2D::setRotation(float radians)
{
    m_rotation = radians;
    updateBoundingBox();
}

// NaN fails the zoom > 0 test and is refused too. The warning is limited through the camera's name
// as its key.
void Camera2D::setZoom(float zoom, bool force)
{
    // A zoom of 0 would give an infinite view and a singular projection.
    if (!(zoom > 0.0f) || !std::isfinite(zoom)) {
        VRN_LOG_ONCE_PER(m_name, Warning, "Camera2D \"%s\": zoom %g refused (must be positive); the zoom stays %g",
                         m_name ? m_name : "", static_cast<double>(zoom), static_cast<double>(m_zoom));
        return;
    }
    // While smoothing and not forced, only the target changes, and easeZoom closes the gap frame
    // by frame.
    if (!force && m_smooth) {
        m_previousTargetZoom = m_targetZoom;
        m_targetZoom = zoom;
    } else {
        m_zoom = zoom;
        m_targetZoom = zoom;
        m_previousTargetZoom = zoom;
    }
    updateSpatialData(keepSize);
}

// Percent 1 gives the maximum and 0 the minimum. With range (0.3, 1.3), 0.5 gives 0.8. Percent is
// not clamped, so 2 asks for 2.3.
void Camera2D::setZoomPercent(float percent)
{
    const float min = m_zoomRange.x;
    const float max = m_zoomRange.y;
    setZoom(max + (min - max) * (1.0f - percent), false);
}

// Both the live range used by setZoomPercent and the saved range that is written back are set.
void Camera2D::setSavedZoomRange(const glm::vec2& range)
{
    m_zoomRange = range;
    m_savedZoomRange = range;
}

void Camera2D::setViewportSize(glm::ivec2 size)
{
    m_viewportSize = size;
    recomputeViewport();
    updateSpatialData(deriveHeightToo);
}

void Camera2D::setViewportFrame(const glm::vec4& frame)
{
    // The frame becomes pixel integers: NaN or infinity has no pixel.
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(frame.z) || !std::isfinite(frame.w)) {
        VRN_LOG(Warning, "Camera2D %s: viewport frame (%g, %g, %g, %g) is not finite; the frame stays", m_name ? m_name : "",
                         static_cast<double>(frame.x), static_cast<double>(frame.y), static_cast<double>(frame.z),
                         static_cast<double>(frame.w));
        return;
    }
    m_viewportFrame = frame;
    recomputeViewport();
    updateSpatialData(deriveHeightToo);
}

// Frame values are fractions of the window. A 1920×1080 window with frame (0, 0, 1, 1) gives
// viewport (0, 0, 1920, 1080) and an aspect ratio of about 1.78.
void Camera2D::recomputeViewport()
{
    const float w = static_cast<float>(m_viewportSize.x);
    const float h = static_cast<float>(m_viewportSize.y);
    // Saturated: a frame far beyond the window still converts defined.
    auto pixels = [](float value) {
        // 2^30 fits in an int, so the cast is defined after clamping.
        constexpr float limit = 1 << 30;
        return static_cast<int>(std::trunc(std::clamp(value, -limit, limit)));
    };
    m_viewport = glm::ivec4(pixels(w * m_viewportFrame.x), pixels(h * m_viewportFrame.y), pixels(w * m_viewportFrame.z),
                            pixels(h * m_viewportFrame.w));
    // An empty viewport (a window shrunk to nothing) keeps the last aspect.
    if (m_viewport.z > 0 && m_viewport.w > 0)
        m_aspectRatio = static_cast<float>(m_viewport.z) / static_cast<float>(m_viewport.w);
}

void Camera2D::setWorldFrame(const glm::vec4& frame)
{
    m_worldFrame = frame;
}

// deriveHeightToo acts exactly like deriveHeight here. smallestChange adjusts whichever side moves
// less: size (100, 100) with aspect 2 compares 50 against 100 and sets the height to 50.
void Camera2D::updateSpatialData(SizingMode mode)
{
    const float a = m_aspectRatio;
    switch (mode) {
    case deriveWidth:
        m_size.x = a * m_size.y;
        break;
    case deriveHeight:
    case deriveHeightToo:
        m_size.y = m_size.x / a;
        break;
    case smallestChange:
        if (std::fabs(m_size.x / a - m_size.y) > std::fabs(m_size.y * a - m_size.x))
            m_size.x = m_size.y * a;
        else
            m_size.y = m_size.x / a;
        break;
    default:
        break;
    }
    // A negative size would flip the projection, so both sides are held at zero or above.
    m_size = glm::max(m_size, glm::vec2(0.0f));

    // World units per pixel are 0 for an empty viewport; worldToScreen checks for that before
    // dividing.
    m_worldPerPixel = glm::vec2(m_viewport.z > 0 ? m_size.x / static_cast<float>(m_viewport.z) : 0.0f,
                                m_viewport.w > 0 ? m_size.y / static_cast<float>(m_viewport.w) : 0.0f);
    // The zoom divides the visible extent: zoom 2 shows half the width and half the height.
    m_halfExtent = 0.5f * m_size / m_zoom;
    // The projection is centred on the origin; m_view supplies the camera's translation and
    // rotation.
    m_projection = glm::ortho(-m_halfExtent.x, m_halfExtent.x, -m_halfExtent.y, m_halfExtent.y, -1.0f, 1.0f);
    m_designProjection = glm::ortho(0.0f, DESIGN_WIDTH, 0.0f, DESIGN_HEIGHT, -1.0f, 1.0f);
    updateBoundingBox();
    // The view radius is half the diagonal: a half extent of (400, 300) gives 500.
    m_viewRadius = glm::length(m_halfExtent);
}

// The frame is read as x, y, width and height. Only the centre is clamped, so the view's edges can
// extend past the frame.
void Camera2D::constrainToWorldFrame()
{
    const glm::vec4& f = m_worldFrame;
    m_position.x = std::min(std::max(m_position.x, f.x), f.x + f.z);
    m_position.y = std::min(std::max(m_position.y, f.y), f.y + f.w);
}

void Camera2D::updateBoundingBox()
{
    // Every position change that reaches this point is clamped into the world frame before the box
    // and view are built.
    constrainToWorldFrame();

    // This is the axis-aligned box of the rotated view. At 90°, c = 0 and s = 1, so the half
    // extents swap axes.
    const float c = std::fabs(std::cos(m_rotation));
    const float s = std::fabs(std::sin(m_rotation));
    const float hx = m_halfExtent.x;
    const float hy = m_halfExtent.y;
    const float x = m_position.x;
    const float y = m_position.y;
    m_boundingBox = AxisAlignedBox2<float>(x - hx * c - hy * s, y - hy * c - hx * s, x + hx * c + hy * s,
                                           y + hy * c + hx * s);

    // The view rotates by the opposite angle after moving the camera's position to the origin.
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), -m_rotation, glm::vec3(0.0f, 0.0f, 1.0f));
    m_view = glm::translate(rotation, glm::vec3(-x, -y, 0.0f));
}

glm::mat4 Camera2D::parallaxView(Layer::Value layer) const
{
    if (Layer::isScreenLayer(layer))
        return glm::mat4(1.0f);
    return Renderer::layerView(m_view, m_position, Layer::parallaxFactor(layer));
}

// ---- Follow settings ------------------------------------------------------------------------

void Camera2D::setUseOldBehavior(bool on)
{
    // Switching the behaviour resets the track force, so the configured trackForce is bound after
    // this key to take precedence.
    m_useOldBehavior = on;
    m_trackForce = on ? glm::vec2(0.8f) : glm::vec2(0.075f);
}

// With smoothing on, the factor becomes a target that updateCameraOffset eases toward; otherwise
// it takes effect at once.
void Camera2D::setSavedOffsetFactor(float factor)
{
    m_savedOffsetFactor = factor;
    if (m_smooth)
        m_offsetFactor = factor;
    else
        m_currentOffsetFactor = factor;
}

// ---- Shake ----------------------------------------------------------------------------------

void Camera2D::shake(float strength, float duration)
{
    // killWhenDone is false, so the task survives its run and can be reused. Calling shake again
    // moves the pending entry and restarts the countdown. Without a task, the strength stays set
    // and nothing ever resets it.
    m_shakeStrength = strength;
    if (m_hasShakeTask)
        Singleton<TaskManager>::instance()->addTask(duration, m_shakeTask, false, false);
}

// This runs as the task's callback too. cancel on a task that is no longer pending changes
// nothing, and kill false keeps the task for the next shake.
void Camera2D::stopShake()
{
    if (m_hasShakeTask)
        Singleton<TaskManager>::instance()->cancel(m_shakeTask, false);
    m_shakeStrength = 0.0f;
}

// ---- Layers -----------------------------------------------------------------------------------

void Camera2D::setDontDraw(const std::vector<std::string>& layerNames)
{
    // Layer::Count serves as the not-found value passed to fromLabel.
    constexpr Layer::Value unknown = static_cast<Layer::Value>(Layer::Count);
    for (const std::string& text : layerNames) {
        // Surrounding whitespace is trimmed; a name made only of whitespace becomes empty.
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        const std::size_t last = text.find_last_not_of(" \t\r\n");
        const std::string name = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        const Layer::Value layer = Layer::fromLabel(name.c_str(), unknown);
        if (layer == unknown) {
            // Hiding some other layer for a misspelt name would be worse.
            VRN_LOG(Warning, "Camera2D \"%s\": \"dontDraw\" names no layer \"%s\"; ignored", m_name ? m_name : "",
                             name.c_str());
            continue;
        }
        // One bit per layer, taken modulo 64: layers 64 apart would share a bit.
        m_dontDrawMask |= uint64_t(1) << (static_cast<uint32_t>(layer) % 64);
    }
}

bool Camera2D::shouldDrawLayer(Layer::Value layer) const
{
    return (m_dontDrawMask & (uint64_t(1) << (static_cast<uint32_t>(layer) % 64))) == 0;
}

// ---- Conversions ---------------------------------------------------------------------------------

glm::vec2 Camera2D::screenToWorld(glm::vec2 point) const
{
    // The pixel is mapped into normalised device coordinates over the viewport, then through the
    // inverse of projection times view. An empty viewport returns the camera position.
    if (m_viewport.z <= 0 || m_viewport.w <= 0)
        return m_position;
    const glm::mat4 inverse = glm::inverse(m_projection * m_view);
    const glm::vec4 n(2.0f * (point.x - static_cast<float>(m_viewport.x)) / static_cast<float>(m_viewport.z) - 1.0f,
                      2.0f * (point.y - static_cast<float>(m_viewport.y)) / static_cast<float>(m_viewport.w) - 1.0f,
                      -1.0f, 1.0f);
    const glm::vec4 w = inverse * n;
    return glm::vec2(w.x / w.w, w.y / w.w);
}

// This reverses screenToWorld. addOrigin adds the viewport's corner so the result is in window
// pixels rather than viewport pixels.
glm::vec2 Camera2D::worldToScreen(glm::vec2 point, bool addOrigin) const
{
    const glm::vec4 c = m_projection * m_view * glm::vec4(point.x, point.y, 0.0f, 1.0f);
    const glm::vec2 origin = addOrigin ? glm::vec2(m_viewport.x, m_viewport.y) : glm::vec2(0.0f);
    return glm::vec2((c.x / c.w * 0.5f + 0.5f) * static_cast<float>(m_viewport.z) + origin.x,
                     (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(m_viewport.w) + origin.y);
}

// Axis 0 is x and 1 is y; any other axis gives 0.
float Camera2D::screenToWorld(float value, unsigned axis) const
{
    return axis < 2 ? value * m_worldPerPixel[static_cast<int>(axis)] : 0.0f;
}

float Camera2D::worldToScreen(float value, unsigned axis) const
{
    if (axis >= 2)
        return 0.0f;
    const float perPixel = m_worldPerPixel[static_cast<int>(axis)];
    return perPixel != 0.0f ? value / perPixel : 0.0f;
}

// This scales by design size over viewport size, with no offset. An empty viewport gives the
// origin.
glm::vec2 Camera2D::screenToDesign(glm::vec2 point) const
{
    if (m_viewport.z <= 0 || m_viewport.w <= 0)
        return glm::vec2(0.0f);
    return glm::vec2(point.x * DESIGN_WIDTH / static_cast<float>(m_viewport.z),
                     point.y * DESIGN_HEIGHT / static_cast<float>(m_viewport.w));
}

glm::vec2 Camera2D::designToScreen(glm::vec2 point) const
{
    return glm::vec2(static_cast<float>(m_viewport.z) * point.x / DESIGN_WIDTH,
                     static_cast<float>(m_viewport.w) * point.y / DESIGN_HEIGHT);
}

// The result is the world vector covered by one pixel step on each axis, including any rotation.
glm::vec2 Camera2D::screenToWorldRatio() const
{
    return screenToWorld(glm::vec2(1.0f, 1.0f)) - screenToWorld(glm::vec2(0.0f, 0.0f));
}

// Factor 0 leaves the point unchanged. Factor 0.5 puts it halfway between the point and the camera
// position.
glm::vec2 Camera2D::worldToParallax(glm::vec2 point, Layer::Value layer) const
{
    const float f = Layer::parallaxFactor(layer);
    if (f == 0.0f)
        return point;
    return point * (1.0f - f) + m_position * f;
}

glm::vec2 Camera2D::parallaxToWorld(glm::vec2 point, Layer::Value layer) const
{
    const float f = Layer::parallaxFactor(layer);
    if (f == 0.0f)
        return point;
    return (point - m_position) / (1.0f - f) + m_position;
}

// The test is inclusive on all four edges and uses window pixels.
bool Camera2D::isInViewport(glm::vec2 point) const
{
    const float x = static_cast<float>(m_viewport.x);
    const float y = static_cast<float>(m_viewport.y);
    return x <= point.x && point.x <= x + static_cast<float>(m_viewport.z) && y <= point.y
        && point.y <= y + static_cast<float>(m_viewport.w);
}

// Rotation is ignored: only the unrotated half extent around the position is tested.
bool Camera2D::canSee(glm::vec2 point) const
{
    return std::fabs(point.x - m_position.x) <= m_halfExtent.x && std::fabs(point.y - m_position.y) <= m_halfExtent.y;
}

} // namespace VRN
