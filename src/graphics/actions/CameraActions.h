#pragma once
// Tweens of one quantity of a 2-D camera: the point it moves towards, its
// zoom, its view size, its offset from the followed node, its track force
// and its shake strength. The cameras belong to the render manager for the
// whole level; the game kills its actions when it leaves a level.
//
// A negative start value stands for the camera's own value, read when the
// action starts; for points only x is tested, so any start point with a
// negative x is replaced as well.
#include "core/actions/ActionBase.h"

#include <glm/vec2.hpp>

namespace VRN {
class Camera2D;
}

namespace VRN::Actions {

class CameraAction : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    CameraAction(Camera2D* camera, float duration);

protected:
    Camera2D* m_camera; // not owned
};

// Both values of the camera's track force follow the tween.
class CameraTrackforce : public CameraAction {
public:
    static ActionClassInfo _info;
    CameraTrackforce(Camera2D* camera, float duration, float to);
    CameraTrackforce(Camera2D* camera, float duration, float from, float to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    float m_from;
    float m_to;
    float m_delta = 0.0f;
};

// With jump the camera itself is put on each point; without, each point
// becomes the target the camera tracks towards.
class MoveCameraTo : public CameraAction {
public:
    static ActionClassInfo _info;
    MoveCameraTo(Camera2D* camera, float duration, const glm::vec2& to, bool jump);
    MoveCameraTo(Camera2D* camera, float duration, const glm::vec2& from, const glm::vec2& to, bool jump);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from;
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f};
    bool m_jump;
};

class ZoomCameraTo : public CameraAction {
public:
    static ActionClassInfo _info;
    ZoomCameraTo(Camera2D* camera, float duration, float to, bool immediate);
    ZoomCameraTo(Camera2D* camera, float duration, float from, float to, bool immediate);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    float m_from;
    float m_to;
    float m_delta = 0.0f;
    bool m_immediate;
};

// The view size; the one-target form starts from the size at construction.
class FrameZoomCameraTo : public CameraAction {
public:
    static ActionClassInfo _info;
    FrameZoomCameraTo(Camera2D* camera, float duration, const glm::vec2& to);
    FrameZoomCameraTo(Camera2D* camera, float duration, const glm::vec2& from, const glm::vec2& to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from;
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f};
};

// The offset of the view from the followed node (in view sizes), or its
// target when the camera zooms smoothly.
class MoveCameraOffsetTo : public CameraAction {
public:
    static ActionClassInfo _info;
    MoveCameraOffsetTo(Camera2D* camera, float duration, const glm::vec2& to);
    MoveCameraOffsetTo(Camera2D* camera, float duration, const glm::vec2& from, const glm::vec2& to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from;
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f};
};

// The one-target form starts from the strength at construction.
class ShakeCamera : public CameraAction {
public:
    static ActionClassInfo _info;
    ShakeCamera(Camera2D* camera, float duration, float from, float to);
    ShakeCamera(Camera2D* camera, float duration, float to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    float m_from;
    float m_to;
    float m_delta = 0.0f;
};

} // namespace VRN::Actions
