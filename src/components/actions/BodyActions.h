#pragma once
// Actions on a node's physics body: an acceleration ramp applied as a force
// once per update, and linear or angular damping moved to a target over a
// duration. The body component is held by handle: once it is gone the action
// does nothing.
#include "core/actions/ActionBase.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

class b2Body;

namespace VRN {
class Box2dBody;
}

namespace VRN::Actions {

class Box2dBodyAction : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    Box2dBodyAction(Box2dBody* body, float duration);

    void step(float t) override = 0;
    void start() override = 0;
    void reverse() override = 0;

    // The body component while it exists.
    Box2dBody* bodyComponent() const;
    // Its Box2D body, or null.
    b2Body* body() const;

private:
    PoolHandle m_body = 0;
};

// Accelerations in world units per second squared, times the body's model
// mass; only dynamic bodies move.
class ApplyAcceleration : public Box2dBodyAction {
public:
    static ActionClassInfo _info;
    ApplyAcceleration(Box2dBody* body, float duration, const glm::vec2& from, const glm::vec2& to);
    // The same acceleration for the whole duration.
    ApplyAcceleration(Box2dBody* body, float duration, const glm::vec2& acceleration);

    void update(float dt) override;
    void start() override;
    void step(float t) override;
    void reverse() override;
    // New values and back to the start, for an owner that keeps the action
    // (preserved) and hands it over again instead of making a new one. Once
    // done, a kept action pushes nothing more until it is rearmed.
    void rearm(float duration, const glm::vec2& from, const glm::vec2& to);

private:
    glm::vec2 m_from;
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f, 0.0f};
};

// Each update takes the damping the elapsed share of the remaining way to the
// target, from the value it finds: a change made meanwhile by others becomes
// the new start.
class ChangeDamping : public Box2dBodyAction {
public:
    static ActionClassInfo _info;
    ChangeDamping(Box2dBody* body, float duration, float target, bool angular);

    void start() override;
    void step(float t) override;
    void reverse() override;

    float target() const { return m_target; }

private:
    float read() const;
    void write(float damping) const;

    bool m_angular;
    float m_from = 0.0f;
    float m_target;
    float m_delta = 0.0f;
};

class ChangeLinearDamping : public ChangeDamping {
public:
    static ActionClassInfo _info;
    ChangeLinearDamping(Box2dBody* body, float duration, float target)
        : ChangeDamping(body, duration, target, false)
    {
    }
};

class ChangeAngularDamping : public ChangeDamping {
public:
    static ActionClassInfo _info;
    ChangeAngularDamping(Box2dBody* body, float duration, float target)
        : ChangeDamping(body, duration, target, true)
    {
    }
};

} // namespace VRN::Actions
