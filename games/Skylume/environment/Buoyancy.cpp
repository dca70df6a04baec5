/*
 * Makes a physics body float in water and waterfall volumes. Enter and leave events keep a list of
 * volume handles whose last entry rules: the first entry activates the component, splashes on
 * still water and, for bodies that are neither bird nor fish, lowers gravity at once. Leaving the
 * last volume deactivates it and restores the body's saved damping and gravity. Each update keeps
 * the bird's flight told about waterfalls, then pushes along a waterfall's force or lifts the body
 * by its depth and can turn it towards an angle. Bird and fish dives, announced by their own state
 * events, set the dive damping and gravity.
 */
#include "environment/Buoyancy.h"
#include "environment/EnvironmentEvents.h"
#include "life/LifeEvents.h"

#include "bird/BirdEvents.h"
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdStateMachine.h"
#include "environment/EnvironmentNeighbours.h"
#include "environment/Water.h"

#include "components/NodeEvents.h"
#include "components/actions/BodyActions.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Buoyancy, Component, UPDATE_4)

namespace {
// Angles here are in radians, as the body's angle is.
constexpr float FullTurn = 6.2831853072f;
constexpr float HalfTurn = 3.1415926536f;
// Entry speeds (downwards) between which the splash grows to its full size.
constexpr float SplashFrom = 20.0f;
// Entry speeds of 20 or less make no splash, and 40 or more make the full one; see splash.
constexpr float SplashFull = 40.0f;
// How hard the body is turned towards its angle.
constexpr float AlignGain = 50.0f;
} // namespace

void Buoyancy::describe(ComponentRows<Buoyancy>& rows)
{
    // rotateTo is the target body angle in radians, from 0 to a full turn.
    rows.settings<&Buoyancy::m_settings>()
        .bind<&Settings::maxBuoyancyForce>(PropertyType::f32, "maxBuoyancyForce")
        .bind<&Settings::massIndependentForce>(PropertyType::boolType, "massIndependentForce")
        .bind<&Settings::maxBuoyancyDepth>(PropertyType::f32, "maxBuoyancyDepth", "step=1 min=0 max=100 atLeast=0")
        .bind<&Settings::minBuoyancyFactor>(PropertyType::f32, "minBuoyancyFactor", "step=0.05 min=0 max=1")
        .bind<&Settings::splashImpulse>(PropertyType::f32, "splashImpulse", "step=1 min=0 atLeast=0")
        .bind<&Settings::splashDamping>(PropertyType::f32, "splashDamping", "step=0.1 min=0 max=100 atLeast=0")
        .bind<&Settings::diveDamping>(PropertyType::f32, "diveDamping", "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::diveGravityScale>(PropertyType::f32, "diveGravityScale", "step=0.05 min=0 max=1")
        .bind<&Settings::alignRotation>(PropertyType::boolType, "alignRotation")
        .bind<&Settings::rotateTo>(PropertyType::f32, "rotateTo", "step=0.05 min=0 max=6.2831853072");
    // The read-only rows give state conditions what they need, such as whether the body is in
    // water and how deep it is.
    rows.objectTable()
        .readOnly<&Buoyancy::isInsideWater>(PropertyType::boolType, "isInsideWater", "")
        .readOnly<&Buoyancy::currentDepth>(PropertyType::f32, "currentDepth", "")
        .readOnly<&Buoyancy::aboveMaxBuoyancyDepth>(PropertyType::boolType, "aboveMaxBuoyancyDepth", "")
        .readOnly<&Buoyancy::currentDepthPercent>(PropertyType::f32, "currentDepthPercent", "")
        .readOnly<&Buoyancy::canFlap>(PropertyType::boolType, "canFlap", "");
}

void Buoyancy::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // A reused slot starts dry, unlinked and untyped, with any old tween handle forgotten.
    if (stage == INIT_ALLOCATED) {
        m_currentDepth = 0.0f;
        m_dampingTween = ActionHandle();
        m_insideWater = false;
        m_canFlap = true;
        m_isBird = m_isFish = m_inert = false;
        m_body = nullptr;
        m_birdStateMachine = nullptr;
        m_flight = nullptr;
        m_volumes.clear();
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_body = owner->getComponent<Box2dBody>();
        // A node without a body makes the component inert: it connects no events, and the handlers
        // all return early.
        m_inert = m_body == nullptr;
        if (m_inert)
            VRN_COMPONENT_LOG(Error, "the node has no Box2dBody; nothing floats here");
        m_birdStateMachine = owner->getComponent<BirdStateMachine>();
        m_flight = owner->getComponent<BirdFlyingMovement>();
        // The symbols are made once so that update's state checks compare symbols instead of
        // building strings.
        m_underWater = FixedSymbolize("underWater");
        m_bigFishGrabbing = FixedSymbolize("bigFishGrabbing");
        m_waterDamage = FixedSymbolize("waterDamage");
        m_inAir = FixedSymbolize("inAir");
        m_isBird = m_birdStateMachine != nullptr;
        // By name: the fish may not be built into this game.
        m_isFish = owner->getComponentBySymbol(FixedSymbolize("FishMovement")) != nullptr;
        // The flag keeps a repeated tree-built stage from connecting the same handlers twice;
        // deInit clears it.
        if (!m_connected && !m_inert) {
            m_connected = true;
            const char* path = NodeEvents::ownerPath(*this);
            // Only birds and fish get a dive handler; other bodies get the dive gravity when they
            // enter water instead.
            if (m_isBird)
                NodeEvents::connect<Buoyancy, &Buoyancy::enterDive>(this, path, BirdEvents::enterUnderWater);
            else if (m_isFish)
                NodeEvents::connect<Buoyancy, &Buoyancy::enterDive>(this, path, EnvironmentEvents::enterRoutine);
            NodeEvents::connect<Buoyancy, &Buoyancy::onWaterEntered>(this, path, LifeEvents::waterEntered);
            NodeEvents::connect<Buoyancy, &Buoyancy::onWaterEntered>(this, path, EnvironmentEvents::waterfallEntered);
            NodeEvents::connect<Buoyancy, &Buoyancy::onWaterLeft>(this, path, LifeEvents::waterLeft);
            NodeEvents::connect<Buoyancy, &Buoyancy::onWaterLeft>(this, path, EnvironmentEvents::waterfallLeft);
            NodeEvents::connect<Buoyancy, &Buoyancy::enterWaterflap>(this, path, BirdEvents::enterWaterflap);
        }
    } else if (stage == INIT_LEVEL_LOADED) {
        // Through this class's setActive the component stays off until the first water is entered.
        setActive(false);
    }
}

void Buoyancy::deInit()
{
    // A component in a reused pool slot has the same address.
    if (m_connected)
        NodeEvents::disconnectAll(this);
    // Clearing the volumes before tellFlight makes the flight hear "not in a waterfall" before the
    // pointer is dropped.
    m_connected = false;
    if (m_dampingTween)
        Singleton<ActionManager>::instance()->removeAction(m_dampingTween);
    m_dampingTween = ActionHandle();
    m_volumes.clear();
    tellFlight();
    m_body = nullptr;
    m_birdStateMachine = nullptr;
    m_flight = nullptr;
    Component::deInit();
}

void Buoyancy::setActive(bool active)
{
    // Activity always needs water: asking for true while dry leaves the component off, so update
    // runs only inside water.
    Component::setActive(active && m_insideWater);
}

Water* Buoyancy::rulingVolume() const
{
    if (m_volumes.empty())
        return nullptr;
    // A volume whose pool slot was freed without a leave event no longer rules, and update then
    // does nothing until the list changes.
    Water* water = Water::getComponent(m_volumes.back());
    return water && water->state != FREE ? water : nullptr;
}

bool Buoyancy::isInWaterfall() const
{
    const Water* ruling = rulingVolume();
    return ruling && ruling->settings().isWaterfall;
}

void Buoyancy::tellFlight() const
{
    if (m_flight)
        m_flight->setInWaterfall(isInWaterfall());
}

float Buoyancy::currentDepthPercent() const
{
    const Water* ruling = rulingVolume();
    // A volume without extent has no depth to share.
    if (!ruling || !(ruling->depth() > 0.0f))
        return 0.0f;
    // For example, 5 units down in a volume 20 deep gives 0.25.
    return m_currentDepth / ruling->depth();
}

void Buoyancy::onWaterEntered(void* payload)
{
    const Water* water = static_cast<const Water*>(payload);
    if (!water || !m_body)
        return;
    // Later volumes only change the list: there is no new splash or activation. Inside pond A,
    // entering waterfall W gives [A, W] and W rules; entering pond B then gives [B, A, W] and W
    // still rules; leaving W leaves [B, A] and A rules.
    if (!m_volumes.empty()) {
        // A waterfall rules at once; still water waits behind what rules.
        if (water->settings().isWaterfall)
            m_volumes.push_back(water->handle);
        else
            m_volumes.insert(m_volumes.begin(), water->handle);
        tellFlight();
        return;
    }
    m_volumes.push_back(water->handle);
    tellFlight();
    m_insideWater = true;
    setActive(true);
    m_canFlap = true;
    // Falling into a waterfall makes no splash and no damping tween.
    if (!water->settings().isWaterfall)
        splash();
    // Bodies that are neither bird nor fish take the dive gravity as soon as they enter still
    // water, since no dive event reaches them.
    if (!m_isBird && !m_isFish && !isInWaterfall())
        if (b2Body* body = m_body->body())
            body->SetGravityScale(m_settings.diveGravityScale);
}

void Buoyancy::splash()
{
    const Box2dBody::Asking asking(m_body, this);
    b2Body* body = m_body->body();
    if (!body)
        return;
    // Full strength when upright or upside down, none when the body lies on its side.
    const float upright = std::fabs(std::cos(body->GetAngle()));
    const float vy = body->GetLinearVelocity().y;
    // Going down at 30 gives k = (-30 + 20) / -20 = 0.5, at 40 or faster k is 1, and at 20 or
    // slower k is 0, so only the impulse is skipped while the damping below still applies.
    float k = 0.0f;
    if (vy <= -SplashFull)
        k = 1.0f;
    else if (vy < -SplashFrom)
        k = (vy + SplashFrom) / -SplashFrom;
    if (k > 0.0f)
        m_body->applyImpulseAtCenter({0.0f, upright * k * m_settings.splashImpulse}, false);
    // The damping jumps to the splash value and is then tweened to the dive damping; any earlier
    // tween is removed first so that two never change the damping together.
    body->SetLinearDamping(m_settings.splashDamping);
    ActionManager* actions = Singleton<ActionManager>::instance();
    if (m_dampingTween)
        actions->removeAction(m_dampingTween);
    m_dampingTween = ActionHandle(
        actions->runAction(new Actions::ChangeLinearDamping(m_body, DampingTweenDuration, m_settings.diveDamping)));
}

void Buoyancy::onWaterLeft(void* payload)
{
    const Water* water = static_cast<const Water*>(payload);
    if (!m_body)
        return;
    if (water) {
        // Only the listed handle is removed; a null payload or an unknown volume changes nothing
        // but the flight update.
        auto at = std::find(m_volumes.begin(), m_volumes.end(), water->handle);
        if (at != m_volumes.end())
            m_volumes.erase(at);
    }
    tellFlight();
    // While another volume still holds the body it stays active, with its water damping and
    // gravity.
    if (!m_volumes.empty())
        return;
    m_insideWater = false;
    setActive(false);
    // The handle never matches a later action at the same address.
    if (m_dampingTween)
        Singleton<ActionManager>::instance()->removeAction(m_dampingTween);
    m_dampingTween = ActionHandle();
    // A fish keeps its water damping and gravity after leaving.
    if (m_isFish)
        return;
    // The body's own values, not what water made of them.
    if (b2Body* body = m_body->body()) {
        body->SetLinearDamping(m_body->savedLinearDamping());
        body->SetGravityScale(m_body->savedGravityScale());
    }
}

void Buoyancy::enterDive(void* previousState)
{
    // Dive events are ignored when dry, in a waterfall or without a physics body.
    if (m_volumes.empty() || isInWaterfall() || !m_body || !m_body->body())
        return;
    // The state left, of the bird's machine ("enterUnderWater") or the fish's
    // brain ("enterRoutine"); another payload under those names is none.
    const VRN::State* previous = nullptr;
    // A bird's previous state comes from its own machine; any other body asks its creature brain,
    // if it has one.
    const VRN::Component* brain = m_birdStateMachine ? nullptr : EnvironmentNeighbours::creatureBrain.on(owner);
    VRN::StateMachine* brainMachine =
        brain ? EnvironmentNeighbours::creatureBrain.calls().stateMachine(*brain) : nullptr;
    if (m_birdStateMachine)
        previous = m_birdStateMachine->ownState(previousState);
    else if (brainMachine)
        previous = brainMachine->ownState(previousState);
    // A fall from "inAir" keeps the splash's damping tween.
    if (previous && previous->name != m_inAir)
        m_body->body()->SetLinearDamping(m_settings.diveDamping);
    m_body->body()->SetGravityScale(m_settings.diveGravityScale);
}

void Buoyancy::update(UpdateStage)
{
    // A volume that went without leaving no longer rules.
    tellFlight();
    if (m_volumes.empty() || !m_body || !m_body->body())
        return;
    const Water* ruling = rulingVolume();
    if (!ruling)
        return;
    // In a waterfall the body is only pushed by that volume's force: no lift and no turning.
    if (ruling->settings().isWaterfall) {
        const Box2dBody::Asking asking(m_body, this);
        m_body->applyForceAtCenter(ruling->settings().waterfallForce, true);
        return;
    }
    // A bird floats only in its "underWater" state, and not while it is grabbed by a big fish or
    // hurt by water.
    if (m_isBird
        && (!m_birdStateMachine->isInState(m_underWater) || m_birdStateMachine->isInState(m_bigFishGrabbing)
            || m_birdStateMachine->isInState(m_waterDamage)))
        return;
    lift(*ruling);
    if (m_settings.alignRotation)
        align();
}

void Buoyancy::lift(const Water& ruling)
{
    const b2Body* body = m_body->body();
    // The depth is the distance from the surface on either side, so it is never negative.
    const float d = std::fabs(body->GetPosition().y - ruling.surface());
    m_currentDepth = d;
    const Settings& s = m_settings;
    float r = 0.0f;
    // A zero max depth gives full lift at any depth, and a negative one leaves only the minimum
    // factor. With max depth 10 and depth 4, r is 0.4; with a min factor of 0.25 and max force 100
    // the lift is (0.75 × 0.4 + 0.25) × 100 = 55.
    if (s.maxBuoyancyDepth == 0.0f)
        r = 1.0f;
    else if (s.maxBuoyancyDepth > 0.0f)
        r = d <= 0.0f ? 0.0f : (d < s.maxBuoyancyDepth ? d / s.maxBuoyancyDepth : 1.0f);
    float lift = ((1.0f - s.minBuoyancyFactor) * r + s.minBuoyancyFactor) * s.maxBuoyancyForce;
    // Upward speed is taken off the lift and downward speed adds nothing: rising at 5 turns 55
    // into 50, and the force never goes below 0.
    lift = std::max(0.0f, lift - std::max(0.0f, body->GetLinearVelocity().y));
    const Box2dBody::Asking asking(m_body, this);
    m_body->applyForceAtCenter({0.0f, lift}, s.massIndependentForce);
}

void Buoyancy::align()
{
    const b2Body* body = m_body->body();
    // The error is wrapped into the range from minus to plus a half turn so the body turns the
    // short way. With rotateTo 0 and angle 5, fmod gives -5, which becomes -5 + 6.283 = 1.283.
    float e = std::fmod(m_settings.rotateTo - body->GetAngle(), FullTurn);
    if (e > HalfTurn)
        e -= FullTurn;
    else if (e < -HalfTurn)
        e += FullTurn;
    const Box2dBody::Asking asking(m_body, this);
    // The error less the spin, times the gain, so the torque falls as the body already turns
    // towards the target and it does not swing past it as hard.
    m_body->applyTorque((e - body->GetAngularVelocity()) * AlignGain, true);
}

} // namespace VarnelGames
