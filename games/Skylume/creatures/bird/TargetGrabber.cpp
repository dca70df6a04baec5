/*
 * Drives a chase-and-grab through the node's CatchTarget, FlyToPosition, Pilot and CreatureBrain.
 * Entering alarm scales the flight values and schedules startChasing after a random delay;
 * startChasing aims CatchTarget at the named node, joins that node's attach and detach events and
 * chooses between hovering and charging by setting FlyToPosition's distances. update then sets the
 * pilot's grab intent only while the brain is in alarm and the target is within grab reach. The
 * brain rows added here move alarm to accomplished while this creature holds the target, and
 * routine, a detach from this creature, or a vanished target ends the chase.
 */
#include "creatures/bird/TargetGrabber.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"
#include "grab/GrabEvents.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/Pilot.h"
#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "platform/Logger.h"

#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(TargetGrabber, Component, UPDATE_4)

void TargetGrabber::describe(ComponentRows<TargetGrabber>& rows)
{
    // waitingDistance is the hover distance a non-aggressive creature keeps while another node
    // holds the target.
    rows.settings<&TargetGrabber::m_settings>().bind<&Settings::waitingDistance>(PropertyType::f32, "waitingDistance",
                                                                                 "atLeast=0");
    rows.bind<&Def::targetNodeName, &TargetGrabber::targetNodeName, &TargetGrabber::setTargetNodeName>(
        PropertyType::objectName, "targetNodeName");
    rows.settings<&TargetGrabber::m_settings>()
        .bind<&Settings::grabIntruder>(PropertyType::boolType, "grabIntruder")
        .bind<&Settings::startDelayRange>(PropertyType::V2f, "startDelayRange", "atLeast=0 ordered=1")
        .bind<&Settings::aggressive>(PropertyType::boolType, "aggressive")
        .bind<&Settings::alarmedMaxVelocityFactor>(PropertyType::f32, "alarmedMaxVelocityFactor",
                                                   "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::alarmedImpulseFactor>(PropertyType::f32, "alarmedImpulseFactor",
                                               "step=0.1 min=0 max=10 atLeast=0");
    // hasTarget and isChasing are exposed read-only; the brain rows below test hasTarget on the
    // "TargetGrabber" part.
    rows.objectTable()
        .readOnly<&TargetGrabber::hasTarget>(PropertyType::boolType, "hasTarget")
        .readOnly<&TargetGrabber::isChasing>(PropertyType::boolType, "isChasing");
}

namespace {

const StateTable::Part kTargetGrabberParts[] = {{"TargetGrabber"}};
// Accomplished while the target is held.
const StateTable::TransitionRow kTargetGrabberTransitions[] = {
    {{"alarm"}, nullptr, {{0, "hasTarget", true}}, "accomplished"},
    {{"accomplished"}, nullptr, {{0, "hasTarget", false}}, "alarm"},
};
// Both transitions test only hasTarget, so a target lost in accomplished sends the creature back
// to alarm, where the chase can grab it again.
constexpr StateTable::Table kTargetGrabberRows =
    StateTable::table("TargetGrabber", kTargetGrabberTransitions, kTargetGrabberParts);

} // namespace

void TargetGrabber::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_catchTarget = nullptr;
        m_flyToPosition = nullptr;
        m_brain = nullptr;
        m_pilot = nullptr;
        m_flyingMovement = nullptr;
        m_hasTargetNode = false;
        m_connectedTarget = nullptr;
        m_chaseRunning = false;
        m_flightScaled = false;
        m_alarmSymbol = Symbolize("alarm");
        // The start-chase task is created at allocation, so deInit and exitAlarm can always cancel
        // it.
        m_startChaseTask = ownTask((new Task0(this, &TargetGrabber::startChasing))->handle());
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_catchTarget = owner->getComponent<CatchTarget>();
        m_flyToPosition = owner->getComponent<FlyToPosition>();
        m_brain = owner->getComponent<CreatureBrain>();
        m_pilot = owner->getComponent<Pilot>();
        m_flyingMovement = owner->getComponent<BirdFlyingMovement>();
        // The flying movement is optional and is only used to scale flight during alarm, but the
        // other four parts and a Grabber are required; if any is missing the required pointers are
        // cleared and every handler returns early.
        if (!m_catchTarget || !m_flyToPosition || !m_brain || !m_pilot || !owner->getComponent<Grabber>()) {
            VRN_COMPONENT_LOG(Warning, "%s",
                              "needs a CatchTarget, FlyToPosition, CreatureBrain, Pilot and Grabber on the node; "
                              "it grabs nothing");
            m_catchTarget = nullptr;
            m_flyToPosition = nullptr;
            m_brain = nullptr;
            m_pilot = nullptr;
        }
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // The name is resolved again once every node exists, because a target created after this
        // node could not be found at its own earlier stage.
        setTargetNodeName(m_settings.targetNodeName);
        if (m_settings.targetNodeName &&
            !Singleton<NodeManager>::instance()->getNodeBySymbol(m_settings.targetNodeName))
            VRN_COMPONENT_LOG(Warning, "\"targetNodeName\" \"%s\" names no node; nothing is chased",
                              m_settings.targetNodeName);
        // Without an alarm state in the brain no rows are added and no events are joined, so the
        // creature never chases.
        if (m_brain && m_brain->alarmState()) {
            m_brain->addRows(kTargetGrabberRows, BrainPriority::TargetGrabber);
            // Owned: deInit leaves these and the target's events alike.
            ownConnections();
            const char* path = NodeEvents::ownerPath(*this);
            NodeEvents::connect<TargetGrabber, &TargetGrabber::enterAlarm>(this, path, CreatureEvents::enterAlarm);
            NodeEvents::connect<TargetGrabber, &TargetGrabber::exitAlarm>(this, path, CreatureEvents::exitAlarm);
            NodeEvents::connect<TargetGrabber, &TargetGrabber::enterRoutine>(this, path,
                                                                             EnvironmentEvents::enterRoutine);
            NodeEvents::connect<TargetGrabber, &TargetGrabber::enterAccomplished>(this, path,
                                                                                  CreatureEvents::enterAccomplished);
        }
        setActive(false);
    } else if (stage == INIT_LEVEL_STARTED && owner && m_catchTarget) {
        // The target counts as reached exactly when it is within grab reach.
        if (auto* grabber = owner->getComponent<Grabber>())
            m_catchTarget->setTargetReachedDistance(grabber->fullRadius());
    }
}

void TargetGrabber::deInit()
{
    Singleton<TaskManager>::instance()->cancel(m_startChaseTask, false);
    m_chaseRunning = false;
    m_connectedTarget = nullptr;
    m_catchTarget = nullptr;
    m_flyToPosition = nullptr;
    m_brain = nullptr;
    m_pilot = nullptr;
    m_flyingMovement = nullptr;
    m_hasTargetNode = false;
    Component::deInit();
}

void TargetGrabber::setTargetNodeName(const char* name)
{
    m_settings.targetNodeName = Symbolize(name);
    // The name is symbolized before the lookup, so a null or unknown name leaves no target node.
    Node* node = m_settings.targetNodeName
                     ? Singleton<NodeManager>::instance()->getNodeBySymbol(m_settings.targetNodeName)
                     : nullptr;
    // The own-node warning is held back until the level has loaded, but the fallback to no target
    // happens at every stage.
    if (node && node == owner) {
        // The grabber cannot hold its own node. Said once, when every node
        // is known.
        if (initStage >= INIT_LEVEL_LOADED)
            VRN_COMPONENT_LOG(Warning, "\"targetNodeName\" \"%s\" is the creature's own node; nothing is chased",
                              m_settings.targetNodeName);
        node = nullptr;
    } else if (node && !node->getComponent<Grabable>()) {
        VRN_COMPONENT_LOG(Warning, "targetNodeName \"%s\" has no Grabable; nothing is chased",
                          m_settings.targetNodeName);
        node = nullptr;
    }
    m_hasTargetNode = node != nullptr;
    // Only the handle is stored; targetNode resolves it on each call, so a destroyed target reads
    // back as null.
    m_targetNode = node ? node->handle : 0;
}

Node* TargetGrabber::targetNode() const
{
    return m_hasTargetNode ? Singleton<NodeManager>::instance()->getNode(m_targetNode) : nullptr;
}

Grabable* TargetGrabber::targetGrabable() const
{
    Node* node = targetNode();
    return node ? node->getComponent<Grabable>() : nullptr;
}

bool TargetGrabber::hasTarget() const
{
    const Grabable* target = targetGrabable();
    // The grab counts only when this creature is the holder; a target held by another node gives
    // false.
    return target && owner && target->holder() == owner;
}

void TargetGrabber::connectTarget(bool on)
{
    // The previous target's events are left by the stored name, so a renamed target (for example a
    // new intruder) never keeps the old node's handlers.
    if (m_connectedTarget) {
        NodeEvents::disconnect(this, m_connectedTarget, GrabEvents::attach);
        NodeEvents::disconnect(this, m_connectedTarget, GrabEvents::detach);
        m_connectedTarget = nullptr;
    }
    if (on && m_settings.targetNodeName) {
        m_connectedTarget = m_settings.targetNodeName;
        NodeEvents::connect<TargetGrabber, &TargetGrabber::onTargetAttach>(this, m_connectedTarget, GrabEvents::attach);
        NodeEvents::connect<TargetGrabber, &TargetGrabber::onTargetDetach>(this, m_connectedTarget, GrabEvents::detach);
    }
}

void TargetGrabber::startChasing()
{
    const Grabable* target = targetGrabable();
    // A chase that is already running is not restarted, so a repeated alarm does not rejoin events
    // or reset the distances.
    if (!target || m_chaseRunning || !m_catchTarget)
        return;
    m_chaseRunning = true;
    connectTarget(true);
    m_catchTarget->setTarget(m_settings.targetNodeName);
    // A calm creature that finds the target already held hovers at waitingDistance; otherwise both
    // distances are zeroed so it flies straight onto the target.
    if (!m_settings.aggressive && target->holder()) {
        m_flyToPosition->setWaitingDistance(m_settings.waitingDistance);
    } else {
        m_flyToPosition->setWaitingDistance(0.0f);
        m_flyToPosition->setIdleDistance(0.0f);
    }
    setActive(true);
}

void TargetGrabber::restoreDistances()
{
    // Both distances return to FlyToPosition's own settings, undoing the zeroing or hovering that
    // the chase imposed.
    m_flyToPosition->setIdleDistance(m_flyToPosition->settings().idleDistance);
    m_flyToPosition->setWaitingDistance(m_flyToPosition->settings().waitingDistance);
}

void TargetGrabber::stopChasing()
{
    if (!m_chaseRunning || !m_catchTarget)
        return;
    connectTarget(false);
    m_chaseRunning = false;
    m_catchTarget->setTarget(nullptr);
    restoreDistances();
    // A creature that holds its catch keeps the grab pressed.
    if (!hasTarget())
        m_pilot->setIsGrabbing(false);
    // Deactivation stops update, so the grab intent is no longer recomputed after the chase ends.
    setActive(false);
}

void TargetGrabber::update(UpdateStage)
{
    if (!m_brain || !m_chaseRunning)
        return;
    // Outside alarm (for example in accomplished) the grab intent is left as it is, so a creature
    // that holds its catch keeps gripping.
    if (m_brain->currentStateName() != m_alarmSymbol)
        return;
    const Grabable* target = targetGrabable();
    if (!target) {
        // The target is gone: nothing is left to chase.
        stopChasing();
        return;
    }
    const Node* holder = target->holder();
    const bool own = holder && holder == owner;
    // Until the target is within grab reach a pending grab is withdrawn, unless this creature is
    // already the holder.
    if (!m_catchTarget->targetReached()) {
        if (!own)
            m_pilot->setIsGrabbing(false);
        return;
    }
    // Within reach it grabs when it is aggressive, the target is free, or it already holds it; a
    // calm creature next to another holder does not try.
    m_pilot->setIsGrabbing(m_settings.aggressive || !holder || own);
}

void TargetGrabber::onTargetAttach(void* holder)
{
    // A pickup by this creature itself, or any pickup when aggressive, leaves the distances as
    // they are.
    if (!m_flyToPosition || static_cast<Node*>(holder) == owner || m_settings.aggressive)
        return;
    m_flyToPosition->setWaitingDistance(m_settings.waitingDistance);
    m_flyToPosition->setIdleDistance(m_flyToPosition->settings().idleDistance);
}

void TargetGrabber::onTargetDetach(void* formerHolder)
{
    if (!m_flyToPosition)
        return;
    // Losing its own catch ends the chase; another holder letting go zeroes both distances so the
    // creature charges.
    if (static_cast<Node*>(formerHolder) == owner)
        stopChasing();
    m_flyToPosition->setWaitingDistance(0.0f);
    m_flyToPosition->setIdleDistance(0.0f);
}

void TargetGrabber::enterAlarm(void*)
{
    if (m_settings.grabIntruder) {
        const Dweller* dweller = owner ? owner->getComponent<Dweller>() : nullptr;
        setTargetNodeName(dweller ? dweller->firstVisitorName() : nullptr);
    }
    // The start delay is interpolated across startDelayRange by fraction; for example, with a
    // range of (1, 3) and a fraction of 0.5 the chase starts after 2 seconds.
    const float fraction = static_cast<float>(std::rand()) / 2147483647.0f;
    const float delay =
        m_settings.startDelayRange.x + (m_settings.startDelayRange.y - m_settings.startDelayRange.x) * fraction;
    Singleton<TaskManager>::instance()->addTask(delay, m_startChaseTask, false, false);
    scaleFlight();
}

void TargetGrabber::exitAlarm(void*)
{
    setActive(false);
    // Cancelling the pending start prevents a chase from beginning after the alarm has already
    // ended.
    Singleton<TaskManager>::instance()->cancel(m_startChaseTask, false);
    restoreFlight();
}

void TargetGrabber::enterRoutine(void*)
{
    stopChasing();
}

void TargetGrabber::enterAccomplished(void*)
{
    if (!m_catchTarget)
        return;
    // In accomplished the creature stops aiming but keeps m_chaseRunning set, so a later
    // stopChasing still leaves the target's events.
    m_catchTarget->setTarget(nullptr);
    restoreDistances();
}

void TargetGrabber::scaleFlight()
{
    BirdFlyingMovement* flight = m_flyingMovement;
    if (!flight)
        return;
    // The values before the first scaling are saved only once, until restoreFlight clears the
    // flag, so restoring always returns to the values from before the alarm.
    if (!m_flightScaled) {
        m_savedImpulse = flight->impulse();
        m_savedMaxVelocity = flight->maxVelocity();
        m_savedMaxGlideVelocity = flight->maxGlideVelocity();
        m_flightScaled = true;
    }
    // Both velocity caps use alarmedMaxVelocityFactor; with both factors at their default of 1 the
    // flight is unchanged.
    flight->setImpulse(flight->impulse() * m_settings.alarmedImpulseFactor);
    flight->setMaxVelocity(flight->maxVelocity() * m_settings.alarmedMaxVelocityFactor);
    flight->getMaxAcceleration();
    flight->setMaxGlideVelocity(flight->maxGlideVelocity() * m_settings.alarmedMaxVelocityFactor);
}

void TargetGrabber::restoreFlight()
{
    BirdFlyingMovement* flight = m_flyingMovement;
    if (!flight || !m_flightScaled)
        return;
    m_flightScaled = false;
    flight->setImpulse(m_savedImpulse);
    flight->setMaxVelocity(m_savedMaxVelocity);
    flight->setMaxGlideVelocity(m_savedMaxGlideVelocity);
    flight->getMaxAcceleration();
}

} // namespace VarnelGames
