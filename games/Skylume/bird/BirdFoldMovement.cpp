/*
 * Drives the bird's body while its wings are folded, in each update of the UPDATE_2 stage. The
 * state machine's nosedive and skydive events switch it on and the flying movement off (fold), and
 * later switch them back (unfold). A skydive entered from or left for skygrab changes nothing, so
 * the fold stays on through that grab. Each tick it sets the animator's target angle to turn the
 * body toward its travel. It then either pulls the velocity toward nosediveTarget or, outside the
 * nosedive, adds a push along gravity. The pilot, animator, body and machine are fetched during
 * init and cleared in deInit.
 */
#include "bird/BirdFoldMovement.h"
#include "bird/BirdEvents.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/BirdNeighbours.h"
#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "bird/SteeringAngle.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BirdFoldMovement, Component, UPDATE_2)

namespace {

// State names are compared by pointer with State::name, so each is symbolized once and the pointer
// kept for later calls.
const char* skygrabState()
{
    static const char* const name = FixedSymbolize("skygrab");
    return name;
}

const char* nosediveState()
{
    static const char* const name = FixedSymbolize("nosedive");
    return name;
}

} // namespace

// Exposes each setting as an editable row; the hint strings hold its step and bounds, e.g.
// torchSlowdownFactor kept between 0 and 1.
void BirdFoldMovement::describe(ComponentRows<BirdFoldMovement>& rows)
{
    using F = BirdFoldMovement;
    rows.settings<&F::m_settings>()
        .bind<&Settings::postureFactor>(PropertyType::f32, "postureFactor", "step=0.1")
        .bind<&Settings::downwardForce>(PropertyType::f32, "downwardForce", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::horizontalSlowDown>(PropertyType::f32, "horizontalSlowDown", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::torchSlowdownFactor>(PropertyType::f32, "torchSlowdownFactor", "step=0.1 min=0 max=1")
        .bind<&Settings::maxSpeed>(PropertyType::f32, "maxSpeed", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::maxSideSpeed>(PropertyType::f32, "maxSideSpeed", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::skyDiveDownwardForce>(PropertyType::f32, "skyDiveDownwardForce", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::isAboveClouds>(PropertyType::boolType, "isAboveClouds");
}

// Called for each init stage. Allocation resets the pointers, and once the tree is built the pilot
// and animator are fetched. At level load the events are connected, the body, machine and beacon
// fetched, and the component switched off until a fold turns it on.
void BirdFoldMovement::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_pilot = nullptr;
        m_beacon = 0;
        m_reportedFlying = false;
        m_reported = false;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_pilot = owner->getComponent<Pilot>();
        m_animator = owner->getComponent<NodeAnimator>();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        connectEvents(true);
        m_body = owner->getComponent<Box2dBody>();
        m_machine = owner->getComponent<BirdStateMachine>();
        // Without a registered Beacon type, current is null and the handle stays 0, which makes
        // holdsBeacon false for the whole level.
        const BirdNeighbours::BeaconCalls& beacons = BirdNeighbours::beacon.calls();
        const Component* beacon = beacons.current ? beacons.current() : nullptr;
        m_beacon = beacon ? beacon->handle : 0;
        setActive(false);
        // Only the first missing component is named, in the order Pilot, NodeAnimator, Box2dBody,
        // BirdStateMachine; update then returns early on every tick.
        if (!m_pilot || !m_animator || !m_body || !m_machine)
            VRN_LOG(Warning, "BirdFoldMovement on \"%s\": no %s on the node; the bird does not dive",
                NodeEvents::ownerPath(*this), !m_pilot ? "Pilot" : !m_animator ? "NodeAnimator"
                                                    : !m_body                  ? "Box2dBody"
                                                                               : "BirdStateMachine");
    }
}

void BirdFoldMovement::deInit()
{
    // Events go first, so no handler runs on the pointers cleared below.
    connectEvents(false);
    m_pilot = nullptr;
    m_animator = nullptr;
    m_body = nullptr;
    m_machine = nullptr;
    m_beacon = 0;
    Component::deInit();
}

void BirdFoldMovement::connectEvents(bool on)
{
    // Repeated calls with the same flag do nothing, so init and deInit never connect or disconnect
    // twice.
    if (on == m_connected)
        return;
    m_connected = on;
    const char* path = NodeEvents::ownerPath(*this);
    using F = BirdFoldMovement;
    if (!on) {
        // This list must name the same five events that are connected below.
        for (const char* name : {BirdEvents::enterNosedive, BirdEvents::exitNosedive, BirdEvents::enterSkydive,
                                 BirdEvents::exitSkydive, BirdEvents::enterDead})
            NodeEvents::disconnect(this, path, name);
        return;
    }
    NodeEvents::connect<F, &F::onEnterNosedive>(this, path, BirdEvents::enterNosedive);
    NodeEvents::connect<F, &F::onExitNosedive>(this, path, BirdEvents::exitNosedive);
    NodeEvents::connect<F, &F::onEnterSkydive>(this, path, BirdEvents::enterSkydive);
    NodeEvents::connect<F, &F::onExitSkydive>(this, path, BirdEvents::exitSkydive);
    NodeEvents::connect<F, &F::onEnterDead>(this, path, BirdEvents::enterDead);
}

void BirdFoldMovement::setActive(bool on)
{
    // Only switching on is gated: it passes while the pilot folds or the bird is above the clouds,
    // while switching off always passes.
    if (on && !((m_pilot && m_pilot->isFolding()) || m_settings.isAboveClouds))
        return;
    Component::setActive(on);
}

BirdFlyingMovement* BirdFoldMovement::flying()
{
    // Looked up on each call; the warning is logged once per allocation, since m_reportedFlying is
    // reset only at INIT_ALLOCATED.
    BirdFlyingMovement* movement = owner ? owner->getComponent<BirdFlyingMovement>() : nullptr;
    if (!movement && !m_reportedFlying) {
        m_reportedFlying = true;
        VRN_LOG(Warning, "BirdFoldMovement on \"%s\": no BirdFlyingMovement on the node; nothing to switch",
            NodeEvents::ownerPath(*this));
    }
    return movement;
}

void BirdFoldMovement::fold()
{
    setActive(true);
    if (BirdFlyingMovement* movement = flying())
        movement->setActive(false);
    // Both fold and unfold leave the pilot's direction pointing straight down.
    if (m_pilot)
        m_pilot->setDirection({0.0f, -1.0f});
}

void BirdFoldMovement::unfold()
{
    setActive(false);
    if (BirdFlyingMovement* movement = flying())
        movement->setActive(true);
    // The body holds the pose it folded in (landed, the flying movement then
    // stands it up). The fold's last target was a world angle well past the
    // body (the posture's gain on the difference); held, it would swing the
    // body round, over on its back in a turned-round rig. The pose is held as
    // the rig's own angles are, mirrored with it.
    if (m_animator) {
        m_animator->setFlipAngles(true);
        if (Animation::Keyframe* held = m_animator->setRemoteControlled(true, false))
            if (m_body && m_body->body())
                held->setTarget(m_animator->getFlippedAngle(m_body->angle()));
    }
    if (m_pilot)
        m_pilot->setDirection({0.0f, -1.0f});
}

void BirdFoldMovement::onEnterNosedive(void*)
{
    fold();
}

void BirdFoldMovement::onExitNosedive(void*)
{
    unfold();
}

void BirdFoldMovement::onEnterSkydive(void* left)
{
    // Only the bird's own states count; other payloads fold as from anywhere.
    const VRN::State* state = m_machine ? m_machine->ownState(left) : nullptr;
    // Skygrab is entered from skydive and left back into it, so passing through it neither folds
    // nor unfolds, and the fold stays on across the grab.
    if (state && state->name == skygrabState())
        return;
    fold();
}

void BirdFoldMovement::onExitSkydive(void* entered)
{
    const VRN::State* state = m_machine ? m_machine->ownState(entered) : nullptr;
    // The same rule applies on the way out: leaving skydive for skygrab keeps the fold.
    if (state && state->name == skygrabState())
        return;
    unfold();
}

bool BirdFoldMovement::holdsBeacon() const
{
    if (!m_beacon || !owner)
        return false;
    // The beacon is resolved from its handle each time, so a beacon that is already gone gives
    // false.
    const Component* beacon = BirdNeighbours::beacon.byHandle(m_beacon);
    return beacon && BirdNeighbours::beacon.calls().holder(*beacon) == owner;
}

glm::vec2 BirdFoldMovement::nosediveTarget(const glm::vec2& v, const glm::vec2& g, float* targetSpeed) const
{
    // The raw pull damps horizontal speed by horizontalSlowDown and scales gravity's vertical part
    // by downwardForce; while actively flying, the pilot's side input adds up to maxSideSpeed.
    glm::vec2 F(-v.x * m_settings.horizontalSlowDown, g.y * m_settings.downwardForce);
    if (m_pilot && m_pilot->isActivelyFlying())
        F.x += m_pilot->direction().x * m_settings.maxSideSpeed;
    const float L = glm::length(F);
    const float M = m_settings.maxSpeed;
    // k sets the target speed s = M*k: 2M at zero pull, falling toward M as the pull's length L
    // nears M, and M from there on; M of 0 gives s = 0. Example with defaults, v = (10, -30), g =
    // (0, -10) and an idle pilot: F = (-2, -12), L ≈ 12.17, k ≈ 1.80, s ≈ 107.8.
    float k;
    if (M == 0.0f)
        k = 1.0f;
    else if (M < 0.0f || L <= 0.0f)
        k = 2.0f;
    else if (L < M)
        k = 2.0f - L / M;
    else
        k = 1.0f;
    const float s = M * k;
    if (targetSpeed)
        *targetSpeed = s;
    // The pull's direction is scaled to s, giving ≈ (-17.7, -106.3) in the example; a pull no
    // longer than the epsilon is returned as it is.
    return L > SteeringAngle::kFloatEpsilon ? F / L * s : F;
}

void BirdFoldMovement::update(UpdateStage)
{
    if (!m_pilot || !m_animator || !m_body || !m_body->body() || !m_machine || !m_machine->stateMachine())
        return;
    const b2Vec2 bv = m_body->body()->GetLinearVelocity();
    const glm::vec2 v(bv.x, bv.y);
    const glm::vec2 g = Singleton<Box2dManager>::instance()->gravity();
    const float a = m_body->body()->GetAngle();

    const float speed = glm::length(v);
    // At rest the travel direction is taken as straight down.
    const glm::vec2 d = speed > 0.0f ? v / speed : glm::vec2(0.0f, -1.0f);
    // The wrapped gap between travel and body angle is multiplied by postureFactor; with the
    // default 100, a gap of 0.05 rad sets a target 5 rad past the body.
    const float difference = SteeringAngle::wrap(SteeringAngle::signedAngle(d) - a) * m_settings.postureFactor;
    // A world angle: not mirrored for a turned-round rig, also when the
    // animator has stayed remote-controlled since the flight before.
    m_animator->setFlipAngles(false);
    if (Animation::Keyframe* keyframe = m_animator->setRemoteControlled(true, false))
        keyframe->setTarget(a + difference);

    // Outside the nosedive (skydive, skygrab) only an extra force along gravity is added, g times
    // skyDiveDownwardForce.
    if (!m_machine->stateMachine()->isInState(nosediveState(), false)) {
        const Box2dBody::Asking asking(m_body, this);
        m_body->applyForceAtCenter(g * m_settings.skyDiveDownwardForce, true);
        return;
    }
    float s = 0.0f;
    glm::vec2 t = nosediveTarget(v, g, &s);
    // The beacon carrier's target is scaled down, by 0.8 at the default; a zero target speed skips
    // the scaling.
    if (holdsBeacon() && s > 0.0f)
        t *= m_settings.torchSlowdownFactor;
    const Box2dBody::Asking asking(m_body, this);
    // The force is the velocity error, so with the example target it is (-27.7, -76.3), and it
    // shrinks as the velocity nears the target.
    m_body->applyForceAtCenter(t - v, true);
}

} // namespace VarnelGames
