#pragma once
// A slider: body B moves along one axis fixed in body A, within limits and
// driven by an optional motor. With an anchor node the axis runs from body
// A's origin to the pivot.

#include "components/box2d/Box2dJoint.h"

#include <box2d/b2_prismatic_joint.h>

namespace VRN {

class Box2dPrismaticJoint : public Box2dJoint {
    VRN_COMPONENT(Box2dPrismaticJoint)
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
        float maxMotorForce = 0.0f;
    };

    b2JointDef& jointDef() override { return m_def; }
    const b2PrismaticJointDef& record() const { return m_def; }
    b2PrismaticJoint* prismaticJoint() const { return static_cast<b2PrismaticJoint*>(joint()); }

    glm::vec2 anchorA() const override;
    void setAnchorA(glm::vec2 anchor) override;
    glm::vec2 anchorB() const override;
    void setAnchorB(glm::vec2 anchor) override;

    // Applies the anchor node, if any (reference angle and axis with it),
    // then creates.
    void createJoint() override;

    bool motorEnabled() const override { return m_def.enableMotor; }
    void setMotorEnabled(bool on) override;
    bool limitEnabled() const override { return m_def.enableLimit; }
    void setLimitEnabled(bool on) override;
    // Not ordered: the record takes a lower limit above the upper one (a
    // live joint takes the pair once it is ordered again).
    float lowerLimit() const override { return m_def.lowerTranslation; }
    void setLowerLimit(float translation) override;
    float upperLimit() const override { return m_def.upperTranslation; }
    void setUpperLimit(float translation) override;
    float motorSpeed() const override { return m_def.motorSpeed; }
    void setMotorSpeed(float speed) override;
    float maxMotorForce() const { return m_def.maxMotorForce; }
    void setMaxMotorForce(float force);

    // Zero without a live joint.
    float jointTranslation() const;
    float jointSpeed() const;
    float motorForce() const;

    const Settings& settings() const { return m_settings; }

protected:
    void resetRecord() override;
    const b2JointDef* creationRecord() override;

private:
    Settings m_settings;
    void applyLimits();

    b2PrismaticJointDef m_def;
    // The record with its limits in order, for Box2D.
    b2PrismaticJointDef m_ordered;
};

} // namespace VRN
