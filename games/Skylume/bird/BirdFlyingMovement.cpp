/*
 * Moves the bird in flight by applying forces and impulses to its Box2D body each update. The
 * forces depend on the state machine's current state, and the update works through them in a fixed
 * order: heading, a per-state steering gain, wind, a target velocity, acceleration with automatic
 * wing beats, then water steering. State events change the gravity scale, give flap impulses,
 * start take-offs and switch the animator's angle flipping. A pressed or automatic flap raises
 * "buildupFlap". Every physics path first waits on ready(), which needs the body, pilot and
 * machine; the animator and the sounds are optional. Setters used from outside recompute the
 * maximum acceleration.
 */
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdEvents.h"
#include "bird/BirdNeighbours.h"

#include "bird/BirdFoldMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "bird/SteeringAngle.h"

#include "components/NodeEvents.h"
#include "components/audio/SoundEvent.h"
#include "components/box2d/Box2dBody.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BirdFlyingMovement, Component, UPDATE_2)

namespace {

// The delay handed to the task manager for endTakeOff after the bird leaves idleAir for fly.
constexpr float kTakeOffWindow = 0.5f;

// State symbols, compared by pointer (==) with the names that currentState and the payload states
// return.
struct FlightStates {
    const char* idleAir = FixedSymbolize("idleAir");
    const char* burn = FixedSymbolize("burn");
    const char* grab = FixedSymbolize("grab");
    const char* grabbed = FixedSymbolize("grabbed");
    const char* fly = FixedSymbolize("fly");
    const char* buildupFlap = FixedSymbolize("buildupFlap");
    const char* idleGround = FixedSymbolize("idleGround");
    const char* springLocked = FixedSymbolize("springLocked");
    const char* dash = FixedSymbolize("dash");
    const char* stunned = FixedSymbolize("stunned");
    const char* activeFlight = FixedSymbolize("activeFlight");
    const char* underWater = FixedSymbolize("underWater");
    const char* bigFishGrabbing = FixedSymbolize("bigFishGrabbing");
    const char* skydive = FixedSymbolize("skydive");
};

const FlightStates& flightStates()
{
    // Built once, on first use, so each symbol is resolved only once.
    static const FlightStates names;
    return names;
}

// The payload of one of the bird's enter or exit events as a state of its
// own machine; anything else raised under the same name counts as none.
const VRN::State* ownState(const BirdStateMachine* machine, void* payload)
{
    return machine ? machine->ownState(payload) : nullptr;
}

const char* stateName(const VRN::State* state)
{
    return state ? state->name : nullptr;
}

// The event path used both to connect the handlers and to resolve "buildupFlap".
const char* flightOwnerPath(const Component& component)
{
    return NodeEvents::ownerPath(component);
}

} // namespace

void BirdFlyingMovement::describe(ComponentRows<BirdFlyingMovement>& rows)
{
    using B = BirdFlyingMovement;
    // These four values go through their getters and setters, so an edited maxVelocity or
    // timeToFullspeed also recomputes m_maxAcceleration.
    rows.bind<&Def::maxVelocity, &B::maxVelocity, &B::setMaxVelocity>(PropertyType::f32, "maxVelocity",
                                                                      "step=0.1 visible=true atLeast=0")
        .bind<&Def::timeToFullspeed, &B::timeToFullspeed, &B::setTimeToFullspeed>(PropertyType::f32,
            "timeToFullspeed", "step=0.1 visible=true above=0")
        .bind<&Def::impulse, &B::impulse, &B::setImpulse>(PropertyType::f32, "impulse");
    rows.settings<&B::m_settings>()
        .bind<&Settings::grabbedImpulse>(PropertyType::f32, "grabbedImpulse", "step=0.1 visible=true ")
        .bind<&Settings::trajectory>(PropertyType::f32, "trajectory", "step=0.1 visible=true ")
        .bind<&Settings::idleAirTrajectory>(PropertyType::f32, "idleAirTrajectory", "step=0.1 visible=true ")
        .bind<&Settings::grabTrajectory>(PropertyType::f32, "grabTrajectory", "step=0.1 visible=true ")
        .bind<&Settings::windInfluence>(PropertyType::f32, "windInfluence")
        .bind<&Settings::windOffset>(PropertyType::f32, "windOffset")
        .bind<&Settings::counterWindFactor>(PropertyType::f32, "counterWindFactor", "step=0.1 min=0")
        .bind<&Settings::idleAirWindFactor>(PropertyType::f32, "idleAirWindFactor", "step=0.5 min=0")
        .bind<&Settings::idleAirGravityScale>(PropertyType::f32, "idleAirGravityScale", "step=0.1 min=0 max=1")
        .bind<&Settings::grabbedForce>(PropertyType::f32, "grabbedForce", "step=0.1")
        .bind<&Settings::waterFlapImpulse>(PropertyType::f32, "waterFlapImpulse")
        .bind<&Settings::maxWaterVelocity>(PropertyType::f32, "maxWaterVelocity", "atLeast=0");
    rows.bind<&Def::maxGlideVelocity, &B::maxGlideVelocity, &B::setMaxGlideVelocity>(PropertyType::f32,
        "maxGlideVelocity", "step=0.1 min=0 visible=true atLeast=0");
    // flapDurationRange must be ordered: flapDurationAt reads x as the duration at rest and y as
    // the duration at glide speed.
    rows.settings<&B::m_settings>()
        .bind<&Settings::flapDurationRange>(PropertyType::V2f, "flapDurationRange", "atLeast=0 ordered=1")
        .bind<&Settings::flapBreakForce>(PropertyType::f32, "flapBreakForce", "step=0.1 min=0 atLeast=0");
    rows.objectTable().readOnly<&B::isIdleAirFlap>(PropertyType::boolType, "idleAirFlap", "");
    rows.settings<&B::m_settings>()
        .bind<&Settings::baseDiveSteeringMulti>(PropertyType::f32, "baseDiveSteeringMulti", "step=5 min=0 max=1000")
        .bind<&Settings::diveSteeringLimits>(PropertyType::V2f, "diveSteeringLimits", "ordered=1");
}

void BirdFlyingMovement::setMaxVelocity(float value)
{
    // Set by events and actions too: a bad value keeps the last one.
    LevelValues::number(*this, "maxVelocity", value, m_settings.maxVelocity, 0.0f);
    // Stores the value the check left in place, then refreshes m_maxAcceleration, which step 7 of
    // update uses.
    m_settings.maxVelocity = value;
    getMaxAcceleration();
}

void BirdFlyingMovement::setTimeToFullspeed(float value)
{
    // The acceleration divides by it.
    LevelValues::above(*this, "timeToFullspeed", value, 0.0f, m_settings.timeToFullspeed);
    m_settings.timeToFullspeed = value;
    getMaxAcceleration();
}

float BirdFlyingMovement::getMaxAcceleration()
{
    // With maxVelocity 20 and timeToFullspeed 2, this gives 20 / 2 * 1.25 = 12.5; the setter keeps
    // the divisor above 0.
    m_maxAcceleration = m_settings.maxVelocity / m_settings.timeToFullspeed * 1.25f;
    return m_maxAcceleration;
}

void BirdFlyingMovement::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_heading = FORWARD_VECTOR;
        m_pressedFlap = false;
        m_idleAirFlap = false;
        m_takingOff = false;
        m_wind = {0.0f, 0.0f};
        m_inWaterfall = false;
        m_reported = false;
        m_soundReported = false;
        // The take-off task is made once per allocation; m_hasTask records whether its handle is
        // valid and gates every later cancel or add.
        if (!m_hasTask) {
            auto* task = new Task0(this, &BirdFlyingMovement::endTakeOff);
            m_takeOffTask = task->handle();
            m_hasTask = Singleton<TaskManager>::instance()->isValid(m_takeOffTask);
        }
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_body = owner->getComponent<Box2dBody>();
        m_machine = owner->getComponent<BirdStateMachine>();
        m_pilot = owner->getComponent<Pilot>();
        m_animator = owner->getComponent<NodeAnimator>();
        // Both sounds are looked up by symbol among the node's SoundEvents; playSound warns once
        // if either is missing.
        m_flapSound = static_cast<SoundEvent*>(
            owner->getComponentBySymbol(SoundEvent::_info.id, FixedSymbolize("flap"), false));
        m_flapStrongSound = static_cast<SoundEvent*>(
            owner->getComponentBySymbol(SoundEvent::_info.id, FixedSymbolize("flapStrong"), false));
        m_buildupFlap =
            Singleton<EventManager>::instance()->resolveEvent(flightOwnerPath(*this), BirdEvents::buildupFlap);
        connectEvents(true);
        // Called here only to log the warning early if something needed is missing.
        ready();
    }
}

void BirdFlyingMovement::deInit()
{
    // The take-off task is cancelled with true and forgotten, so the next INIT_ALLOCATED makes a
    // new one.
    if (m_hasTask)
        Singleton<TaskManager>::instance()->cancel(m_takeOffTask, true);
    m_hasTask = false;
    connectEvents(false);
    m_body = nullptr;
    m_machine = nullptr;
    m_pilot = nullptr;
    m_animator = nullptr;
    m_flapSound = m_flapStrongSound = nullptr;
    Component::deInit();
}

void BirdFlyingMovement::connectEvents(bool on)
{
    // The flag keeps a second connect from registering the handlers twice, and keeps a disconnect
    // from running when nothing is connected.
    if (on == m_connected)
        return;
    m_connected = on;
    const char* path = flightOwnerPath(*this);
    using B = BirdFlyingMovement;
    if (!on) {
        for (const char* name : {BirdEvents::enterBuildupFlap, BirdEvents::enterDoTheFlap, BirdEvents::enterFly,
                                 BirdEvents::exitActiveFlight, BirdEvents::enterIdleAir, BirdEvents::exitIdleAir,
                                 BirdEvents::enterIdleGround, BirdEvents::enterSpringLocked,
                                 BirdEvents::enterGrab, BirdEvents::exitGrab, BirdEvents::enterWaterflap,
                                 BirdEvents::flapPressed})
            NodeEvents::disconnect(this, path, name);
        return;
    }
    NodeEvents::connect<B, &B::onEnterBuildupFlap>(this, path, BirdEvents::enterBuildupFlap);
    NodeEvents::connect<B, &B::onEnterDoTheFlap>(this, path, BirdEvents::enterDoTheFlap);
    NodeEvents::connect<B, &B::onEnterFly>(this, path, BirdEvents::enterFly);
    NodeEvents::connect<B, &B::onExitActiveFlight>(this, path, BirdEvents::exitActiveFlight);
    NodeEvents::connect<B, &B::onEnterIdleAir>(this, path, BirdEvents::enterIdleAir);
    NodeEvents::connect<B, &B::onExitIdleAir>(this, path, BirdEvents::exitIdleAir);
    NodeEvents::connect<B, &B::onEnterGround>(this, path, BirdEvents::enterIdleGround);
    // Idle and spring-locked ground share one handler.
    NodeEvents::connect<B, &B::onEnterGround>(this, path, BirdEvents::enterSpringLocked);
    NodeEvents::connect<B, &B::onEnterGrab>(this, path, BirdEvents::enterGrab);
    NodeEvents::connect<B, &B::onExitGrab>(this, path, BirdEvents::exitGrab);
    NodeEvents::connect<B, &B::onEnterWaterflap>(this, path, BirdEvents::enterWaterflap);
    NodeEvents::connect<B, &B::onFlapPressed>(this, path, BirdEvents::flapPressed);
}

bool BirdFlyingMovement::ready()
{
    // The animator and the sounds are not required; each use of them checks for null.
    if (m_body && m_body->body() && m_machine && m_machine->stateMachine() && m_pilot)
        return true;
    if (!m_reported) {
        m_reported = true;
        VRN_LOG(Warning, "BirdFlyingMovement on \"%s\": no %s on the node; the bird does not fly", flightOwnerPath(*this),
            !m_body || !m_body->body() ? "Box2dBody" : !m_pilot ? "Pilot" : "BirdStateMachine");
    }
    return false;
}

const char* BirdFlyingMovement::currentState() const
{
    // These two helpers dereference the machine without checks, so callers must have passed
    // ready() first.
    return m_machine->stateMachine()->currentStateName();
}

bool BirdFlyingMovement::inState(const char* symbol) const
{
    return m_machine->stateMachine()->isInState(symbol, true);
}

glm::vec2 BirdFlyingMovement::facing() const
{
    // The unit vector of the body's current angle, used as the heading in idleAir and burn and as
    // the travel direction outside grab.
    const float a = m_body->body()->GetAngle();
    return {std::cos(a), std::sin(a)};
}

void BirdFlyingMovement::turnToward(float angle)
{
    if (!m_animator)
        return;
    // The angle is the world's: a turned-round rig must not mirror it, also
    // when the animator has stayed remote-controlled since an earlier flight.
    m_animator->setFlipAngles(false);
    if (Animation::Keyframe* keyframe = m_animator->setRemoteControlled(true, false))
        keyframe->setTarget(angle);
}

void BirdFlyingMovement::setCurrentGravityScale(float scale)
{
    // A non-finite scale is dropped, which leaves the body's gravity scale unchanged.
    if (m_body && m_body->body() && std::isfinite(scale))
        m_body->body()->SetGravityScale(scale);
}

float BirdFlyingMovement::flapDurationAt(float speed) const
{
    const float glide = m_settings.maxGlideVelocity;
    // Linear in speed up to glide speed: with range (0.2, 0.6), maxGlideVelocity 10 and speed 5, q
    // is 0.5 and the duration is 0.4. A glide speed of 0 gives the upper end.
    const float q = glide == 0.0f ? 1.0f : std::clamp(speed / glide, 0.0f, 1.0f);
    return m_settings.flapDurationRange.x + (m_settings.flapDurationRange.y - m_settings.flapDurationRange.x) * q;
}

void BirdFlyingMovement::raiseBuildupFlap()
{
    Singleton<EventManager>::instance()->emitEvent(m_buildupFlap, nullptr);
}

void BirdFlyingMovement::playSound(SoundEvent* sound, const char* name, float volume)
{
    if (sound) {
        sound->play(volume);
        return;
    }
    // One flag covers both sounds, so only the first missing sound is reported.
    if (!m_soundReported) {
        m_soundReported = true;
        VRN_LOG(Warning, "BirdFlyingMovement on \"%s\": no sound event \"%s\" on the node; the flap is silent",
            flightOwnerPath(*this), name);
    }
}

void BirdFlyingMovement::onFlapPressed(void*)
{
    if (!ready())
        return;
    // The duration is sampled at the moment of the press, from the current speed.
    m_flapDuration = flapDurationAt(m_body->velocityLength());
    m_pressedFlap = true;
    // A flap started from idleAir is marked, which halves its impulse and skips step 7 of update
    // until fly is entered.
    m_idleAirFlap = currentState() == flightStates().idleAir;
    const BirdFoldMovement* fold = owner->getComponent<BirdFoldMovement>();
    // Above the clouds, as the fold movement reports it, a press starts no flap; with no fold
    // component it always does.
    if (!fold || !fold->isAboveClouds())
        raiseBuildupFlap();
    // A held bird's flap jolts its holder the way it steers: quick flaps
    // pull at the holder's grip (a ground creature barely feels them).
    if (currentState() == flightStates().grabbed) {
        const Component* held = BirdNeighbours::grabable.on(owner);
        Node* holder = held ? BirdNeighbours::grabable.calls().holder(*held) : nullptr;
        if (auto* holderBody = holder ? holder->getComponent<Box2dBody>() : nullptr) {
            // With grabbedImpulse 40, a holder that has mammal movement gets 5 and any other
            // holder gets 40, along the pilot's direction.
            const float g = BirdNeighbours::mammalMovement.on(holder) ? m_settings.grabbedImpulse * 0.125f
                                                                      : m_settings.grabbedImpulse;
            const Box2dBody::Asking asking(holderBody, this);
            holderBody->applyImpulseAtCenter(g * m_pilot->direction(), true);
        }
        playSound(m_flapStrongSound, "flapStrong", 1.0f);
    }
}

void BirdFlyingMovement::onEnterDoTheFlap(void*)
{
    if (!ready())
        return;
    // m_pressedFlap tells a player's flap from the automatic one that step 7 of update raises,
    // which clears it.
    if (m_pressedFlap) {
        // A flap started from idleAir gets half the impulse: with impulse 30, the impulse is 15
        // along the heading.
        const float strength = m_idleAirFlap ? m_settings.impulse * 0.5f : m_settings.impulse;
        const Box2dBody::Asking asking(m_body, this);
        m_body->applyImpulseAtCenter(m_heading * strength, true);
        playSound(m_flapStrongSound, "flapStrong", 1.0f);
    } else {
        const float speed = m_body->velocityLength();
        const float top = m_settings.maxVelocity;
        // The automatic flap's volume follows the share of top speed: speed 10 of 20 gives 0.1 +
        // 0.9 * 0.5 = 0.55; a top speed of 0 gives full volume.
        const float share = top == 0.0f ? 1.0f : std::clamp(speed / top, 0.0f, 1.0f);
        playSound(m_flapSound, "flap", 0.1f + 0.9f * share);
    }
}

void BirdFlyingMovement::onEnterFly(void* left)
{
    m_idleAirFlap = false;
    // Only a change from idleAir into fly counts as a take-off; while m_takingOff holds, update
    // uses the heading instead of the facing for the target velocity and the acceleration.
    if (stateName(ownState(m_machine, left)) == flightStates().idleAir) {
        m_takingOff = true;
        // Cancel then add restarts the take-off window on each take-off.
        if (m_hasTask) {
            TaskManager* tasks = Singleton<TaskManager>::instance();
            tasks->cancel(m_takeOffTask, false);
            tasks->addTask(kTakeOffWindow, m_takeOffTask, false, false);
        }
    }
}

void BirdFlyingMovement::onExitActiveFlight(void* entered)
{
    const VRN::State* state = ownState(m_machine, entered);
    // Nothing changes when the entered state is still active flight, when there is no animator, or
    // when flipping is already on.
    if (!m_animator || (state && state->isDerivedFrom(flightStates().activeFlight, true)) || m_animator->flipAngles())
        return;
    m_animator->setFlipAngles(true);
    // The body holds the pose it flew in: the held target, a world angle,
    // becomes the one that the mirroring of a turned-round rig takes there.
    if (m_animator->mode() == NodeAnimator::RemoteControlled)
        if (Animation::Keyframe* held = m_animator->setRemoteControlled(true, false))
            held->setTarget(m_animator->getFlippedAngle(held->target()));
}

void BirdFlyingMovement::onEnterIdleAir(void*)
{
    setCurrentGravityScale(m_settings.idleAirGravityScale);
}

void BirdFlyingMovement::onEnterGround(void*)
{
    // On the ground (idle or spring-locked) the body stands upright the way
    // the bird faces: the pose it flew, fell or dove in, held, would leave a
    // bird that steered straight down standing on its head. Upright is held as the rig's own angles are,
    // mirrored with a turned-round rig.
    if (!m_animator || m_animator->mode() != NodeAnimator::RemoteControlled)
        return;
    m_animator->setFlipAngles(true);
    if (Animation::Keyframe* held = m_animator->setRemoteControlled(true, false))
        held->setTarget(0.0f);
}

void BirdFlyingMovement::onExitIdleAir(void*)
{
    setCurrentGravityScale(1.0f);
}

void BirdFlyingMovement::onEnterGrab(void* left)
{
    const VRN::State* state = ownState(m_machine, left);
    // Entering a grab from a water state, other than skydive, turns gravity off on the body.
    if (state && state->name != flightStates().skydive && state->isDerivedFrom(flightStates().underWater, true))
        setCurrentGravityScale(0.0f);
}

void BirdFlyingMovement::onExitGrab(void* entered)
{
    const char* name = stateName(ownState(m_machine, entered));
    // Only a return to idleAir or fly brings back the body's saved gravity scale.
    if (m_body && (name == flightStates().idleAir || name == flightStates().fly))
        setCurrentGravityScale(m_body->savedGravityScale());
}

void BirdFlyingMovement::onEnterWaterflap(void*)
{
    if (!ready())
        return;
    glm::vec2 d;
    if (m_pilot->isActivelyFlying()) {
        // The pilot's direction is used as it comes, with its length; otherwise the unit velocity
        // is used, or zero when the body is still.
        d = m_pilot->direction();
    } else {
        const b2Vec2 v = m_body->body()->GetLinearVelocity();
        const float speed = v.Length();
        d = speed > 0.0f ? glm::vec2(v.x, v.y) / speed : glm::vec2(0.0f, 0.0f);
    }
    const float c = -d.y;
    // k runs from 0.5 at d.y = 1 to 1 at d.y = -1: a sideways flap (d.y = 0) gets 0.75 of
    // waterFlapImpulse.
    const float k = c <= -1.0f ? 0.5f : c >= 1.0f ? 1.0f : 0.5f + 0.25f * (c + 1.0f);
    const Box2dBody::Asking asking(m_body, this);
    m_body->applyImpulseAtCenter(d * k * m_settings.waterFlapImpulse, true);
}

void BirdFlyingMovement::update(UpdateStage)
{
    if (!ready())
        return;
    const Box2dBody::Asking asking(m_body, this);
    const FlightStates& S = flightStates();
    const char* s = currentState();
    const b2Vec2 bv = m_body->body()->GetLinearVelocity();
    const glm::vec2 v(bv.x, bv.y);
    const float speed = glm::length(v);
    const glm::vec2 n = speed > 0.0f ? v / speed : glm::vec2(0.0f, 0.0f);
    const glm::vec2 p = m_pilot->direction();
    const float pLength = glm::length(p);
    // The glide speed is capped at the current speed, so the target velocity in step 5 is never
    // faster than the bird already moves.
    const float G = std::min(speed, m_settings.maxGlideVelocity);
    const bool activeFlight = inState(S.activeFlight);
    const bool inDash = inState(S.dash);
    const bool underWater = inState(S.underWater);

    // 1. Heading.
    if (s == S.idleAir || s == S.burn)
        m_heading = facing();
    if (activeFlight) {
        // The heading only follows a pilot that is actively flying and has a usable length;
        // otherwise it keeps its last value, which the animator keeps turning toward.
        if (pLength > SteeringAngle::kFloatEpsilon && m_pilot->isActivelyFlying())
            m_heading = p / pLength;
        turnToward(SteeringAngle::signedAngle(m_heading));
    }

    // 2. Gain.
    const float t = s == S.grab      ? m_settings.grabTrajectory
                    : s == S.idleAir ? m_settings.idleAirTrajectory
                                     : m_settings.trajectory;

    // 3. Wind: a turn toward the wind's side, and a push.
    if (s != S.dash && s != S.stunned && !underWater) {
        const glm::vec2 w = m_wind;
        const float wLength = glm::length(w);
        if (wLength > 0.0f && std::isfinite(wLength)) {
            const float d = glm::dot(w / wLength, m_heading);
            const float k = s == S.idleAir ? m_settings.idleAirWindFactor : 1.0f;
            // The side push is strongest when the wind is across the heading (|d| = 0) and
            // vanishes head-on or from behind. It is applied at the windOffset point, so it also
            // turns the body.
            m_body->applyForceAtLocalPosition(w * (m_settings.windInfluence / 6.0f) * (1.0f - std::fabs(d)) * k,
                glm::vec2(m_settings.windOffset, 0.0f), true);
            const float m = d < 0.0f ? std::min(1.0f, -d) : 0.0f;
            // A headwind scales the central push by counterWindFactor: d = -1 with a factor of 0.5
            // halves it, while a tailwind (d > 0) keeps it at 1.
            const float counter = 1.0f + (m_settings.counterWindFactor - 1.0f) * m;
            m_body->applyForceAtCenter(w * m_settings.windInfluence * k * counter, true);
        }
    }

    // 4. Travel direction.
    glm::vec2 T;
    if (s == S.grab)
        T = m_pilot->isActivelyFlying() && pLength > 0.0f ? p / pLength : n;
    else
        T = facing();

    // 5. Target velocity.
    glm::vec2 V(0.0f, 0.0f);
    const bool resting =
        s == S.idleAir || s == S.burn || s == S.idleGround || s == S.springLocked || s == S.grab || inDash;
    // Example: speed 8, maxGlideVelocity 10 and pLength 1 give G = 8 and a target of 8 along T,
    // which turns the velocity without speeding it up. Resting states keep a zero target.
    if (!resting)
        V = (m_takingOff ? m_heading : T) * G * pLength;

    // 6. Steering toward the target velocity.
    if (activeFlight || inDash || s == S.idleAir || s == S.burn || s == S.grab)
        m_body->applyForceAtCenter(t * (V - v), true);

    // 7. Acceleration and the wing beats of active flight.
    if (activeFlight && !m_idleAirFlap) {
        const float wanted = pLength * m_settings.maxVelocity;
        if (wanted > G) {
            const float r = G / wanted;
            const float r2 = r * r;
            // The thrust fades near the wanted speed: G 5 and wanted 10 give r 0.5 and 1 - 0.0625
            // = 0.9375 of m_maxAcceleration.
            m_body->applyForceAtCenter((1.0f - r2 * r2) * m_maxAcceleration * (m_takingOff ? m_heading : T), true);
        }
        // An automatic wing beat is raised on every update spent in fly below maxVelocity.
        if (s == S.fly && m_settings.maxVelocity > G) {
            m_flapDuration = flapDurationAt(G);
            m_pressedFlap = false;
            raiseBuildupFlap();
        } else if (s == S.buildupFlap && m_pressedFlap) {
            // During a player's flap build-up, the bird is braked against its travel direction in
            // proportion to its capped speed.
            m_body->applyForceAtCenter(-m_settings.flapBreakForce * G * T, true);
        }
    }

    // 8. Under water.
    if (underWater && !inState(S.bigFishGrabbing)) {
        // Points the body along its velocity, or at a fixed -π/2 when the body is still.
        turnToward(speed > 0.0f ? SteeringAngle::signedAngle(n) : -SteeringAngle::kPi / 2.0f);
        if (speed > m_settings.maxWaterVelocity)
            m_body->applyForceAtCenter((m_settings.maxWaterVelocity - speed) * 100.0f * n, false);
        if (m_pilot->isActivelyFlying()) {
            const float L = m_settings.maxGlideVelocity * m_settings.diveSteeringLimits.x;
            const float H = m_settings.maxGlideVelocity * m_settings.diveSteeringLimits.y;
            // Sideways steering ramps in with vertical speed: limits (0.2, 0.8) and
            // maxGlideVelocity 10 give L 2 and H 8, so |v.y| = 5 gives f = 0.5. Equal limits give
            // full steering.
            const float f = L == H ? 1.0f : std::clamp((std::fabs(v.y) - L) / (H - L), 0.0f, 1.0f);
            float x = p.x * m_settings.baseDiveSteeringMulti * f;
            if (m_inWaterfall)
                x *= 0.3f;
            // With p.x 1 and baseDiveSteeringMulti 20, x is 10 (3 in a waterfall); the push is
            // applied only while it is stronger than the current sideways speed.
            if (std::fabs(x) > std::fabs(v.x))
                m_body->applyForceAtCenter(glm::vec2(x - v.x, 0.0f), true);
        }
    }
}

} // namespace VarnelGames
