/*
 * Ties a node to a Box2D body: until the body exists, every setting is kept in a b2BodyDef record
 * (m_def), and afterwards it goes to the body itself. Changes that Box2D forbids while the world
 * steps are queued with runUnlocked and run after the step, but only if the slot still holds a
 * live component with the same body. Each update after physics hands the body's pose to the node,
 * or to its TickInterpolator. Sleeping bodies take a cheap path, and a body whose state turns
 * non-finite is put back to its last good pose. Model operations such as mass sums, moving a model
 * and making children relative or absolute walk this node's child bodies recursively.
 */
#include "components/box2d/Box2dBody.h"

#include <box2d/b2_contact_manager.h>

#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/BodyMass.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/TickInterpolator.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeUtils.h"
#include "core/Singleton.h"
#include "componentsystem/ComponentRows.h"
#include "graphics/Camera2D.h"
#include "platform/Logger.h"
#include "components/box2d/ContactEvents.h"

#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <glm/geometric.hpp>
#include <glm/mat3x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace VRN {

namespace {

Box2dManager* bodyPhysics() { return Singleton<Box2dManager>::instance(); }

// Moves the body to the node's current transformation, together with the bodies of the node's
// children and parents.
void followNode(Component* body) { static_cast<Box2dBody*>(body)->adaptToNodeTransformation(true, true); }

b2Vec2 b2(const glm::vec2& v) { return b2Vec2(v.x, v.y); }

glm::vec2 vec(const b2Vec2& v) { return glm::vec2(v.x, v.y); }

// Widens a 2D affine matrix to 3×3 with a bottom row (0, 0, 1), so that it can be inverted and
// multiplied; columns 0 and 1 are the axes and column 2 is the translation.
glm::mat3 toMat3(const glm::mat3x2& m)
{
    return glm::mat3(glm::vec3(m[0], 0.0f), glm::vec3(m[1], 0.0f), glm::vec3(m[2], 1.0f));
}

// The component behind a handle taken before a step, if it still lives (a
// freed slot keeps its generation until it is handed out again).
Box2dBody* liveBody(PoolHandle handle)
{
    Box2dBody* body = handle ? Box2dBody::getComponent(handle) : nullptr;
    return body && body->state != Component::FREE ? body : nullptr;
}

bool isFinite(float v) { return std::isfinite(v); }

bool isFinite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool isFinite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

double shown(float v) { return static_cast<double>(v); }

// One line per body and kind: a value written every tick must not fill the log.
LogOnce badPoseReported;
LogOnce badForceReported;
LogOnce badVelocityReported;
LogOnce badStateReported;

// The linear velocity of the node's body; a node without one has none.
bool bodyVelocity(const Node* node, glm::vec2* velocity)
{
    const auto* body = static_cast<const Box2dBody*>(node->getComponent(Box2dBody::_info.id));
    // A component whose b2Body has not been created yet reports no velocity either.
    if (!body || !body->body())
        return false;
    *velocity = vec(body->body()->GetLinearVelocity());
    return true;
}

} // namespace

// Runs after the physics step, so the node takes the pose Box2D has just computed.
VRN_REGISTER_COMPONENT(Box2dBody, Component, UPDATE_AFTER_PHYSICS)

// In the order a record is applied: a new body is still static when the
// velocities and "awake" come, so it takes neither (see setVelocity).
void Box2dBody::describe(ComponentRows<Box2dBody>& rows)
{
    using B = Box2dBody;
    // The gravity and damping setters also keep the value in m_saved*, which a refused later value
    // is reported against or falls back to.
    rows.bind<&Def::position, &B::position, &B::setPosition>(PropertyType::V2f, "position")
        .bind<&Def::angle, &B::angle, &B::setAngle>(PropertyType::f32, "angle", "step=0.1")
        .bind<&Def::gravityScale, &B::gravityScale, &B::setSavedGravityScale>(PropertyType::f32, "gravityScale",
                                                                              "step=0.1")
        .bind<&Def::velocity, &B::velocity, &B::setVelocity>(PropertyType::V2f, "velocity")
        .bind<&Def::angularVelocity, &B::angularVelocity, &B::setAnglularVelocity>(PropertyType::f32,
                                                                                   "angularVelocity", "step=0.1 ")
        .bind<&Def::linearDamping, &B::linearDamping, &B::setSavedLinearDamping>(PropertyType::f32, "linearDamping",
                                                                                 "min=0 step=0.01 ")
        .bind<&Def::angularDamping, &B::angularDamping, &B::setSavedAngularDamping>(PropertyType::f32,
                                                                                    "angularDamping",
                                                                                    "min=0 step=0.01 ")
        .bind<&Def::awake, &B::awake, &B::setAwake>(PropertyType::boolType, "awake")
        .bind<&Def::allowSleep, &B::allowSleep, &B::setAllowSleep>(PropertyType::boolType, "allowSleep")
        .bind<&Def::fixedRotation, &B::fixedRotation, &B::setFixedRotation>(PropertyType::boolType, "fixedRotation")
        .bind<&Def::bullet, &B::bullet, &B::setBullet>(PropertyType::boolType, "bullet", "visible=false")
        .bind<&Def::bodyType, &B::bodyType, &B::setBodyType>(PropertyType::BodyType, "bodyType")
        .bind<&Def::usePreSolveEvent, &B::usePreSolveEvent, &B::setUsePreSolveEvent>(PropertyType::boolType,
                                                                                     "usePreSolveEvent")
        .bind<&Def::usePostSolveEvent, &B::usePostSolveEvent, &B::setUsePostSolveEvent>(PropertyType::boolType,
                                                                                         "usePostSolveEvent");
    // Derived values with no setter: shown, never written back.
    rows.objectTable()
        .readOnly<&B::velocityLength>(PropertyType::f32, "velocityLength", "")
        .readOnly<&B::mass>(PropertyType::f32, "mass", "precision=5")
        .readOnly<&B::isFalling>(PropertyType::boolType, "isFalling", "");
}

void Box2dBody::staticInitialise()
{
    // Node edits move the body (and its children's bodies) along; cameras
    // read the velocity of the body of the node they track.
    NodeUtils::setBodyFollow(_info.id, &followNode);
    Camera2D::setBodyVelocityReader(&bodyVelocity);
}

// Maps any finite angle into [-π, π]. For example, 7.0 gives fmod 0.717, which is in range, and
// −4.0 gives fmod −4.0, which is below −π, so −4.0 + 2π ≈ 2.283. A NaN comes back as NaN.
float Box2dBody::wrapAngle(float angle)
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    // Most angles are in range already, and fmod gives them back unchanged.
    if (angle >= -pi && angle <= pi)
        return angle;
    const float r = std::fmod(angle, twoPi);
    if (r > pi)
        return r - twoPi;
    if (r < -pi)
        return r + twoPi;
    return r;
}

// ---- Life cycle -------------------------------------------------------------------------

void Box2dBody::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Pooled objects are reused: start from Box2D's default body.
        m_body = nullptr;
        // Box2D's default body: static, at the origin, awake, sleep allowed.
        m_def = b2BodyDef();
        m_interpolator = 0;
        m_preSolve.reset();
        m_postSolve.reset();
        m_placed = false;
        m_modelMass = 0.0f;
        // The saved values start from Box2D's defaults, so a damping refused before any was set
        // keeps the default.
        m_savedLinearDamping = m_def.linearDamping;
        m_savedAngularDamping = m_def.angularDamping;
        m_savedGravityScale = m_def.gravityScale;
        m_goodPosition = glm::vec2(0.0f);
        m_goodAngle = 0.0f;
        m_handedPosition = glm::vec2(0.0f);
        m_handedAngle = 0.0f;
        m_resting = false;
        // The once-per-body warnings start afresh for the reused slot.
        badPoseReported.forget(this);
        badForceReported.forget(this);
        badVelocityReported.forget(this);
        badStateReported.forget(this);
        if (!bodyPhysics()->world())
            VRN_COMPONENT_LOG(Warning, "there is no physics world; the component gets no body");
    } else if (stage == INIT_TREE_BUILT) {
        // The physics moves each body by itself: the node keeps its place on
        // screen but stops following its parent.
        if (owner && owner->parent()) {
            // The world transformation is read before the flag changes, while it still includes
            // the parent's, and is written back as the node's own.
            const glm::mat3x2 world = owner->transformation();
            owner->setUseParentTransform(false);
            owner->setDirty();
            owner->setBoundingBoxDirty(true, true);
            owner->setTransformation(world);
        }
        // A body adopted earlier through setBody is moved to the node; otherwise one is made from
        // the record.
        if (m_body)
            adaptToNodeTransformation(false, false);
        else
            createBody();
    } else if (stage == INIT_LEVEL_LOADED) {
        // The interpolator is looked up once the whole level exists, and m_resting is cleared so
        // that the first update takes the full hand-over.
        auto* interpolator = owner ? owner->getComponent<TickInterpolator>() : nullptr;
        m_interpolator = interpolator ? interpolator->handle : 0;
        m_resting = false;
        updateModelMass();
    }
}

// Builds the b2Body from m_def at the node's world pose, or, while the world is locked, queues the
// build for after the step.
void Box2dBody::createBody()
{
    Box2dManager* manager = bodyPhysics();
    b2World* world = manager->world();
    if (!world || !owner)
        return;
    if (world->IsLocked()) {
        // Built right after the step, with the fixtures the node asked for.
        const PoolHandle self = handle;
        manager->runUnlocked([self] {
            Box2dBody* body = liveBody(self);
            // Nothing is built if the slot was freed, a body appeared meanwhile, or the node is
            // gone.
            if (!body || body->m_body || !body->owner)
                return;
            body->createBody();
            std::vector<Component*> fixtures;
            body->owner->getComponentsThatImplement(&fixtures, Box2dFixture::_info.id);
            for (Component* c : fixtures) {
                auto* fixture = static_cast<Box2dFixture*>(c);
                // Only fixture components that have no Box2D fixture yet are reset, now that there
                // is a body to attach them to.
                if (!fixture->fixture())
                    fixture->resetFixtures();
            }
        });
        return;
    }
    // The record, at the node's world pose.
    const glm::mat3x2& m = owner->transformation();
    b2BodyDef def = m_def;
    def.position = b2(m[2]);
    // For a rotation by θ, m[0].y = sin θ and m[1].y = cos θ. For example, θ = 45° gives
    // atan2(0.707, 0.707) = π/4, and a uniform scale cancels out.
    def.angle = wrapAngle(std::atan2(m[0].y, m[1].y));
    if (!isFinite(def.position) || !isFinite(def.angle)) {
        // Box2D asserts on it; the record's pose (the origin by default) stays.
        VRN_COMPONENT_LOG(Warning,
                          "the node's pose (%g, %g) angle %g is not finite; the body is placed at (%g, %g) angle %g",
                          shown(def.position.x), shown(def.position.y), shown(def.angle), shown(m_def.position.x),
                          shown(m_def.position.y), shown(m_def.angle));
        def.position = m_def.position;
        def.angle = m_def.angle;
    }
    // Every new body starts awake, whatever the record says.
    def.awake = true;
    // Lets code holding the b2Body find this component.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_body = world->CreateBody(&def);
    m_resting = false;
    // The creation pose is the first known-good pose that keepFiniteState falls back to and
    // handOverAtRest compares against.
    m_goodPosition = vec(def.position);
    m_goodAngle = def.angle;
    m_placed = true;
    // A dynamic body with no fixtures yet would be massless; ensureMass gives it a unit mass.
    ensureMass(m_body);
    if (m_preSolve || m_postSolve)
        manager->solveSenderAdded();
}

void Box2dBody::deInit()
{
    Component::deInit();
    if (m_preSolve || m_postSolve)
        bodyPhysics()->solveSenderGone();
    m_preSolve.reset();
    m_postSolve.reset();
    m_interpolator = 0;
    // The pointer is cleared first, so no later call on this component reaches the body being
    // destroyed.
    b2Body* body = m_body;
    m_body = nullptr;
    if (!body)
        return;
    Box2dManager* manager = bodyPhysics();
    // Without a world the body is not destroyed here; only the pointer is dropped.
    if (!manager->world())
        return;
    if (manager->isLocked()) {
        // Gone right after the step; meanwhile nothing reads the freed
        // components back from Box2D.
        body->GetUserData().pointer = 0;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (auto* fixture = reinterpret_cast<Box2dFixture*>(f->GetUserData().pointer))
                fixture->onFixtureDestroyed(f);
            f->GetUserData().pointer = 0;
        }
        // Only the body pointer is captured, because the component's slot may be reused before the
        // work runs.
        manager->runUnlocked([body] { body->GetWorld()->DestroyBody(body); });
        return;
    }
    // Box2D ends the touching contacts and says goodbye to the fixtures.
    manager->world()->DestroyBody(body);
}

void Box2dBody::setActive(bool active)
{
    if (active == this->active())
        return;
    Component::setActive(active);
    if (!m_body) {
        // Without a body the flag goes into the record, so the body is created enabled or disabled
        // to match.
        m_def.enabled = active;
        return;
    }
    withUnlockedBody([active](b2Body* body) { body->SetEnabled(active); });
}

// Adopts a body made elsewhere and points its user data back at this component; a null body only
// clears the pointer.
void Box2dBody::setBody(b2Body* body)
{
    m_body = body;
    m_resting = false;
    if (body) {
        body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
        if (m_preSolve || m_postSolve)
            bodyPhysics()->solveSenderAdded();
    }
}

// Outside the step the work runs at once, with nothing stored (bodies that
// follow moved nodes every frame); only deferred work is kept.
template <class Work>
void Box2dBody::withUnlockedBody(Work work)
{
    if (!m_body)
        return;
    Box2dManager* manager = bodyPhysics();
    if (!manager->isLocked()) {
        work(m_body);
        return;
    }
    // The deferred work runs only if the slot still holds a live component with this very b2Body,
    // so a body that was replaced or destroyed meanwhile is left alone.
    const PoolHandle self = handle;
    b2Body* body = m_body;
    manager->runUnlocked([self, body, work = std::move(work)] {
        const Box2dBody* component = liveBody(self);
        if (component && component->m_body == body)
            work(body);
    });
}

// Gives a massless dynamic body a unit point mass at its origin, with zero inertia; static,
// kinematic and already heavy bodies are untouched.
void Box2dBody::ensureMass(b2Body* body)
{
    if (!body || body->GetType() != b2_dynamicBody || body->GetMass() > 0.0f)
        return;
    b2MassData data;
    data.mass = 1.0f;
    data.center = b2Vec2(0.0f, 0.0f);
    data.I = 0.0f;
    body->SetMassData(&data);
}

// ---- Pose -------------------------------------------------------------------------------

void Box2dBody::setTransform(const glm::vec2* position, const float* angle, bool wake)
{
    // A refused pose changes nothing, not even m_placed.
    if ((position && !isFinite(*position)) || (angle && !isFinite(*angle))) {
        if (badPoseReported.first(this)) {
            char asker[256];
            VRN_COMPONENT_LOG(Warning,
                              "a pose that is not finite (%g, %g) angle %g is refused; the body keeps its pose%s",
                              shown(position ? position->x : 0.0f), shown(position ? position->y : 0.0f),
                              shown(angle ? *angle : 0.0f), askerText(asker, sizeof asker));
        }
        return;
    }
    // m_placed marks a pose set on purpose; update never hands an unplaced static body's pose to
    // its node.
    m_placed = true;
    if (!m_body) {
        if (position)
            m_def.position = b2(*position);
        if (angle)
            m_def.angle = *angle;
        // Only a non-static record can be woken, which matches what awake() reports.
        if (wake && m_def.type != b2_staticBody)
            m_def.awake = true;
        return;
    }
    // What is not given is read when the work runs, so queued placements
    // compose as they would outside the step.
    const bool hasPosition = position != nullptr;
    const bool hasAngle = angle != nullptr;
    // The missing parts get placeholders here, which the body's own values replace when the work
    // runs.
    const b2Vec2 p = hasPosition ? b2(*position) : b2Vec2_zero;
    const float a = hasAngle ? *angle : 0.0f;
    withUnlockedBody([=](b2Body* body) {
        body->SetTransform(hasPosition ? p : body->GetPosition(), hasAngle ? a : body->GetAngle());
        if (wake)
            body->SetAwake(true);
    });
}

glm::vec2 Box2dBody::position() const { return m_body ? vec(m_body->GetPosition()) : vec(m_def.position); }

// Setting a position wakes the body; setting an angle does not.
void Box2dBody::setPosition(const glm::vec2& position) { setTransform(&position, nullptr, true); }

float Box2dBody::angle() const { return m_body ? m_body->GetAngle() : m_def.angle; }

void Box2dBody::setAngle(float angle) { setTransform(nullptr, &angle, false); }

// Pushes the node's world pose into the body, then down through child bodies and up through parent
// bodies. Children recurse only downward and parents only upward, so the walk never turns back on
// itself.
void Box2dBody::adaptToNodeTransformation(bool children, bool parents)
{
    if (!owner)
        return;
    const glm::mat3x2& m = owner->transformation();
    setPosition(m[2]);
    setAngle(wrapAngle(std::atan2(m[0].y, m[1].y)));
    if (children)
        forEachChildBody([](Box2dBody* body) { body->adaptToNodeTransformation(true, false); });
    if (parents && owner->parent()) {
        if (auto* body = owner->parent()->getComponent<Box2dBody>())
            body->adaptToNodeTransformation(false, true);
    }
}

TickInterpolator* Box2dBody::interpolator() const
{
    // Held by handle: an interpolator removed meanwhile is simply gone.
    if (!m_interpolator)
        return nullptr;
    auto* interpolator = TickInterpolator::getComponent(m_interpolator);
    // An interpolator that now belongs to another node counts as gone too.
    return interpolator && interpolator->state != Component::FREE && interpolator->owner == owner ? interpolator
                                                                                              : nullptr;
}

// Sets the node straight to the body's pose and makes the interpolator jump there, so nothing is
// blended from the old pose.
void Box2dBody::updateNodeTransformation()
{
    if (!m_body || !owner)
        return;
    owner->setPosition(vec(m_body->GetPosition()));
    owner->setRotation(wrapAngle(m_body->GetAngle()));
    if (TickInterpolator* smoother = interpolator())
        smoother->jumpTo(owner->position(), owner->rotation());
}

// Hands the body's pose to the interpolator, or straight to the node when there is none, and
// records what it handed for handOverAtRest.
void Box2dBody::updateTransform()
{
    if (!m_body || !owner)
        return;
    const glm::vec2 position = vec(m_body->GetPosition());
    const float angle = wrapAngle(m_body->GetAngle());
    bool settled = true;
    if (TickInterpolator* smoother = interpolator()) {
        // The same pose twice in a row leaves the interpolator nothing to blend.
        settled = smoother->currentPosition() == position && smoother->currentAngle() == angle;
        smoother->setCurTickValues(position, angle);
    } else {
        owner->setPose(position, angle);
    }
    m_handedPosition = position;
    m_handedAngle = angle;
    // The body rests only when its pose did not change and Box2D has put it to sleep. Without an
    // interpolator, settled stays true, so a sleeping body rests at once.
    m_resting = settled && !m_body->IsAwake();
}

bool Box2dBody::handOverAtRest()
{
    // Box2D moves no sleeping body. A body woken (by a joint, a contact or
    // code) or placed since, or given a velocity without a number behind this
    // component's back, takes the full hand-over.
    const b2Body& body = *m_body;
    if (body.IsAwake() || body.GetAngle() != m_goodAngle || vec(body.GetPosition()) != m_goodPosition)
        return false;
    if (!isFinite(body.GetLinearVelocity()) || !isFinite(body.GetAngularVelocity()))
        return false;
    // A massless dynamic body needs the ensureMass call of the full pass.
    if (body.GetType() == b2_dynamicBody && body.GetMass() == 0.0f)
        return false;
    // An unplaced static body hands nothing over.
    if (body.GetType() == b2_staticBody && !m_placed)
        return true;
    // The interpolator holds the pose twice already.
    if (m_interpolator)
        return interpolator() != nullptr;
    // Only a node moved by hand takes its body's pose back.
    if (owner->position() != m_handedPosition || owner->rotation() != m_handedAngle)
        owner->setPose(m_handedPosition, m_handedAngle);
    return true;
}

void Box2dBody::update(UpdateStage)
{
    if (!m_body || !owner)
        return;
    // Most bodies of a settled scene sleep; theirs is the cheap hand-over.
    if (m_resting && handOverAtRest())
        return;
    m_resting = false;
    // Losing the last fixture leaves a dynamic body massless in Box2D 2.4.
    if (m_body->GetType() == b2_dynamicBody && m_body->GetMass() == 0.0f)
        ensureMass(m_body);
    // A body that was found bad while the world was locked is skipped this frame, since it could
    // not be put back yet.
    if (!keepFiniteState())
        return;
    // A static body that nobody placed leaves its node where the level put it.
    if (m_body->GetType() == b2_staticBody && !m_placed)
        return;
    updateTransform();
}

// Returns false only when the state is bad and the world is locked; otherwise the body was good,
// or has just been put back.
bool Box2dBody::keepFiniteState()
{
    const b2Transform& xf = m_body->GetTransform();
    if (isFinite(xf.p) && isFinite(xf.q.s) && isFinite(xf.q.c) && isFinite(m_body->GetLinearVelocity()) &&
        isFinite(m_body->GetAngularVelocity())) {
        m_goodPosition = vec(xf.p);
        m_goodAngle = m_body->GetAngle();
        return true;
    }
    // However it got there (a joint, a contact, a caller past this class),
    // one body without a number costs every later step dearly.
    if (badStateReported.first(this))
        VRN_COMPONENT_LOG(Warning,
                          "the body's pose or velocity is not finite; it goes back to (%g, %g) angle %g at rest",
                          shown(m_goodPosition.x), shown(m_goodPosition.y), shown(m_goodAngle));
    if (bodyPhysics()->isLocked())
        return false;
    // Back at the last good pose, with both velocities zeroed.
    m_body->SetTransform(b2(m_goodPosition), m_goodAngle);
    m_body->SetLinearVelocity(b2Vec2_zero);
    m_body->SetAngularVelocity(0.0f);
    return true;
}

// Moves a whole model, a root body and its child bodies, and does so only on a node without a
// parent.
void Box2dBody::setModelPosition(const glm::vec2& position)
{
    if (!owner || owner->parent())
        return;
    Box2dManager* manager = bodyPhysics();
    if (manager->isLocked()) {
        // It steps the world: never from inside the step.
        const PoolHandle self = handle;
        manager->runUnlocked([self, position] {
            if (Box2dBody* body = liveBody(self))
                body->setModelPosition(position);
        });
        return;
    }
    if (auto* controller = owner->getComponent<AnimationController>(); controller && controller->isFlipped()) {
        controller->setFlip(false);
        // The world runs one tick after unflipping, which is why the call must never come from
        // inside a step.
        manager->update(static_cast<float>(GameClock::TICK_DURATION));
    }
    // Children are made relative to the root, the root is moved, every body is placed, and the
    // children are made absolute again, so the model moves as one piece and keeps its shape.
    buildHierarchy();
    owner->setPosition(position);
    adaptToNodeTransformation(true, false);
    flattenHierarchy();
    updateNodeTransformation();
}

// Brings this body's angle and every descendant body's angle into [-π, π] without changing their
// orientation.
void Box2dBody::unWrap()
{
    const float wrapped = wrapAngle(angle());
    setAngle(wrapped);
    forEachChildBody([](Box2dBody* body) { body->unWrap(); });
}

// ---- Model ------------------------------------------------------------------------------

template <class F>
void Box2dBody::forEachChildBody(F f) const
{
    if (!owner)
        return;
    for (Node* child : owner->children()) {
        if (auto* body = child ? child->getComponent<Box2dBody>() : nullptr)
            f(body);
    }
}

// The sum is this body's mass plus each direct child's own mass; each child's m_modelMass is
// refreshed along the way, and a component without a b2Body counts 0.
void Box2dBody::updateModelMass()
{
    m_modelMass = mass();
    forEachChildBody([this](Box2dBody* child) {
        child->updateModelMass();
        m_modelMass += child->mass();
    });
}

void Box2dBody::resetMassData()
{
    // The mass is recomputed from the fixtures, and a dynamic body left massless is given unit
    // mass.
    withUnlockedBody([](b2Body* body) {
        HoldRotationIfInertiaFails(body);
        body->ResetMassData();
        ensureMass(body);
    });
    // The root's sum is refreshed at once, even while the mass reset itself still waits for the
    // step to end.
    Node* root = owner ? owner->root() : nullptr;
    auto* rootBody = root ? root->getComponent<Box2dBody>() : nullptr;
    if (!rootBody) {
        VRN_COMPONENT_LOG(Warning, "the root node of its tree has no body; the model mass is kept");
        return;
    }
    rootBody->updateModelMass();
}

void Box2dBody::setModelBodyType(b2BodyType type)
{
    setBodyType(type);
    forEachChildBody([type](Box2dBody* body) { body->setModelBodyType(type); });
}

void Box2dBody::buildHierarchy()
{
    if (!owner)
        return;
    // Each child's world matrix is multiplied by the inverse of this node's world matrix, which
    // gives the child's transformation relative to this node; the walk then goes on down.
    const glm::mat3 inverseParent = glm::inverse(toMat3(owner->transformation()));
    forEachChildBody([&inverseParent](Box2dBody* body) {
        Node* child = body->owner;
        const glm::mat3 local = inverseParent * toMat3(child->transformation());
        child->setUseParentTransform(true);
        child->setDirty();
        child->setBoundingBoxDirty(true, true);
        child->setTransformation(local);
        body->buildHierarchy();
    });
}

void Box2dBody::flattenHierarchy()
{
    if (!owner)
        return;
    // The reverse of buildHierarchy: each child's local transformation is composed with this
    // node's world matrix and stored as an absolute transformation.
    const glm::mat3x2 parentWorld = owner->transformation();
    forEachChildBody([&parentWorld](Box2dBody* body) {
        Node* child = body->owner;
        glm::mat3x2 m = parentWorld;
        child->localTransformation(&m);
        child->setUseParentTransform(false);
        child->setDirty();
        child->setBoundingBoxDirty(true, true);
        child->setTransformation(m);
        body->flattenHierarchy();
    });
}

void Box2dBody::setDontCollide(bool on)
{
    if (!owner)
        return;
    // Only the fixtures on this node are changed; child nodes keep theirs. Turning it off restores
    // each fixture's own mask and group.
    std::vector<Component*> fixtures;
    owner->getComponentsThatImplement(&fixtures, Box2dFixture::_info.id);
    for (Component* c : fixtures) {
        auto* fixture = static_cast<Box2dFixture*>(c);
        if (on) {
            fixture->overrideCollisionMask(0);
            fixture->overrideCollisionGroup(0);
        } else {
            fixture->resetCollisionMask();
            fixture->resetCollisionGroup();
        }
    }
}

// ---- Forces -----------------------------------------------------------------------------

const char* Box2dBody::askerText(char* buffer, std::size_t size) const
{
    // Returns an empty string when no other component asked; otherwise it writes a text naming
    // that component's type, name and node into the buffer.
    if (!m_asker || m_asker == this || size == 0)
        return "";
    const char* type = m_asker->info && m_asker->info->name ? m_asker->info->name : "Component";
    const Node* node = m_asker->owner;
    const char* path = node ? (node->pathName() ? node->pathName() : node->idText()) : "(none)";
    if (m_asker->name() && *m_asker->name())
        std::snprintf(buffer, size, "; %s \"%s\" on node %s asked for it", type, m_asker->name(), path);
    else
        std::snprintf(buffer, size, "; %s on node %s asked for it", type, path);
    return buffer;
}

bool Box2dBody::acceptForce(const char* what, const glm::vec2& value, const glm::vec2& point)
{
    if (isFinite(value) && isFinite(point))
        return true;
    // Only the first refusal per body is logged.
    if (badForceReported.first(this)) {
        char asker[256];
        VRN_COMPONENT_LOG(Warning, "%s (%g, %g) at (%g, %g) that is not finite is refused%s", what, shown(value.x),
                          shown(value.y), shown(point.x), shown(point.y), askerText(asker, sizeof asker));
    }
    return false;
}

void Box2dBody::applyForceAtCenter(const glm::vec2& force, bool scale)
{
    if (!m_body)
        return;
    // With scale set, the force is multiplied by the model mass, so the value acts as an
    // acceleration of the model; for example, (0, 10) on a model of 2 gives (0, 20).
    const glm::vec2 f = scale ? force * m_modelMass : force;
    if (acceptForce("a force", f, glm::vec2(0.0f)))
        m_body->ApplyForceToCenter(b2(f), true);
}

void Box2dBody::applyForceAtLocalPosition(const glm::vec2& force, const glm::vec2& localPoint, bool scale)
{
    if (!m_body)
        return;
    const glm::vec2 f = scale ? force * m_modelMass : force;
    if (acceptForce("a force", f, localPoint))
        m_body->ApplyForce(b2(f), m_body->GetWorldPoint(b2(localPoint)), true);
}

void Box2dBody::applyForce(const glm::vec2& force, const glm::vec2& worldPoint, bool scale)
{
    if (!m_body)
        return;
    const glm::vec2 f = scale ? force * m_modelMass : force;
    if (acceptForce("a force", f, worldPoint))
        m_body->ApplyForce(b2(f), b2(worldPoint), true);
}

void Box2dBody::applyImpulseAtCenter(const glm::vec2& impulse, bool scale)
{
    if (!m_body)
        return;
    const glm::vec2 i = scale ? impulse * m_modelMass : impulse;
    if (acceptForce("an impulse", i, glm::vec2(0.0f)))
        m_body->ApplyLinearImpulseToCenter(b2(i), true);
}

void Box2dBody::applyImpulseAtLocalPosition(const glm::vec2& impulse, const glm::vec2& localPoint, bool scale)
{
    if (!m_body)
        return;
    const glm::vec2 i = scale ? impulse * m_modelMass : impulse;
    if (acceptForce("an impulse", i, localPoint))
        m_body->ApplyLinearImpulse(b2(i), m_body->GetWorldPoint(b2(localPoint)), true);
}

void Box2dBody::applyTorque(float torque, bool scale)
{
    if (!m_body)
        return;
    // The torque is scaled by this body's own inertia, not the model's.
    const float t = scale ? torque * m_body->GetInertia() : torque;
    if (acceptForce("a torque", glm::vec2(t, 0.0f), glm::vec2(0.0f)))
        m_body->ApplyTorque(t, true);
}

void Box2dBody::applyAngularImpulse(float impulse, bool scale)
{
    if (!m_body)
        return;
    const float i = scale ? impulse * m_body->GetInertia() : impulse;
    if (acceptForce("an angular impulse", glm::vec2(i, 0.0f), glm::vec2(0.0f)))
        m_body->ApplyAngularImpulse(i, true);
}

// ---- Properties -------------------------------------------------------------------------

float Box2dBody::gravityScale() const { return m_body ? m_body->GetGravityScale() : m_def.gravityScale; }

void Box2dBody::setSavedGravityScale(float scale)
{
    if (!isFinite(scale)) {
        VRN_COMPONENT_LOG(Warning, "gravity scale %g is not finite; it stays %g", shown(scale), shown(m_savedGravityScale));
        return;
    }
    m_savedGravityScale = scale;
    if (m_body)
        m_body->SetGravityScale(scale);
    else
        m_def.gravityScale = scale;
}

glm::vec2 Box2dBody::velocity() const { return m_body ? vec(m_body->GetLinearVelocity()) : vec(m_def.linearVelocity); }

void Box2dBody::setVelocity(const glm::vec2& velocity)
{
    if (!isFinite(velocity)) {
        if (badVelocityReported.first(this)) {
            char asker[256];
            VRN_COMPONENT_LOG(Warning, "a velocity (%g, %g) that is not finite is refused%s", shown(velocity.x),
                              shown(velocity.y), askerText(asker, sizeof asker));
        }
        return;
    }
    if (m_body) {
        m_body->SetLinearVelocity(b2(velocity));
        return;
    }
    // Box2D's rule for the record: static bodies keep none, a speed wakes.
    if (m_def.type == b2_staticBody)
        return;
    m_def.linearVelocity = b2(velocity);
    // Only a non-zero speed wakes the record; a zero speed leaves awake as it was.
    if (glm::dot(velocity, velocity) > 0.0f)
        m_def.awake = true;
}

float Box2dBody::angularVelocity() const { return m_body ? m_body->GetAngularVelocity() : m_def.angularVelocity; }

void Box2dBody::setAnglularVelocity(float velocity)
{
    if (!isFinite(velocity)) {
        if (badVelocityReported.first(this)) {
            char asker[256];
            VRN_COMPONENT_LOG(Warning, "an angular velocity %g that is not finite is refused%s", shown(velocity),
                              askerText(asker, sizeof asker));
        }
        return;
    }
    if (m_body) {
        m_body->SetAngularVelocity(velocity);
        return;
    }
    if (m_def.type == b2_staticBody)
        return;
    m_def.angularVelocity = velocity;
    if (velocity * velocity > 0.0f)
        m_def.awake = true;
}

float Box2dBody::linearDamping() const { return m_body ? m_body->GetLinearDamping() : m_def.linearDamping; }

float Box2dBody::checkedDamping(const char* name, float damping, float kept) const
{
    if (!isFinite(damping)) {
        VRN_COMPONENT_LOG(Warning, "%s %g is not finite; it stays %g", name, shown(damping), shown(kept));
        return kept;
    }
    if (damping < 0.0f) {
        VRN_COMPONENT_LOG(Warning, "%s %g is below its minimum 0; 0 is used", name, shown(damping));
        return 0.0f;
    }
    return damping;
}

void Box2dBody::setSavedLinearDamping(float value)
{
    const float damping = checkedDamping("linearDamping", value, m_savedLinearDamping);
    m_savedLinearDamping = damping;
    if (m_body)
        m_body->SetLinearDamping(damping);
    else
        m_def.linearDamping = damping;
}

float Box2dBody::angularDamping() const { return m_body ? m_body->GetAngularDamping() : m_def.angularDamping; }

void Box2dBody::setSavedAngularDamping(float value)
{
    const float damping = checkedDamping("angularDamping", value, m_savedAngularDamping);
    m_savedAngularDamping = damping;
    if (m_body)
        m_body->SetAngularDamping(damping);
    else
        m_def.angularDamping = damping;
}

bool Box2dBody::awake() const
{
    if (m_body)
        return m_body->IsAwake();
    // A static record reports asleep, whatever its flag says.
    return m_def.awake && m_def.type != b2_staticBody;
}

void Box2dBody::setAwake(bool awake)
{
    if (m_body) {
        m_body->SetAwake(awake);
        return;
    }
    if (m_def.type == b2_staticBody)
        return;
    m_def.awake = awake;
    // Putting the record to sleep also clears its velocities, as Box2D does for a body put to
    // sleep.
    if (!awake) {
        m_def.linearVelocity = b2Vec2_zero;
        m_def.angularVelocity = 0.0f;
    }
}

bool Box2dBody::allowSleep() const { return m_body ? m_body->IsSleepingAllowed() : m_def.allowSleep; }

void Box2dBody::setAllowSleep(bool allow)
{
    if (m_body) {
        m_body->SetSleepingAllowed(allow);
        return;
    }
    m_def.allowSleep = allow;
    // Forbidding sleep wakes a non-static record.
    if (!allow && m_def.type != b2_staticBody)
        m_def.awake = true;
}

bool Box2dBody::fixedRotation() const { return m_body ? m_body->IsFixedRotation() : m_def.fixedRotation; }

void Box2dBody::setFixedRotation(bool fixed)
{
    if (m_body) {
        // Box2D needs an inertia to let the body rotate again.
        if (!fixed && m_body->IsFixedRotation() && m_body->GetType() == b2_dynamicBody &&
            !KeepsPositiveInertia(*m_body)) {
            VRN_COMPONENT_LOG(Warning, "its pieces give no rotational inertia about its centre; it keeps fixed rotation");
            return;
        }
        m_body->SetFixedRotation(fixed);
    } else
        m_def.fixedRotation = fixed;
}

bool Box2dBody::bullet() const { return m_body ? m_body->IsBullet() : m_def.bullet; }

void Box2dBody::setBullet(bool bullet)
{
    if (m_body)
        m_body->SetBullet(bullet);
    else
        m_def.bullet = bullet;
}

int32_t Box2dBody::bodyType() const { return static_cast<int32_t>(m_body ? m_body->GetType() : m_def.type); }

void Box2dBody::setBodyType(int32_t type)
{
    // Accepts only Box2D's three types: static 0, kinematic 1 and dynamic 2.
    if (type < b2_staticBody || type > b2_dynamicBody) {
        VRN_COMPONENT_LOG(Warning, "unknown body type %d; the type is kept", static_cast<int>(type));
        return;
    }
    const auto bodyType = static_cast<b2BodyType>(type);
    if (!m_body) {
        // As Box2D does for a live body: a change wakes it, and a static
        // body keeps no velocity.
        if (bodyType == m_def.type)
            return;
        m_def.type = bodyType;
        m_def.awake = bodyType != b2_staticBody;
        if (bodyType == b2_staticBody) {
            m_def.linearVelocity = b2Vec2_zero;
            m_def.angularVelocity = 0.0f;
        }
        return;
    }
    withUnlockedBody([bodyType](b2Body* body) {
        HoldRotationIfInertiaFails(body, nullptr, 0.0f, nullptr, bodyType == b2_dynamicBody);
        body->SetType(bodyType);
        ensureMass(body);
        // Box2D ends the body's contacts at once but finds them again only
        // at the end of the next step: a trigger would report every sensor
        // overlap as left and entered again a tick later. Found now, they
        // begin again within the next step.
        const_cast<b2ContactManager&>(body->GetWorld()->GetContactManager()).FindNewContacts();
    });
}

float Box2dBody::velocityLength() const { return glm::length(velocity()); }

float Box2dBody::mass() const { return m_body ? m_body->GetMass() : 0.0f; }

// Falling means moving toward negative y; a component without a b2Body reads the record's
// velocity.
bool Box2dBody::isFalling() const { return velocity().y < 0.0f; }

// ---- Solve events -----------------------------------------------------------------------

void Box2dBody::setUsePreSolveEvent(bool on)
{
    // The event is resolved under the node's path, or under its id text when it has no path, and
    // under an empty scope without an owner.
    const char* scope = owner ? (owner->pathName() ? owner->pathName() : owner->idText()) : "";
    if (on)
        Singleton<EventManager>::instance()->resolveInto(m_preSolve, scope, ContactEvents::preSolveCollision);
    else
        m_preSolve.reset();
    solveEventsChanged();
}

void Box2dBody::setUsePostSolveEvent(bool on)
{
    const char* scope = owner ? (owner->pathName() ? owner->pathName() : owner->idText()) : "";
    if (on)
        Singleton<EventManager>::instance()->resolveInto(m_postSolve, scope, ContactEvents::postSolveCollision);
    else
        m_postSolve.reset();
    solveEventsChanged();
}

// Called after each change: it reports a sender added while either event is on, and gone when both
// are off.
void Box2dBody::solveEventsChanged()
{
    if (m_preSolve || m_postSolve)
        bodyPhysics()->solveSenderAdded();
    else
        bodyPhysics()->solveSenderGone();
}

} // namespace VRN
