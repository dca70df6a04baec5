#include "life/Ruridur.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <box2d/b2_body.h>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Ruridur, Component, 0)

namespace {

TaskManager* ruridurTasks()
{
    return Singleton<TaskManager>::instance();
}

} // namespace

void Ruridur::describe(ComponentRows<Ruridur>& rows)
{
    rows.bind<&Def::isPetrifier, &Ruridur::isPetrifier>(PropertyType::boolType, "isPetrifier")
        .bind<&Def::stateFreezeDuration, &Ruridur::stateFreezeDuration>(PropertyType::f32, "stateFreezeDuration");
    rows.objectTable().readOnly<&Ruridur::petrified>(PropertyType::boolType, "petrified");
}

void Ruridur::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_petrified = false;
        m_burning = false;
        m_burnTask = TaskManager::invalidHandle;
        m_joined = nullptr;
    } else if (stage == INIT_TREE_BUILT) {
        NodeEvents::rejoin<Ruridur, &Ruridur::onPostSolveCollision>(this, m_joined, "onPostSolveCollision");
    }
}

void Ruridur::deInit()
{
    NodeEvents::rejoin<Ruridur, &Ruridur::onPostSolveCollision>(this, m_joined, nullptr);
    if (ruridurTasks()->isValid(m_burnTask))
        ruridurTasks()->kill(m_burnTask);
    m_burnTask = TaskManager::invalidHandle;
    Component::deInit();
}

void Ruridur::setActive(bool active)
{
    Component::setActive(active);
}

void Ruridur::setPetrified(bool petrified)
{
    m_petrified = petrified;
    // A stone bird does not move; the body changes type after the step when
    // this comes from a contact.
    if (Box2dBody* body = owner ? owner->getComponent<Box2dBody>() : nullptr) {
        if (petrified)
            body->setVelocity({0.0f, 0.0f});
        body->setBodyType(petrified ? b2_staticBody : b2_dynamicBody);
    }
}

void Ruridur::burn(bool burning)
{
    m_burning = burning;
    if (!burning)
        return;
    if (ruridurTasks()->isValid(m_burnTask))
        ruridurTasks()->kill(m_burnTask);
    m_burnTask = (new Task0(this, &Ruridur::endBurn))->handle();
    ruridurTasks()->addTask(stateFreezeDuration, m_burnTask, true, false);
}

void Ruridur::endBurn()
{
    m_burnTask = TaskManager::invalidHandle;
    m_burning = false;
}

void Ruridur::onPostSolveCollision(void* data)
{
    const auto* info = static_cast<const ContactInfo*>(data);
    if (!active() || !info || !info->otherBody || !info->otherBody->owner || !owner)
        return;
    Node* other = info->otherBody->owner->root();
    if (isPetrifier) {
        if (!m_burning && other->getComponent("Shard", nullptr, true)) {
            owner->sendEvent("killedByShard", this);
            burn(true);
            return;
        }
    }
    auto* touched = other->getComponent<Ruridur>();
    if (!touched || touched == this || !touched->active() || touched->isPetrifier)
        return;
    if (isPetrifier && !m_burning && !touched->m_petrified) {
        touched->setPetrified(true);
        other->sendEvent("ruridurKill", touched);
        other->sendEvent("onRuridur", touched);
    } else if (!isPetrifier && !m_petrified && touched->m_petrified) {
        touched->setPetrified(false);
        other->sendEvent("onRevive", touched);
    }
}

} // namespace VarnelGames
