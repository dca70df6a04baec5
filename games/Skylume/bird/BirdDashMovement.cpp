/*
 * Runs the bird's dash by reacting to its state machine's events. Entering "buildupDash" slows the
 * game clock, damps the body heavily, tilts the animator toward the aim and schedules a task that
 * reports the build-up over. Leaving it into "dash" strikes with an impulse along the pilot's
 * direction and brings normal time back. While the dash lasts, update ends it by distance or
 * speed, and touches on the dash sensor ask the struck node to take the hit. Leaving "dash" brakes
 * the body and hands the animator back.
 */
#include "bird/BirdDashMovement.h"
#include "bird/BirdEvents.h"

#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "bird/SteeringAngle.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BirdDashMovement, Component, UPDATE_2)

namespace {

// The symbol is made once and then compared by pointer (==) with the machine's state names, in
// inDashState and exitBuildupDash.
const char* dashState()
{
    static const char* const name = FixedSymbolize("dash");
    return name;
}

TaskManager* dashTasks()
{
    return Singleton<TaskManager>::instance();
}

// Degrees per radian: aimAngle adds preDashAngle in degrees and converts back to radians at the
// end.
constexpr float kDegrees = 180.0f / SteeringAngle::kPi;

} // namespace

// The hint strings carry the editor's limits; buildupTimeScale must stay above 0 because it
// becomes the game clock's scale during the aim.
void BirdDashMovement::describe(ComponentRows<BirdDashMovement>& rows)
{
    using D = BirdDashMovement;
    rows.settings<&D::m_settings>()
        .bind<&Settings::dashImpulse>(PropertyType::f32, "dashImpulse", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::dashDamping>(PropertyType::f32, "dashDamping", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::maxDistance>(PropertyType::f32, "maxDistance", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::preDashAngle>(PropertyType::f32, "preDashAngle", "step=0.1 min=0")
        .bind<&Settings::buildupDuration>(PropertyType::f32, "buildupDuration", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::buildupTimeScale>(PropertyType::f32, "buildupTimeScale", "step=0.1 min=0 above=0");
    rows.objectTable().readOnly<&D::canDash>(PropertyType::boolType, "canDash", "");
}

void BirdDashMovement::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // A fresh allocation has no machine and no scheduled finish, so the LEVEL_LOADED stage builds
    // the finish task.
    if (stage == INIT_ALLOCATED) {
        m_machine = nullptr;
        m_canDash = true;
        m_inBuildup = false;
        m_finishTask = TaskManager::invalidHandle;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_canDash = true;
        // The body is taken at TREE_BUILT, a stage earlier than the other components.
        m_body = owner->getComponent<Box2dBody>();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        const char* path = NodeEvents::ownerPath(*this);
        m_buildupFinished = Singleton<EventManager>::instance()->resolveEvent(path, BirdEvents::buildupDashFinished);
        m_dashFinished = Singleton<EventManager>::instance()->resolveEvent(path, BirdEvents::dashFinished);
        connectEvents(true);
        // The contrail's emitter starts disabled and the triangle sprite starts hidden.
        if (Node* contrail = owner->getChildBySymbol(FixedSymbolize("dashContrail"), false))
            if (auto* emitter = contrail->getComponent<ParticleSystem>())
                emitter->setEnabled(false);
        if (Node* triangle = owner->getChildBySymbol(FixedSymbolize("dashTriangle"), false))
            if (auto* sprite = triangle->getComponent<SpriteRenderer>())
                sprite->setVisible(false);
        m_machine = owner->getComponent<BirdStateMachine>();
        m_pilot = owner->getComponent<Pilot>();
        m_animator = owner->getComponent<NodeAnimator>();
        // The finish task is made once and kept across build-ups; enterBuildupDash only
        // reschedules it through this handle.
        if (!dashTasks()->isValid(m_finishTask))
            m_finishTask = (new Task0(this, &BirdDashMovement::finishBuildup))->handle();
        // Starts inactive, with no strike yet; turning off always passes setActive.
        setActive(false);
        // Only the first missing component is named, checked in the order body, machine, pilot,
        // animator.
        if (!m_body || !m_machine || !m_pilot || !m_animator)
            VRN_LOG(Warning, "BirdDashMovement on \"%s\": no %s on the node; the bird does not dash", path,
                !m_body ? "Box2dBody" : !m_machine ? "BirdStateMachine" : !m_pilot ? "Pilot" : "NodeAnimator");
    }
}

void BirdDashMovement::deInit()
{
    // A level left while the bird aims must not keep the game slowed.
    if (m_inBuildup)
        GameClock::get()->setTimeScale(1.0f);
    m_inBuildup = false;
    // Cancelled with true here, unlike the reschedules; the handle is cleared so a later
    // LEVEL_LOADED builds a new task.
    if (dashTasks()->isValid(m_finishTask))
        dashTasks()->cancel(m_finishTask, true);
    m_finishTask = TaskManager::invalidHandle;
    connectEvents(false);
    m_body = nullptr;
    m_machine = nullptr;
    m_pilot = nullptr;
    m_animator = nullptr;
    m_buildupFinished.reset();
    m_dashFinished.reset();
    Component::deInit();
}

void BirdDashMovement::connectEvents(bool on)
{
    // The flag keeps a second connect from registering the handlers twice, and keeps a disconnect
    // from running when nothing is connected.
    if (on == m_connected)
        return;
    m_connected = on;
    const char* path = NodeEvents::ownerPath(*this);
    using D = BirdDashMovement;
    if (!on) {
        for (const char* name : {BirdEvents::enterBuildupDash, BirdEvents::exitBuildupDash, BirdEvents::exitDash,
                                 BirdEvents::dashTriggerEnter})
            NodeEvents::disconnect(this, path, name);
        return;
    }
    NodeEvents::connect<D, &D::enterBuildupDash>(this, path, BirdEvents::enterBuildupDash);
    NodeEvents::connect<D, &D::exitBuildupDash>(this, path, BirdEvents::exitBuildupDash);
    NodeEvents::connect<D, &D::exitDash>(this, path, BirdEvents::exitDash);
    NodeEvents::connect<D, &D::hit>(this, path, BirdEvents::dashTriggerEnter);
}

bool BirdDashMovement::inDashState(bool exactly) const
{
    const StateMachine* machine = m_machine ? m_machine->stateMachine() : nullptr;
    if (!machine)
        return false;
    // With exactly set, a nested state such as buildupDash fails; otherwise any state in or below
    // "dash" passes.
    return exactly ? machine->currentStateName() == dashState() : machine->isInState(dashState(), true);
}

void BirdDashMovement::setActive(bool on)
{
    // Turning on outside "dash" is dropped without a message.
    if (on && !inDashState(false))
        return;
    Component::setActive(on);
}

float BirdDashMovement::aimAngle(const glm::vec2& d, bool tilted) const
{
    const float length = glm::length(d);
    // A zero or non-finite direction becomes the zero vector instead of being divided by its
    // length.
    const glm::vec2 u = length > 0.0f && std::isfinite(length) ? d / length : glm::vec2(0.0f, 0.0f);
    float degrees = SteeringAngle::signedAngle(u) * kDegrees;
    // The tilt is mirrored between the halves: with preDashAngle 45, 30 degrees becomes 75 and 150
    // becomes 105.
    if (tilted)
        degrees += std::fabs(degrees) <= 90.0f ? m_settings.preDashAngle : -m_settings.preDashAngle;
    return degrees / kDegrees;
}

void BirdDashMovement::enterBuildupDash(void*)
{
    m_canDash = false;
    m_inBuildup = true;
    // Cancel then add restarts the countdown at buildupDuration, even if an earlier build-up left
    // it pending.
    if (dashTasks()->isValid(m_finishTask)) {
        dashTasks()->cancel(m_finishTask, false);
        dashTasks()->addTask(m_settings.buildupDuration, m_finishTask, false, false);
    }
    if (m_animator) {
        Animation::Keyframe* keyframe = m_animator->setRemoteControlled(true, true);
        // Flipping is off because aimAngle yields a world angle, not one of the rig's own angles.
        m_animator->setFlipAngles(false);
        if (keyframe && m_pilot)
            keyframe->setTarget(aimAngle(m_pilot->direction(), true));
    }
    // The whole game stays slowed until endSlowMotion or deInit sets the scale back to 1.
    GameClock::get()->setTimeScale(m_settings.buildupTimeScale);
    // BUILDUP_DAMPING holds the body nearly still while it aims; endSlowMotion restores the saved
    // damping.
    if (m_body && m_body->body())
        m_body->body()->SetLinearDamping(BUILDUP_DAMPING);
}

void BirdDashMovement::endSlowMotion()
{
    m_inBuildup = false;
    if (dashTasks()->isValid(m_finishTask))
        dashTasks()->cancel(m_finishTask, false);
    if (m_body && m_body->body())
        m_body->body()->SetLinearDamping(m_body->savedLinearDamping());
    GameClock::get()->setTimeScale(1.0f);
}

void BirdDashMovement::exitBuildupDash(void* entered)
{
    // Only the bird's own "dash" launches; another payload is no state.
    const VRN::State* state = m_machine ? m_machine->ownState(entered) : nullptr;
    if (!state || state->name != dashState()) {
        // Stunned, grabbed or killed while aiming: nothing of the aim stays.
        if (m_inBuildup) {
            endSlowMotion();
            if (m_animator)
                releaseAnimator();
        }
        return;
    }
    m_inBuildup = false;
    // Even without a body or pilot, the slow motion ends so that the game does not stay slowed.
    if (!m_body || !m_body->body() || !m_pilot) {
        endSlowMotion();
        return;
    }
    const Box2dBody::Asking asking(m_body, this);
    // The strike: with dashImpulse 100 and pilot direction (0, 1), the impulse is (0, 100).
    m_body->applyImpulseAtCenter(m_settings.dashImpulse * m_pilot->direction(), true);
    const b2Vec2 start = m_body->body()->GetPosition();
    // update measures maxDistance from this point.
    m_dashStart = {start.x, start.y};
    // This takes effect only if the machine is already in or below "dash" at this point.
    setActive(true);
    const float angle = aimAngle(m_pilot->direction(), false);
    // The body and the animator get the same untilted angle, so the bird points along its strike.
    m_body->setAngle(angle);
    if (m_animator)
        if (Animation::Keyframe* keyframe = m_animator->setRemoteControlled(true, true))
            keyframe->setTarget(angle);
    // Comes after the impulse and restores the body's saved damping and normal time.
    endSlowMotion();
}

void BirdDashMovement::exitDash(void*)
{
    setActive(false);
    if (m_body && m_body->body()) {
        const b2Vec2 v = m_body->body()->GetLinearVelocity();
        const Box2dBody::Asking asking(m_body, this);
        // A braking impulse against the current velocity: with dashDamping 5 and velocity (20, 0),
        // the impulse is (-100, 0).
        m_body->applyImpulseAtCenter(-m_settings.dashDamping * glm::vec2(v.x, v.y), true);
    }
    // Another dash can start only after this one has been left.
    m_canDash = true;
    if (m_animator)
        releaseAnimator();
}

void BirdDashMovement::releaseAnimator()
{
    // Its own animation turns the body again, in the turned-round rig's
    // mirror as animations are: the aim's world angles are done with.
    m_animator->setRemoteControlled(false, false);
    m_animator->setFlipAngles(true);
}

void BirdDashMovement::finishBuildup()
{
    // Run by the finish task buildupDuration after the build-up began.
    Singleton<EventManager>::instance()->emitEvent(m_buildupFinished, this);
}

void BirdDashMovement::raiseDashFinished()
{
    Singleton<EventManager>::instance()->emitEvent(m_dashFinished, this);
}

void BirdDashMovement::hit(void* fixture)
{
    // Only the exact "dash" state counts, so touches during buildupDash do not hit.
    if (!fixture || !owner || !inDashState(true))
        return;
    Node* other = static_cast<Box2dFixture*>(fixture)->owner;
    if (!other || !other->pathName())
        return;
    Hit hit;
    // The direction is normalised when its squared length is nonzero and finite; coincident
    // positions send a zero direction.
    hit.direction = other->position() - owner->position();
    const float squared = glm::dot(hit.direction, hit.direction);
    if (squared != 0.0f && std::isfinite(squared))
        hit.direction /= std::sqrt(squared);
    // Impulses only, and the dash ends through its own event: this may run
    // while the world steps. A node where nobody listens is sent nothing.
    EventManager* events = Singleton<EventManager>::instance();
    events->emitFound(events->findFixedEvent(other->pathName(), BirdEvents::hitByDash), &hit);
    // A listener sets taken during the emit; an untaken hit, or one with no listener, lets the
    // dash go on.
    if (hit.taken)
        raiseDashFinished();
}

void BirdDashMovement::update(UpdateStage)
{
    if (!owner || !m_body || !m_body->body())
        return;
    // With maxDistance 10, the dash ends once the bird is more than 10 units from m_dashStart; a
    // speed under 5 ends it sooner. The event is raised again on every update while either
    // condition holds.
    if (glm::distance(m_dashStart, owner->position()) > m_settings.maxDistance ||
        m_body->velocityLength() < MIN_DASH_SPEED)
        raiseDashFinished();
}

} // namespace VarnelGames
