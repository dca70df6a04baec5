/*
 * Pins another object to its owner through the owner's revolute joint. At level load it checks
 * that the joint and fixture exist, validates the named bool condition, and subscribes to
 * begin-contact events on the owner and, optionally, its children. onBeginContact only records the
 * qualifying object as a pending handle; update later does the joint work, so joints are never
 * rebuilt from within the contact event. Nodes are held as pool handles, so a destroyed node reads
 * back as null. detach undoes the joint, the collision-group override and the Grabable hook, and
 * stamps the time that timeOut is measured from.
 */
#include "grab/AttachOnCollision.h"

#include "bird/Pilot.h"
#include "components/box2d/ContactEvents.h"
#include "grab/Grabable.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/tasks/TaskManager.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(AttachOnCollision, Component, UPDATE_2)

namespace {

// Candidates are compared by their top node, so a contact with any part of an object counts as
// that object.
Node* stickTop(Node* node)
{
    return node ? node->root() : nullptr;
}

Box2dFixture* stickFixture(b2Fixture* fixture)
{
    // Reads the component back from the Box2D fixture's user data pointer.
    return fixture ? reinterpret_cast<Box2dFixture*>(fixture->GetUserData().pointer) : nullptr;
}

float stickNow() { return Singleton<TaskManager>::instance()->now(); }

template <class F>
void forEachStickFixture(Node* node, F f)
{
    std::vector<Component*> fixtures;
    // Gathers the Box2dFixture components of this node so their collision group can be set or
    // reset together.
    node->getComponents(&fixtures, static_cast<unsigned>(Box2dFixture::_info.id));
    for (Component* c : fixtures)
        f(static_cast<Box2dFixture*>(c));
}

} // namespace

void AttachOnCollision::describe(ComponentRows<AttachOnCollision>& rows)
{
    using A = AttachOnCollision;
    rows.settings<&A::m_settings>()
        .bind<&Settings::useChildrenCollision>(PropertyType::boolType, "useChildrenCollision")
        .bind<&Settings::timeOut>(PropertyType::f32, "timeOut", "atLeast=0")
        .bind<&Settings::attachConditionComponent>(PropertyType::symbol, "attachConditionComponent")
        .bind<&Settings::attachConditionProperty>(PropertyType::symbol, "attachConditionProperty");
    // Exposes detach as a callable named "detach" on the object table.
    rows.objectTable().callback<&A::detach>("detach");
}

void AttachOnCollision::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_pending = m_attached = m_lastAttached = 0;
        m_detachTime = 0.0f;
        m_usable = false;
        m_conditionValid = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        const char* where = owner->pathName() ? owner->pathName() : owner->idText();
        // Both parts are required: the joint does the pinning, and the fixture supplies the
        // collision group copied in update.
        if (!owner->getComponentThatImplements<Box2dRevoluteJoint>() || !owner->getComponent<Box2dFixture>()) {
            VRN_LOG(Warning, "AttachOnCollision on %s: the node has no %s; it never attaches", where,
                    owner->getComponent<Box2dFixture>() ? "Box2dRevoluteJoint" : "Box2dFixture");
            return;
        }
        m_usable = true;
        const char* component = m_settings.attachConditionComponent;
        const char* property = m_settings.attachConditionProperty;
        // A condition counts as named only when both names are non-empty. Without one,
        // conditionHolds is always false, so nothing attaches.
        const bool named = component && *component && property && *property;
        m_conditionValid = named && Node::propertyHolds<bool>(component, property, owner);
        if (named && !m_conditionValid)
            VRN_LOG(Warning, "AttachOnCollision on %s: the condition %s.%s is no bool property; nothing qualifies",
                    where, m_settings.attachConditionComponent, m_settings.attachConditionProperty);
        // With useChildrenCollision, contacts on child nodes also start an attachment.
        subscribe(owner, m_settings.useChildrenCollision);
    }
}

void AttachOnCollision::subscribe(Node* node, bool recursive)
{
    // Each node is connected through its path name, falling back to its id text when it has no
    // path.
    NodeEvents::connect<AttachOnCollision, &AttachOnCollision::onBeginContact>(
        this, node->pathName() ? node->pathName() : node->idText(), ContactEvents::beginContact);
    if (recursive)
        for (Node* child : node->children())
            subscribe(child, true);
}

void AttachOnCollision::deInit()
{
    NodeEvents::disconnectAll(this);
    m_pending = m_attached = 0;
    m_usable = false;
    Component::deInit();
}

Node* AttachOnCollision::attachedNode() const { return m_attached ? Node::getNode(m_attached) : nullptr; }

Node* AttachOnCollision::pendingNode() const { return m_pending ? Node::getNode(m_pending) : nullptr; }

bool AttachOnCollision::conditionHolds(const Node* candidate) const
{
    // A candidate qualifies only if the condition was valid at load, the property can be read on
    // it, and its value is true.
    bool value = false;
    return m_conditionValid &&
           candidate &&
           candidate->getPropertyValue(m_settings.attachConditionComponent, m_settings.attachConditionProperty,
                                       &value) &&
           value;
}

void AttachOnCollision::onBeginContact(void* data)
{
    const auto* info = static_cast<const ContactInfo*>(data);
    if (!m_usable || !info || !info->contact || !owner)
        return;
    // Fixture A is tried first; if its top node is the owner itself, the object on fixture B is
    // the candidate. For example, the owner's fixture as A and a bird's fixture as B yields the
    // bird's root node.
    b2Fixture* chosen = info->contact->GetFixtureA();
    Box2dFixture* component = stickFixture(chosen);
    Node* candidate = component ? stickTop(component->owner) : nullptr;
    if (candidate == owner) {
        chosen = info->contact->GetFixtureB();
        component = stickFixture(chosen);
        candidate = component ? stickTop(component->owner) : nullptr;
    }
    // Sensor fixtures never cause an attachment.
    if (!candidate || chosen->IsSensor())
        return;
    // This is the cooldown on the node last let go. For example, with timeOut 2 and a detach at
    // 10.0, a contact at 11.5 is ignored, while one at 12.1 is accepted.
    if (candidate->handle == m_lastAttached && stickNow() - m_detachTime < m_settings.timeOut)
        return;
    // Only the last qualifying contact before the next update is kept; a later contact overwrites
    // an earlier one.
    if (conditionHolds(candidate))
        m_pending = candidate->handle;
}

void AttachOnCollision::update(UpdateStage)
{
    if (!m_usable)
        return;
    Node* pending = pendingNode();
    // A pending handle whose node was destroyed is dropped.
    if (!pending)
        m_pending = 0;
    Node* attached = attachedNode();
    if (m_attached && !attached)
        m_attached = 0; // destroyed meanwhile
    // There is nothing new to attach. While something is attached, a Pilot on it that is grabbing
    // shakes it off.
    if (!pending || pending == attached) {
        if (attached)
            if (auto* pilot = attached->getComponent<Pilot>(); pilot && pilot->isGrabbing())
                detach();
        return;
    }
    auto* body = pending->getComponent<Box2dBody>();
    // A node without a Box2dBody has nothing the joint can hold.
    if (!body) {
        m_pending = 0; // nothing to pin to
        return;
    }
    // The current node is let go first, so its groups are restored and the cooldown for it starts.
    detach();
    auto* joint = owner->getComponentThatImplements<Box2dRevoluteJoint>();
    // The joint may already exist, for example from data, so it is destroyed before its body A
    // changes.
    if (joint->joint())
        joint->destroyJoint(false);
    joint->setBodyA(body);
    // The body's transform is synced to the node first, so the anchor's world position is current;
    // without "grabAnchor" the joint keeps its configured anchor A.
    if (Node* anchor = pending->getChildBySymbol(Symbolize("grabAnchor"), false)) {
        body->updateNodeTransformation();
        joint->setUseGlobalAnchorA(true);
        joint->setAnchorA(anchor->worldPosition());
    }
    joint->createJoint();
    if (auto* grabable = owner->getComponentThatImplements<Grabable>())
        grabable->onGrab(pending);
    // The pinned object's fixtures take the owner fixture's group; detach resets them.
    if (m_settings.useChildrenCollision) {
        const int group = owner->getComponent<Box2dFixture>()->collisionGroupBits();
        forEachStickFixture(pending, [group](Box2dFixture* f) { f->overrideCollisionGroup(group); });
    }
    // m_lastAttached outlives the detach so that the timeOut check in onBeginContact can recognise
    // the node.
    m_attached = m_lastAttached = pending->handle;
    m_pending = 0;
}

void AttachOnCollision::detach()
{
    Node* attached = attachedNode();
    // Nothing is attached, or the node is gone; the stale handle is cleared and no cooldown
    // starts.
    if (!attached) {
        m_attached = 0;
        return;
    }
    auto* joint = owner ? owner->getComponentThatImplements<Box2dRevoluteJoint>() : nullptr;
    if (joint && joint->joint())
        joint->destroyJoint(false);
    if (m_settings.useChildrenCollision)
        forEachStickFixture(attached, [](Box2dFixture* f) { f->resetCollisionGroup(); });
    if (Grabable* grabable = owner ? owner->getComponentThatImplements<Grabable>() : nullptr)
        grabable->onDetach();
    m_attached = 0;
    // The timeOut window for m_lastAttached starts here.
    m_detachTime = stickNow();
}

} // namespace VarnelGames
