#include "life/Stunnable.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Stunnable, Component, 0)

namespace {

TaskManager* stunTasks()
{
    return Singleton<TaskManager>::instance();
}

} // namespace

void Stunnable::describe(ComponentRows<Stunnable>& rows)
{
    rows.bind<&Def::invincibleDuration, &Stunnable::invincibleDuration>(PropertyType::f32, "invincibleDuration",
                                                                        "step=0.1 min=0 max=10")
        .bind<&Def::hitImpulse, &Stunnable::hitImpulse>(PropertyType::f32, "hitImpulse")
        .bind<&Def::stunDamping, &Stunnable::stunDamping>(PropertyType::f32, "stunDamping")
        .bind<&Def::stunAngularImpulse, &Stunnable::stunAngularImpulse>(PropertyType::f32, "stunAngularImpulse")
        .bind<&Def::recoverDelay, &Stunnable::recoverDelay>(PropertyType::f32, "recoverDelay");
}

void Stunnable::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_recoverTask = TaskManager::invalidHandle;
        m_stunned = false;
        m_invincibleUntil = -1.0e30f;
        m_freezeJoined = nullptr;
    } else if (stage == INIT_TREE_BUILT) {
        NodeEvents::rejoin<Stunnable, &Stunnable::freeze>(this, m_freezeJoined, "freeze");
    } else if (stage == INIT_LEVEL_LOADED && m_recoverTask == TaskManager::invalidHandle) {
        m_recoverTask = (new Task0(this, &Stunnable::recover))->handle();
    }
}

void Stunnable::deInit()
{
    NodeEvents::rejoin<Stunnable, &Stunnable::freeze>(this, m_freezeJoined, nullptr);
    if (stunTasks()->isValid(m_recoverTask))
        stunTasks()->kill(m_recoverTask);
    m_recoverTask = TaskManager::invalidHandle;
    Component::deInit();
}

bool Stunnable::isInvincible() const
{
    return m_stunned || stunTasks()->now() < m_invincibleUntil;
}

void Stunnable::stunByEnvironment(const glm::vec2* direction)
{
    if (!owner || isInvincible() || !stunTasks()->isValid(m_recoverTask))
        return;
    glm::vec2 d = direction ? *direction : glm::vec2(0.0f);
    if (!std::isfinite(d.x) || !std::isfinite(d.y))
        d = glm::vec2(0.0f);
    if (Box2dBody* body = owner->getComponent<Box2dBody>()) {
        m_savedDamping = body->linearDamping();
        body->setSavedLinearDamping(stunDamping);
        body->applyImpulseAtCenter(d * hitImpulse, true);
        body->applyAngularImpulse(stunAngularImpulse, true);
    }
    m_stunned = true;
    owner->sendEvent("stun", this);
    stunTasks()->addTask(recoverDelay, m_recoverTask, false, false);
}

void Stunnable::freeze(void*)
{
    if (!owner || isInvincible())
        return;
    if (Box2dBody* body = owner->getComponent<Box2dBody>())
        body->setAwake(true);
    owner->sendEvent("stun", this);
}

void Stunnable::recover()
{
    m_stunned = false;
    m_invincibleUntil = stunTasks()->now() + invincibleDuration;
    if (!owner)
        return;
    if (Box2dBody* body = owner->getComponent<Box2dBody>())
        body->setSavedLinearDamping(m_savedDamping);
    owner->sendEvent("recover", this);
}

} // namespace VarnelGames
