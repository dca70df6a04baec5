/*
 * Turns hits from the environment, a dash, water, an animal or a wind freeze into stuns of the
 * owner's Box2D body. Every one of them goes through stun(), which sets damping and spin, applies
 * an impulse at the centre and sends "stun". The bird's state machine then calls back.
 * enterStunned makes the bird invincible, raises "damage" for a damaging stun and narrows the body
 * parts' collisions to the environment. exitStunned restores the saved damping, arms the
 * invincibility timer and resets those masks. The three task handles start invalid at allocation,
 * get tasks once the tree is built and are dropped in deInit.
 */
#include "life/Stunnable.h"
#include "life/LifeEvents.h"
#include "wind/WindEvents.h"

#include "bird/BirdDashMovement.h"
#include "bird/BirdEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "grab/Grabable.h"
#include "life/Health.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Stunnable, Component, 0)

namespace {

// All stun timers are created in and scheduled on this one TaskManager singleton.
TaskManager* stunTasks() { return Singleton<TaskManager>::instance(); }

// The parts that meet only the environment while the bird is stunned.
constexpr const char* kBodyParts[] = {"head", "legBack", "footBack", "legFront", "footFront"};

constexpr float kKeep = -1.0f;

// Depth first, below the node (not the node itself).
Node* findDescendant(const Node* node, const char* name)
{
    for (Node* child : node->children()) {
        if (!child)
            continue;
        // A node without a given name never matches. The search is preorder, so a deep match under
        // an earlier child wins over a later sibling with the same name.
        if (child->givenName() && std::strcmp(child->givenName(), name) == 0)
            return child;
        if (Node* found = findDescendant(child, name))
            return found;
    }
    return nullptr;
}

void dropStunTask(PoolHandle& task)
{
    if (stunTasks()->isValid(task))
        stunTasks()->kill(task);
    // The handle is reset even when the task was already gone, so a stale handle is never killed
    // or scheduled twice.
    task = TaskManager::invalidHandle;
}

} // namespace

void Stunnable::describe(ComponentRows<Stunnable>& rows)
{
    // Each Settings field is exposed under its own name; "atLeast=0" bounds every one but
    // hitImpulse, angularImpulse and the invincible flag.
    rows.settings<&Stunnable::m_settings>()
        .bind<&Settings::minimalForce>(PropertyType::f32, "minimalForce", "atLeast=0")
        .bind<&Settings::hitImpulse>(PropertyType::f32, "hitImpulse")
        .bind<&Settings::timeToRecover>(PropertyType::f32, "timeToRecover", "atLeast=0")
        .bind<&Settings::dashDamping>(PropertyType::f32, "dashDamping", "atLeast=0")
        .bind<&Settings::angularDamping>(PropertyType::f32, "angularDamping", "atLeast=0")
        .bind<&Settings::linearDamping>(PropertyType::f32, "linearDamping", "atLeast=0")
        .bind<&Settings::angularImpulse>(PropertyType::f32, "angularImpulse")
        .bind<&Settings::invincibleDuration>(PropertyType::f32, "invincibleDuration", "atLeast=0")
        .bind<&Settings::invincible>(PropertyType::boolType, "invincible");
}

void Stunnable::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // Handles start invalid here so the isValid checks at tree build create the tasks exactly
    // once.
    if (stage == INIT_ALLOCATED) {
        m_isDamagingStun = false;
        m_reportedNoDirection = false;
        m_recoverTask = TaskManager::invalidHandle;
        m_invincibilityTask = TaskManager::invalidHandle;
        m_releaseTask = TaskManager::invalidHandle;
    } else if (stage == INIT_TREE_BUILT && owner) {
        const char* path = NodeEvents::ownerPath(*this);
        // enterStunned and exitStunned are each bound to two events, so water damage enters and
        // leaves the same stunned handling as an ordinary stun.
        NodeEvents::connect<Stunnable, &Stunnable::onStunByEnvironment>(this, path, LifeEvents::stunByEnvironment);
        NodeEvents::connect<Stunnable, &Stunnable::onHitByDash>(this, path, BirdEvents::hitByDash);
        NodeEvents::connect<Stunnable, &Stunnable::stunByWater>(this, path, LifeEvents::stunByWater);
        NodeEvents::connect<Stunnable, &Stunnable::stunByAnimal>(this, path, LifeEvents::stunByAnimal);
        NodeEvents::connect<Stunnable, &Stunnable::freeze>(this, path, WindEvents::freeze);
        NodeEvents::connect<Stunnable, &Stunnable::enterStunned>(this, path, BirdEvents::enterStunned);
        NodeEvents::connect<Stunnable, &Stunnable::enterStunned>(this, path, BirdEvents::enterWaterDamage);
        NodeEvents::connect<Stunnable, &Stunnable::exitStunned>(this, path, BirdEvents::exitStunned);
        NodeEvents::connect<Stunnable, &Stunnable::exitStunned>(this, path, BirdEvents::exitWaterDamage);
        NodeEvents::connect<Stunnable, &Stunnable::exitDead>(this, path, BirdEvents::exitDead);
        // Makes an unscheduled task that emits BirdEvents::recover on the owner's path. The cast
        // picks the emitEvent overload taking (const char*, const char*, void*). stun() schedules
        // it later with addTask.
        if (!stunTasks()->isValid(m_recoverTask))
            m_recoverTask = (new Task3(Singleton<EventManager>::instance(),
                                       static_cast<void (EventManager::*)(const char*, const char*, void*)>(
                                           &EventManager::emitEvent),
                                       owner->pathName(), BirdEvents::recover, static_cast<void*>(nullptr)))
                                ->handle();
        // When run, this task clears the invincible flag; exitStunned schedules it.
        if (!stunTasks()->isValid(m_invincibilityTask))
            m_invincibilityTask = (new Task1(this, &Stunnable::setInvincible, false))->handle();
    } else if (stage == INIT_LEVEL_LOADED) {
        // Named once the physics configuration is read, not at each stun.
        m_environment = Singleton<Box2dManager>::instance()->collisionCategory("environment");
    }
}

void Stunnable::deInit()
{
    // Tasks are killed before the events are disconnected, so no timer fires into a component that
    // is going away.
    dropStunTask(m_recoverTask);
    dropStunTask(m_invincibilityTask);
    dropStunTask(m_releaseTask);
    NodeEvents::disconnectAll(this);
    Component::deInit();
}

void Stunnable::stun(glm::vec2 impulse, bool clearVelocity, float linear, float angular, float spin, float recoverDelay,
                     bool damaging)
{
    if (!owner)
        return;
    // Only a non-damaging stun with a positive delay schedules recover here; a damaging one leaves
    // the handle unscheduled.
    if (recoverDelay > 0.0f && !damaging && stunTasks()->isValid(m_recoverTask))
        stunTasks()->addTask(recoverDelay, m_recoverTask, false, false);
    m_isDamagingStun = damaging;
    Box2dBody* bodyComponent = owner->getComponent<Box2dBody>();
    b2Body* body = bodyComponent ? bodyComponent->body() : nullptr;
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "the node has no physics body; the stun moves nothing");
    } else {
        const Box2dBody::Asking asking(bodyComponent, this);
        // Only the live body changes: leaving the stunned state restores the
        // component's configured values.
        if (linear >= 0.0f && std::isfinite(linear))
            body->SetLinearDamping(linear);
        if (angular >= 0.0f && std::isfinite(angular))
            body->SetAngularDamping(angular);
        if (spin >= 0.0f) {
            const glm::vec2& scale = owner->scale();
            // A mirror on either axis reverses the spin: with scale (-1, 1) and spin 15 the body
            // gets -15.
            const float sign = (scale.x < 0.0f || scale.y < 0.0f) ? -1.0f : 1.0f;
            bodyComponent->setAnglularVelocity(sign * spin);
        }
        // A static body's velocity is left alone.
        if (clearVelocity && body->GetType() != b2_staticBody)
            bodyComponent->setVelocity({0.0f, 0.0f});
        // The impulse is applied on every stun with a body, even when it is zero.
        bodyComponent->applyImpulseAtCenter(impulse, true);
    }
    // "stun" is sent even when no body was found, so the state machine still enters the stunned
    // state.
    owner->sendEvent(BirdEvents::stun, nullptr);
}

void Stunnable::stunByEnvironment(const glm::vec2* direction)
{
    // While invincible, no impulse is applied and no event is sent.
    if (m_settings.invincible || !owner)
        return;
    glm::vec2 d(0.0f);
    if (direction && std::isfinite(direction->x) && std::isfinite(direction->y)) {
        d = *direction;
    } else if (!m_reportedNoDirection) {
        m_reportedNoDirection = true;
        VRN_COMPONENT_LOG(Warning, "\"stunByEnvironment\" without a finite direction; the bird is stunned in place");
    }
    // With the default hitImpulse of 40 and direction (0, 1), the impulse is (0, 30).
    // timeToRecover is passed, but the stun is damaging, so stun() schedules no recover.
    const glm::vec2 impulse(m_settings.hitImpulse * d.x * 0.75f, d.y * m_settings.hitImpulse * 0.75f);
    stun(impulse, true, m_settings.linearDamping, m_settings.angularDamping, m_settings.angularImpulse,
         m_settings.timeToRecover, true);
}

void Stunnable::onHitByDash(void* payload)
{
    auto* hit = static_cast<BirdDashMovement::Hit*>(payload);
    // A null payload leaves nothing marked taken and no stun.
    if (!hit)
        return;
    hit->taken = true;
    stunByEnvironment(&hit->direction);
}

void Stunnable::stunByWater(void*)
{
    if (!owner)
        return;
    const Health* health = owner->getComponent<Health>();
    // Unlike stunByEnvironment, this does not check the invincible flag. At 2 health or more it
    // only sends "stun" with no push. At 1 it clears velocity, sets linear damping to 5 and spins
    // at 15. At 0 or below nothing happens.
    if (!health)
        stun({0.0f, -5.0f}, false, kKeep, kKeep, 5.0f, kKeep, true);
    else if (health->health() >= 2)
        stun({0.0f, 0.0f}, false, kKeep, kKeep, kKeep, kKeep, true);
    else if (health->health() == 1)
        stun({0.0f, 0.0f}, true, 5.0f, kKeep, 15.0f, kKeep, true);
}

void Stunnable::stunByAnimal(void*)
{
    if (!owner)
        return;
    // Invincibility is not checked. With no Health component the spin is 100, at 2 or more health
    // it is 50 with angular damping 2, and at 0 or below there is no stun.
    const Health* health = owner->getComponent<Health>();
    if (!health) {
        stun({0.0f, -5.0f}, false, kKeep, kKeep, 100.0f, kKeep, true);
    } else if (health->health() >= 2) {
        stun({0.0f, -5.0f}, false, kKeep, 2.0f, 50.0f, kKeep, true);
    } else if (health->health() == 1) {
        // The last bite: the creature holding the bird lets go a moment
        // later, and the bird falls through everything until it is dead.
        if (!owner->getComponent<Grabable>()) {
            VRN_COMPONENT_LOG(Warning, "the node has no Grabable; no holder is made to let go");
        } else {
            // Any earlier release is dropped first, so at most one release is pending.
            dropStunTask(m_releaseTask);
            m_releaseTask = (new Task0(this, &Stunnable::releaseFromHolder))->handle();
            stunTasks()->addTask(0.3f, m_releaseTask, true, false);
        }
        // Fixture groups are switched before the stun's impulse, so the fall already passes
        // through everything; exitDead switches them back.
        setGroupOfAllFixtures(true);
        stun({0.0f, -10.0f}, false, kKeep, 1.0f, 100.0f, kKeep, true);
    }
}

void Stunnable::freeze(void*)
{
    if (m_settings.invincible)
        return;
    // The stun is non-damaging with a zero delay, so no recover is scheduled: the body keeps its
    // velocity and damping, and only "stun" is sent.
    stun({0.0f, 0.0f}, false, kKeep, kKeep, kKeep, 0.0f, false);
}

void Stunnable::releaseFromHolder()
{
    // The task has already run, so its handle is cleared first; otherwise a later dropStunTask
    // would act on a spent handle.
    m_releaseTask = TaskManager::invalidHandle;
    if (Grabable* grabable = owner ? owner->getComponent<Grabable>() : nullptr)
        grabable->forceRelease();
}

void Stunnable::enterStunned(void*)
{
    if (!owner)
        return;
    // This flag makes stunByEnvironment and freeze ignore new hits until the invincibility task
    // clears it.
    m_settings.invincible = true;
    // A window left over from an earlier stun must not end this one.
    if (stunTasks()->isPending(m_invincibilityTask))
        stunTasks()->cancel(m_invincibilityTask, false);
    // m_isDamagingStun comes from the latest stun() call, so only a damaging stun raises "damage".
    if (m_isDamagingStun)
        owner->sendEvent(LifeEvents::damage, owner);
    // Each listed part's collision mask becomes the environment category bits read at level load.
    for (const char* part : kBodyParts)
        overrideBodypartCollision(part, m_environment);
}

void Stunnable::exitStunned(void*)
{
    if (!owner)
        return;
    if (Box2dBody* bodyComponent = owner->getComponent<Box2dBody>()) {
        if (b2Body* body = bodyComponent->body()) {
            // Only damping is restored; the spin and velocity from the stun stay with the body.
            body->SetLinearDamping(bodyComponent->savedLinearDamping());
            body->SetAngularDamping(bodyComponent->savedAngularDamping());
        }
    }
    // By default the bird stays invincible for 2.5 s after leaving the stunned state.
    if (stunTasks()->isValid(m_invincibilityTask))
        stunTasks()->addTask(m_settings.invincibleDuration, m_invincibilityTask, false, false);
    for (const char* part : kBodyParts)
        resetBodypartCollision(part);
}

// Undoes the "justDontCollide" group set by the last-health animal bite.
void Stunnable::exitDead(void*) { setGroupOfAllFixtures(false); }

void Stunnable::overrideBodypartCollision(const char* name, uint16_t maskBits)
{
    Node* part = owner ? findDescendant(owner, name) : nullptr;
    // A missing part is skipped silently, but a part without a fixture is logged.
    if (!part)
        return;
    if (Box2dFixture* fixture = part->getComponent<Box2dFixture>())
        fixture->overrideCollisionMask(int(maskBits));
    else
        VRN_COMPONENT_LOG(Warning, "the body part \"%s\" has no fixture", name);
}

void Stunnable::resetBodypartCollision(const char* name)
{
    Node* part = owner ? findDescendant(owner, name) : nullptr;
    if (!part)
        return;
    if (Box2dFixture* fixture = part->getComponent<Box2dFixture>())
        fixture->resetCollisionMask();
}

void Stunnable::setGroupOfAllFixtures(bool dontCollide)
{
    std::vector<Component*> fixtures;
    // Gathers the Box2dFixture components below the owner, then moves each one into the
    // "justDontCollide" group or back to its own group.
    owner->getComponentsOfChildren(&fixtures, static_cast<unsigned>(Box2dFixture::_info.id), true, true);
    for (Component* c : fixtures) {
        auto* fixture = static_cast<Box2dFixture*>(c);
        if (dontCollide)
            fixture->overrideCollisionGroup("justDontCollide");
        else
            fixture->resetCollisionGroup();
    }
}

} // namespace VarnelGames
