#include "creatures/bird/TargetGrabber.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "components/NodeEvents.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/PropertyTransition.h"
#include "core/stateMachine/State.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "grab/Grabable.h"
#include "platform/Logger.h"

#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(TargetGrabber, Component, UPDATE_4)

void TargetGrabber::describe(ComponentRows<TargetGrabber>& rows)
{
    rows.bind<&Def::waitingDistance, &TargetGrabber::m_waitingDistance>(PropertyType::f32, "waitingDistance")
        .bind<&Def::targetNodeName, &TargetGrabber::targetNodeName, &TargetGrabber::setTargetNodeName>(
            PropertyType::objectName, "targetNodeName")
        .bind<&Def::grabIntruder, &TargetGrabber::m_grabIntruder>(PropertyType::boolType, "grabIntruder")
        .bind<&Def::startDelayRange, &TargetGrabber::m_startDelayRange>(PropertyType::V2f, "startDelayRange")
        .bind<&Def::aggressive, &TargetGrabber::m_aggressive>(PropertyType::boolType, "aggressive");
    rows.objectTable()
        .readOnly<&TargetGrabber::hasTarget>(PropertyType::boolType, "hasTarget")
        .readOnly<&TargetGrabber::isChasing>(PropertyType::boolType, "isChasing");
}

void TargetGrabber::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_brain = nullptr;
        m_chaseRunning = false;
        if (!m_hasTask) {
            auto* task = new Task0(this, &TargetGrabber::startChasing);
            m_startChaseTask = ownTask(task->handle());
            m_hasTask = true;
        }
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_catchTarget = owner->getComponent<CatchTarget>();
        m_flyToPosition = owner->getComponent<FlyToPosition>();
        m_brain = owner->getComponent<CreatureBrain>();
        m_pilot = owner->getComponent<Pilot>();
        const char* missing = !m_catchTarget     ? "CatchTarget"
                              : !m_flyToPosition ? "FlyToPosition"
                              : !m_brain         ? "CreatureBrain"
                              : !m_pilot         ? "Pilot"
                                                 : nullptr;
        if (missing) {
            VRN_COMPONENT_LOG(Warning, "no %s on the node; nothing is grabbed", missing);
            m_catchTarget = nullptr;
            m_flyToPosition = nullptr;
            m_brain = nullptr;
            m_pilot = nullptr;
        }
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        setTargetNodeName(m_targetNodeName);
        setActive(false);
        if (!m_brain || !m_brain->alarmState)
            return;
        m_alarmSymbol = Symbolize("alarm");
        auto* toAccomplished = new PropertyTransition(m_brain->accomplishedState);
        toAccomplished->addProperty("TargetGrabber", "hasTarget", true, owner);
        m_brain->alarmState->addTransition(toAccomplished);
        auto* back = new PropertyTransition(m_brain->alarmState);
        back->addProperty("TargetGrabber", "hasTarget", false, owner);
        m_brain->accomplishedState->addTransition(back);
        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<TargetGrabber, &TargetGrabber::enterAlarm>(this, path, "enterAlarm");
        NodeEvents::connect<TargetGrabber, &TargetGrabber::exitAlarm>(this, path, "exitAlarm");
        NodeEvents::connect<TargetGrabber, &TargetGrabber::enterRoutine>(this, path, "enterRoutine");
        NodeEvents::connect<TargetGrabber, &TargetGrabber::enterAccomplished>(this, path, "enterAccomplished");
    }
}

void TargetGrabber::deInit()
{
    m_hasTask = false;
    m_hasTargetNode = false;
    m_chaseRunning = false;
    m_catchTarget = nullptr;
    m_flyToPosition = nullptr;
    m_brain = nullptr;
    m_pilot = nullptr;
    Component::deInit();
}

void TargetGrabber::setTargetNodeName(const char* name)
{
    m_targetNodeName = Symbolize(name);
    Node* node = m_targetNodeName ? Singleton<NodeManager>::instance()->getNodeBySymbol(m_targetNodeName) : nullptr;
    m_hasTargetNode = node && node->getComponent<Grabable>();
    m_targetNode = m_hasTargetNode ? node->handle : 0;
}

Grabable* TargetGrabber::targetGrabable() const
{
    Node* node = m_hasTargetNode ? Singleton<NodeManager>::instance()->getNode(m_targetNode) : nullptr;
    return node ? node->getComponent<Grabable>() : nullptr;
}

Node* TargetGrabber::targetHolder() const
{
    Grabable* grabable = targetGrabable();
    return grabable ? grabable->holder() : nullptr;
}

bool TargetGrabber::hasTarget() const
{
    return owner && targetHolder() == owner;
}

void TargetGrabber::restoreDistances()
{
    m_flyToPosition->m_idleDistance = m_flyToPosition->m_savedIdleDistance;
    m_flyToPosition->m_waitingDistance = m_flyToPosition->m_savedWaitingDistance;
}

void TargetGrabber::startChasing()
{
    if (!targetGrabable() || m_chaseRunning || !m_catchTarget)
        return;
    m_chaseRunning = true;
    ownConnections();
    NodeEvents::connect<TargetGrabber, &TargetGrabber::onTargetAttach>(this, m_targetNodeName, "onAttach");
    NodeEvents::connect<TargetGrabber, &TargetGrabber::onTargetDetach>(this, m_targetNodeName, "onDetach");
    m_catchTarget->setTarget(m_targetNodeName);
    if (!m_aggressive && targetHolder()) {
        m_flyToPosition->m_waitingDistance = m_waitingDistance;
    } else {
        m_flyToPosition->m_waitingDistance = 0.0f;
        m_flyToPosition->m_idleDistance = 0.0f;
    }
    setActive(true);
}

void TargetGrabber::stopChasing()
{
    if (!m_chaseRunning || !m_catchTarget)
        return;
    if (m_targetNodeName) {
        NodeEvents::disconnect(this, m_targetNodeName, "onAttach");
        NodeEvents::disconnect(this, m_targetNodeName, "onDetach");
    }
    m_chaseRunning = false;
    m_catchTarget->setTarget(nullptr);
    restoreDistances();
    if (!hasTarget())
        m_pilot->setIsGrabbing(false);
    setActive(false);
}

void TargetGrabber::update(UpdateStage)
{
    if (!m_brain || m_brain->currentStateName() != m_alarmSymbol)
        return;
    if (!m_catchTarget->targetReached()) {
        if (!hasTarget())
            m_pilot->setIsGrabbing(false);
        return;
    }
    Node* holder = targetHolder();
    m_pilot->setIsGrabbing(m_aggressive || !holder || holder == owner);
}

void TargetGrabber::enterAlarm(void*)
{
    if (!m_brain)
        return;
    if (m_grabIntruder) {
        const char* visitor = nullptr;
        owner->getPropertyValue("Dweller", "firstVisitorName", &visitor);
        setTargetNodeName(visitor);
    }
    const double r = static_cast<double>(std::rand()) / 2147483647.0;
    const float delay = static_cast<float>(m_startDelayRange.x + (static_cast<double>(m_startDelayRange.y) - m_startDelayRange.x) * r);
    Singleton<TaskManager>::instance()->addTask(delay, m_startChaseTask, false, false);
}

void TargetGrabber::exitAlarm(void*)
{
    setActive(false);
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_startChaseTask, false);
}

void TargetGrabber::enterAccomplished(void*)
{
    if (!m_catchTarget)
        return;
    m_catchTarget->setTarget(nullptr);
    restoreDistances();
}

void TargetGrabber::enterRoutine(void*)
{
    stopChasing();
}

void TargetGrabber::onTargetAttach(void* holder)
{
    if (holder != owner && !m_aggressive && m_flyToPosition) {
        m_flyToPosition->m_waitingDistance = m_waitingDistance;
        m_flyToPosition->m_idleDistance = m_flyToPosition->m_savedIdleDistance;
    }
}

void TargetGrabber::onTargetDetach(void* formerHolder)
{
    if (formerHolder == owner)
        stopChasing();
    if (m_flyToPosition) {
        m_flyToPosition->m_waitingDistance = 0.0f;
        m_flyToPosition->m_idleDistance = 0.0f;
    }
}

} // namespace VarnelGames
