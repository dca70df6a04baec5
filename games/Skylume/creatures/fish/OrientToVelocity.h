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
    struct Def : VRN::Component::Def {
        float postureFactor = 500.0f;
        float speedThreshold = 0.0f;
        bool autoFlip = false;
        float flipThreshold = 0.0f;
        bool limitAngle = false;
    };

    static constexpr glm::vec2 FORWARD_VECTOR{1.0f, 0.0f};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage stage);

    // Current copies (the update reads them); the setters write the current
    // and the saved copy, others change the current one for a while.
    bool autoFlip() const { return m_autoFlip; }
    float flipThreshold() const { return m_flipThreshold; }
    void setSavedAutoFlip(bool value) { m_autoFlip = m_savedAutoFlip = value; }
    void setSavedFlipThreshold(float value) { m_flipThreshold = m_savedFlipThreshold = value; }
    bool isFlipped() const { return m_flipped; }

    // Signed angle (radians, counter-clockwise positive) from `from` to the
    // unit vector `to`, wrapped to [-pi, pi].
    static float signedAngle(glm::vec2 from, glm::vec2 to);
    // Angles below a right angle halved, beyond it a right angle plus half.
    static float limitedAngle(float radians);

    float m_postureFactor = 500.0f;
    float m_speedThreshold = 0.0f;
    bool m_autoFlip = false;
    bool m_savedAutoFlip = false;
    float m_flipThreshold = 0.0f;
    float m_savedFlipThreshold = 0.0f;
    bool m_limitAngle = false;
    bool m_flipped = false;

private:
    VRN::PoolHandle m_body = 0;
    bool m_hasBody = false;
};

} // namespace VarnelGames
