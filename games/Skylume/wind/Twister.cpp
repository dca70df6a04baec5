/*
 * Holds at most one body at a time inside its node's trigger and swirls it round the node. The
 * spit-out task is made at tree build, so it exists before any trigger can call onEnter, which
 * draws its delay and schedules it. While a body is held, update resolves it from m_held each
 * frame and pushes it with twistForce. spitOut, release and deInit all clear m_held and m_holding,
 * so the next body that enters can be caught.
 */
#include "wind/Twister.h"
#include "components/logic/TriggerEvents.h"
#include "wind/WindEvents.h"

#include "bird/BirdEvents.h"
#include "bird/BirdStateMachine.h"
#include "session/GameSymbols.h"
#include "wind/WindDraws.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Twister, Component, UPDATE_4)

namespace {

constexpr float TwisterZero = 0.000001f;
constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

TaskManager* twisterTasks()
{
    return Singleton<TaskManager>::instance();
}

bool finitePair(const glm::vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

void Twister::describe(ComponentRows<Twister>& rows)
{
    rows.settings<&Twister::m_settings>()
        .bind<&Settings::twistDurationRange>(PropertyType::V2f, "twistDurationRange", "atLeast=0 ordered=1")
        .bind<&Settings::distanceRange>(PropertyType::V2f, "distanceRange", "atLeast=0 ordered=1")
        .bind<&Settings::twistAngleRange>(PropertyType::V2f, "twistAngleRange", "ordered=1")
        .bind<&Settings::twistForceRange>(PropertyType::V2f, "twistForceRange", "ordered=1")
        .bind<&Settings::damping>(PropertyType::f32, "damping", "step=0.2 min=0 atLeast=0")
        .bind<&Settings::spitOutForce>(PropertyType::f32, "spitOutForce", "step=0.5 min=0 atLeast=0");
}

void Twister::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_held = 0;
        m_holding = false;
        m_hasParticles = false;
    } else if (stage == INIT_TREE_BUILT) {
        // Reuses a task that still lives, so a repeated tree build makes no second one.
        if (!twisterTasks()->isValid(m_spitOutTask))
            m_spitOutTask = (new Task0(this, &Twister::spitOut))->handle();
    } else if (stage == INIT_LEVEL_LOADED) {
        // m_joined records the event onEnter is joined to, so deInit can leave it by rejoining to
        // nullptr.
        NodeEvents::rejoin<Twister, &Twister::onEnter>(this, m_joined, TriggerEvents::enter);
        m_hasParticles = false;
        if (owner) {
            std::vector<Node*> below;
            owner->getDescendants(&below);
            // One particle system anywhere below is enough; with one, an outside setActive(true)
            // keeps the component on even while nothing is held.
            for (Node* node : below)
                if (node && node->getComponentThatImplements(ParticleSystem::_info.id))
                    m_hasParticles = true;
        }
        setActive(false);
    }
}

void Twister::deInit()
{
    // The node goes mid-level: its trigger's event and the slot live on.
    NodeEvents::rejoin<Twister, &Twister::onEnter>(this, m_joined, nullptr);
    if (twisterTasks()->isValid(m_spitOutTask))
        twisterTasks()->kill(m_spitOutTask);
    m_spitOutTask = 0;
    m_held = 0;
    m_holding = false;
    Component::deInit();
}

Node* Twister::heldNode() const
{
    return m_held ? Node::getNode(m_held) : nullptr;
}

Box2dBody* Twister::heldBody() const
{
    Node* node = heldNode();
    Box2dBody* body = node ? node->getComponent<Box2dBody>() : nullptr;
    // A body component whose physics body is gone counts as none.
    return body && body->body() ? body : nullptr;
}

void Twister::setActive(bool active)
{
    // The pending spit-out is cancelled first so it cannot fire again for a body already flung;
    // spitOut turns the component off itself.
    if (!active && m_holding) {
        if (twisterTasks()->isValid(m_spitOutTask))
            twisterTasks()->cancel(m_spitOutTask, false);
        spitOut();
        return;
    }
    // Turning on sticks only while holding or with particles below: setActive(true) with neither
    // leaves it off.
    Component::setActive(active && (m_holding || m_hasParticles));
}

void Twister::onEnter(void* fixture)
{
    if (m_holding || !fixture)
        return;
    Node* node = static_cast<Box2dFixture*>(fixture)->owner;
    Box2dBody* body = node ? node->getComponent<Box2dBody>() : nullptr;
    if (!body || !body->body())
        return;
    // A stunned bird passes and leaves the twister free for the next body.
    if (auto* machine = node->getComponent<BirdStateMachine>())
        if (machine->currentStateName() == Symbols::stunned)
            return;
    // m_held is set before the freeze event so heldBody can tell afterwards whether a handler
    // removed the node or its physics body.
    m_held = node->handle;
    node->sendEvent(WindEvents::freeze, this);
    if (!heldBody()) {
        m_held = 0;
        return;
    }
    b2Body* b = body->body();
    b->SetLinearDamping(m_settings.damping);
    b->SetAngularDamping(m_settings.damping);
    b->SetGravityScale(HeldGravityScale);
    if (twisterTasks()->isValid(m_spitOutTask))
        twisterTasks()->addTask(WindDraws::between(m_settings.twistDurationRange), m_spitOutTask, false, false);
    // m_holding must be true before setActive(true), or setActive would keep the component off and
    // update would never run.
    m_holding = true;
    setActive(true);
}

glm::vec2 Twister::twistForce(const glm::vec2& d) const
{
    const float r = std::sqrt(d.x * d.x + d.y * d.y);
    // u points from the body to the centre; at the centre itself it falls back to +x rather than
    // divide by zero.
    const glm::vec2 u = r > TwisterZero ? d / r : glm::vec2(1.0f, 0.0f);
    const float a = m_settings.distanceRange.x;
    const float b = m_settings.distanceRange.y;
    // t runs from 0 at distanceRange.x to 1 at distanceRange.y, clamped; equal ends give 1. With
    // the defaults a body 3.75 away gets t = 0.5, so 45 degrees and strength 200.
    const float t = a == b ? 1.0f : std::clamp((r - a) / (b - a), 0.0f, 1.0f);
    const glm::vec2 angles = m_settings.twistAngleRange;
    const glm::vec2 forces = m_settings.twistForceRange;
    const float angle = (angles.x + (angles.y - angles.x) * t) * DegreesToRadians;
    const float strength = forces.x + (forces.y - forces.x) * t;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // u rotated counter-clockwise by angle: 0 degrees pulls straight to the centre, 90 would push
    // purely round it.
    return glm::vec2(u.x * c - u.y * s, u.y * c + u.x * s) * strength;
}

glm::vec2 Twister::spitOutImpulse(const glm::vec2& d) const
{
    const float squared = d.x * d.x + d.y * d.y;
    const glm::vec2 n = squared != 0.0f ? d / std::sqrt(squared) : glm::vec2(0.0f);
    // p is n turned a quarter counter-clockwise, so the fling is tangential, not outward.
    const glm::vec2 p(-n.y, n.x);
    // Upward throws get the whole impulse, downward ones a fifth.
    const float f = p.y <= -1.0f ? 0.2f : p.y >= 1.0f ? 1.0f : 0.2f + 0.8f * (p.y + 1.0f) * 0.5f;
    // Between the ends f rises linearly with p.y: a sideways throw (p.y = 0) gets 0.6, so 12 with
    // the default spitOutForce of 20. A body at the centre gets no impulse.
    return p * f * m_settings.spitOutForce;
}

void Twister::update(UpdateStage)
{
    if (!m_holding)
        return;
    Box2dBody* body = heldBody();
    if (!body) {
        // The held node is gone: the twister is free again.
        release();
        return;
    }
    const b2Vec2 at = body->body()->GetPosition();
    // d is centre minus body, as twistForce expects; a non-finite force is skipped rather than fed
    // to the physics body.
    const glm::vec2 force = twistForce(owner->position() - glm::vec2(at.x, at.y));
    if (finitePair(force))
        body->applyForceAtCenter(force, true);
}

void Twister::release()
{
    if (twisterTasks()->isValid(m_spitOutTask))
        twisterTasks()->cancel(m_spitOutTask, false);
    m_holding = false;
    m_held = 0;
    Component::setActive(false);
}

void Twister::spitOut()
{
    Node* node = heldNode();
    Box2dBody* body = heldBody();
    if (body && owner) {
        b2Body* b = body->body();
        const b2Vec2 at = b->GetPosition();
        const glm::vec2 d = owner->position() - glm::vec2(at.x, at.y);
        // Damping goes back to the body's saved values, but gravity scale to 1 rather than any
        // earlier value; static bodies are neither woken nor spun.
        b->SetLinearDamping(body->savedLinearDamping());
        b->SetAngularDamping(body->savedAngularDamping());
        b->SetGravityScale(1.0f);
        if (b->GetType() != b2_staticBody) {
            b->SetAwake(true);
            b->SetAngularVelocity(SpitOutSpin);
        }
        const glm::vec2 impulse = spitOutImpulse(d);
        if (finitePair(impulse))
            body->applyImpulseAtCenter(impulse, true);
    }
    // Recover is sent whenever the node still lives, even without its physics body.
    if (node)
        Singleton<EventManager>::instance()->emitEventIn(node->scopeSymbol(), BirdEvents::recover, nullptr,
                                                         RecoverDelay);
    // No task is cancelled here: spitOut is the task's callback, and setActive cancels the task
    // before calling it.
    m_holding = false;
    m_held = 0;
    Component::setActive(false);
}

} // namespace VarnelGames
