#pragma once
// Smooths a physics-driven node between the 300 Hz simulation ticks: the body
// hands over its pose after every tick, and once per frame the node shows a
// pose blended between the last two by the fraction of a tick the engine's
// accumulator still holds.

#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

struct b2Vec2;

namespace VRN {

class TickInterpolator : public Component {
    VRN_COMPONENT(TickInterpolator)
public:
    struct Def : Component::Def {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    // The current pose becomes the previous one; the arguments the current.
    void setCurTickValues(const glm::vec2& position, float angle);
    void setCurTickValues(const b2Vec2& position, float angle);
    // Both poses become the given one: no blend from the old pose follows.
    void jumpTo(const glm::vec2& position, float angle);
    // Writes the pose blended by `factor` (0 the previous tick's, towards 1
    // the current one's) into the node; the angle takes the shorter way.
    void blend(float factor);

    glm::vec2 previousPosition() const { return m_previousPosition; }
    glm::vec2 currentPosition() const { return m_currentPosition; }
    float previousAngle() const { return m_previousAngle; }
    float currentAngle() const { return m_currentAngle; }

private:
    glm::vec2 m_previousPosition{0.0f, 0.0f};
    glm::vec2 m_currentPosition{0.0f, 0.0f};
    float m_previousAngle = 0.0f;
    float m_currentAngle = 0.0f;
};

} // namespace VRN
