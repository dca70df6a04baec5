/*
 * Sends an object back to where it started a while after it is dropped. At tree build it records
 * the owner's position, creates one reset task and listens for GrabEvents attach and detach on its
 * own node. A grab cancels the countdown, and a drop restarts it with the timeout. When reset
 * runs, the holder's grabber lets go, the body is moved back and GrabEvents::reset is emitted. A
 * holder whose "Ruridur" property "isPetrifier" is true neither stops nor starts the countdown.
 */
#include "grab/ResetPosition.h"
#include "grab/GrabEvents.h"

#include "grab/Grabber.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/NodeManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(ResetPosition, Component, 0)

void ResetPosition::describe(ComponentRows<ResetPosition>& rows)
{
    rows.settings<&ResetPosition::m_settings>()
        .bind<&Settings::timeout>(PropertyType::f32, "timeout", "atLeast=0");
    rows.objectTable()
        .readOnly<&ResetPosition::timeLeft>(PropertyType::f32, "timeLeft")
        .callback<&ResetPosition::reset>("reset");
}

namespace {
TaskManager* resetTasks() { return Singleton<TaskManager>::instance(); }

// The petrifier may carry the object, but not keep it from its place: its
// grab stops no countdown and its drop starts none.
bool holderIsPetrifier(const Node* holder)
{
    // It stays false for a null holder or when the property cannot be read.
    bool petrifier = false;
    if (holder && !holder->getPropertyValue("Ruridur", "isPetrifier", &petrifier))
        petrifier = false;
    return petrifier;
}
} // namespace

void ResetPosition::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // A handle of 0 means no holder and no task.
        m_holder = 0;
        m_resetTask = 0;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_startPosition = owner->position();
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<ResetPosition, &ResetPosition::onAttach>(this, path, GrabEvents::attach);
        NodeEvents::connect<ResetPosition, &ResetPosition::onDetach>(this, path, GrabEvents::detach);
        // The task is made only once and survives re-initialisation while still valid. It is not
        // scheduled until a drop.
        if (!m_resetTask || !resetTasks()->isValid(m_resetTask)) {
            auto* task = new Task0(this, &ResetPosition::reset);
            m_resetTask = task->handle();
        }
    }
}

void ResetPosition::deInit()
{
    const char* path = NodeEvents::ownerPath(*this);
    NodeEvents::disconnect(this, path, GrabEvents::attach);
    NodeEvents::disconnect(this, path, GrabEvents::detach);
    if (m_resetTask && resetTasks()->isValid(m_resetTask))
        resetTasks()->kill(m_resetTask);
    m_resetTask = 0;
    Component::deInit();
}

void ResetPosition::onAttach(void* holder)
{
    const bool petrifier = holderIsPetrifier(static_cast<Node*>(holder));
    // The holder is kept by handle, so reset can check that the node still exists.
    m_holder = holder ? static_cast<Node*>(holder)->handle : 0;
    if (!petrifier && m_resetTask && resetTasks()->isValid(m_resetTask))
        resetTasks()->cancel(m_resetTask, false);
}

void ResetPosition::onDetach(void* holder)
{
    // An inactive component ignores drops: no countdown starts and m_holder is left as it was.
    if (!active())
        return;
    const bool petrifier = holderIsPetrifier(static_cast<Node*>(holder));
    m_holder = 0;
    if (!petrifier && m_resetTask && resetTasks()->isValid(m_resetTask)) {
        // Cancelling before adding makes each drop restart the countdown. With a timeout of 5, a
        // drop at 10 resets at 15; a second drop at 12 moves it to 17.
        resetTasks()->cancel(m_resetTask, false);
        resetTasks()->addTask(m_settings.timeout, m_resetTask, false, false);
    }
}

void ResetPosition::reset()
{
    // A direct call, such as the "reset" callback, also stops a pending countdown.
    if (m_resetTask && resetTasks()->isValid(m_resetTask))
        resetTasks()->cancel(m_resetTask, false);
    NodeManager* nodes = Singleton<NodeManager>::instance();
    // The holder's grabber lets go before the body is moved.
    if (m_holder && nodes->isValid(m_holder))
        if (auto* grabber = nodes->getNode(m_holder)->getComponent<Grabber>())
            grabber->releaseTarget();
    if (!owner)
        return;
    if (auto* body = owner->getComponent<Box2dBody>())
        body->setPosition(m_startPosition);
    Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), GrabEvents::reset, this);
}

float ResetPosition::timeLeft() const
{
    // While counting down, this returns the remaining time; otherwise it returns the full timeout.
    return m_resetTask && resetTasks()->isPending(m_resetTask) ? resetTasks()->timeUntilCompletion(m_resetTask)
                                                                : m_settings.timeout;
}

} // namespace VarnelGames
