#pragma once
// Turns a physics-driven creature to point where it moves: mirrors the node
// when it swims backwards (with hysteresis) and pulls the body toward the
// angle of its motion with a damped spring torque scaled by its inertia.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class OrientToVelocity : public VRN::Component {
    VRN_COMPONENT(OrientToVelocity)
public:
    struct Settings {
        float postureFactor = 500.0f;
        float speedThreshold = 0.0f;
        bool autoFlip = false;
        float flipThreshold = 0.0f;
        bool limitAngle = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    static constexpr glm::vec2 FORWARD_VECTOR{1.0f, 0.0f};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage stage);

    // Current copies (the update reads them); the setters write the current
    // and the saved copy, others change the current one for a while.
    bool autoFlip() const { return m_autoFlip; }
    float flipThreshold() const { return m_flipThreshold; }
    void setSavedAutoFlip(bool value) { m_autoFlip = m_settings.autoFlip = value; }
    void setSavedFlipThreshold(float value) { m_flipThreshold = m_settings.flipThreshold = value; }
    // The current threshold alone; settings().flipThreshold restores it.
    void setFlipThreshold(float value) { m_flipThreshold = value; }
    bool isFlipped() const { return m_flipped; }
    // Mirrors the creature until the next flip decides anew.
    void setFlipped(bool flipped) { m_flipped = flipped; }
    const Settings& settings() const { return m_settings; }

    // Signed angle (radians, counter-clockwise positive) from `from` to the
    // unit vector `to`, wrapped to [-pi, pi].
    static float signedAngle(glm::vec2 from, glm::vec2 to);
    // Angles below a right angle halved, beyond it a right angle plus half.
    static float limitedAngle(float radians);

private:
    Settings m_settings;
    // Current copies of the saved settings.
    bool m_autoFlip = m_settings.autoFlip;
    float m_flipThreshold = m_settings.flipThreshold;
    bool m_flipped = false;
    VRN::PoolHandle m_body = 0;
    bool m_hasBody = false;
};

} // namespace VarnelGames
