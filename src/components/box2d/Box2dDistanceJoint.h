#pragma once
// Distance and rope joints. A distance joint keeps two anchors at a rest
// length, rigidly (frequency 0) or as a damped spring; a rope keeps them at
// most a maximum length apart. Both are Box2D distance joints: the spring's
// stiffness and damping follow from the frequency, the damping ratio and
// the bodies' masses each time the joint is made or a value changes; a rigid
// joint holds its minimum and maximum at the length, a rope has no stiffness
// and its minimum at zero.

#include "components/box2d/Box2dJoint.h"

#include <box2d/b2_distance_joint.h>

namespace VRN {

class Box2dDistanceJoint : public Box2dJoint {
    VRN_COMPONENT(Box2dDistanceJoint)
public:
    struct Def : Box2dJoint::Def {
        float length = 1.0f;
        float frequency = 10.0f;
        float dampingRatio = 0.0f;
    };

    b2JointDef& jointDef() override { return m_def; }
    const b2DistanceJointDef& record() const { return m_def; }
    b2DistanceJoint* distanceJoint() const { return static_cast<b2DistanceJoint*>(joint()); }

    // Local anchors; the world-anchor flags do not apply. Read back as
    // stored, so that a copy of the component keeps them.
    glm::vec2 anchorA() const override { return glm::vec2(m_def.localAnchorA.x, m_def.localAnchorA.y); }
    glm::vec2 anchorB() const override { return glm::vec2(m_def.localAnchorB.x, m_def.localAnchorB.y); }
    void setAnchorA(glm::vec2 anchor) override
    {
        if (usable(anchor))
            m_def.localAnchorA.Set(anchor.x, anchor.y);
    }
    void setAnchorB(glm::vec2 anchor) override
    {
        if (usable(anchor))
            m_def.localAnchorB.Set(anchor.x, anchor.y);
    }

    // Each reaches a live joint at once.
    float length() const { return m_def.length; }
    void setLength(float length);
    float frequency() const { return m_spring.frequency; }
    void setFrequency(float hertz);
    float dampingRatio() const { return m_spring.dampingRatio; }
    void setDampingRatio(float ratio);

protected:
    void resetRecord() override;
    void prepareRecord() override;

private:
    // Lengths, stiffness and damping of the record, and of the live joint.
    void applySpring();

    // The spring as frequency and damping ratio, which Box2D's record turns
    // into stiffness and damping: none (rigid) in the reset record, as in
    // Box2D's own, until the component's record or code gives one.
    struct Spring {
        float frequency = 0.0f;
        float dampingRatio = 0.0f;
    };

    b2DistanceJointDef m_def;
    Spring m_spring;
};

// Where a chain of linked nodes ends: the root's body, the last point in the
// root's frame and the summed straight distances along the chain.
struct RopeChainEnd {
    Box2dBody* body = nullptr;
    glm::vec2 localPoint{0.0f, 0.0f};
    float length = 0.0f;
};

class Box2dRopeJoint : public Box2dJoint {
    VRN_COMPONENT(Box2dRopeJoint)
public:
    struct Def : Box2dJoint::Def {
        float maxLength = 1.0f;
    };

    b2JointDef& jointDef() override { return m_def; }
    const b2DistanceJointDef& record() const { return m_def; }
    b2DistanceJoint* distanceJoint() const { return static_cast<b2DistanceJoint*>(joint()); }

    // A world anchor (with the flag set) is taken into the body's frame at
    // its present pose. Read back as stored (local).
    glm::vec2 anchorA() const override { return glm::vec2(m_def.localAnchorA.x, m_def.localAnchorA.y); }
    glm::vec2 anchorB() const override { return glm::vec2(m_def.localAnchorB.x, m_def.localAnchorB.y); }
    void setAnchorA(glm::vec2 anchor) override;
    void setAnchorB(glm::vec2 anchor) override;

    // Reaches a live joint at once.
    float maxLength() const { return m_def.maxLength; }
    void setMaxLength(float length);

    // The walk from a link up its chain: each link (a child of the previous
    // one) hangs at its direct child "pivot", else at its stored position.
    // Uses no state of the component.
    static RopeChainEnd getOtherEnd(Node* node, glm::vec2 point);
    static RopeChainEnd getNextElement(Node* node, glm::vec2 point, float length);

protected:
    void resetRecord() override;
    void prepareRecord() override;

private:
    b2DistanceJointDef m_def;
};

} // namespace VRN
