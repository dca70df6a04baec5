/*
 * Stores the last two physics poses and, once per frame at update stage 64, writes their blend
 * into the node by the clock's tick alpha; jumpTo collapses both poses so a teleport shows no
 * sweep.
 */
#include "components/spatial/TickInterpolator.h"

#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/Node.h"

#include <box2d/b2_math.h>

#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(TickInterpolator, Component, UPDATE_64)

// No reflected settings.
void TickInterpolator::describe(ComponentRows<TickInterpolator>&) {}

void TickInterpolator::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Pooled objects are reused: nothing of an earlier life shows.
        m_previousPosition = glm::vec2(0.0f);
        m_previousAngle = 0.0f;
        m_currentPosition = glm::vec2(0.0f);
        m_currentAngle = 0.0f;
    }
}

void TickInterpolator::setCurTickValues(const glm::vec2& position, float angle)
{
    // The old current pose must be saved before it is overwritten, or both poses would hold the
    // new values.
    m_previousPosition = m_currentPosition;
    m_previousAngle = m_currentAngle;
    m_currentPosition = position;
    m_currentAngle = angle;
}

void TickInterpolator::setCurTickValues(const b2Vec2& position, float angle)
{
    setCurTickValues(glm::vec2(position.x, position.y), angle);
}

void TickInterpolator::jumpTo(const glm::vec2& position, float angle)
{
    m_previousPosition = m_currentPosition = position;
    m_previousAngle = m_currentAngle = angle;
}

void TickInterpolator::update(UpdateStage)
{
    blend(static_cast<float>(GameClock::get()->tickAlpha()));
}

void TickInterpolator::blend(float a)
{
    if (!owner)
        return;
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    owner->setPosition(m_previousPosition * (1.0f - a) + m_currentPosition * a);
    // The wrap takes the shorter arc: from 3.0 to -3.0 rad the raw difference is -6.0, which
    // becomes about 0.28, so the node turns forward across pi rather than back through zero.
    float d = std::fmod(m_currentAngle - m_previousAngle, twoPi);
    if (d > pi)
        d -= twoPi;
    else if (d < -pi)
        d += twoPi;
    owner->setRotation(m_previousAngle + d * a);
}

} // namespace VRN
