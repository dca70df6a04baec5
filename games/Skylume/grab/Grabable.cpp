/*
 * Makes a node holdable by a bird. At tree build it turns the attach and detach event names into
 * signals and joins the force-release event. The owner's die event also forces a release. onGrab
 * records the holder, scales the fixtures' density, keeps the body's damping, emits the attach
 * signal and passes the grab to Grabable children. While held the component updates and sets the
 * damping from the holder's speed. onDetach caps the released speed, restores density and damping,
 * emits the detach signal and frees grabbed children. A grabbable named "ripOff" only records its
 * holder.
 */
#include "grab/Grabable.h"

#include "bird/BirdEvents.h"
#include "bird/BirdNeighbours.h"
#include "bird/BirdStateMachine.h"
#include "grab/Grabber.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/NodeManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Grabable, Component, UPDATE_2)

void Grabable::staticInitialise()
{
    // Lets bird code ask a grabbable for its holder through the installed entry.
    BirdNeighbours::grabable.install(_info, {[](const Component& grabable) {
        return static_cast<const Grabable&>(grabable).holder();
    }});
}

void Grabable::describe(ComponentRows<Grabable>& rows)
{
    rows.bind<&Def::jointNode, &Grabable::jointNodeName, &Grabable::setJointNodeName>(PropertyType::symbol,
                                                                                       "jointNode");
    rows.settings<&Grabable::m_settings>()
        .bind<&Settings::timeOut>(PropertyType::f32, "timeOut", "atLeast=0");
    rows.bind<&Def::densityFactor, &Grabable::densityFactor, &Grabable::setDensityFactor>(
            PropertyType::f32, "densityFactor");
    rows.settings<&Grabable::m_settings>()
        .bind<&Settings::dampingRange>(PropertyType::V2f, "dampingRange", "atLeast=0 ordered=1")
        .bind<&Settings::maxDampingAtVelocity>(PropertyType::f32, "maxDampingAtVelocity", "min=1")
        .bind<&Settings::detachCollisionForce>(PropertyType::f32, "detachCollisionForce");
    rows.bind<&Def::attachEvent, &Grabable::attachEventName, &Grabable::setAttachEventName>(
            PropertyType::symbol, "attachEvent")
        .bind<&Def::detachEvent, &Grabable::detachEventName, &Grabable::setDetachEventName>(
            PropertyType::symbol, "detachEvent");
    rows.settings<&Grabable::m_settings>()
        .bind<&Settings::extremeDamping>(PropertyType::f32, "extremeDamping", "step=1 min=0 atLeast=0")
        .bind<&Settings::maxSpeedOnRelease>(PropertyType::f32, "maxSpeedOnRelease", "step=2 min=0 atLeast=0");
    rows.bind<&Def::forceReleaseEvent, &Grabable::forceReleaseEvent, &Grabable::setForceReleaseEvent>(
            PropertyType::symbol, "forceReleaseEvent");
    rows.objectTable().readOnly<&Grabable::isGrabbed>(PropertyType::boolType, "isGrabbed");
}

void Grabable::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_holder = nullptr;
        m_joinedRelease = nullptr;
        m_attachSignal.reset();
        m_detachSignal.reset();
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_DEF_APPLIED) {
        m_holder = nullptr;
        Component::setActive(false);
    } else if (stage == INIT_TREE_BUILT) {
        // The node's path is final now.
        resolveSignals();
        NodeEvents::rejoin<Grabable, &Grabable::forceRelease>(this, m_joinedRelease, m_settings.forceReleaseEvent);
    } else if (stage == INIT_LEVEL_LOADED) {
        // Dying releases what the node's own grabbable holds.
        NodeEvents::connect<Grabable, &Grabable::forceRelease>(this, NodeEvents::ownerPath(*this), BirdEvents::die);
        // A free grabbable stays inactive.
        Component::setActive(m_holder != nullptr);
    }
}

void Grabable::deInit()
{
    // Drops both joins made at init: the die event and the force-release event.
    NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), BirdEvents::die);
    if (m_joinedRelease)
        if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(m_joinedRelease))
            signal->disconnect(this);
    m_joinedRelease = nullptr;
    m_holder = nullptr;
    Component::deInit();
}

void Grabable::setActive(bool active)
{
    // A free object has nothing to update.
    if (active && !m_holder)
        return;
    Component::setActive(active);
}

void Grabable::resolveSignals()
{
    EventManager* events = Singleton<EventManager>::instance();
    const char* path = NodeEvents::ownerPath(*this);
    const char* attach = m_settings.attachEvent;
    const char* detach = m_settings.detachEvent;
    // An empty or null name leaves the handle empty.
    m_attachSignal = attach && *attach ? events->resolveEvent(path, attach) : EventHandle();
    m_detachSignal = detach && *detach ? events->resolveEvent(path, detach) : EventHandle();
}

void Grabable::setDensityFactor(float factor)
{
    // The !(factor > 0) test also rejects NaN. Together with the finite check it keeps the
    // division in adaptDensity's restore finite.
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        VRN_COMPONENT_LOG(Warning, "densityFactor %g is refused (it must be above 0); it stays %g",
                          static_cast<double>(factor), static_cast<double>(m_settings.densityFactor));
        return;
    }
    m_settings.densityFactor = factor;
}

bool Grabable::isRipOff() const
{
    static const char* const ripOff = FixedSymbolize("ripOff");
    const char* own = name();
    // Symbols are compared by pointer first, then by text.
    return own && (own == ripOff || std::strcmp(own, ripOff) == 0);
}

void Grabable::setAttachEventName(const char* name)
{
    m_settings.attachEvent = name;
    if (owner)
        resolveSignals();
}

void Grabable::setDetachEventName(const char* name)
{
    m_settings.detachEvent = name;
    if (owner)
        resolveSignals();
}

void Grabable::setForceReleaseEvent(const char* name)
{
    m_settings.forceReleaseEvent = name;
    // Before the tree is built the path is not final, and init joins the event then.
    if (owner && initStage >= INIT_TREE_BUILT)
        NodeEvents::rejoin<Grabable, &Grabable::forceRelease>(this, m_joinedRelease, name);
}

Node* Grabable::jointNode() const
{
    // An empty or unknown jointNode name falls back to the owner.
    if (m_settings.jointNode && *m_settings.jointNode)
        if (Node* node = Singleton<NodeManager>::instance()->getNamedNode(m_settings.jointNode))
            return node;
    return owner;
}

Box2dBody* Grabable::body() const
{
    return owner ? owner->getComponent<Box2dBody>() : nullptr;
}

void Grabable::onGrab(Node* holder)
{
    m_holder = holder;
    // A rip-off handle only records who holds it.
    if (isRipOff())
        return;
    Component::setActive(true);
    adaptDensity(false);
    if (Box2dBody* own = body()) {
        // Kept so onDetach can put the body's damping back after update has changed it.
        m_savedLinearDamping = own->savedLinearDamping();
        m_savedAngularDamping = own->savedAngularDamping();
    }
    Singleton<EventManager>::instance()->emitEvent(m_attachSignal, holder);
    // Grabbable parts below the object go with it; derived kinds (a beacon
    // hanging below) are not parts.
    if (!owner)
        return;
    // Each child with a Grabable gets the same holder, and the call recurses down the tree.
    for (Node* child : owner->children())
        if (auto* part = child ? child->getComponent<Grabable>() : nullptr)
            part->onGrab(holder);
}

void Grabable::capSpeed(Node* former)
{
    Box2dBody* own = body();
    b2Body* b = own ? own->body() : nullptr;
    // Static bodies are never slowed.
    if (!b || b->GetType() == b2_staticBody)
        return;
    auto* machine = former ? former->getComponentThatImplements<BirdStateMachine>() : nullptr;
    const char* state = machine ? machine->currentStateName() : nullptr;
    // Only the former holder's state named "stunned" zeroes the velocity; any other state gets the
    // speed cap.
    if (state && std::strcmp(state, "stunned") == 0) {
        // A stunned holder drops the object dead.
        b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        return;
    }
    decelerate();
}

void Grabable::decelerate()
{
    Box2dBody* own = body();
    b2Body* b = own ? own->body() : nullptr;
    if (!b || b->GetType() == b2_staticBody)
        return;
    const b2Vec2 v = b->GetLinearVelocity();
    const float speed = v.Length();
    // The speed is scaled to maxSpeedOnRelease. At 20 with a cap of 5, k is 0.25. A cap of 0 stops
    // the body without waking it.
    if (std::isfinite(speed) && speed > m_settings.maxSpeedOnRelease && m_settings.maxSpeedOnRelease >= 0.0f) {
        const float k = m_settings.maxSpeedOnRelease / speed;
        b->SetLinearVelocity(b2Vec2(v.x * k, v.y * k));
        if (m_settings.maxSpeedOnRelease > 0.0f)
            b->SetAwake(true);
    }
}

void Grabable::adaptDamping(float damping)
{
    if (!std::isfinite(damping) || damping < 0.0f)
        return;
    Box2dBody* own = body();
    if (b2Body* b = own ? own->body() : nullptr) {
        b->SetLinearDamping(damping);
        // The angular override is used only when it is positive and finite; onDetach sets it to
        // -1.
        b->SetAngularDamping(m_angularDampingOverride > 0.0f && std::isfinite(m_angularDampingOverride)
                                 ? m_angularDampingOverride
                                 : damping);
    }
}

void Grabable::onDetach()
{
    // The holder is cleared before capSpeed and the events, but capSpeed still gets the former
    // holder.
    Node* former = m_holder;
    m_holder = nullptr;
    m_angularDampingOverride = -1.0f;
    capSpeed(former);
    // A rip-off handle still has its speed capped.
    if (isRipOff())
        return;
    Component::setActive(false);
    adaptDensity(true);
    if (Box2dBody* own = body())
        if (b2Body* b = own->body()) {
            b->SetLinearDamping(m_savedLinearDamping);
            b->SetAngularDamping(m_savedAngularDamping);
        }
    Singleton<EventManager>::instance()->emitEvent(m_detachSignal, former);
    if (!owner)
        return;
    for (Node* child : owner->children())
        if (auto* part = child ? child->getComponent<Grabable>() : nullptr)
            if (part->isGrabbed())
                part->onDetach();
}

void Grabable::adaptDensity(bool restore)
{
    if (!owner)
        return;
    // With densityFactor 0.5, a grab halves each fixture's density and the release doubles it
    // back.
    const float factor = restore ? 1.0f / m_settings.densityFactor : m_settings.densityFactor;
    const auto fixtureType = static_cast<unsigned>(Box2dFixture::_info.id);
    for (Component* component : owner->components())
        if (component && component->info && static_cast<unsigned>(component->info->id) == fixtureType) {
            auto* fixture = static_cast<Box2dFixture*>(component);
            fixture->setDensity(fixture->density() * factor);
        }
    if (Box2dBody* own = body())
        if (b2Body* b = own->body())
            b->ResetMassData();
}

void Grabable::update(UpdateStage)
{
    Box2dBody* holderBody = m_holder ? m_holder->getComponent<Box2dBody>() : nullptr;
    const b2Body* b = holderBody ? holderBody->body() : nullptr;
    const float speed = b ? b->GetLinearVelocity().Length() : 0.0f;
    const float atMost = m_settings.maxDampingAtVelocity;
    // A holder at 4 with maxDampingAtVelocity 10 gives t 0.4. With dampingRange (0.5, 2) the
    // damping is then 1.1. A limit of 0 or less gives full damping. A holder without a body counts
    // as speed 0.
    const float t = atMost > 0.0f ? std::min(1.0f, speed / atMost) : 1.0f;
    adaptDamping(m_settings.dampingRange.x + (m_settings.dampingRange.y - m_settings.dampingRange.x) * t);
}

void Grabable::forceRelease(void*)
{
    if (!m_holder)
        return;
    if (auto* grabber = m_holder->getComponent<Grabber>()) {
        // The release goes through the holder's grabber when it targets this object, so the
        // grabber's own state is cleared too.
        if (grabber->target() == this && grabber->hasTarget()) {
            grabber->releaseTarget();
            return;
        }
    }
    // Held without a grabber that knows it (a grab made directly): let go here.
    onDetach();
}

} // namespace VarnelGames
