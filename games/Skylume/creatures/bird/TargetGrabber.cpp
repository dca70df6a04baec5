#include "creatures/bird/TargetGrabber.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentRows.h"
#include "components/NodeEvents.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/stateMachine/PropertyTransition.h"
#include "core/stateMachine/State.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "platform/Logger.h"

#include <cstdlib>
#include <string>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(TargetGrabber, Component, UPDATE_4)

void TargetGrabber::describe(ComponentRows<TargetGrabber>& rows)
{
    rows.bind<&Def::waitingDistance, &TargetGrabber::waitingDistance>(PropertyType::f32, "waitingDistance")
        .bind<&Def::targetNodeName, &TargetGrabber::targetNodeName, &TargetGrabber::setTargetNodeName>(
            PropertyType::objectName, "targetNodeName")
        .bind<&Def::grabIntruder, &TargetGrabber::grabIntruder>(PropertyType::boolType, "grabIntruder")
        .bind<&Def::startDelayRange, &TargetGrabber::startDelayRange>(PropertyType::V2f, "startDelayRange")
        .bind<&Def::aggressive, &TargetGrabber::aggressive>(PropertyType::boolType, "aggressive");
    rows.objectTable()
        .readOnly<&TargetGrabber::hasTarget>(PropertyType::boolType, "hasTarget")
        .readOnly<&TargetGrabber::isChasing>(PropertyType::boolType, "isChasing");
}

void TargetGrabber::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_hasTargetGrabable = m_chaseRunning = m_ready = false;
        m_targetGrabable = m_startChaseTask = 0;
    } else if (stage == INIT_TREE_BUILT && owner) {
        auto* catcher = owner->getComponent<CatchTarget>();
        auto* fly = owner->getComponent<FlyToPosition>();
        auto* brain = owner->getComponent<CreatureBrain>();
        auto* pilot = owner->getComponent<Pilot>();
        if (!catcher || !fly || !brain || !brain->stateMachine || !pilot) {
            VRN_COMPONENT_LOG(Error, "%s",
                              "a target grabber needs a CatchTarget, a FlyToPosition, a CreatureBrain and a Pilot; "
                              "it stays inert");
            return;
        }
        m_catchTarget = catcher->handle;
        m_flyToPosition = fly->handle;
        m_brain = brain->handle;
        m_pilot = pilot->handle;
        m_alarmName = FixedSymbolize("alarm");
        m_startChaseTask = ownTask((new Task0(this, &TargetGrabber::startChasing))->handle());
        m_ready = true;
    } else if (stage == INIT_LEVEL_LOADED && owner && m_ready) {
        setTargetNodeName(m_targetNodeName);
        CreatureBrain* brain = CreatureBrain::getComponent(m_brain);
        auto* held = new PropertyTransition(brain->accomplishedState);
        held->addProperty("TargetGrabber", "hasTarget", true, owner);
        brain->alarmState->addTransition(held);
        auto* lost = new PropertyTransition(brain->alarmState);
        lost->addProperty("TargetGrabber", "hasTarget", false, owner);
        brain->accomplishedState->addTransition(lost);
        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<TargetGrabber, &TargetGrabber::enterAlarm>(this, path, "enterAlarm");
        NodeEvents::connect<TargetGrabber, &TargetGrabber::exitAlarm>(this, path, "exitAlarm");
        NodeEvents::connect<TargetGrabber, &TargetGrabber::enterRoutine>(this, path, "enterRoutine");
        NodeEvents::connect<TargetGrabber, &TargetGrabber::enterAccomplished>(this, path, "enterAccomplished");
        setActive(false);
    } else if (stage == INIT_LEVEL_STARTED && owner && m_ready) {
        // The target counts as reached exactly within grab reach.
        auto* grabber = owner->getComponent<Grabber>();
        auto* catcher = CatchTarget::getComponent(m_catchTarget);
        if (grabber && catcher)
            catcher->m_targetReachedDistance = grabber->fullRadius() * 0.5f;
    }
}

void TargetGrabber::deInit()
{
    m_ready = false;
    Component::deInit();
}

Grabable* TargetGrabber::targetGrabable() const
{
    return m_hasTargetGrabable ? Grabable::getComponent(m_targetGrabable) : nullptr;
}

bool TargetGrabber::hasTarget() const
{
    Grabable* target = targetGrabable();
    return target && owner && target->holder() == owner;
}

void TargetGrabber::setTargetNodeName(const char* name)
{
    m_targetNodeName = name;
    m_hasTargetGrabable = false;
    Node* node = name ? Singleton<NodeManager>::instance()->getNodeBySymbol(name) : nullptr;
    if (Grabable* grabable = node ? node->getComponent<Grabable>() : nullptr) {
        m_targetGrabable = grabable->handle;
        m_hasTargetGrabable = true;
    }
}

void TargetGrabber::connectTarget(bool on)
{
    if (!m_targetNodeName)
        return;
    if (on) {
        NodeEvents::connect<TargetGrabber, &TargetGrabber::onTargetAttach>(this, m_targetNodeName, "onAttach");
        NodeEvents::connect<TargetGrabber, &TargetGrabber::onTargetDetach>(this, m_targetNodeName, "onDetach");
    } else {
        NodeEvents::disconnect(this, m_targetNodeName, "onAttach");
        NodeEvents::disconnect(this, m_targetNodeName, "onDetach");
    }
}

void TargetGrabber::startChasing()
{
    Grabable* target = targetGrabable();
    auto* catcher = m_ready ? CatchTarget::getComponent(m_catchTarget) : nullptr;
    auto* fly = m_ready ? FlyToPosition::getComponent(m_flyToPosition) : nullptr;
    if (!target || m_chaseRunning || !catcher || !fly)
        return;
    m_chaseRunning = true;
    connectTarget(true);
    catcher->setTarget(m_targetNodeName);
    if (!aggressive && target->isGrabbed()) {
        fly->m_waitingDistance = waitingDistance;
    } else {
        fly->m_waitingDistance = 0.0f;
        fly->m_idleDistance = 0.0f;
    }
    setActive(true);
}

void TargetGrabber::stopChasing()
{
    if (!m_chaseRunning)
        return;
    connectTarget(false);
    m_chaseRunning = false;
    if (auto* catcher = CatchTarget::getComponent(m_catchTarget))
        catcher->setTarget(nullptr);
    if (auto* fly = FlyToPosition::getComponent(m_flyToPosition)) {
        fly->m_idleDistance = fly->m_savedIdleDistance;
        fly->m_waitingDistance = fly->m_savedWaitingDistance;
    }
    if (!hasTarget())
        if (auto* pilot = Pilot::getComponent(m_pilot))
            pilot->setIsGrabbing(false);
    setActive(false);
}

void TargetGrabber::update(UpdateStage)
{
    auto* brain = CreatureBrain::getComponent(m_brain);
    auto* catcher = CatchTarget::getComponent(m_catchTarget);
    auto* pilot = Pilot::getComponent(m_pilot);
    if (!m_ready || !brain || !catcher || !pilot || brain->currentStateName() != m_alarmName)
        return;
    Grabable* target = targetGrabable();
    Node* holder = target ? target->holder() : nullptr;
    if (!catcher->targetReached()) {
        if (!(holder && holder == owner))
            pilot->setIsGrabbing(false);
    } else if (aggressive || !holder || holder == owner) {
        pilot->setIsGrabbing(true);
    } else {
        pilot->setIsGrabbing(false);
    }
}

void TargetGrabber::onTargetAttach(void* data)
{
    auto* holder = static_cast<Node*>(data);
    auto* fly = FlyToPosition::getComponent(m_flyToPosition);
    if (fly && holder != owner && !aggressive) {
        fly->m_waitingDistance = waitingDistance;
        fly->m_idleDistance = fly->m_savedIdleDistance;
    }
}

void TargetGrabber::onTargetDetach(void* data)
{
    if (static_cast<Node*>(data) == owner)
        stopChasing();
    if (auto* fly = FlyToPosition::getComponent(m_flyToPosition)) {
        fly->m_waitingDistance = 0.0f;
        fly->m_idleDistance = 0.0f;
    }
}

void TargetGrabber::enterAlarm(void*)
{
    if (!m_ready)
        return;
    if (grabIntruder) {
        const char* visitor = nullptr;
        auto* dweller = owner ? owner->getComponent<Dweller>() : nullptr;
        if (dweller)
            visitor = dweller->firstVisitorName();
        setTargetNodeName(visitor);
    }
    const double r = static_cast<double>(std::rand()) / 2147483647.0;
    const float delay = static_cast<float>(startDelayRange.x + (double(startDelayRange.y) - startDelayRange.x) * r);
    Singleton<TaskManager>::instance()->addTask(delay, m_startChaseTask, false, false);
}

void TargetGrabber::exitAlarm(void*)
{
    setActive(false);
    Singleton<TaskManager>::instance()->cancel(m_startChaseTask, false);
}

void TargetGrabber::enterAccomplished(void*)
{
    if (auto* catcher = CatchTarget::getComponent(m_catchTarget))
        catcher->setTarget(nullptr);
    if (auto* fly = FlyToPosition::getComponent(m_flyToPosition)) {
        fly->m_idleDistance = fly->m_savedIdleDistance;
        fly->m_waitingDistance = fly->m_savedWaitingDistance;
    }
}

void TargetGrabber::enterRoutine(void*)
{
    stopChasing();
}

} // namespace VarnelGames
