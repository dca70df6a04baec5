/*
 * A flail that moves between marked hooks. FlailHook only marks a node. At allocation
 * FlailController makes two reusable tasks and keeps their handles: one to take the flail away and
 * one to hang it up. hangUp runs on each round start. It picks a random hook with a body, moves
 * the flail there and rebuilds its revolute joint against that hook. Each attach pushes the
 * take-away keepDuration seconds ahead. The take-away detaches the holder, hides the flail and
 * schedules the next hang-up after a random wait.
 */
#include "grab/Flail.h"
#include "grab/GrabEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <cstdlib>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(FlailHook, Component, 0)
VRN_REGISTER_COMPONENT(FlailController, Component, 0)

void FlailHook::describe(ComponentRows<FlailHook>&) {}

namespace {

TaskManager* flailTasks() { return Singleton<TaskManager>::instance(); }

// Falls back to the node's id text when it has no path.
const char* flailNodeName(const Node* node) { return node->pathName() ? node->pathName() : node->idText(); }

// Zeroes the handle so later checks see no task.
void killFlailTask(PoolHandle& task)
{
    if (task && flailTasks()->isValid(task))
        flailTasks()->kill(task);
    task = 0;
}

// Cancels without dropping the handle, so the same task can be scheduled again with addTask.
void cancelFlailTask(PoolHandle task)
{
    if (task && flailTasks()->isValid(task))
        flailTasks()->cancel(task, false);
}

} // namespace

void FlailController::describe(ComponentRows<FlailController>& rows)
{
    using F = FlailController;
    rows.settings<&F::m_settings>()
        .bind<&Settings::keepDuration>(PropertyType::f32, "keepDuration", "atLeast=0")
        .bind<&Settings::waitDurationInterval>(PropertyType::V2f, "waitDurationInterval", "atLeast=0 ordered=1");
    rows.objectTable().callback<&F::hangUp>("hangUp");
}

void FlailController::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_lastHook = 0;
        m_usable = false;
        m_toldNoHooks = false;
        // Made once and reused by handle; deInit kills them.
        m_disableTask = (new Task0(this, &FlailController::disable))->handle();
        m_hangUpTask = (new Task0(this, &FlailController::hangUp))->handle();
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        // Both a body and a revolute joint are needed to hang the flail. Without them m_usable
        // stays false and the flail never moves.
        if (!owner->getComponent<Box2dBody>() || !owner->getComponentThatImplements<Box2dRevoluteJoint>()) {
            VRN_LOG(Warning, "FlailController on %s: the node has no %s; the flail stays where it is", flailNodeName(owner),
                    owner->getComponent<Box2dBody>() ? "Box2dRevoluteJoint" : "Box2dBody");
            return;
        }
        if (owner->parent())
            VRN_LOG(Warning, "FlailController on %s: the flail is not a top node; it is never moved to a hook",
                    flailNodeName(owner));
        // Events are joined only for a usable flail.
        m_usable = true;
        NodeEvents::connectGlobal<FlailController, &FlailController::roundStarts>(this, GrabEvents::roundStarts);
        NodeEvents::connect<FlailController, &FlailController::onAttach>(this, NodeEvents::ownerPath(*this),
                                                                         GrabEvents::attach);
    }
}

void FlailController::deInit()
{
    NodeEvents::disconnectAll(this);
    killFlailTask(m_disableTask);
    killFlailTask(m_hangUpTask);
    m_usable = false;
    Component::deInit();
}

Node* FlailController::lastHook() const { return m_lastHook ? Node::getNode(m_lastHook) : nullptr; }

void FlailController::hangUp()
{
    if (!m_usable)
        return;
    // Stops any pending take-away or second hang-up from undoing this one.
    cancelFlailTask(m_disableTask);
    cancelFlailTask(m_hangUpTask);
    std::vector<Component*> hooks;
    Singleton<ComponentManager>::instance()->getComponents(hooks, FlailHook::_info.id);
    // Hooks without a body cannot hold the flail.
    std::vector<Node*> usable;
    for (Component* hook : hooks)
        if (hook->owner && hook->owner->getComponent<Box2dBody>())
            usable.push_back(hook->owner);
    if (usable.empty()) {
        // The warning is given once per controller; m_toldNoHooks is never reset.
        if (!m_toldNoHooks)
            VRN_LOG(Warning, "FlailController on %s: the level has no FlailHook with a Box2dBody; the flail is not hung up",
                    flailNodeName(owner));
        m_toldNoHooks = true;
        return;
    }
    // Shows the flail again after disable hid it.
    owner->setActive(true);
    const Node* last = lastHook();
    Node* hook = usable[static_cast<std::size_t>(std::rand()) % usable.size()];
    // With two or more hooks the draw repeats until it differs from the last hook. A single hook
    // is reused.
    while (usable.size() >= 2 && hook == last)
        hook = usable[static_cast<std::size_t>(std::rand()) % usable.size()];
    owner->getComponent<Box2dBody>()->setModelPosition(hook->position());
    auto* joint = owner->getComponentThatImplements<Box2dRevoluteJoint>();
    // An existing joint is destroyed before the joint is rebuilt against the new hook's body.
    if (joint->joint())
        joint->destroyJoint(false);
    joint->setBodyA(hook->getComponent<Box2dBody>());
    joint->createJoint();
    m_lastHook = hook->handle;
}

void FlailController::onAttach(void*)
{
    // Each attach restarts the countdown, so the flail goes keepDuration seconds after the last
    // attach: 10 seconds by default.
    if (!m_disableTask || !flailTasks()->isValid(m_disableTask))
        return;
    flailTasks()->cancel(m_disableTask, false);
    flailTasks()->addTask(m_settings.keepDuration, m_disableTask, false, false);
}

void FlailController::disable()
{
    if (!owner)
        return;
    // Makes the node's AttachOnCollision let go of the bird first.
    owner->triggerPropertyCallback("AttachOnCollision", "detach");
    owner->setActive(false);
    if (!m_hangUpTask || !flailTasks()->isValid(m_hangUpTask))
        return;
    const double x = m_settings.waitDurationInterval.x;
    const double y = m_settings.waitDurationInterval.y;
    // A value drawn between x and y. With the default (5, 10) and rand() at half of 2147483647,
    // the wait is 7.5 seconds.
    const float wait = static_cast<float>(x + (y - x) * std::rand() / 2147483647.0);
    flailTasks()->cancel(m_hangUpTask, false);
    flailTasks()->addTask(wait, m_hangUpTask, false, false);
}

} // namespace VarnelGames
