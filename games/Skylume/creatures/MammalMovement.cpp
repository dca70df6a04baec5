/*
 * Drives a ground creature's Box2D body from its pilot and state machine. At tree-built it gathers
 * its sibling components; without a state machine, pilot, body and animation controller it does
 * nothing. Each update uses the current state name and velocity to set the main fixture's friction
 * and push the body toward walking speed along the ground. It also sets the posture keyframe to
 * the slope or a flight pitch and flips the facing. Post-solve contacts with environment-group
 * fixtures mark ground contact, which a delayed task clears shortly after the last one; enterJump
 * applies the jump impulse.
 */
#include "creatures/MammalMovement.h"
#include "components/box2d/ContactEvents.h"
#include "creatures/CreatureEvents.h"

#include "bird/BirdNeighbours.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "graphics/animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(MammalMovement, Component, UPDATE_4)

void MammalMovement::staticInitialise()
{
    // Hands this type's info to BirdNeighbours so bird code can find the component.
    BirdNeighbours::mammalMovement.install(_info, {});
}

void MammalMovement::describe(ComponentRows<MammalMovement>& rows)
{
    using M = MammalMovement;
    // walkSpeed, acceleration and groundCollisionDistance are constrained to be at least zero.
    rows.settings<&MammalMovement::m_settings>()
        .bind<&Settings::walkSpeed>(PropertyType::f32, "walkSpeed", "atLeast=0")
        .bind<&Settings::acceleration>(PropertyType::f32, "acceleration", "atLeast=0")
        .bind<&Settings::jumpImpulse>(PropertyType::f32, "jumpImpulse")
        .bind<&Settings::groundInclination>(PropertyType::f32, "groundInclination")
        .bind<&Settings::groundCollisionDistance>(PropertyType::f32,
                                                  "groundCollisionDistance", "atLeast=0")
        .bind<&Settings::turnAroundVelocityThreshold>(PropertyType::f32,
                                                      "turnAroundVelocityThreshold")
        .bind<&Settings::postureFactor>(PropertyType::f32, "postureFactor")
        .bind<&Settings::maxJumpPostureAngle>(PropertyType::f32, "maxJumpPostureAngle")
        .bind<&Settings::runSpeedFactor>(PropertyType::f32, "runSpeedFactor");
    rows.objectTable()
        .readOnly<&M::isNearGround>(PropertyType::boolType, "isNearGround")
        .readOnly<&M::touchesGround>(PropertyType::boolType, "touchesGround")
        .readOnly<&M::hasRunSpeed>(PropertyType::boolType, "hasRunSpeed");
}

// Named: a unity batch joins this file with others of the game.
namespace mammalmotion {

// Cap on each axis of the walking force applied in update.
constexpr float kMaxAcceleration = 150.0f;
// Delay after the last ground contact before touchesGround reads false.
constexpr float kGroundMemory = 0.1f;
constexpr float kPi = 3.14159265f;

// acos of a value that rounding may have pushed past one.
float safeAcos(float value) { return std::acos(std::clamp(value, -1.0f, 1.0f)); }

// Per-axis tolerance of 0.01, used only to pick an angle's sign after acos.
bool near(glm::vec2 a, glm::vec2 b) { return std::fabs(a.x - b.x) <= 0.01f && std::fabs(a.y - b.y) <= 0.01f; }

// Counter-clockwise rotation by an angle in radians.
glm::vec2 rotated(glm::vec2 v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Interned once so update can compare state names by pointer.
struct StateNames {
    const char* run = FixedSymbolize("run");
    const char* walk = FixedSymbolize("walk");
    const char* jump = FixedSymbolize("jump");
    const char* fall = FixedSymbolize("fall");
    const char* standup = FixedSymbolize("standup");
    const char* lie = FixedSymbolize("lie");
    const char* liedown = FixedSymbolize("liedown");
};

} // namespace mammalmotion

void MammalMovement::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_groundContact = false;
        m_nearGround = false;
        m_groundNormal = glm::vec2(0.0f, 0.0f);
        m_nearestHitNormal = glm::vec2(0.0f, 0.0f);
        // Starts at the float maximum so the first hit ReportFixture sees always replaces it.
        m_nearestHitDistance = std::numeric_limits<float>::max();
        m_body = nullptr;
        m_stateMachine = nullptr;
        m_pilot = nullptr;
        m_controller = nullptr;
        m_animator = nullptr;
        m_mainFixture = nullptr;
        m_postureKeyframe = nullptr;
        // Neither 0 nor 1, so the first update always writes the friction.
        m_friction = -1.0f;
        m_resetGroundTask = 0;
        m_ready = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_stateMachine = owner->getComponent<MammalStateMachine>();
        m_pilot = owner->getComponent<MammalPilot>();
        m_body = owner->getComponentThatImplements<Box2dBody>();
        m_controller = owner->getComponentThatImplements<AnimationController>();
        m_animator = owner->getComponentThatImplements<NodeAnimator>();
        // Only the fixture named "main" has its friction switched.
        m_mainFixture = static_cast<Box2dFixture*>(
            owner->getComponentThatImplements(Box2dFixture::_info.id, Symbolize("main")));
        // Animator and main fixture are optional: without the animator no posture is set, and
        // without the fixture friction is left alone.
        m_ready = m_stateMachine && m_pilot && m_body && m_controller;
        if (!m_ready) {
            VRN_COMPONENT_LOG(Warning, "missing on the node:%s%s%s%s; the animal does not move",
                              m_stateMachine ? "" : " MammalStateMachine", m_pilot ? "" : " MammalPilot",
                              m_body ? "" : " Box2dBody", m_controller ? "" : " AnimationController");
        }
        ownConnections();
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<MammalMovement, &MammalMovement::enterJump>(this, path, CreatureEvents::enterJump);
        NodeEvents::connect<MammalMovement, &MammalMovement::enterFall>(this, path, CreatureEvents::enterFall);
        NodeEvents::connect<MammalMovement, &MammalMovement::onPostSolveCollision>(this, path,
                                                                                   ContactEvents::postSolveCollision);
        // Created once; every ground contact reschedules this same task.
        if (!m_resetGroundTask) {
            auto* task = new Task0(this, &MammalMovement::resetGroundCollision);
            m_resetGroundTask = ownTask(task->handle());
        }
    } else if (stage == INIT_LEVEL_STARTED && m_ready && m_animator) {
        Animation::Keyframe* keyframe = m_animator->setRemoteControlled(true, true);
        if (keyframe)
            keyframe->setMaxMotorTorque(1000.0f);
        m_postureKeyframe = keyframe;
    }
}

bool MammalMovement::hasRunSpeed() const
{
    // Needs no m_ready check. Example: walkSpeed 10 and runSpeedFactor 0.5 give true above a
    // horizontal speed of 5; a null body gives false.
    return m_body && std::fabs(m_body->velocity().x) > m_settings.runSpeedFactor * m_settings.walkSpeed;
}

void MammalMovement::update(UpdateStage)
{
    // The physics body may not exist yet.
    if (!m_ready || !m_body->body())
        return;
    static const mammalmotion::StateNames names;
    const char* state = m_stateMachine->currentStateName();
    const glm::vec2 v = m_body->velocity();
    auto* posture = static_cast<Animation::Keyframe*>(m_postureKeyframe);

    if (m_mainFixture) {
        // Friction is 0 in run and walk and 1 in every other state, and it is written only when
        // the state switches between them.
        const float friction = (state == names.run || state == names.walk) ? 0.0f : 1.0f;
        if (friction != m_friction) {
            m_friction = friction;
            m_mainFixture->setFriction(friction);
            // Contacts already touching keep their mixed friction otherwise,
            // and an animal on the ground always touches.
            for (b2ContactEdge* edge = m_body->body()->GetContactList(); edge; edge = edge->next)
                edge->contact->ResetFriction();
        }
    }

    float speed = m_settings.walkSpeed;
    // Zero speed in these states makes the force brake the body to rest.
    if (state == names.standup || state == names.lie || state == names.liedown)
        speed = 0.0f;

    const bool airborne = state == names.jump || state == names.fall;
    if (!airborne) {
        const glm::vec2 n = m_groundNormal;
        // (n.y, -n.x) is the ground tangent. Flat ground (0,1) gives (1,0), so walkDirection +1
        // walks right at speed. The initial zero normal gives a zero target, which only brakes.
        const glm::vec2 w = static_cast<float>(m_pilot->walkDirection()) * speed * glm::vec2(n.y, -n.x);
        const float limit = mammalmotion::kMaxAcceleration;
        // Per axis, (target - velocity) times acceleration, clamped to ±150. Example: target 10,
        // velocity -10, acceleration 10 gives 200, clamped to 150.
        const glm::vec2 a(std::clamp((w.x - v.x) * m_settings.acceleration, -limit, limit),
                          std::clamp((w.y - v.y) * m_settings.acceleration, -limit, limit));
        m_body->applyForceAtCenter(a, true);
        if (posture) {
            // The size of the slope angle comes from acos, and its sign from whether rotating up
            // by +size lands on n. For n (-0.5, 0.866), size is about 0.52 and the rotation
            // matches, so the slope is +0.52; for (0.5, 0.866) it is -0.52.
            const float size = mammalmotion::safeAcos(n.y);
            float slope = mammalmotion::near(mammalmotion::rotated({0.0f, 1.0f}, size), n) ? size : -size;
            // A mirrored node tilts the other way.
            if (owner->scale().x < 0.0f)
                slope = -slope;
            posture->setTarget(slope);
        }
    } else if (posture) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        // In degrees in the settings, converted to radians.
        float pitch = m_settings.maxJumpPostureAngle * mammalmotion::kPi / 180.0f;
        // Standing still in the air has no direction: the upper limit stands in.
        if (length > 0.0f) {
            const glm::vec2 u = v / length;
            float size;
            // Measured from +x when facing right and from -x with the opposite sign when flipped,
            // so nose-up reads the same either way.
            if (!m_controller->isFlipped()) {
                size = mammalmotion::safeAcos(u.x);
                pitch = mammalmotion::near(mammalmotion::rotated({1.0f, 0.0f}, size), u) ? size : -size;
            } else {
                size = mammalmotion::safeAcos(-u.x);
                pitch = mammalmotion::near(mammalmotion::rotated({-1.0f, 0.0f}, size), u) ? -size : size;
            }
            const float limit = m_settings.maxJumpPostureAngle * mammalmotion::kPi / 180.0f;
            // Example: 45 degrees clamps the pitch to about ±0.785 radians.
            pitch = std::clamp(pitch, -limit, limit);
        }
        const float alpha = m_body->angle();
        // Wraps the difference into [-π, π] so the body turns the short way; postureFactor 0.5
        // aims halfway from the current angle to the pitch.
        float delta = std::fmod(pitch - alpha, 2.0f * mammalmotion::kPi);
        if (delta > mammalmotion::kPi)
            delta -= 2.0f * mammalmotion::kPi;
        else if (delta < -mammalmotion::kPi)
            delta += 2.0f * mammalmotion::kPi;
        posture->setTarget(alpha + m_settings.postureFactor * delta);
    }

    // Runs in every state, on the horizontal velocity.
    turn(v.x);
}

void MammalMovement::turn(float vx)
{
    const float threshold = m_settings.turnAroundVelocityThreshold;
    const int32_t forced = m_pilot->forceOrientation();
    // Hysteresis: the creature flips left only below -threshold and back right only above
    // +threshold, keeping its side in between. A forced orientation of 1 or -1 overrides speed.
    if (m_controller->isFlipped()) {
        if (vx > threshold || forced == 1)
            m_controller->setFlip(false);
    } else if (vx < -threshold || forced == -1) {
        m_controller->setFlip(true);
    }
}

void MammalMovement::enterJump(void*)
{
    if (!m_ready)
        return;
    const glm::vec2 j = m_pilot->jumpDirection();
    // No impulse when the jump direction has no horizontal part; the direction is zeroed after
    // every jump event regardless.
    if (j.x != 0.0f)
        m_body->applyImpulseAtCenter(m_settings.jumpImpulse * j, true);
    m_pilot->setJumpDirection(glm::vec2(0.0f, 0.0f));
}

void MammalMovement::onPostSolveCollision(void* data)
{
    auto* info = static_cast<ContactInfo*>(data);
    if (!m_ready || !info || !info->contact || !m_body->body())
        return;
    b2Contact* contact = info->contact;
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    b2WorldManifold manifold;
    // The world manifold is built from both bodies' transforms and shape radii.
    manifold.Initialize(contact->GetManifold(), fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                        fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    const bool mineIsB = fixtureB->GetBody() == m_body->body();
    const b2Fixture* other = mineIsB ? fixtureA : fixtureB;
    // Box2D's normal points from A to B; it is negated when this body is A, so n always points
    // from the other fixture toward this body.
    const glm::vec2 n = mineIsB ? glm::vec2(manifold.normal.x, manifold.normal.y)
                                : glm::vec2(-manifold.normal.x, -manifold.normal.y);
    // The group, not the category: ground is what the data puts in the
    // group "environment".
    static const char* const environment = FixedSymbolize("environment");
    const uint16_t group = Singleton<Box2dManager>::instance()->collisionGroup(environment);
    // The other fixture's groupIndex is tested as a bit mask against the environment group;
    // contacts with anything else are ignored.
    if ((static_cast<uint16_t>(other->GetFilterData().groupIndex) & group) == 0)
        return;
    // Example: 0.6 accepts slopes up to about 53 degrees. The negated comparison also rejects a
    // NaN normal.
    if (!(n.y > m_settings.groundInclination))
        return;
    m_groundContact = true;
    m_groundNormal = n;
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Cancel then re-add restarts the delay, so contact holds while ground contacts keep arriving
    // and clears kGroundMemory after the last one.
    tasks->cancel(m_resetGroundTask, false);
    tasks->addTask(mammalmotion::kGroundMemory, m_resetGroundTask, false, false);
}

float MammalMovement::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float)
{
    static const char* const environment = FixedSymbolize("environment");
    const uint16_t group = Singleton<Box2dManager>::instance()->collisionGroup(environment);
    // Only static environment fixtures count. Returning 1 tells Box2D to continue the cast
    // unclipped, so every fixture along the ray is seen.
    if ((static_cast<uint16_t>(fixture->GetFilterData().groupIndex) & group) == 0 ||
        fixture->GetBody()->GetType() != b2_staticBody || !owner)
        return 1.0f;
    const float dx = point.x - owner->position().x, dy = point.y - owner->position().y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // The nearest hit is kept by its distance from the owner's position, not by ray fraction.
    if (distance < m_nearestHitDistance) {
        m_nearestHitDistance = distance;
        m_nearestHitNormal = glm::vec2(normal.x, normal.y);
    }
    return 1.0f;
}

} // namespace VarnelGames
