#pragma once
// Turns its node's body by torque until the held object's throw direction is
// reached, then lets go of it with the throw velocity. While throwing, the
// node's NodeAnimator is off so that it does not fight the torque; whenever
// the thrower is idle or switched off, the animator runs. The node needs a
// body, a Grabber holding what is thrown and a NodeAnimator.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class ShardThrower : public VRN::Component {
    VRN_COMPONENT(ShardThrower)
public:
    struct Settings {
        float throwAngle = 0.2f;
        float throwTorque = 100.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Cannot be switched on outside a throw; switching off starts the animator.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    // A velocity of length 0 has no direction and is refused.
    void startThrowing(glm::vec2 velocity);
    void onReleased(void*) {}

    bool throwing() const { return m_throwing; }
    float targetRotation() const { return m_targetRotation; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    glm::vec2 m_throwVelocity{0.0f, 0.0f};
    float m_targetRotation = 0.0f;
    bool m_throwing = false;
};

} // namespace VarnelGames
