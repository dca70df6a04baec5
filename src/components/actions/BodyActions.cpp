/*
 * Drives a node's Box2D body from timed actions. The base stores the body component's pool handle
 * and resolves it on each use. A handle of 0, a missing component or one in the FREE state counts
 * as no body, so reads and writes do nothing once the body is gone. ApplyAcceleration overrides
 * update to push one force per update and to stay inert once done. ChangeDamping interpolates
 * toward its target from the damping it reads at start.
 */
#include "components/actions/BodyActions.h"

#include "components/box2d/Box2dBody.h"

#include <box2d/b2_body.h>

#include <algorithm>

namespace VRN::Actions {

VRN_REGISTER_ACTION(Box2dBodyAction)
VRN_REGISTER_ACTION(ApplyAcceleration)
VRN_REGISTER_ACTION(ChangeDamping)
VRN_REGISTER_ACTION(ChangeLinearDamping)
VRN_REGISTER_ACTION(ChangeAngularDamping)

Box2dBodyAction::Box2dBodyAction(Box2dBody* body, float duration)
    : FiniteTimeAction(duration)
    , m_body(body ? body->handle : 0)
{
}

Box2dBody* Box2dBodyAction::bodyComponent() const
{
    Box2dBody* component = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    return component && component->state != Component::FREE ? component : nullptr;
}

b2Body* Box2dBodyAction::body() const
{
    Box2dBody* component = bodyComponent();
    return component ? component->body() : nullptr;
}

// ---- ApplyAcceleration --------------------------------------------------------------

ApplyAcceleration::ApplyAcceleration(Box2dBody* body, float duration, const glm::vec2& from, const glm::vec2& to)
    : Box2dBodyAction(body, duration)
    , m_from(from)
    , m_to(to)
{
}

ApplyAcceleration::ApplyAcceleration(Box2dBody* body, float duration, const glm::vec2& acceleration)
    : ApplyAcceleration(body, duration, acceleration, acceleration)
{
}

void ApplyAcceleration::update(float dt)
{
    // Done (or halted) and kept by its owner: it has pushed its last.
    if (finished && !needsStart)
        return;
    if (needsStart) {
        m_elapsed = 0.0f;
        start();
    }
    m_elapsed += dt;
    // A zero or negative dt applies no force for that update.
    if (dt > 0.0f) {
        // A zero duration gives t = 1 without dividing. With a duration of 2 and 0.5 s elapsed, t
        // is 0.25.
        const float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
        step(std::clamp(t, 0.0f, 1.0f));
    }
    // The test is strictly greater. With duration 1 and dt 0.5, force is pushed at 0.5, at 1.0 and
    // once more at 1.5 (t clamped to 1) before the action finishes.
    if (m_elapsed > m_duration)
        finished = true;
}

void ApplyAcceleration::start()
{
    // The flags are set directly rather than through FiniteTimeAction::start, and update's own
    // checks read them.
    needsStart = false;
    finished = false;
    m_delta = m_to - m_from;
}

void ApplyAcceleration::step(float t)
{
    FiniteTimeAction::step(t);
    Box2dBody* component = bodyComponent();
    if (!component || !component->body() || component->body()->GetType() != b2_dynamicBody)
        return;
    // Times the model mass; ApplyForceToCenter wakes the body.
    component->applyForceAtCenter(m_from + t * m_delta, true);
}

void ApplyAcceleration::rearm(float duration, const glm::vec2& from, const glm::vec2& to)
{
    // reversed is cleared so that a kept action that was reversed starts forward again.
    reset();
    m_duration = duration;
    m_elapsed = 0.0f;
    m_from = from;
    m_to = to;
    reversed = false;
}

void ApplyAcceleration::reverse()
{
    ActionBase::reverse();
    const glm::vec2 from = m_from;
    // The values are negated and swapped: from (1, 0) to (3, 0) becomes from (−3, 0) to (−1, 0).
    // The delta follows at the next start.
    m_from = -m_to;
    m_to = -from;
}

// ---- ChangeDamping ------------------------------------------------------------------

ChangeDamping::ChangeDamping(Box2dBody* body, float duration, float target, bool angular)
    : Box2dBodyAction(body, duration)
    , m_angular(angular)
    , m_target(target)
{
}

float ChangeDamping::read() const
{
    const b2Body* b = body();
    // With no body, the read gives 0.
    return b ? (m_angular ? b->GetAngularDamping() : b->GetLinearDamping()) : 0.0f;
}

void ChangeDamping::write(float damping) const
{
    b2Body* b = body();
    if (!b)
        return;
    if (m_angular)
        b->SetAngularDamping(damping);
    else
        b->SetLinearDamping(damping);
}

void ChangeDamping::start()
{
    // The start flag and the elapsed time stay: the next update starts again
    // from the damping it then finds.
    m_from = read();
    m_delta = m_target - m_from;
}

void ChangeDamping::step(float t)
{
    FiniteTimeAction::step(t);
    if (body())
        write(m_from + t * m_delta);
}

void ChangeDamping::reverse()
{
    ActionBase::reverse();
    const float oldTarget = m_target;
    m_target = -m_from;
    m_from = -oldTarget;
}

} // namespace VRN::Actions
