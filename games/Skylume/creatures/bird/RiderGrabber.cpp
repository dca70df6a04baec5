/*
 * Bounds a grabbing creature's hold through its brain, its Grabber and its Box2dBody. Once the
 * brain enters accomplished, pooled tasks arm a joint-force check after a short delay and, when
 * configured, start a timed release; catching fire brings that release forward. update releases
 * the catch when a grab joint pulls harder than releaseForce, with no knock-out. A timed release
 * sets isKO, which moves the brain into "KO" through the rows added here; entering KO stops the
 * flying movement and spins the body, and the end-of-KO task clears the flag so the brain returns
 * to alarm.
 */
#include "creatures/bird/RiderGrabber.h"
#include "life/LifeEvents.h"
#include "creatures/CreatureEvents.h"

#include "bird/BirdEvents.h"
#include "bird/BirdFlyingMovement.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "grab/Grabber.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(RiderGrabber, Component, UPDATE_2)

void RiderGrabber::describe(ComponentRows<RiderGrabber>& rows)
{
    // isKO is published read-only so the brain's transition rows can test it as a condition on the
    // "RiderGrabber" part.
    rows.settings<&RiderGrabber::m_settings>()
        .bind<&Settings::koDuration>(
            PropertyType::f32, "koDuration", "step=0.3 min=0 max=100 atLeast=0")
        .bind<&Settings::grabbedDownwardForce>(PropertyType::f32,
                                               "grabbedDownwardForce",
                                               "step=0.3 min=0 max=100")
        .bind<&Settings::autoReleaseTime>(
            PropertyType::f32, "autoReleaseTime", "atLeast=0")
        .bind<&Settings::releaseForce>(PropertyType::f32, "releaseForce");
    rows.objectTable().readOnly<&RiderGrabber::isKO>(PropertyType::boolType, "isKO");
}

void RiderGrabber::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Each init stage runs once and in order: pointers are cleared at allocation, resolved at tree
    // build and validated once the level is loaded.
    if (stage == INIT_ALLOCATED) {
        m_knockedOut = false;
        m_forceCheckArmed = false;
        m_body = nullptr;
        m_grabber = nullptr;
        m_brain = nullptr;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_grabber = owner->getComponent<Grabber>();
        m_body = owner->getComponent<Box2dBody>();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_brain = owner->getComponent<CreatureBrain>();
        // All three parts are required, and the brain must have an accomplished state because both
        // KO tables hang off it; otherwise every pointer is cleared so the event handlers and
        // update return early.
        if (!m_grabber || !m_body || !m_brain || !m_brain->accomplishedState()) {
            VRN_COMPONENT_LOG(Warning, "%s",
                              "needs a Grabber, Box2dBody and CreatureBrain on the node; it holds nothing back");
            m_grabber = nullptr;
            m_body = nullptr;
            m_brain = nullptr;
        } else {
            buildKOState();
            ownConnections();
            const char* path = NodeEvents::ownerPath(*this);
            NodeEvents::connect<RiderGrabber, &RiderGrabber::enterAccomplished>(this, path,
                                                                                CreatureEvents::enterAccomplished);
            NodeEvents::connect<RiderGrabber, &RiderGrabber::exitAccomplished>(this, path,
                                                                               CreatureEvents::exitAccomplished);
            NodeEvents::connect<RiderGrabber, &RiderGrabber::enterKO>(this, path, CreatureEvents::enterKO);
            NodeEvents::connect<RiderGrabber, &RiderGrabber::exitKO>(this, path, CreatureEvents::exitKO);
            NodeEvents::connect<RiderGrabber, &RiderGrabber::onIgnition>(this, path, BirdEvents::ignition);
            // The tasks are created once and reused through reschedule. The end-of-KO task carries
            // false, so when it fires it calls setKO(false).
            m_endKOTask = ownTask((new Task1(this, &RiderGrabber::setKO, false))->handle());
            m_letGoTask = ownTask((new Task0(this, &RiderGrabber::letGo))->handle());
            m_checkForceTask = ownTask((new Task0(this, &RiderGrabber::doCheckForce))->handle());
        }
        // The component starts inactive, so update's force check runs only between
        // enterAccomplished and exitAccomplished.
        setActive(false);
    }
}

namespace {

const StateTable::Part kRiderParts[] = {{"RiderGrabber"}};
const StateTable::StateRow kKnockOutState[] = {{"KO"}};
// A timed release makes both this and the way back to alarm (the target is
// no longer held) true at once: the knock-out is tested first, or it would
// never be entered while isKO stays set.
const StateTable::TransitionRow kToKnockOut[] = {
    {{"accomplished"}, nullptr, {{0, "isKO", true}}, "KO"},
};
// Respawning leaves KO for routine; otherwise KO lasts until isKO drops, which happens when the
// end-of-KO task fires koDuration seconds after the knock-out.
const StateTable::TransitionRow kFromKnockOut[] = {
    {{"KO"}, LifeEvents::respawnStarted, {}, "routine", 0, true},
    {{"KO"}, nullptr, {{0, "isKO", false}}, "alarm"},
};
constexpr StateTable::Table kToKnockOutRows =
    StateTable::table("RiderGrabber", false, kKnockOutState, kToKnockOut, kRiderParts);
constexpr StateTable::Table kFromKnockOutRows = StateTable::table("RiderGrabber", kFromKnockOut, kRiderParts);

} // namespace

void RiderGrabber::buildKOState()
{
    // The two tables go in at different priorities: entering KO uses the knock-out priority,
    // leaving it uses this component's own.
    m_brain->addRows(kToKnockOutRows, BrainPriority::KnockOut);
    m_brain->addRows(kFromKnockOutRows, BrainPriority::RiderGrabber);
}

void RiderGrabber::deInit()
{
    m_grabber = nullptr;
    m_body = nullptr;
    m_brain = nullptr;
    m_knockedOut = false;
    // The owned tasks and connections go with the base.
    Component::deInit();
}

// Cancelling before adding keeps at most one pending run of each task, so a second call restarts
// the countdown instead of queuing a duplicate.
void RiderGrabber::reschedule(PoolHandle task, float delay)
{
    TaskManager* tasks = Singleton<TaskManager>::instance();
    tasks->cancel(task, false);
    tasks->addTask(delay, task, false, false);
}

// Knocking out again while already knocked out restarts the koDuration countdown; clearing the
// flag schedules nothing.
void RiderGrabber::setKO(bool ko)
{
    m_knockedOut = ko;
    if (ko)
        reschedule(m_endKOTask, m_settings.koDuration);
}

void RiderGrabber::letGo()
{
    // Only a creature that is actually holding something is knocked out, so a timed release that
    // fires after the catch is gone does nothing.
    if (!m_grabber || !m_grabber->hasTarget())
        return;
    m_grabber->releaseTarget();
    setKO(true);
}

void RiderGrabber::enterAccomplished(void*)
{
    setActive(true);
    // The check stays disarmed for ForceCheckDelay seconds, so the jolt of the grab itself cannot
    // exceed releaseForce.
    m_forceCheckArmed = false;
    reschedule(m_checkForceTask, ForceCheckDelay);
    // With the default autoReleaseTime of 0 no timed release is scheduled, and only the force
    // check or other code ends the hold.
    if (m_settings.autoReleaseTime > 0.0f)
        reschedule(m_letGoTask, m_settings.autoReleaseTime);
}

void RiderGrabber::exitAccomplished(void*)
{
    setActive(false);
}

void RiderGrabber::update(UpdateStage)
{
    // A releaseForce of zero or less (the default is -1) turns the force check off.
    if (!m_forceCheckArmed || !m_grabber || !(m_settings.releaseForce > 0.0f))
        return;
    for (Box2dRevoluteJoint* joint : m_grabber->grabJoints()) {
        // The first joint whose reaction force exceeds releaseForce ends the hold; for example,
        // with releaseForce 20, a joint pulling with 25 releases the target.
        if (glm::length(joint->reactionForce()) > m_settings.releaseForce) {
            // Released by force: no knock-out.
            m_grabber->releaseTarget();
            return;
        }
    }
}

void RiderGrabber::enterKO(void*)
{
    // The flying movement is looked up on every call because the component keeps no pointer to it;
    // exitKO switches it back on.
    if (auto* flight = owner ? owner->getComponent<BirdFlyingMovement>() : nullptr)
        flight->setActive(false);
    if (m_body)
        m_body->applyAngularImpulse(KOAngularImpulse, false);
}

void RiderGrabber::exitKO(void*)
{
    if (auto* flight = owner ? owner->getComponent<BirdFlyingMovement>() : nullptr)
        flight->setActive(true);
}

void RiderGrabber::onIgnition(void*)
{
    if (!m_grabber || !m_grabber->hasTarget())
        return;
    // Catching fire restarts the release countdown from the moment of ignition: with
    // autoReleaseTime 6 the catch is dropped 2 seconds later, and with no timed release it is
    // dropped after BurningReleaseTime.
    reschedule(m_letGoTask, m_settings.autoReleaseTime > 0.0f ? m_settings.autoReleaseTime / 3.0f : BurningReleaseTime);
}

} // namespace VarnelGames
