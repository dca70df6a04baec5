/*
 * Keeps a Box2D distance-joint record in step with the component's properties and, once the joint
 * is live, passes each change to it and wakes both bodies. For the distance joint, every setter
 * and both record hooks end in applySpring, the one place that turns frequency and damping ratio
 * into limits, stiffness and damping. The rope keeps its record slack below the maximum through
 * prepareRecord. The static chain walk climbs parent nodes, summing straight distances, and
 * reports the root's body and the last point in the root's frame.
 */
#include "components/box2d/Box2dDistanceJoint.h"

#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

#include <box2d/b2_body.h>
#include <box2d/b2_common.h>

#include <glm/geometric.hpp>
#include <glm/mat3x2.hpp>

namespace VRN {

namespace {

// Box2D's distance joint does not wake its bodies on a change; a sleeping
// body would not feel it.
void wakeBodies(b2Joint* joint)
{
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

} // namespace

VRN_REGISTER_COMPONENT(Box2dDistanceJoint, Box2dJoint, UPDATE_NONE)
VRN_REGISTER_COMPONENT(Box2dRopeJoint, Box2dJoint, UPDATE_NONE)

void Box2dDistanceJoint::describe(ComponentRows<Box2dDistanceJoint>& rows)
{
    using J = Box2dDistanceJoint;
    // Each row pairs a Def default with a getter and setter below; the quoted text carries limits
    // such as frequency's 0 to 30.
    rows.bind<&Def::length, &J::length, &J::setLength>(PropertyType::f32, "length")
        .bind<&Def::frequency, &J::frequency, &J::setFrequency>(PropertyType::f32, "frequency", "min=0 max=30 step=0.1")
        .bind<&Def::dampingRatio, &J::dampingRatio, &J::setDampingRatio>(PropertyType::f32, "dampingRatio",
                                                                         "min=0 step=0.01");
}

void Box2dDistanceJoint::resetRecord()
{
    // Starts from Box2D's own record and a rigid spring, then derives the limits at once, so a
    // fresh record is already consistent.
    m_def = b2DistanceJointDef();
    m_spring = Spring{};
    applySpring();
}

// Run before the joint is made, so stiffness is computed against whatever bodies the record holds
// by then.
void Box2dDistanceJoint::prepareRecord() { applySpring(); }

void Box2dDistanceJoint::applySpring()
{
    // Masses come from the live joint's bodies when it exists, else from the record's, which may
    // still be null.
    b2DistanceJoint* live = distanceJoint();
    const b2Body* a = live ? live->GetBodyA() : m_def.bodyA;
    const b2Body* b = live ? live->GetBodyB() : m_def.bodyB;
    if (m_spring.frequency > 0.0f) {
        // A spring about the rest length, free to stretch and compress; its
        // stiffness follows the bodies' masses.
        m_def.minLength = 0.0f;
        m_def.maxLength = b2_maxFloat;
        // Without both bodies, stiffness and damping keep their earlier values; with them,
        // b2LinearStiffness writes both from the frequency, the damping ratio and the two masses.
        if (a && b)
            b2LinearStiffness(m_def.stiffness, m_def.damping, m_spring.frequency, m_spring.dampingRatio, a, b);
    } else {
        // Rigid: both limits at the length.
        m_def.minLength = m_def.length;
        // Example: length 2 gives minimum 2 and maximum 2.
        m_def.maxLength = m_def.length;
        m_def.stiffness = 0.0f;
        m_def.damping = 0.0f;
    }
    // Before the joint exists, only the record changes.
    if (!live)
        return;
    live->SetLength(m_def.length);
    // Each limit is clamped by the other: open both, then close.
    live->SetMinLength(0.0f);
    // Example: going from 3/3 to 1/1, setting the maximum to 1 without first opening the minimum
    // would leave it held at 3.
    live->SetMaxLength(m_def.maxLength);
    live->SetMinLength(m_def.minLength);
    live->SetStiffness(m_def.stiffness);
    live->SetDamping(m_def.damping);
    wakeBodies(live);
}

void Box2dDistanceJoint::setLength(float length)
{
    // A rejected value leaves both the record and the live joint as they were.
    if (!usable(length))
        return;
    m_def.length = length;
    applySpring();
}

void Box2dDistanceJoint::setFrequency(float hertz)
{
    if (!usable(hertz))
        return;
    m_spring.frequency = hertz;
    applySpring();
}

void Box2dDistanceJoint::setDampingRatio(float ratio)
{
    if (!usable(ratio))
        return;
    m_spring.dampingRatio = ratio;
    applySpring();
}

// ---- Rope -------------------------------------------------------------------------------

void Box2dRopeJoint::describe(ComponentRows<Box2dRopeJoint>& rows)
{
    using J = Box2dRopeJoint;
    rows.bind<&Def::maxLength, &J::maxLength, &J::setMaxLength>(PropertyType::f32, "maxLength");
}

void Box2dRopeJoint::resetRecord()
{
    // Rope anchors start at x -1 in A's frame and x 1 in B's, with a zero maximum until data sets
    // one.
    m_def = b2DistanceJointDef();
    m_def.localAnchorA.Set(-1.0f, 0.0f);
    m_def.localAnchorB.Set(1.0f, 0.0f);
    m_def.maxLength = 0.0f;
    prepareRecord();
}

// Slack below the maximum: no spring and no minimum.
void Box2dRopeJoint::prepareRecord()
{
    m_def.minLength = 0.0f;
    // The rest length sits at the maximum.
    m_def.length = m_def.maxLength;
    m_def.stiffness = 0.0f;
    m_def.damping = 0.0f;
}

void Box2dRopeJoint::setAnchorA(glm::vec2 anchor)
{
    if (!usable(anchor))
        return;
    // With the world-anchor flag set, the point is taken into body A's frame; only the record
    // changes, not a live joint.
    const glm::vec2 a = useGlobalAnchorA() ? toLocal(true, anchor) : anchor;
    m_def.localAnchorA.Set(a.x, a.y);
}

void Box2dRopeJoint::setAnchorB(glm::vec2 anchor)
{
    if (!usable(anchor))
        return;
    const glm::vec2 b = useGlobalAnchorB() ? toLocal(false, anchor) : anchor;
    m_def.localAnchorB.Set(b.x, b.y);
}

void Box2dRopeJoint::setMaxLength(float length)
{
    if (!usable(length))
        return;
    m_def.maxLength = length;
    prepareRecord();
    // A live joint takes the new maximum and rest length at once; its minimum is not touched here.
    if (b2DistanceJoint* live = distanceJoint()) {
        live->SetMaxLength(length);
        live->SetLength(length);
        wakeBodies(live);
    }
}

// Starts the walk with no distance summed yet.
RopeChainEnd Box2dRopeJoint::getOtherEnd(Node* node, glm::vec2 point) { return getNextElement(node, point, 0.0f); }

RopeChainEnd Box2dRopeJoint::getNextElement(Node* node, glm::vec2 point, float length)
{
    RopeChainEnd end;
    if (!node)
        return end;
    // Up the chain link by link, to its root.
    while (node->parent()) {
        const Node* pivot = node->pivot();
        // Column 2 of the pivot's transformation is its translation.
        const glm::vec2 q = pivot ? glm::vec2(pivot->transformation()[2]) : node->position();
        // Example: from (0, 0) to a hinge at (3, 4) adds 5.
        length += glm::distance(point, q);
        point = q;
        node = node->parent();
    }
    // A null node gives an empty end: no body, point (0, 0), length 0; a root without a Box2dBody
    // gives a null body.
    end.body = node->getComponent<Box2dBody>();
    end.localPoint = node->globalToLocal(point);
    end.length = length;
    return end;
}

} // namespace VRN
