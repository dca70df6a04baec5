#pragma once
// A hinge: body B turns about one point of body A, within ordered angle
// limits and driven by an optional motor. The pivot may come from a child
// node named by anchorNode; the joint mirrors itself with its node.

#include "components/box2d/Box2dJoint.h"

#include <box2d/b2_revolute_joint.h>

namespace VRN {

class Box2dRevoluteJoint : public Box2dJoint {
    VRN_COMPONENT(Box2dRevoluteJoint)
public:
    struct Settings {
        // Interned name of the direct child that marks the pivot.
        const char* anchorNode = nullptr;
    };
    // The other values live in the Box2D record.
    struct Def : Box2dJoint::Def, Settings {
        bool limitEnabled = false;
        bool motorEnabled = false;
        float lowerLimit = 0.0f;
        float upperLimit = 0.0f;
        float motorSpeed = 0.0f;
        float maxMotorTorque = 0.0f;
        float referenceAngle = 0.0f;
    };

    b2JointDef& jointDef() override { return m_def; }
    const b2RevoluteJointDef& record() const { return m_def; }
    b2RevoluteJoint* revoluteJoint() const { return static_cast<b2RevoluteJoint*>(joint()); }

    // A world anchor (with the flag set) is taken into the body's frame at
    // its present pose.
    glm::vec2 anchorA() const override;
    void setAnchorA(glm::vec2 anchor) override;
    glm::vec2 anchorB() const override;
    void setAnchorB(glm::vec2 anchor) override;
    glm::vec2 globalAnchorA() const override;
    glm::vec2 globalAnchorB() const override;

    // Applies the anchor node, if any, then creates.
    void createJoint() override;
    // Mirrors anchor B (and anchor A with mirrorAnchorA) across the vertical
    // axis (horizontal) or the horizontal one, and the limits with it; a
    // live joint is made again from the mirrored record.
    void flip(bool horizontal, bool mirrorAnchorA) override;

    bool motorEnabled() const override { return m_def.enableMotor; }
    void setMotorEnabled(bool on) override;
    bool limitEnabled() const override { return m_def.enableLimit; }
    void setLimitEnabled(bool on) override;
    // A lower limit above the upper one (or the reverse) is ignored.
    float lowerLimit() const override { return m_def.lowerAngle; }
    void setLowerLimit(float angle) override;
    float upperLimit() const override { return m_def.upperAngle; }
    void setUpperLimit(float angle) override;
    void setLimits(float lower, float upper);
    float motorSpeed() const override { return m_def.motorSpeed; }
    void setMotorSpeed(float speed) override;
    float maxMotorTorque() const override { return m_def.maxMotorTorque; }
    void setMaxMotorTorque(float torque) override;
    // Takes effect at the next creation.
    float referenceAngle() const { return m_def.referenceAngle; }
    void setReferenceAngle(float angle)
    {
        if (usable(angle))
            m_def.referenceAngle = angle;
    }

    // Zero without a live joint.
    float jointAngle() const;
    float jointSpeed() const;
    float motorTorque() const;

    const Settings& settings() const { return m_settings; }

protected:
    void resetRecord() override;

private:
    Settings m_settings;
    b2RevoluteJointDef m_def;
};

} // namespace VRN
