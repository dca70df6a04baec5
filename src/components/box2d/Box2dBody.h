#pragma once
// The physics body of a node: one Box2D body in the physics manager's world,
// carrying a pointer back to this component in its user data. The body is
// built once the node tree exists, from the record the component keeps until
// then (Box2D's body definition), at the node's world pose. A node has at
// most one.

#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <box2d/b2_body.h>

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace VRN {

class TickInterpolator;

class Box2dBody : public Component {
    VRN_COMPONENT(Box2dBody)
    static void staticInitialise();
public:
    struct Def : Component::Def {
        glm::vec2 position{0.0f, 0.0f};
        float angle = 0.0f;
        float gravityScale = 1.0f;
        glm::vec2 velocity{0.0f, 0.0f};
        float angularVelocity = 0.0f;
        float linearDamping = 0.0f;
        float angularDamping = 0.0f;
        bool awake = true;
        bool allowSleep = true;
        bool fixedRotation = false;
        bool bullet = false;
        // b2BodyType: 0 static, 1 kinematic, 2 dynamic.
        int32_t bodyType = 2;
        bool usePreSolveEvent = false;
        bool usePostSolveEvent = false;
    };

    void init(void* data, InitStage stage) override;
    void deInit() override;
    void setActive(bool active) override;
    // After the world step: the body's pose goes to the node or its
    // tick interpolator.
    void update(UpdateStage stage);

    // Null until the node tree is built (or while the world refused it).
    b2Body* body() const { return m_body; }
    // Takes an existing Box2D body; the one held before is left alone.
    void setBody(b2Body* body);
    // The world went away with the body.
    void forgetBody() { m_body = nullptr; }
    // Builds the body now if the tree is built far enough for it (a fixture
    // listed before the body on its node needs it first).
    void ensureBody()
    {
        if (!m_body)
            createBody();
    }

    // ---- Pose ----
    // Origin, keeping the angle; wakes the body.
    glm::vec2 position() const;
    void setPosition(const glm::vec2& position);
    // Keeps the position; does not wake the body.
    float angle() const;
    void setAngle(float angle);
    // Places the body at its node's world transform; with children the
    // bodies of the direct children follow, with parents the parent's body.
    void adaptToNodeTransformation(bool children, bool parents);
    // Copies the body's pose to the node at once; the interpolator jumps.
    void updateNodeTransformation();
    // The tick's hand-over without its test for unplaced static bodies.
    void updateTransform();
    // Moves the whole model rooted at this node to a world point; a body
    // whose node has a parent does nothing.
    void setModelPosition(const glm::vec2& position);
    // Angles of this body and of the bodies below into -pi to pi.
    void unWrap();

    // ---- Model ----
    void updateModelMass();
    float modelMass() const { return m_modelMass; }
    // Box2D's mass data of the own body, then the model mass of the tree's root.
    void resetMassData();
    void setModelBodyType(b2BodyType type);
    void buildHierarchy();
    void flattenHierarchy();
    // The node's fixtures collide with nothing while on; off restores their
    // configured mask and group.
    void setDontCollide(bool on);
    bool pointInside(const glm::vec2&) const { return false; }

    // ---- Forces: dynamic bodies only, which they wake. With scale, forces
    // and linear impulses are multiplied by the model mass, torques and
    // angular impulses by the body's inertia about its origin. ----
    void applyForceAtCenter(const glm::vec2& force, bool scale);
    void applyForceAtLocalPosition(const glm::vec2& force, const glm::vec2& localPoint, bool scale);
    void applyForce(const glm::vec2& force, const glm::vec2& worldPoint, bool scale);
    void applyImpulseAtCenter(const glm::vec2& impulse, bool scale);
    void applyImpulseAtLocalPosition(const glm::vec2& impulse, const glm::vec2& localPoint, bool scale);
    void applyTorque(float torque, bool scale);
    void applyAngularImpulse(float impulse, bool scale);

    // ---- Properties on the live body (on the record before it exists) ----
    float gravityScale() const;
    void setSavedGravityScale(float scale);
    glm::vec2 velocity() const;
    void setVelocity(const glm::vec2& velocity);
    float angularVelocity() const;
    void setAnglularVelocity(float velocity);
    float linearDamping() const;
    void setSavedLinearDamping(float damping);
    float angularDamping() const;
    void setSavedAngularDamping(float damping);
    bool awake() const;
    void setAwake(bool awake);
    bool allowSleep() const;
    void setAllowSleep(bool allow);
    bool fixedRotation() const;
    void setFixedRotation(bool fixed);
    bool bullet() const;
    void setBullet(bool bullet);
    int32_t bodyType() const;
    void setBodyType(int32_t type);
    float velocityLength() const;
    // The own body's mass, not the model's.
    float mass() const;
    bool isFalling() const;
    float savedGravityScale() const { return m_savedGravityScale; }
    float savedLinearDamping() const { return m_savedLinearDamping; }
    float savedAngularDamping() const { return m_savedAngularDamping; }

    // ---- Solve events, in the node's scope ----
    bool usePreSolveEvent() const { return static_cast<bool>(m_preSolve); }
    void setUsePreSolveEvent(bool on);
    bool usePostSolveEvent() const { return static_cast<bool>(m_postSolve); }
    void setUsePostSolveEvent(bool on);
    // Switched off (sending nothing) while the event is not used.
    const EventHandle& preSolveEvent() const { return m_preSolve; }
    const EventHandle& postSolveEvent() const { return m_postSolve; }

    bool placed() const { return m_placed; }
    // The node's interpolator found when the level loaded, if still there.
    TickInterpolator* interpolator() const;

    // Into the range -pi to pi.
    static float wrapAngle(float angle);

    // While it lives, the component whose values the body is given: a force,
    // impulse, velocity or pose refused for having no number is blamed on it
    // in the log line. Scopes nest; the body must outlive the scope.
    class Asking {
    public:
        Asking(Box2dBody* body, const Component* asker)
            : m_body(body)
            , m_kept(body ? body->m_asker : nullptr)
        {
            if (m_body)
                m_body->m_asker = asker;
        }
        ~Asking()
        {
            if (m_body)
                m_body->m_asker = m_kept;
        }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        Box2dBody* m_body;
        const Component* m_kept;
    };

private:
    void createBody();
    // Keeps the physics manager's count of solve-event senders true.
    void solveEventsChanged();
    // Runs now, or after the step while the world is locked (then only if
    // this component still holds the same body).
    template <class Work>
    void withUnlockedBody(Work work);
    void setTransform(const glm::vec2* position, const float* angle, bool wake);
    // A dynamic body without mass gets 1, as the model mass counts it.
    static void ensureMass(b2Body* body);
    template <class F>
    void forEachChildBody(F f) const;
    // "; <asker> asked for it" for a refusal's line, or nothing.
    const char* askerText(char* buffer, std::size_t size) const;
    // False (with one log line) for a force, torque or point without a number.
    bool acceptForce(const char* what, const glm::vec2& value, const glm::vec2& point);
    // Negative becomes 0, a value without a number keeps the last one.
    float checkedDamping(const char* name, float damping, float kept) const;
    // After the step: a body whose pose or velocity lost its number goes back
    // to its last good pose at rest; false while that must wait.
    bool keepFiniteState();
    // The hand-over of a body still asleep at the pose it last handed over,
    // which changes nothing but a node moved by hand; false when the full
    // hand-over must run.
    bool handOverAtRest();

    // What the tick's hand-over reads comes first, next to the base's state
    // and owner.
    b2Body* m_body = nullptr;
    // The last pose seen finite after a step.
    glm::vec2 m_goodPosition{0.0f, 0.0f};
    float m_goodAngle = 0.0f;
    // The pose the last hand-over gave (the angle wrapped), and whether the
    // body was asleep there with the node or interpolator holding just that.
    glm::vec2 m_handedPosition{0.0f, 0.0f};
    float m_handedAngle = 0.0f;
    PoolHandle m_interpolator = 0;
    bool m_resting = false;
    bool m_placed = false;
    // What the body is built from; the record's values until then.
    b2BodyDef m_def;
    EventHandle m_preSolve;
    EventHandle m_postSolve;
    float m_modelMass = 0.0f;
    // The values last given (kept when a later one has no number), from
    // Box2D's record until then.
    float m_savedLinearDamping = m_def.linearDamping;
    float m_savedAngularDamping = m_def.angularDamping;
    float m_savedGravityScale = m_def.gravityScale;
    const Component* m_asker = nullptr;
};

} // namespace VRN
