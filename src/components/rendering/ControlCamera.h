#pragma once
// Takes the default camera over while something is inside a trigger on the
// component's node: on the trigger's "onEnter" it may focus the camera on the
// node with a zoom that frames it, change the camera's zoom range or fix its
// look-ahead; on "onLeave" it gives the camera back. While focusing it pauses
// the level's speed zoom and announces "<node path>.cameraFocussed" once the
// camera has arrived; giving the camera back restores the zoom it had and
// its configured node to follow.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec2.hpp>

namespace VRN {

class Camera2D;

class ControlCamera : public Component {
    VRN_COMPONENT(ControlCamera)
public:
    struct Settings {
        // (0, 0): leave the camera's range alone.
        glm::vec2 zoomRange{0.0f, 0.0f};
        // In units of the camera's half extent; (0, 0): leave the look-ahead alone.
        glm::vec2 fixedOffset{0.0f, 0.0f};
        // Carried with the definition; nothing reads it.
        float offsetFactor = 0.62f;
        bool focus = false;
        // 0 or less: follow the node without changing the zoom.
        float focusFactor = 1.0f;
        // World units below which the camera counts as arrived.
        float focusReachedDistance = 1.0f;
        // Trigger whose events to use; null: the node's own.
        const char* useSpecificFixture = nullptr;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Gives the camera back when in control and leaves the trigger's events.
    void deInit() override;
    void setActive(bool active) override;
    // Stage 512, only while in control: announces the arrival once.
    void update(UpdateStage stage);

    // Connects to (or disconnects from) the trigger's enter and leave events.
    void setEnabled(bool on);
    void onEnter(void* data);
    void onLeave(void* data);
    // Ignored while in control.
    void takeControl();
    // Ignored while waiting.
    void submitControl();

    Camera2D* camera() const { return m_camera; }
    bool inControl() const { return active(); }
    bool focusReached() const { return m_focusReached; }
    // "<node path>.cameraFocussed"; null before the level is loaded.
    const char* cameraFocussedEvent() const { return m_cameraFocussed ? m_cameraFocussed.name() : nullptr; }
    const glm::vec2& cameraZoomRange() const { return m_cameraZoomRange; }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    // The focus zoom for the node's box; false when the box has no extent
    // along the axis that decides it.
    bool focusZoom(float* zoom) const;

    bool m_focusReached = false;
    bool m_connected = false;
    // Resolved once: the focus check sends every frame until it arrives.
    EventHandle m_cameraFocussed;
    EventHandle m_disableSpeedZoom;
    EventHandle m_enableSpeedZoom;
    glm::vec2 m_cameraZoomRange{0.0f, 0.0f};
    // The camera's zoom when a focus zoom was set; 0: none to give back.
    float m_zoomBeforeFocus = 0.0f;
    // The render manager's default camera, owned by it for the level.
    Camera2D* m_camera = nullptr;
};

} // namespace VRN
