/*
 * Finds and holds one grabbable object at a time. While active, update grows the grab radius
 * toward fullRadius, lists the nodes inside the trigger and takes the nearest Grabable within that
 * radius; a Shard in reach is taken at once. It skips its own parts, free or self-held beacons,
 * and the object it last released until that object's timeOut has passed. grabTarget points every
 * grab joint's body A at the target's joint-node body and spans a rope for each joint on another
 * node. It then stores the target by pool handle and emits targetGrabbed; releaseTarget undoes all
 * of this and emits targetReleased.
 */
#include "grab/Grabber.h"
#include "grab/GrabEvents.h"

#include "bird/BirdEvents.h"
#include "grab/Beacon.h"
#include "grab/Grabable.h"
#include "grab/Shard.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dDistanceJoint.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/logic/Trigger.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cfloat>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Grabber, Component, UPDATE_2)

void Grabber::describe(ComponentRows<Grabber>& rows)
{
    // curGrabbed is bound like any other setting, but grabTarget and releaseTarget also change it
    // at run time.
    rows.settings<&Grabber::m_settings>()
        .bind<&Settings::expansionTime>(PropertyType::f32, "expansionTime", "atLeast=0")
        .bind<&Settings::dropImpactForce>(PropertyType::f32, "dropImpactForce", "atLeast=0")
        .bind<&Settings::maxGrabbed>(PropertyType::i32, "maxGrabbed")
        .bind<&Settings::curGrabbed>(PropertyType::i32, "curGrabbed");
    // Bound through setGrabJointNodes, so a value set after the tree is built resolves its joints
    // at once.
    rows.bind<&Def::grabJointNodes, &Grabber::grabJointNodes, &Grabber::setGrabJointNodes>(
            PropertyType::symbolArray, "grabJointNodes");
    rows.settings<&Grabber::m_settings>()
        .bind<&Settings::staticOneTimeGrabber>(PropertyType::boolType, "staticOneTimeGrabber")
        .bind<&Settings::canGrab>(PropertyType::boolType, "canGrab");
    rows.objectTable()
        .readOnly<&Grabber::hasTarget>(PropertyType::boolType, "hasTarget")
        .readOnly<&Grabber::hasBeacon>(PropertyType::boolType, "hasBeacon")
        .readOnly<&Grabber::canDragTarget>(PropertyType::boolType, "canDragTarget")
        .callback<&Grabber::releaseTargetCallback>("releaseTarget")
        .callback<&Grabber::startGrabbing>("startGrabbing")
        .callback<&Grabber::stopGrabbing>("stopGrabbing");
}

namespace {

// Radius growth per update assumes this tick length, whatever the real frame time is.
constexpr float GrabTick = 1.0f / 300.0f;

// Without a clock every time reads 0, so a released object stays refused for as long as its
// timeOut is above 0.
float grabberNow()
{
    const GameClock* clock = GameClock::get();
    return clock ? clock->currentTime() : 0.0f;
}

// Half the width of the fixture's shape: a circle's radius.
float halfWidth(const b2Fixture* fixture)
{
    const b2Shape* shape = fixture ? fixture->GetShape() : nullptr;
    if (!shape)
        return 0.0f;
    if (shape->GetType() == b2Shape::e_circle)
        return shape->m_radius;
    // Any other shape is measured by its bounding box in its own frame, ignoring the body's
    // rotation: a box 4 wide gives 2.
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    shape->ComputeAABB(&box, identity, 0);
    return 0.5f * (box.upperBound.x - box.lowerBound.x);
}

} // namespace

void Grabber::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Every field is reset here, including the one-time own-part log flag.
    if (stage == INIT_ALLOCATED) {
        m_trigger = nullptr;
        m_body = nullptr;
        m_fullRadius = 0.0f;
        m_grabRadius = 0.0f;
        m_target = nullptr;
        m_targetHandle = 0;
        m_hasTarget = false;
        m_releaseTime = 0.0f;
        m_grabJoints.clear();
        m_grabbedSignal.reset();
        m_releasedSignal.reset();
        m_ownPartLogged = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_body = owner->getComponent<Box2dBody>();
        EventManager* events = Singleton<EventManager>::instance();
        // Both signals are resolved once, and grabTarget and releaseTarget only emit these
        // handles.
        m_grabbedSignal = events->resolveEvent(NodeEvents::ownerPath(*this), GrabEvents::targetGrabbed);
        m_releasedSignal = events->resolveEvent(NodeEvents::ownerPath(*this), GrabEvents::targetReleased);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // Room for all its trigger can hold at once.
        m_inside.reserve(InsideAhead);
        // The bird's state-machine events reach the grabber on its own node's path.
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Grabber, &Grabber::enterGrab>(this, path, BirdEvents::enterGrab);
        NodeEvents::connect<Grabber, &Grabber::exitGrab>(this, path, BirdEvents::exitGrab);
        NodeEvents::connect<Grabber, &Grabber::onGrabButtonReleased>(this, path, BirdEvents::grabReleased);
        NodeEvents::connect<Grabber, &Grabber::releaseTarget>(this, path, BirdEvents::enterStunned);
        m_grabRadius = 0.0f;
        m_trigger = static_cast<Trigger*>(
            owner->getComponentThatImplements(static_cast<unsigned>(Trigger::_info.id), "grabberTrigger"));
        // measureReach reads m_trigger, so it must run after the trigger lookup above.
        measureReach();
        // setGrabJointNodes appends to m_grabJoints, so the list is emptied first to avoid holding
        // duplicates.
        m_grabJoints.clear();
        if (!m_settings.grabJointNodes.empty()) {
            setGrabJointNodes(std::vector<const char*>(m_settings.grabJointNodes));
        } else {
            // Without configured paths, it uses the own "grabberJoint"; failing that, it takes the
            // last revolute joint on the node.
            auto* joint = static_cast<Box2dRevoluteJoint*>(owner->getComponentThatImplements(
                static_cast<unsigned>(Box2dRevoluteJoint::_info.id), "grabberJoint"));
            if (!joint) {
                std::vector<Component*> joints;
                owner->getComponents(&joints, static_cast<unsigned>(Box2dRevoluteJoint::_info.id));
                joint = joints.empty() ? nullptr : static_cast<Box2dRevoluteJoint*>(joints.back());
            }
            if (joint)
                m_grabJoints.push_back(joint);
        }
        if (m_grabJoints.empty())
            VRN_COMPONENT_LOG(Warning, "no revolute joint \"grabberJoint\" to hold with; it grabs nothing");
        // A static grabber keeps its full radius and stays active; any other grabber starts
        // inactive until startGrabbing.
        if (m_settings.staticOneTimeGrabber) {
            // Holds from the start: its object is handed to it at level load.
            m_grabRadius = m_fullRadius;
        } else {
            setActive(false);
        }
    }
}

// The upward walk covers the owner itself and every node below it. Joint nodes are checked
// separately because they may lie outside that subtree.
bool Grabber::isOwnPart(const Node* node) const
{
    for (const Node* at = node; at; at = at->parent())
        if (at == owner)
            return true;
    for (const Box2dRevoluteJoint* joint : m_grabJoints)
        if (joint->owner == node)
            return true;
    return false;
}

// A null node is not refused. The warning is logged only once per component life, however many
// nodes are refused.
bool Grabber::refusedAsOwnPart(const Node* node)
{
    if (!node || !isOwnPart(node))
        return false;
    // Joined to itself, the grabber would hold one body to the same body.
    if (!m_ownPartLogged)
        VRN_COMPONENT_LOG(Warning, "\"%s\" is one of the grabber's own parts; it is not grabbed",
                          node->pathName() ? node->pathName() : "");
    m_ownPartLogged = true;
    return true;
}

// With no trigger or no "grabberRadius" fixture, fullRadius stays 0. startGrabbing then sets a
// radius of 0, and setActive refuses to switch on.
void Grabber::measureReach()
{
    m_fullRadius = 0.0f;
    if (!m_trigger || !owner)
        return;
    auto* radius = static_cast<Box2dFixture*>(
        owner->getComponentThatImplements(static_cast<unsigned>(Box2dFixture::_info.id), "grabberRadius"));
    m_fullRadius = radius ? halfWidth(radius->fixture()) : 0.0f;
}

// Paths set before the tree is built are only stored; init resolves them at level load.
void Grabber::setGrabJointNodes(const std::vector<const char*>& paths)
{
    m_settings.grabJointNodes = paths;
    if (!owner || initStage < INIT_TREE_BUILT)
        return;
    for (const char* path : m_settings.grabJointNodes) {
        // Null or empty paths look up no child and end in the warning below.
        Node* child = path && *path ? owner->getChildByPath(path) : nullptr;
        auto* joint = child ? static_cast<Box2dRevoluteJoint*>(child->getComponentThatImplements(
                                  static_cast<unsigned>(Box2dRevoluteJoint::_info.id), "grabberJoint"))
                            : nullptr;
        if (joint)
            m_grabJoints.push_back(joint);
        else
            VRN_COMPONENT_LOG(Warning, "grabJointNodes \"%s\" names no child with a \"grabberJoint\"; it adds no joint",
                              path ? path : "");
    }
}

// onDetach runs only if the object still names this owner as holder, since another grabber may
// have taken it meanwhile.
void Grabber::deInit()
{
    // The object must not stay light and held by a grabber that is gone.
    if (m_hasTarget) {
        m_hasTarget = false;
        if (Grabable* held = target())
            if (held->holder() == owner)
                held->onDetach();
    }
    const char* path = NodeEvents::ownerPath(*this);
    NodeEvents::disconnect(this, path, BirdEvents::enterGrab);
    NodeEvents::disconnect(this, path, BirdEvents::exitGrab);
    NodeEvents::disconnect(this, path, BirdEvents::grabReleased);
    NodeEvents::disconnect(this, path, BirdEvents::enterStunned);
    m_grabJoints.clear();
    m_trigger = nullptr;
    m_target = nullptr;
    m_hasTarget = false;
    Component::deInit();
}

// m_target is kept after a release. It is returned only while its pool slot at the stored handle
// still holds the same pointer, so a destroyed object yields null.
Grabable* Grabber::target() const
{
    if (!m_target)
        return nullptr;
    IComponentPool* pool = Singleton<ComponentManager>::instance()->pool(m_targetType);
    return pool && pool->getComponentBase(m_targetHandle) == m_target ? m_target : nullptr;
}

// This is false before anything was grabbed. It is true if the remembered object is gone, and
// false only when its node carries "DiveOnGrabbed".
bool Grabber::canDragTarget() const
{
    if (!m_target)
        return false;
    static const char* const diving = FixedSymbolize("DiveOnGrabbed");
    const Grabable* held = target();
    return !(held && held->owner && held->owner->getComponentBySymbol(diving));
}

// Only switching on is refused at radius 0, so stopGrabbing and the release of a static grabber
// keep the trigger off until the radius is set again.
void Grabber::setActive(bool active)
{
    if (active && m_grabRadius == 0.0f)
        return;
    if (m_trigger)
        m_trigger->setActive(active);
    Component::setActive(active);
}

// Searching restarts at half reach; update then grows the radius toward fullRadius.
void Grabber::startGrabbing()
{
    if (m_hasTarget)
        releaseTarget();
    m_grabRadius = m_fullRadius * 0.5f;
    setActive(true);
}

void Grabber::stopGrabbing()
{
    m_grabRadius = 0.0f;
    setActive(false);
}

// Only the grabber's first fixture is measured against each solid fixture of the object. With
// useRadii false, a circle counts as its centre point. `nearest` must be non-null, and it is
// written only when a closer fixture is found.
float Grabber::distanceTo(const Box2dBody& object, glm::vec2* nearest) const
{
    float best = FLT_MAX;
    const b2Body* own = m_body ? m_body->body() : nullptr;
    const b2Body* other = object.body();
    const b2Fixture* mine = own ? own->GetFixtureList() : nullptr;
    if (!mine || !other)
        return best;
    for (const b2Fixture* f = other->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor())
            continue;
        b2DistanceInput input;
        input.proxyA.Set(mine->GetShape(), 0);
        input.proxyB.Set(f->GetShape(), 0);
        input.transformA = own->GetTransform();
        input.transformB = other->GetTransform();
        input.useRadii = false;
        b2SimplexCache cache;
        // A count of 0 starts b2Distance without a cached simplex.
        cache.count = 0;
        b2DistanceOutput output;
        b2Distance(&output, &cache, &input);
        if (output.distance < best) {
            best = output.distance;
            *nearest = glm::vec2(output.pointB.x, output.pointB.y);
        }
    }
    return best;
}

void Grabber::update(UpdateStage)
{
    // Without a trigger, or with canGrab off, the radius does not grow either.
    if (!m_trigger || !m_settings.canGrab)
        return;
    // Each update adds GrabTick·fullRadius/expansionTime. For example, with fullRadius 3 and
    // expansionTime 1, the radius rises by 0.01 per update, so from startGrabbing's 1.5 it reaches
    // 3 after 150 updates.
    if (m_settings.expansionTime > 0.0f)
        m_grabRadius = std::min(m_fullRadius, m_grabRadius + GrabTick * m_fullRadius / m_settings.expansionTime);
    else
        m_grabRadius = m_fullRadius;
    // Holding: nothing more is taken until it lets go.
    if (m_hasTarget)
        return;
    // m_inside is refilled from the trigger on each search.
    m_trigger->nodesInside(m_inside);
    Grabable* best = nullptr;
    glm::vec2 bestPoint(0.0f);
    float bestDistance = FLT_MAX;
    const Grabable* last = target();
    for (Node* node : m_inside) {
        Grabable* g = node ? node->getComponent<Grabable>() : nullptr;
        if (!g || refusedAsOwnPart(g->jointNode()))
            continue;
        // A free beacon, or one this grabber holds, is not taken by its handle.
        if (const Beacon* beacon = node->getComponent<Beacon>())
            if (!beacon->holder() || beacon->holder() == owner)
                continue;
        // The last-held object is refused while its timeOut exceeds the time since release. With
        // timeOut 0.5 and a release at 10.0, it is skipped at 10.3 and taken again at 10.6.
        if (g == last && g->settings().timeOut > grabberNow() - m_releaseTime)
            continue;
        const Box2dBody* body = g->body();
        if (!body)
            continue;
        glm::vec2 point(0.0f);
        const float distance = distanceTo(*body, &point);
        // Written as a negated comparison, so FLT_MAX (no solid fixture) and a radius of 0 both
        // reject the object.
        if (!(m_grabRadius > distance))
            continue;
        // A shard in reach is taken at once.
        if (node->getComponent<Shard>()) {
            grabTarget(g, point, true);
            return;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = g;
            bestPoint = point;
        }
    }
    if (best)
        grabTarget(best, bestPoint, true);
}

void Grabber::grabTarget(Grabable* target, glm::vec2 grabPoint, bool pointIsGlobal)
{
    if (!target || !owner)
        return;
    // A maxGrabbed of -1 means no limit; with maxGrabbed 1 and curGrabbed 1, nothing more is
    // taken.
    if (m_settings.maxGrabbed >= 0 && m_settings.curGrabbed >= m_settings.maxGrabbed)
        return;
    Node* jointNode = target->jointNode();
    if (refusedAsOwnPart(jointNode))
        return;
    auto* targetBody = jointNode ? jointNode->getComponent<Box2dBody>() : nullptr;
    if (!targetBody || !targetBody->body()) {
        VRN_COMPONENT_LOG(Warning, "the grabbed object has no body at its joint node; nothing is held");
        return;
    }
    // The count rises before the releases below. Each of those runs releaseTarget, which takes one
    // off again while a limit applies, so replacing a held object leaves the count unchanged.
    ++m_settings.curGrabbed;
    // One holder per object: the holder lets go first (this grabber too).
    if (target->holder())
        target->forceRelease();
    // One object per grabber: what it holds goes before the joints are reused.
    if (m_hasTarget)
        releaseTarget();
    targetBody->updateNodeTransformation();
    // A "grabbedAnchor" child on the target wins over grabPoint, both for the joints and for the
    // rope.
    Node* grabbedAnchor = jointNode->getChildBySymbol(Symbolize("grabbedAnchor"), false);
    const char* grabAnchorName = Symbolize("grabAnchor");
    // Where the target is taken, in the world: the rope measures from there.
    glm::vec2 targetPoint = grabPoint;
    if (grabbedAnchor) {
        targetPoint = grabbedAnchor->worldPosition();
    } else if (!pointIsGlobal) {
        const b2Vec2 w = targetBody->body()->GetWorldPoint(b2Vec2(grabPoint.x, grabPoint.y));
        targetPoint = glm::vec2(w.x, w.y);
    }
    for (std::size_t i = 0; i < m_grabJoints.size(); ++i) {
        Box2dRevoluteJoint* joint = m_grabJoints[i];
        Node* jointOwner = joint->owner;
        if (!jointOwner)
            continue;
        if (auto* ownBody = jointOwner->getComponent<Box2dBody>())
            ownBody->updateNodeTransformation();
        // Every grab joint takes the same target body as its body A.
        joint->setBodyA(targetBody);
        if (grabbedAnchor) {
            joint->setUseGlobalAnchorA(true);
            joint->setAnchorA(grabbedAnchor->worldPosition());
        } else {
            joint->setUseGlobalAnchorA(pointIsGlobal);
            joint->setAnchorA(grabPoint);
        }
        // Joint i is shifted by 0.4·i along x, so the third joint (i = 2) sits 0.8 from the first
        // anchor.
        if (i > 0) {
            // Several joints take the object at points 0.4 apart along its x axis.
            const glm::vec2 a = joint->anchorA();
            joint->setUseGlobalAnchorA(false);
            joint->setAnchorA(a + glm::vec2(0.4f * static_cast<float>(i), 0.0f));
        }
        // Without a "grabAnchor" child, anchor B keeps whatever the joint already had.
        Node* grabAnchor = jointOwner->getChildBySymbol(grabAnchorName, false);
        if (grabAnchor) {
            joint->setUseGlobalAnchorB(true);
            joint->setAnchorB(grabAnchor->worldPosition());
        }
        // Joints on the own node get no rope; only joints on other nodes span one to the target.
        if (jointOwner != owner)
            spanRope(jointOwner, grabAnchor, jointNode, targetPoint);
        // Each joint is created only after both its anchors and its rope are set.
        joint->createJoint();
    }
    // Handle and type are stored so target() can later tell whether the object still exists.
    m_target = target;
    m_targetHandle = target->handle;
    m_targetType = target->info ? static_cast<unsigned>(target->info->id) : 0u;
    m_hasTarget = true;
    // The object learns its holder before the signal, so listeners to targetGrabbed see it held.
    target->onGrab(owner);
    Singleton<EventManager>::instance()->emitEvent(m_grabbedSignal, this);
}

// Nothing happens without a rope on the joint's node, or when either side yields no body.
// Otherwise the rope runs between both sides' bodies at their local points, and its maximum length
// is the sum of both sides' lengths.
void Grabber::spanRope(Node* jointOwner, Node* grabAnchor, Node* targetJointNode, glm::vec2 targetPoint)
{
    auto* rope = jointOwner->getComponent<Box2dRopeJoint>();
    if (!rope)
        return;
    const glm::vec2 ownPoint = grabAnchor ? grabAnchor->worldPosition() : jointOwner->worldPosition();
    const RopeChainEnd own = Box2dRopeJoint::getOtherEnd(jointOwner, ownPoint);
    const RopeChainEnd other = Box2dRopeJoint::getOtherEnd(targetJointNode, targetPoint);
    if (!own.body || !other.body)
        return;
    rope->setBodyB(own.body);
    rope->setUseGlobalAnchorB(false);
    rope->setAnchorB(own.localPoint);
    rope->setBodyA(other.body);
    rope->setUseGlobalAnchorA(false);
    rope->setAnchorA(other.localPoint);
    rope->setMaxLength(own.length + other.length);
    rope->createJoint();
}

void Grabber::releaseTarget(void*)
{
    // The count falls only with something let go: it never goes below 0.
    if (!m_hasTarget)
        return;
    // The count goes down only while a limit is set.
    if (m_settings.maxGrabbed >= 0 && m_settings.curGrabbed > 0)
        --m_settings.curGrabbed;
    // The flag is cleared before the detach, so any release reached again during it returns at the
    // check above.
    m_hasTarget = false;
    if (Grabable* held = target())
        if (held->holder() == owner)
            held->onDetach();
    // update compares against this time to refuse the same object for its timeOut.
    m_releaseTime = grabberNow();
    for (Box2dRevoluteJoint* joint : m_grabJoints) {
        // Every grab joint is destroyed, along with the rope on each joint node other than the own
        // node.
        joint->destroyJoint(false);
        if (joint->owner && joint->owner != owner)
            if (auto* rope = joint->owner->getComponent<Box2dRopeJoint>())
                rope->destroyJoint(false);
    }
    Singleton<EventManager>::instance()->emitEvent(m_releasedSignal, this);
    // After its single release, a static grabber drops to radius 0 and switches off.
    // setActive(true) then stays refused until startGrabbing sets a radius.
    if (m_settings.staticOneTimeGrabber) {
        m_grabRadius = 0.0f;
        setActive(false);
    }
}

} // namespace VarnelGames
