#pragma once
// Watches whether its node is in view of one named camera or of any active
// camera, once per frame after the cameras have moved, and sends the node
// events "onScreenEntered" and "onScreenLeft" (names configurable), each after
// a delay of its own, at most once per change of view.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventManager.h"

#include <glm/vec2.hpp>

namespace VRN {

class Camera2D;

class CameraTriggered : public Component {
    VRN_COMPONENT(CameraTriggered)
public:
    struct Settings {
        Settings();
        const char* useCamera = nullptr;
        float cameraFactor = 1.0f;
        bool checkBoundingBox = false;
        const char* onScreenEvent = nullptr; // "onScreenEntered"
        const char* offScreenEvent = nullptr; // "onScreenLeft"
        glm::vec2 eventDelayTimes{0.0f, 0.0f};
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Deactivating an active component sends its on-screen event.
    void setActive(bool active) override;
    void update(UpdateStage stage);

    // A name no camera has (now) means any active camera.
    void setUseCamera(const char* name);
    const char* useCamera() const { return m_settings.useCamera; }
    // A new name removes the old node event with its listeners; none sends
    // nothing.
    void setOnScreenEvent(const char* name);
    const char* onScreenEvent() const { return m_settings.onScreenEvent; }
    void setOffScreenEvent(const char* name);
    const char* offScreenEvent() const { return m_settings.offScreenEvent; }
    bool insideCamera() const { return m_inside; }
    // True again: a node still out of view is reported after the delay.
    void setInsideCamera(bool inside) { m_inside = inside; }

    // With the factor, the camera's view scaled by "cameraFactor".
    bool isOnScreen(bool useFactor) const;
    void emitEvent(const EventHandle& event);

    Camera2D* watchedCamera() const { return m_camera; }
    // The events' signals now (null for none).
    EventSignal* onScreenSignal() const;
    EventSignal* offScreenSignal() const;

    const Settings& settings() const { return m_settings; }

private:
    // Unregisters the event held (by the full name it was registered under)
    // and registers "<node path>.<name>".
    void replaceEvent(EventHandle& event, const char*& registered, const char* name);

    Settings m_settings;
    // Full names the events were registered under.
    const char* m_onScreenRegistered = nullptr;
    const char* m_offScreenRegistered = nullptr;
    // Handles: a rename elsewhere may unregister the events meanwhile.
    EventHandle m_onScreen;
    EventHandle m_offScreen;
    Camera2D* m_camera = nullptr;
    bool m_inside = false;
    float m_onScreenDue = 0.0f;
    float m_offScreenDue = 0.0f;
    bool m_onScreenSent = false;
    bool m_offScreenSent = false;
};

} // namespace VRN
