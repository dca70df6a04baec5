#pragma once
// The base of the physics joints: one Box2D joint between the bodies of two
// body components, made from a definition record of its kind that the
// component keeps whether or not the joint exists, so that a destroyed joint
// comes back with the same settings. By default body A is the parent node's
// body and body B the own node's. The live joint's user data is this
// component.

#include "componentsystem/ComponentRegistration.h"

#include <box2d/b2_joint.h>

#include <glm/vec2.hpp>

namespace VRN {

class Box2dBody;

class Box2dJoint : public Component {
    VRN_COMPONENT(Box2dJoint)
public:
    struct Settings {
        // The anchors given are world points, taken into the body's frame.
        bool useGlobalAnchorA = false;
        bool useGlobalAnchorB = false;
        const char* bodyA = nullptr;
        const char* bodyB = nullptr;
        bool autoCreate = false;
    };
    // The anchors and collideConnected live in the kind's Box2D record.
    struct Def : Component::Def, Settings {
        glm::vec2 anchorA{0.0f, 0.0f};
        glm::vec2 anchorB{0.0f, 0.0f};
        bool collideConnected = false;
    };

    // Stage 2 takes the own body as body B when none is named; stage 3
    // resolves the names (body A defaults to the parent's body) and, with
    // autoCreate, creates the joint.
    void init(void* data, InitStage stage) override;
    void deInit() override;

    b2Joint* joint() const { return m_joint; }
    void setJoint(b2Joint* joint) { m_joint = joint; }
    // The kind's record, as its common part.
    virtual b2JointDef& jointDef() = 0;
    const b2JointDef& jointDef() const { return const_cast<Box2dJoint*>(this)->jointDef(); }

    // ---- Bodies: stored in the record, effective at the next creation ----
    // By node name: a root by its name, a child by its path; the node's short
    // name is stored when a body is found, the given name otherwise (the
    // record then keeps its earlier body).
    void setBodyA(const char* name);
    void setBodyB(const char* name);
    // Null, or a node without a body, changes nothing.
    void setBodyA(Box2dBody* body);
    void setBodyB(Box2dBody* body);
    void setBodyA(Node* node);
    void setBodyB(Node* node);
    const char* bodyA() const { return m_settings.bodyA; }
    const char* bodyB() const { return m_settings.bodyB; }
    // The body component on the other side of `body`; null unless both
    // record bodies are set.
    Box2dBody* otherBody(const Box2dBody* body) const;
    const char* otherBody(const char* name) const;

    // ---- Anchors; the kinds decide how they are kept ----
    virtual glm::vec2 anchorA() const { return glm::vec2(0.0f); }
    virtual void setAnchorA(glm::vec2) {}
    virtual glm::vec2 anchorB() const { return glm::vec2(0.0f); }
    virtual void setAnchorB(glm::vec2) {}
    virtual glm::vec2 globalAnchorA() const { return glm::vec2(0.0f); }
    virtual glm::vec2 globalAnchorB() const { return glm::vec2(0.0f); }
    bool collideConnected() const { return jointDef().collideConnected; }
    void setCollideConnected(bool on) { jointDef().collideConnected = on; }

    // ---- Lifetime ----
    // Creates the joint from the record when both bodies are set; a live
    // joint is destroyed first. Inside a world step the creation waits until
    // the step is over.
    virtual void createJoint();
    // With removeComponent the component is freed as well: the caller must
    // not touch it afterwards.
    void destroyJoint(bool removeComponent);
    void recreate();
    // Box2D destroyed the joint with one of its bodies: the live joint and
    // the record's bodies are forgotten, so nothing is made from a body
    // that is gone until bodies are chosen again.
    void onJointDestroyed();

    // ---- Kinds with mirrors, motors and limits override these ----
    virtual void flip(bool, bool) {}
    virtual bool motorEnabled() const { return false; }
    virtual void setMotorEnabled(bool) {}
    virtual bool limitEnabled() const { return false; }
    virtual void setLimitEnabled(bool) {}
    virtual float lowerLimit() const { return 0.0f; }
    virtual void setLowerLimit(float) {}
    virtual float upperLimit() const { return 0.0f; }
    virtual void setUpperLimit(float) {}
    virtual float motorSpeed() const { return 0.0f; }
    virtual void setMotorSpeed(float) {}
    virtual float maxMotorTorque() const { return 0.0f; }
    virtual void setMaxMotorTorque(float) {}

    // At the tick rate's inverse step; zero without a live joint.
    glm::vec2 reactionForce() const;
    float reactionTorque() const;

    // The inverse time step of reactions, motor torques and forces.
    static constexpr float InverseStep = 300.0f;

    // Read by the next anchor set; an anchor node clears the flag of B.
    bool useGlobalAnchorA() const { return m_settings.useGlobalAnchorA; }
    void setUseGlobalAnchorA(bool on) { m_settings.useGlobalAnchorA = on; }
    bool useGlobalAnchorB() const { return m_settings.useGlobalAnchorB; }
    void setUseGlobalAnchorB(bool on) { m_settings.useGlobalAnchorB = on; }

    const Settings& settings() const { return m_settings; }

protected:
    // Box2D aborts on, or is spoilt by, values that are no finite numbers:
    // setters ignore them.
    static bool usable(float v) { return v - v == 0.0f; }
    static bool usable(glm::vec2 v) { return usable(v.x) && usable(v.y); }
    // Resets the base state and the kind's record for a pooled object.
    void resetJoint();
    // A body's world transform as the record's body holds it; false without
    // that body.
    bool bodyTransform(bool a, b2Transform* out) const;
    // The record's body carried to a world point or back; identity without it.
    glm::vec2 toLocal(bool a, glm::vec2 world) const;
    glm::vec2 toWorld(bool a, glm::vec2 local) const;
    // Last changes to the record before Box2D reads it (with both bodies).
    virtual void prepareRecord() {}
    // What Box2D is given: the record, unless the kind must adapt it.
    virtual const b2JointDef* creationRecord() { return &jointDef(); }
    // Box2D's default record of the kind, without bodies.
    virtual void resetRecord() = 0;
    // The pivot taken from the direct child `anchorNode`: local anchor B
    // becomes its position scaled into body B's frame and, unless anchor A
    // is a world anchor, local anchor A the same world point in body A's
    // frame. Stop (no joint) without a body A name or a record body; Use
    // when applied; Skip without an anchor node or such a child (logged).
    enum class AnchorNode { Skip, Use, Stop };
    AnchorNode applyAnchorNode(const char* anchorNode, b2Vec2* localA, b2Vec2* localB);

private:
    void setBody(bool a, const char* name);
    void setBody(bool a, Box2dBody* body);
    // The record's body still in the world (not destroyed without our joint).
    bool bodyInWorld(const b2Body* body) const;

    Settings m_settings;
    b2Joint* m_joint = nullptr;
    bool m_createPending = false;
};

} // namespace VRN
