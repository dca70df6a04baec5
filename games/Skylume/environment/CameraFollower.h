#pragma once
// Keeps its node on the default camera: every frame, after the cameras have
// moved, the node goes to the camera's centre plus "offset", so whatever
// hangs on it (rain, a sky) travels with the view. The node is expected at
// the top level of the tree.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

namespace VRN {
class Camera2D;
}

namespace VarnelGames {

class CameraFollower : public VRN::Component {
    VRN_COMPONENT(CameraFollower)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        glm::vec2 offset{0.0f, 10.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage stage);

    // The position last given to the node (the camera's alone before the
    // first update).
    glm::vec2 getCameraPosition() const { return m_cameraPosition; }
    glm::vec2 getCurrentPosition() const;
    const VRN::Camera2D* camera() const { return m_camera; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    // The level's default camera, taken once when the level is loaded.
    VRN::Camera2D* m_camera = nullptr;
    glm::vec2 m_cameraPosition{0.0f, 0.0f};
};

} // namespace VarnelGames
