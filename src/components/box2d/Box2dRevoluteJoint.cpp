/*
 * Keeps a b2RevoluteJointDef as the component's record and passes limit and motor edits on to the
 * live Box2D joint when there is one. The two limits only ever change as a pair through setLimits,
 * which refuses any pair that is out of order. createJoint applies the anchor node before the base
 * class creates the joint. flip mirrors the record and, if a joint is live, rebuilds it so that
 * Box2D sees the mirrored anchors.
 */
#include "components/box2d/Box2dRevoluteJoint.h"

#include "componentsystem/ComponentRows.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Box2dRevoluteJoint, Box2dJoint, UPDATE_NONE)

// The lower limit comes before the upper one and each is checked against
// the other as it stands: on a new joint a positive lower limit stays 0.
void Box2dRevoluteJoint::describe(ComponentRows<Box2dRevoluteJoint>& rows)
{
    using J = Box2dRevoluteJoint;
    rows.bind<&Def::limitEnabled, &J::limitEnabled, &J::setLimitEnabled>(PropertyType::boolType, "limitEnabled")
        .bind<&Def::motorEnabled, &J::motorEnabled, &J::setMotorEnabled>(PropertyType::boolType, "motorEnabled")
        .bind<&Def::lowerLimit, &J::lowerLimit, &J::setLowerLimit>(PropertyType::f32, "lowerLimit", "max=0 step=0.01")
        .bind<&Def::upperLimit, &J::upperLimit, &J::setUpperLimit>(PropertyType::f32, "upperLimit", "min=0 step=0.01")
        .bind<&Def::motorSpeed, &J::motorSpeed, &J::setMotorSpeed>(PropertyType::f32, "motorSpeed",
                                                                   "precision=4 step=0.01")
        .bind<&Def::maxMotorTorque, &J::maxMotorTorque, &J::setMaxMotorTorque>(PropertyType::f32, "maxMotorTorque",
                                                                               "min=0 step=0.01")
        .bind<&Def::referenceAngle, &J::referenceAngle, &J::setReferenceAngle>(PropertyType::f32, "referenceAngle",
                                                                               "step=0.01");
    rows.settings<&J::m_settings>().bind<&Settings::anchorNode>(PropertyType::objectName, "anchorNode");
    rows.objectTable()
        .readOnly<&J::jointAngle>(PropertyType::f32, "jointAngle", "")
        .readOnly<&J::jointSpeed>(PropertyType::f32, "jointSpeed", "")
        .readOnly<&J::motorTorque>(PropertyType::f32, "motorTorque", "");
}

// Restores Box2D's default revolute record and drops the anchor node, so the reference angle and
// both limits go back to their defaults as well.
void Box2dRevoluteJoint::resetRecord()
{
    m_def = b2RevoluteJointDef();
    m_settings = Settings{};
}

// ---- Anchors ----------------------------------------------------------------------------

glm::vec2 Box2dRevoluteJoint::anchorA() const { return glm::vec2(m_def.localAnchorA.x, m_def.localAnchorA.y); }
glm::vec2 Box2dRevoluteJoint::anchorB() const { return glm::vec2(m_def.localAnchorB.x, m_def.localAnchorB.y); }

void Box2dRevoluteJoint::setAnchorA(glm::vec2 anchor)
{
    if (!usable(anchor))
        return;
    // A global anchor is converted into a local one before it is stored, because the record keeps
    // only local anchors; a rejected value leaves the previous anchor unchanged.
    const glm::vec2 a = useGlobalAnchorA() ? toLocal(true, anchor) : anchor;
    m_def.localAnchorA.Set(a.x, a.y);
}

void Box2dRevoluteJoint::setAnchorB(glm::vec2 anchor)
{
    if (!usable(anchor))
        return;
    const glm::vec2 b = useGlobalAnchorB() ? toLocal(false, anchor) : anchor;
    m_def.localAnchorB.Set(b.x, b.y);
}

// Without body A there is no frame to convert from, so the global anchor reads as the origin.
glm::vec2 Box2dRevoluteJoint::globalAnchorA() const
{
    return m_def.bodyA ? toWorld(true, anchorA()) : glm::vec2(0.0f);
}

glm::vec2 Box2dRevoluteJoint::globalAnchorB() const
{
    return m_def.bodyB ? toWorld(false, anchorB()) : glm::vec2(0.0f);
}

// ---- Lifetime ---------------------------------------------------------------------------

void Box2dRevoluteJoint::createJoint()
{
    const AnchorNode pivot = applyAnchorNode(m_settings.anchorNode, &m_def.localAnchorA, &m_def.localAnchorB);
    if (pivot == AnchorNode::Stop)
        return;
    // With a pivot node the reference angle is forced to zero, which overrides any referenceAngle
    // property set earlier.
    if (pivot == AnchorNode::Use)
        m_def.referenceAngle = 0.0f;
    Box2dJoint::createJoint();
}

// Anchor B is always mirrored; anchor A is mirrored only on request, so an anchor on a body that
// is not flipped stays where it is.
void Box2dRevoluteJoint::flip(bool horizontal, bool mirrorAnchorA)
{
    if (horizontal) {
        m_def.localAnchorB.x = -m_def.localAnchorB.x;
        if (mirrorAnchorA)
            m_def.localAnchorA.x = -m_def.localAnchorA.x;
    } else {
        m_def.localAnchorB.y = -m_def.localAnchorB.y;
        if (mirrorAnchorA)
            m_def.localAnchorA.y = -m_def.localAnchorA.y;
    }
    // Mirroring reverses the sense of rotation, so the limits swap and change sign and stay in
    // order: -0.5 and 1.2 become -1.2 and 0.5.
    const float lower = m_def.lowerAngle;
    m_def.lowerAngle = -m_def.upperAngle;
    m_def.upperAngle = -lower;
    // A live joint keeps the anchors it was created with, so the mirrored record reaches Box2D
    // only through a new joint; with no live joint, the record waits for the next creation.
    if (joint()) {
        // The anchor node is not applied again: the mirrored anchors stand.
        destroyJoint(false);
        Box2dJoint::createJoint();
    }
}

// ---- Limits and motor -------------------------------------------------------------------

void Box2dRevoluteJoint::setMotorEnabled(bool on)
{
    m_def.enableMotor = on;
    if (revoluteJoint())
        revoluteJoint()->EnableMotor(on);
}

void Box2dRevoluteJoint::setLimitEnabled(bool on)
{
    m_def.enableLimit = on;
    if (revoluteJoint())
        revoluteJoint()->EnableLimit(on);
}

// Each setter pairs its new value with the stored other limit, so an edit that would invert the
// pair is dropped entirely: with limits -1..1, setLowerLimit(2) leaves -1.
void Box2dRevoluteJoint::setLowerLimit(float angle) { setLimits(angle, m_def.upperAngle); }

void Box2dRevoluteJoint::setUpperLimit(float angle) { setLimits(m_def.lowerAngle, angle); }

void Box2dRevoluteJoint::setLimits(float lower, float upper)
{
    // Also refuses values that are no numbers, which Box2D aborts on.
    if (!(lower <= upper) || !usable(lower) || !usable(upper))
        return;
    // Both limits are written only after every check has passed, so a refused call changes neither
    // the record nor the live joint.
    m_def.lowerAngle = lower;
    m_def.upperAngle = upper;
    if (revoluteJoint())
        revoluteJoint()->SetLimits(lower, upper);
}

void Box2dRevoluteJoint::setMotorSpeed(float speed)
{
    if (!usable(speed))
        return;
    m_def.motorSpeed = speed;
    if (revoluteJoint())
        revoluteJoint()->SetMotorSpeed(speed);
}

void Box2dRevoluteJoint::setMaxMotorTorque(float torque)
{
    // Box2D takes no negative (or invalid) bound.
    if (!usable(torque))
        return;
    // A negative bound is clamped, so -5 stores 0, and the live joint gets the clamped value.
    m_def.maxMotorTorque = std::max(0.0f, torque);
    if (revoluteJoint())
        revoluteJoint()->SetMaxMotorTorque(m_def.maxMotorTorque);
}

// ---- Readings ---------------------------------------------------------------------------

float Box2dRevoluteJoint::jointAngle() const { return revoluteJoint() ? revoluteJoint()->GetJointAngle() : 0.0f; }

float Box2dRevoluteJoint::jointSpeed() const { return revoluteJoint() ? revoluteJoint()->GetJointSpeed() : 0.0f; }

float Box2dRevoluteJoint::motorTorque() const
{
    // InverseStep is passed as Box2D's inverse time step, which turns the last step's motor
    // impulse into a torque.
    return revoluteJoint() ? revoluteJoint()->GetMotorTorque(InverseStep) : 0.0f;
}

} // namespace VRN
