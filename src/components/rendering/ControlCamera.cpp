/*
 * Lends the level's default camera to a node while a trigger on that node is occupied. At level
 * load it finds the camera, records the camera's zoom range and connects onEnter and onLeave to
 * the trigger's enter and leave events, then waits inactive. takeControl applies the focus, zoom
 * range and fixed offset and marks the component active. submitControl undoes each of those it
 * applied and marks it inactive again. While focusing, update compares the camera's position with
 * its target each frame and emits the focus event once on arrival.
 */
#include "components/rendering/ControlCamera.h"

#include "components/NodeEvents.h"
#include "components/rendering/CameraEvents.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "componentsystem/ComponentRows.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"
#include "components/logic/TriggerEvents.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(ControlCamera, Component, UPDATE_512)

namespace {

// (0, 0) is the "leave alone" value of zoomRange and fixedOffset; any other vector counts as set,
// even one with a single zero component.
bool isSet(const glm::vec2& v)
{
    return v.x != 0.0f || v.y != 0.0f;
}

} // namespace

void ControlCamera::describe(ComponentRows<ControlCamera>& rows)
{
    // Binds each Settings field to its property name so that level data fills m_settings.
    rows.settings<&ControlCamera::m_settings>()
        .bind<&Settings::zoomRange>(PropertyType::V2f, "zoomRange")
        .bind<&Settings::fixedOffset>(PropertyType::V2f, "fixedOffset")
        .bind<&Settings::offsetFactor>(PropertyType::f32, "offsetFactor")
        .bind<&Settings::focus>(PropertyType::boolType, "focus")
        .bind<&Settings::focusFactor>(PropertyType::f32, "focusFactor")
        .bind<&Settings::focusReachedDistance>(PropertyType::f32, "focusReachedDistance")
        .bind<&Settings::useSpecificFixture>(PropertyType::objectName, "useSpecificFixture");
}

void ControlCamera::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Allocation only resets state. The speed-zoom handles are resolved now, while the focus event
    // is cleared here and resolved at level load under the owner's path.
    if (stage == INIT_ALLOCATED) {
        resetProperties(_info);
        m_camera = nullptr;
        m_focusReached = false;
        m_connected = false;
        m_zoomBeforeFocus = 0.0f;
        EventManager* events = Singleton<EventManager>::instance();
        m_cameraFocussed.reset();
        m_disableSpeedZoom = events->resolveEvent(CameraEvents::disableSpeedZoom);
        m_enableSpeedZoom = events->resolveEvent(CameraEvents::enableSpeedZoom);
        return;
    }
    if (stage != INIT_LEVEL_LOADED)
        return;

    // Without a camera the component is never connected, so no trigger can hand it control.
    m_camera = Singleton<RenderManager>::instance()->defaultCam();
    if (!m_camera) {
        // A level with no camera besides the directors camera: nothing to control.
        VRN_COMPONENT_LOG(Warning, "no default camera; the component stays inert");
        setActive(false);
        return;
    }
    // The component connects first and then goes inactive: control starts given back, and only
    // onEnter makes it active. m_cameraZoomRange keeps the camera's own range for submitControl to
    // restore.
    setEnabled(true);
    m_cameraFocussed = Singleton<EventManager>::instance()->resolveEvent(NodeEvents::ownerPath(*this), CameraEvents::cameraFocussed);
    m_cameraZoomRange = m_camera->zoomRange();
    setActive(false);
}

void ControlCamera::deInit()
{
    // Removed while its level runs: give the camera back, but only while it
    // still exists (at level unload the cameras go before the nodes).
    if (active() && m_camera && Singleton<RenderManager>::instance()->defaultCam() == m_camera)
        submitControl();
    if (m_connected || active())
        setEnabled(false);
    m_camera = nullptr;
    Component::deInit();
}

void ControlCamera::setActive(bool on)
{
    Component::setActive(on);
}

void ControlCamera::setEnabled(bool on)
{
    EventManager* events = Singleton<EventManager>::instance();
    if (!on) {
        // Leaves every event without creating the ones already cleared.
        events->disconnectReceiver(this);
        m_connected = false;
        return;
    }
    std::string scope = NodeEvents::ownerPath(*this);
    // A specific fixture narrows the scope to "<owner path>.<fixture>". An event missing in that
    // scope is simply not connected.
    if (m_settings.useSpecificFixture) {
        scope += '.';
        scope += m_settings.useSpecificFixture;
    }
    if (EventSignal* enter = events->getEvent(scope.c_str(), TriggerEvents::enter))
        enter->connectMethod<ControlCamera, &ControlCamera::onEnter>(this);
    if (EventSignal* leave = events->getEvent(scope.c_str(), TriggerEvents::leave))
        leave->connectMethod<ControlCamera, &ControlCamera::onLeave>(this);
    m_connected = true;
}

void ControlCamera::onEnter(void*)
{
    takeControl();
}

void ControlCamera::onLeave(void*)
{
    submitControl();
}

bool ControlCamera::focusZoom(float* zoom) const
{
    // The camera's longer axis decides which box side is used. A 20 x 10 camera, a box 5 wide and
    // focusFactor 1 give zoom 20 / 5 = 4. A zero extent makes z infinite or not a number, which
    // the check after the division rejects, leaving *zoom untouched.
    const glm::vec2& size = m_camera->size();
    const Node::Box& box = owner->boundingBox();
    const float extent = size.x > size.y ? box.width() : box.height();
    const float z = (size.x > size.y ? size.x : size.y) / extent * m_settings.focusFactor;
    if (!(extent > 0.0f) || !std::isfinite(z) || !(z > 0.0f))
        return false;
    *zoom = z;
    return true;
}

void ControlCamera::takeControl()
{
    if (active() || !m_camera || !owner)
        return;

    // The zoom is computed before anything changes, so a failure leaves the camera and the
    // component as they were.
    float zoom = 0.0f;
    const bool zoomToFocus = m_settings.focus && m_settings.focusFactor > 0.0f;
    if (zoomToFocus && !focusZoom(&zoom)) {
        VRN_COMPONENT_LOG(Warning, "the node's box has no extent to focus on; control not taken");
        return;
    }

    setActive(true);
    // Focus alone only tracks the node and pauses speed zoom. With a positive focusFactor it also
    // zooms, remembering the camera's target zoom to give back later.
    if (m_settings.focus) {
        m_focusReached = false;
        Singleton<EventManager>::instance()->emitEvent(m_disableSpeedZoom, this);
        m_camera->setTrackNodeHandle(owner->handle);
        m_zoomBeforeFocus = 0.0f;
        if (zoomToFocus) {
            m_zoomBeforeFocus = m_camera->targetZoom();
            m_camera->setZoom(zoom, false);
        }
    }
    if (isSet(m_settings.zoomRange))
        m_camera->setZoomRange(m_settings.zoomRange);
    if (isSet(m_settings.fixedOffset)) {
        // A smooth camera is given a target offset to move toward; otherwise the offset is set at
        // once. In both cases velocity-based look-ahead is switched off.
        if (m_camera->smooth())
            m_camera->setTargetOffset(m_settings.fixedOffset);
        else
            m_camera->setOffset(m_settings.fixedOffset);
        m_camera->setFollowVelocity(false);
    }
}

void ControlCamera::submitControl()
{
    // Only the changes that the current settings call for are reversed, so settings changed while
    // in control change what is undone.
    if (!active() || !m_camera)
        return;
    setActive(false);
    if (isSet(m_settings.zoomRange))
        m_camera->setZoomRange(m_cameraZoomRange);
    if (isSet(m_settings.fixedOffset))
        m_camera->setFollowVelocity(true);
    if (m_settings.focus) {
        Singleton<EventManager>::instance()->emitEvent(m_enableSpeedZoom, this);
        m_camera->setTrackNode(m_camera->savedTrackNodeName());
        // The focus zoom goes with the control: nothing else need drive the
        // camera's zoom (a level without speed zoom would stay close).
        if (m_zoomBeforeFocus > 0.0f)
            m_camera->setZoom(m_zoomBeforeFocus, false);
        m_zoomBeforeFocus = 0.0f;
    }
}

void ControlCamera::update(UpdateStage)
{
    if (!m_camera || m_camera->useOldBehavior() || !m_settings.focus || m_focusReached)
        return;
    // Arrival means the gap between target and current position is below focusReachedDistance.
    // m_focusReached keeps this to one emission until the next takeControl clears it.
    if (m_settings.focusReachedDistance > glm::distance(m_camera->targetPosition(), m_camera->position())) {
        m_focusReached = true;
        Singleton<EventManager>::instance()->emitEvent(m_cameraFocussed, nullptr);
    }
}

} // namespace VRN
