/*
 * Implements the joint base component: it registers its properties, resolves body names into the
 * kind's Box2D record across the init stages, and creates and destroys the one Box2D joint from
 * that record. Body setters write both the stored name and the record's b2Body pointer.
 * createJoint checks that both record bodies are still in the world before handing the record to
 * Box2D. Creation or destruction asked for during a locked world step goes through the manager's
 * runUnlocked, and the queued work checks again afterwards whether the component and joint still
 * exist.
 */
#include "components/box2d/Box2dJoint.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

namespace VRN {

namespace {

// The manager owns the world, which is null before its init and after its shutdown; every caller
// here checks for that.
Box2dManager* jointPhysics() { return Singleton<Box2dManager>::instance(); }

// The joint component behind a handle taken before a step, if it still lives.
Box2dJoint* liveJoint(unsigned typeId, PoolHandle handle)
{
    // The queued work holds a type id and pool handle rather than `this`. A missing pool, a zero
    // handle or a slot that went back to FREE during the step all give null, so the work does
    // nothing.
    IComponentPool* pool = Singleton<ComponentManager>::instance()->pool(typeId);
    Component* component = pool && handle ? pool->getComponentBase(handle) : nullptr;
    return component && component->state != Component::FREE ? static_cast<Box2dJoint*>(component) : nullptr;
}

// Compares pointers only, walking the world's joint list. A body destroyed during the step takes
// its joints with it, so a queued destruction must first find the joint still listed.
bool jointInWorld(b2World* world, const b2Joint* joint)
{
    for (b2Joint* j = world->GetJointList(); j; j = j->GetNext()) {
        if (j == joint)
            return true;
    }
    return false;
}

// The stored body name is the node's given name, or else its id text as a symbol.
const char* shortName(const Node* node)
{
    return node->givenName() ? node->givenName() : Symbolize(node->idText());
}

} // namespace

// Box2dJoint has pure virtual members, so it is registered as an abstract component with Component
// as its base.
VRN_REGISTER_ABSTRACT_COMPONENT(Box2dJoint, Component)

// In the order a record is applied: the flags before the anchors they
// qualify, the bodies before world anchors are taken into their frames.
void Box2dJoint::describe(ComponentRows<Box2dJoint>& rows)
{
    using J = Box2dJoint;
    // These member pointers pick the const char* overloads out of the three setBodyA and setBodyB
    // overloads, which a bare &J::setBodyA could not choose between.
    constexpr void (J::*setA)(const char*) = &J::setBodyA;
    constexpr void (J::*setB)(const char*) = &J::setBodyB;
    rows.settings<&J::m_settings>()
        .bind<&Settings::useGlobalAnchorA>(PropertyType::boolType, "useGlobalAnchorA")
        .bind<&Settings::useGlobalAnchorB>(PropertyType::boolType, "useGlobalAnchorB");
    // The body rows go through the setters, so applying a record resolves the name into the Box2D
    // record at once. The hidden anchor rows use the kind's virtual accessors.
    rows.bind<&Def::bodyA, &J::bodyA, setA>(PropertyType::objectName, "bodyA")
        .bind<&Def::bodyB, &J::bodyB, setB>(PropertyType::objectName, "bodyB")
        .bind<&Def::anchorA, &J::anchorA, &J::setAnchorA>(PropertyType::V2f, "anchorA", "visible=false")
        .bind<&Def::anchorB, &J::anchorB, &J::setAnchorB>(PropertyType::V2f, "anchorB", "visible=false")
        .bind<&Def::collideConnected, &J::collideConnected, &J::setCollideConnected>(PropertyType::boolType,
                                                                                     "collideConnected");
    // autoCreate is hidden and is only read at INIT_LEVEL_LOADED.
    rows.settings<&J::m_settings>().bind<&Settings::autoCreate>(PropertyType::boolType, "autoCreate", "visible=false");
    // The readings have no stored value and are read-only. recreate is exposed as a callable
    // entry.
    rows.objectTable()
        .readOnly<&J::reactionTorque>(PropertyType::f32, "reactionTorque", "")
        .readOnly<&J::reactionForce>(PropertyType::V2f, "reactionForce", "")
        .callback<&J::recreate>("recreate");
}

// ---- Life cycle -------------------------------------------------------------------------

void Box2dJoint::resetJoint()
{
    // Only the base state is reset here; the kind's record is reset separately by resetRecord,
    // which init calls right after.
    m_settings = Settings{};
    m_joint = nullptr;
    m_createPending = false;
}

void Box2dJoint::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Pooled objects are reused.
        resetJoint();
        resetRecord();
    } else if (stage == INIT_TREE_BUILT) {
        // By INIT_TREE_BUILT the node's components exist, so a joint with no body B name takes its
        // own node's body, and that body's short name becomes bodyB.
        if (!m_settings.bodyB && owner)
            setBodyB(owner->getComponent<Box2dBody>());
    } else if (stage == INIT_LEVEL_LOADED) {
        // An inactive joint waits for code to resolve and create it.
        if (!active())
            return;
        // The names are resolved again now that the level's nodes exist. A name that finds no body
        // leaves the record's earlier body in place.
        setBodyB(m_settings.bodyB);
        if (m_settings.bodyA)
            setBodyA(m_settings.bodyA);
        else if (owner && owner->parent())
            setBodyA(owner->parent()->getComponent<Box2dBody>());
        else
            setBodyA(static_cast<const char*>(nullptr));
        if (m_settings.autoCreate)
            createJoint();
    }
}

void Box2dJoint::deInit()
{
    // The names and flags stay; the record forgets its bodies.
    resetRecord();
    // Runs after resetRecord because the live joint pointer is kept apart from the record; the
    // Box2D joint is still removed, after the step if the world is locked.
    destroyJoint(false);
    Component::deInit();
}

// ---- Bodies -----------------------------------------------------------------------------

void Box2dJoint::setBodyA(const char* name) { setBody(true, name); }
void Box2dJoint::setBodyB(const char* name) { setBody(false, name); }
void Box2dJoint::setBodyA(Box2dBody* body) { setBody(true, body); }
void Box2dJoint::setBodyB(Box2dBody* body) { setBody(false, body); }
void Box2dJoint::setBodyA(Node* node) { setBody(true, node ? node->getComponent<Box2dBody>() : nullptr); }
void Box2dJoint::setBodyB(Node* node) { setBody(false, node ? node->getComponent<Box2dBody>() : nullptr); }

void Box2dJoint::setBody(bool a, const char* name)
{
    // The lookup goes by symbol, so only a node registered under that symbol is found.
    const char* symbol = Symbolize(name);
    (a ? m_settings.bodyA : m_settings.bodyB) = symbol;
    Node* node = symbol ? Singleton<NodeManager>::instance()->getNodeBySymbol(symbol) : nullptr;
    if (node && node->getComponent<Box2dBody>())
        setBody(a, node->getComponent<Box2dBody>());
}

void Box2dJoint::setBody(bool a, Box2dBody* body)
{
    if (!body)
        return;
    // A joint listed before the body on its node needs the body first.
    body->ensureBody();
    // Only the record changes here; an existing joint keeps its bodies until the next createJoint.
    b2JointDef& def = jointDef();
    (a ? def.bodyA : def.bodyB) = body->body();
    // The stored name is replaced by the body's own short name, so a body given by pointer shows
    // up as a name in the property row.
    if (body->owner)
        (a ? m_settings.bodyA : m_settings.bodyB) = shortName(body->owner);
}

Box2dBody* Box2dJoint::otherBody(const Box2dBody* body) const
{
    const b2JointDef& def = jointDef();
    // Both bodies must still be in the world before their user data is read.
    if (!def.bodyA || !def.bodyB || !bodyInWorld(def.bodyA) || !bodyInWorld(def.bodyB))
        return nullptr;
    auto* a = reinterpret_cast<Box2dBody*>(def.bodyA->GetUserData().pointer);
    // Every body other than A's component gets A's component back, including a body that is on
    // neither side.
    return a == body ? reinterpret_cast<Box2dBody*>(def.bodyB->GetUserData().pointer) : a;
}

const char* Box2dJoint::otherBody(const char* name) const
{
    // Symbols compare by pointer. FindSymbol gives null for a name that was never symbolized, and
    // then, as for any name other than bodyA, bodyA's name is returned.
    const char* symbol = FindSymbol(name ? name : "");
    return symbol && symbol == m_settings.bodyA ? m_settings.bodyB : m_settings.bodyA;
}

bool Box2dJoint::bodyInWorld(const b2Body* body) const
{
    b2World* world = jointPhysics()->world();
    if (!world)
        return false;
    // Linear in the world's body count. The record may still hold a body that Box2D destroyed
    // while no joint was there to report it, so the pointer is compared and never dereferenced
    // until found.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        if (b == body)
            return true;
    }
    return false;
}

bool Box2dJoint::bodyTransform(bool a, b2Transform* out) const
{
    const b2JointDef& def = jointDef();
    const b2Body* body = a ? def.bodyA : def.bodyB;
    // A record body destroyed while no joint held it is not read.
    if (!body || !bodyInWorld(body))
        return false;
    *out = body->GetTransform();
    return true;
}

glm::vec2 Box2dJoint::toLocal(bool a, glm::vec2 world) const
{
    b2Transform xf;
    if (!bodyTransform(a, &xf))
        return world;
    // b2MulT applies the inverse transform. With body A unrotated at (2, 0), world (3, 1) becomes
    // local (1, 1).
    const b2Vec2 p = b2MulT(xf, b2Vec2(world.x, world.y));
    return glm::vec2(p.x, p.y);
}

glm::vec2 Box2dJoint::toWorld(bool a, glm::vec2 local) const
{
    b2Transform xf;
    if (!bodyTransform(a, &xf))
        return local;
    // This is the reverse of toLocal: local (1, 1) on that body gives world (3, 1).
    const b2Vec2 p = b2Mul(xf, b2Vec2(local.x, local.y));
    return glm::vec2(p.x, p.y);
}

Box2dJoint::AnchorNode Box2dJoint::applyAnchorNode(const char* anchorNode, b2Vec2* localA, b2Vec2* localB)
{
    if (!anchorNode)
        return AnchorNode::Skip;
    if (!m_settings.bodyA)
        return AnchorNode::Stop;
    Node* child = owner ? owner->getChildBySymbol(anchorNode, false) : nullptr;
    if (!child) {
        VRN_COMPONENT_LOG(Warning, "anchor node \"%s\" is no child of the node; the anchors stay as set", anchorNode);
        return AnchorNode::Skip;
    }
    const b2JointDef& def = jointDef();
    if (!def.bodyA || !def.bodyB || !bodyInWorld(def.bodyA) || !bodyInWorld(def.bodyB))
        return AnchorNode::Stop;
    // Box2D's bodies carry no scale: the pivot's offset is scaled here, and
    // mirrored on the axes the node itself mirrors.
    const glm::vec2 s = owner->worldScale();
    // For example, a child at (1, 0.5) under a node of world scale (2, 2) gives local anchor B (2,
    // 1).
    glm::vec2 a = child->position() * s;
    if (owner->scale().x < 0.0f)
        a.x = -a.x;
    if (owner->scale().y < 0.0f)
        a.y = -a.y;
    // Anchor B is now local, so B's global flag is cleared; otherwise the next anchor set would
    // read it as a world point.
    m_settings.useGlobalAnchorB = false;
    *localB = b2Vec2(a.x, a.y);
    if (!m_settings.useGlobalAnchorA)
        *localA = def.bodyA->GetLocalPoint(def.bodyB->GetWorldPoint(*localB));
    return AnchorNode::Use;
}

// ---- Lifetime ---------------------------------------------------------------------------

void Box2dJoint::createJoint()
{
    b2JointDef& def = jointDef();
    if (!def.bodyA || !def.bodyB)
        return;
    Box2dManager* manager = jointPhysics();
    b2World* world = manager->world();
    if (!world)
        return;
    // Box2D refuses CreateJoint during a step. The pending flag merges repeated requests made in
    // the same step into one queued creation.
    if (world->IsLocked()) {
        // Made right after the step, from the record as it stands then.
        if (m_createPending)
            return;
        m_createPending = true;
        const unsigned typeId = info ? info->id : 0;
        const PoolHandle self = handle;
        manager->runUnlocked([typeId, self] {
            Box2dJoint* joint = liveJoint(typeId, self);
            if (joint && joint->m_createPending) {
                // The kind prepared its anchors before the step.
                joint->m_createPending = false;
                // The qualified call skips virtual dispatch, so only the base creation runs after
                // the step.
                joint->Box2dJoint::createJoint();
            }
        });
        return;
    }
    m_createPending = false;
    // Record pointers to destroyed bodies are cleared, so later calls cannot pass them to Box2D.
    if (!bodyInWorld(def.bodyA) || !bodyInWorld(def.bodyB)) {
        VRN_COMPONENT_LOG(Warning, "a body of the joint is gone; choose bodies again");
        def.bodyA = nullptr;
        def.bodyB = nullptr;
        return;
    }
    if (def.bodyA == def.bodyB) {
        VRN_COMPONENT_LOG(Warning, "body A and body B are one body; no joint is made");
        return;
    }
    // One joint per component: a live one would stay in the world naming us.
    destroyJoint(false);
    // prepareRecord runs only here, once both bodies are known to be live and distinct.
    prepareRecord();
    // Box2D copies the user data into the new joint, so the component is set only for this call
    // and the kept record holds no pointer afterwards.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_joint = world->CreateJoint(creationRecord());
    def.userData.pointer = 0;
}

void Box2dJoint::destroyJoint(bool removeComponent)
{
    // A queued creation is cancelled too, so a destroy asked for after a create in the same step
    // wins.
    m_createPending = false;
    if (b2Joint* joint = m_joint) {
        m_joint = nullptr;
        b2World* world = jointPhysics()->world();
        if (world && world->IsLocked()) {
            // Gone after the step, unless a body takes it along before.
            joint->GetUserData().pointer = 0;
            jointPhysics()->runUnlocked([world, joint] {
                if (jointInWorld(world, joint))
                    world->DestroyJoint(joint);
            });
        } else if (world) {
            joint->GetUserData().pointer = 0;
            world->DestroyJoint(joint);
        }
    }
    // Removal comes last because it may free this component.
    if (removeComponent && owner)
        owner->removeComponent(this, true);
}

void Box2dJoint::recreate()
{
    // In a locked world both calls queue work, and runUnlocked keeps their order, so the old joint
    // goes before the new one is made.
    destroyJoint(false);
    createJoint();
}

void Box2dJoint::onJointDestroyed()
{
    m_joint = nullptr;
    b2JointDef& def = jointDef();
    def.bodyA = nullptr;
    def.bodyB = nullptr;
}

// ---- Readings ---------------------------------------------------------------------------

glm::vec2 Box2dJoint::reactionForce() const
{
    if (!m_joint)
        return glm::vec2(0.0f);
    // Box2D scales the last step's impulse by the inverse step, so at 300 an impulse of 0.01 reads
    // as a force of 3.
    const b2Vec2 f = m_joint->GetReactionForce(InverseStep);
    return glm::vec2(f.x, f.y);
}

float Box2dJoint::reactionTorque() const { return m_joint ? m_joint->GetReactionTorque(InverseStep) : 0.0f; }

} // namespace VRN
