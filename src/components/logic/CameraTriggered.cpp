/*
 * Turns changes in whether the owner node is in view into delayed, one-shot node events. update()
 * samples isOnScreen(true) each frame. An entry or exit stamps a due time from eventDelayTimes (x
 * for entering, y for leaving) and clears that direction's sent flag. The event then fires on the
 * first update at or after that time. Event handles are resolved under the owner's scope, and the
 * full registered name is kept so it can be unregistered later.
 */
#include "components/logic/CameraTriggered.h"

#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "componentsystem/ComponentRows.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"

#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(CameraTriggered, Component, UPDATE_128)

namespace {

EventManager* cameraTriggerEvents() { return Singleton<EventManager>::instance(); }

// Gives the scope that events are registered under: the owner's path name, its id text when it has
// no path, or an empty string when there is no owner.
const char* cameraTriggerScope(const Component& component)
{
    if (!component.owner)
        return "";
    const char* path = component.owner->pathName();
    return path ? path : component.owner->idText();
}

} // namespace

CameraTriggered::Settings::Settings()
    : onScreenEvent(FixedSymbolize("onScreenEntered"))
    , offScreenEvent(FixedSymbolize("onScreenLeft"))
{
}

void CameraTriggered::describe(ComponentRows<CameraTriggered>& rows)
{
    using C = CameraTriggered;
    // useCamera goes through setUseCamera, so the camera pointer is looked up whenever the name is
    // set. The settings rows below write their fields directly, with no setter.
    rows.bind<&Def::useCamera, &C::useCamera, &C::setUseCamera>(PropertyType::symbol, "useCamera");
    rows.settings<&C::m_settings>()
        .bind<&Settings::cameraFactor>(PropertyType::f32, "cameraFactor")
        .bind<&Settings::checkBoundingBox>(PropertyType::boolType, "checkBoundingBox");
    rows.bind<&Def::onScreenEvent, &C::onScreenEvent, &C::setOnScreenEvent>(PropertyType::symbol, "onScreenEvent")
        .bind<&Def::offScreenEvent, &C::offScreenEvent, &C::setOffScreenEvent>(PropertyType::symbol,
                                                                                 "offScreenEvent");
    rows.settings<&C::m_settings>().bind<&Settings::eventDelayTimes>(PropertyType::V2f, "eventDelayTimes");
    rows.objectTable().readOnly<&C::insideCamera>(PropertyType::boolType, "insideCamera", "");
}

void CameraTriggered::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_inside = false;
        m_onScreenDue = m_offScreenDue = 0.0f;
        m_onScreenSent = m_offScreenSent = false;
        m_onScreen.reset();
        m_offScreen.reset();
        m_onScreenRegistered = m_offScreenRegistered = nullptr;
        m_settings.onScreenEvent = m_settings.offScreenEvent = nullptr;
        m_settings.useCamera = nullptr;
        m_camera = nullptr;
        return;
    }
    if (stage != INIT_TREE_BUILT)
        return;
    // A child node's path is complete only once the tree is built: events
    // registered under an earlier path are taken again under the final one
    // (without removing anything registered under the final name).
    const std::string path = cameraTriggerScope(*this);
    const char* onScreen = m_settings.onScreenEvent;
    // m_onScreenRegistered holds the result of scopedName, and this test compares pointers. The
    // event is resolved again only when the scoped name now differs from the one recorded.
    if (onScreen && m_onScreenRegistered != EventManager::scopedName(path.c_str(), onScreen)) {
        m_onScreen = cameraTriggerEvents()->resolveEvent(path.c_str(), onScreen);
        m_onScreenRegistered = EventManager::scopedName(path.c_str(), onScreen);
    }
    const char* offScreen = m_settings.offScreenEvent;
    if (offScreen && m_offScreenRegistered != EventManager::scopedName(path.c_str(), offScreen)) {
        m_offScreen = cameraTriggerEvents()->resolveEvent(path.c_str(), offScreen);
        m_offScreenRegistered = EventManager::scopedName(path.c_str(), offScreen);
    }
}

void CameraTriggered::setActive(bool active)
{
    // Only a change from active to inactive emits. The emit happens before the base call, while
    // the component still reports itself as active.
    if (Component::active() && !active)
        emitEvent(m_onScreen);
    Component::setActive(active);
}

void CameraTriggered::setUseCamera(const char* name)
{
    // Empty and null both become null, which means any camera. If getCamera finds nothing,
    // m_camera stays null and isOnScreen falls back to any camera.
    m_settings.useCamera = name && *name ? name : nullptr;
    m_camera = m_settings.useCamera ? Singleton<RenderManager>::instance()->getCamera(m_settings.useCamera) : nullptr;
}

void CameraTriggered::replaceEvent(EventHandle& event, const char*& registered, const char* name)
{
    // Unregisters only when both a handle and its registered name exist. Handle and name are
    // cleared either way, and a null or empty name leaves the event unset.
    if (event && registered)
        cameraTriggerEvents()->unregisterEvent(registered);
    event.reset();
    registered = nullptr;
    if (!name || !*name)
        return;
    event = cameraTriggerEvents()->resolveEvent(cameraTriggerScope(*this), name);
    registered = EventManager::scopedName(cameraTriggerScope(*this), name);
}

void CameraTriggered::setOnScreenEvent(const char* name)
{
    m_settings.onScreenEvent = name && *name ? name : nullptr;
    replaceEvent(m_onScreen, m_onScreenRegistered, m_settings.onScreenEvent);
}

void CameraTriggered::setOffScreenEvent(const char* name)
{
    m_settings.offScreenEvent = name && *name ? name : nullptr;
    replaceEvent(m_offScreen, m_offScreenRegistered, m_settings.offScreenEvent);
}

bool CameraTriggered::isOnScreen(bool useFactor) const
{
    if (!owner)
        return false;
    const float factor = useFactor ? m_settings.cameraFactor : 1.0f;
    if (m_camera)
        return owner->isInCamera(m_camera, factor, m_settings.checkBoundingBox);
    return owner->isInAnyCamera(factor, m_settings.checkBoundingBox);
}

void CameraTriggered::emitEvent(const EventHandle& event)
{
    cameraTriggerEvents()->emitEvent(event, this);
}

EventSignal* CameraTriggered::onScreenSignal() const { return cameraTriggerEvents()->getEvent(m_onScreen); }

EventSignal* CameraTriggered::offScreenSignal() const { return cameraTriggerEvents()->getEvent(m_offScreen); }

void CameraTriggered::update(UpdateStage)
{
    const float now = GameClock::get()->currentTime();
    const bool inView = isOnScreen(true);
    // Example with eventDelayTimes (0.5, 2): entering at time 10 sets m_onScreenDue to 10.5.
    // Leaving at 10.3, before that event was sent, sets m_offScreenDue to 12.3. Only the
    // off-screen event goes out, at the first update at or after 12.3.
    if (!m_inside && inView) {
        m_inside = true;
        m_onScreenDue = now + m_settings.eventDelayTimes.x;
        m_onScreenSent = false;
    } else if (m_inside && !inView) {
        m_inside = false;
        m_offScreenDue = now + m_settings.eventDelayTimes.y;
        m_offScreenSent = false;
    }
    // The sent flags let each event fire once per change of view. A node already out of view at
    // its first update sends the off-screen event at once, because m_offScreenDue starts at 0 and
    // m_offScreenSent starts false.
    if (m_inside) {
        if (!m_onScreenSent && now >= m_onScreenDue) {
            m_onScreenSent = true;
            emitEvent(m_onScreen);
        }
    } else if (!m_offScreenSent && now >= m_offScreenDue) {
        m_offScreenSent = true;
        emitEvent(m_offScreen);
    }
}

} // namespace VRN
