/*
 * Keeps a b2PrismaticJointDef as the component's record and passes limit and motor edits on to the
 * live Box2D joint when there is one. Each setter filters its value through usable(), stores it in
 * m_def, then pushes it to prismaticJoint(); the limit pair is pushed only while it is in order.
 * createJoint applies the anchor node before the base class creates the joint. creationRecord
 * hands Box2D either the record itself or an ordered copy, so the record can keep whatever the
 * properties last asked for.
 */
#include "components/box2d/Box2dPrismaticJoint.h"

#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Box2dPrismaticJoint, Box2dJoint, UPDATE_NONE)

void Box2dPrismaticJoint::describe(ComponentRows<Box2dPrismaticJoint>& rows)
{
    using J = Box2dPrismaticJoint;
    rows.bind<&Def::limitEnabled, &J::limitEnabled, &J::setLimitEnabled>(PropertyType::boolType, "limitEnabled")
        .bind<&Def::motorEnabled, &J::motorEnabled, &J::setMotorEnabled>(PropertyType::boolType, "motorEnabled")
        .bind<&Def::lowerLimit, &J::lowerLimit, &J::setLowerLimit>(PropertyType::f32, "lowerLimit", "max=0 step=0.01")
        .bind<&Def::upperLimit, &J::upperLimit, &J::setUpperLimit>(PropertyType::f32, "upperLimit", "min=0 step=0.01")
        .bind<&Def::motorSpeed, &J::motorSpeed, &J::setMotorSpeed>(PropertyType::f32, "motorSpeed",
                                                                   "precision=4 step=0.01")
        .bind<&Def::maxMotorForce, &J::maxMotorForce, &J::setMaxMotorForce>(PropertyType::f32, "maxMotorForce",
                                                                            "min=0 step=0.01");
    rows.settings<&J::m_settings>().bind<&Settings::anchorNode>(PropertyType::objectName, "anchorNode");
    rows.objectTable()
        .readOnly<&J::jointTranslation>(PropertyType::f32, "jointTranslation", "")
        .readOnly<&J::jointSpeed>(PropertyType::f32, "jointSpeed", "")
        .readOnly<&J::motorForce>(PropertyType::f32, "motorForce", "");
}

// Restores Box2D's default prismatic record and drops the anchor node; m_ordered needs no reset
// because creationRecord rebuilds it from m_def each time it is used.
void Box2dPrismaticJoint::resetRecord()
{
    m_def = b2PrismaticJointDef();
    m_settings = Settings{};
}

// ---- Anchors ----------------------------------------------------------------------------

glm::vec2 Box2dPrismaticJoint::anchorA() const { return glm::vec2(m_def.localAnchorA.x, m_def.localAnchorA.y); }
glm::vec2 Box2dPrismaticJoint::anchorB() const { return glm::vec2(m_def.localAnchorB.x, m_def.localAnchorB.y); }

void Box2dPrismaticJoint::setAnchorA(glm::vec2 anchor)
{
    if (!usable(anchor))
        return;
    // A global anchor is converted into a local one before it is stored, because the Box2D record
    // keeps only local anchors; a value usable() rejects leaves the previous anchor unchanged.
    const glm::vec2 a = useGlobalAnchorA() ? toLocal(true, anchor) : anchor;
    m_def.localAnchorA.Set(a.x, a.y);
}

void Box2dPrismaticJoint::setAnchorB(glm::vec2 anchor)
{
    if (!usable(anchor))
        return;
    const glm::vec2 b = useGlobalAnchorB() ? toLocal(false, anchor) : anchor;
    m_def.localAnchorB.Set(b.x, b.y);
}

// ---- Lifetime ---------------------------------------------------------------------------

void Box2dPrismaticJoint::createJoint()
{
    // applyAnchorNode may overwrite both local anchors; Stop ends here with no joint, and any
    // result other than Use leaves the angle and axis as the record has them.
    const AnchorNode pivot = applyAnchorNode(m_settings.anchorNode, &m_def.localAnchorA, &m_def.localAnchorB);
    if (pivot == AnchorNode::Stop)
        return;
    if (pivot == AnchorNode::Use) {
        // The current relative angle becomes the joint's zero, so creation does not rotate either
        // body: body A at 0.3 rad and body B at 0.5 rad give 0.2.
        m_def.referenceAngle = m_def.bodyB->GetAngle() - m_def.bodyA->GetAngle();
        // Box2D normalises the axis as it makes the joint.
        m_def.localAxisA = m_def.localAnchorA;
    }
    Box2dJoint::createJoint();
}

// Box2D aborts on an inverted pair: the joint is made holding the lower
// limit while the record keeps what was asked for.
const b2JointDef* Box2dPrismaticJoint::creationRecord()
{
    // Equal limits pass unchanged, because a zero-length range just holds the joint at that
    // translation.
    if (m_def.lowerTranslation <= m_def.upperTranslation)
        return &m_def;
    VRN_COMPONENT_LOG(Warning, "lower limit %g above upper limit %g; the joint is made holding the lower one",
                      static_cast<double>(m_def.lowerTranslation), static_cast<double>(m_def.upperTranslation));
    // m_ordered is a member, so the returned pointer stays valid after this call. For example,
    // lower 2 and upper 1 become 2 and 2 in the copy, while m_def still reads 2 and 1.
    m_ordered = m_def;
    m_ordered.upperTranslation = m_ordered.lowerTranslation;
    return &m_ordered;
}

// ---- Limits and motor -------------------------------------------------------------------

void Box2dPrismaticJoint::setMotorEnabled(bool on)
{
    m_def.enableMotor = on;
    if (prismaticJoint())
        prismaticJoint()->EnableMotor(on);
}

void Box2dPrismaticJoint::setLimitEnabled(bool on)
{
    m_def.enableLimit = on;
    if (prismaticJoint())
        prismaticJoint()->EnableLimit(on);
}

void Box2dPrismaticJoint::setLowerLimit(float translation)
{
    if (!usable(translation))
        return;
    m_def.lowerTranslation = translation;
    if (prismaticJoint())
        applyLimits();
}

void Box2dPrismaticJoint::setUpperLimit(float translation)
{
    if (!usable(translation))
        return;
    m_def.upperTranslation = translation;
    if (prismaticJoint())
        applyLimits();
}

// Box2D aborts on an inverted pair; the live joint keeps its last ordered one.
void Box2dPrismaticJoint::applyLimits()
{
    b2PrismaticJoint* live = prismaticJoint();
    const float lower = m_def.lowerTranslation;
    const float upper = m_def.upperTranslation;
    // For example, with live limits 0..1, setLowerLimit(3) stores 3 but the joint keeps 0..1; a
    // later setUpperLimit(4) makes the pair 3..4, and both values then reach the joint.
    if (lower <= upper)
        live->SetLimits(lower, upper);
}

void Box2dPrismaticJoint::setMotorSpeed(float speed)
{
    if (!usable(speed))
        return;
    m_def.motorSpeed = speed;
    if (prismaticJoint())
        prismaticJoint()->SetMotorSpeed(speed);
}

void Box2dPrismaticJoint::setMaxMotorForce(float force)
{
    // Box2D takes no negative (or invalid) bound.
    if (!usable(force))
        return;
    // A negative bound is clamped, so -5 stores 0, and the live joint gets the clamped value
    // rather than the argument.
    m_def.maxMotorForce = std::max(0.0f, force);
    if (prismaticJoint())
        prismaticJoint()->SetMaxMotorForce(m_def.maxMotorForce);
}

// ---- Readings ---------------------------------------------------------------------------

float Box2dPrismaticJoint::jointTranslation() const
{
    return prismaticJoint() ? prismaticJoint()->GetJointTranslation() : 0.0f;
}

float Box2dPrismaticJoint::jointSpeed() const { return prismaticJoint() ? prismaticJoint()->GetJointSpeed() : 0.0f; }

float Box2dPrismaticJoint::motorForce() const
{
    // InverseStep is passed as Box2D's inverse time step, which turns the motor impulse of the
    // last step into a force.
    return prismaticJoint() ? prismaticJoint()->GetMotorForce(InverseStep) : 0.0f;
}

} // namespace VRN
