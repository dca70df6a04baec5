/*
 * Runs a torch's flame as a burning flag, and each change of the flag raises the node's fire start
 * or stop event. Trigger stay and leave events light or put out the Burnables in the fire. When
 * followsBurnable says so, ignition and extinction events drive the flag as well. Once the node
 * tree is built, init resolves the fire trigger, sprite, effect children and event handles. update
 * restates the sprite colour and effect switches from the flag every frame, so the visuals catch
 * up with any change by the next update.
 */
#include "fire/Torch.h"
#include "environment/EnvironmentEvents.h"
#include "fire/FireEvents.h"
#include "grab/GrabEvents.h"

#include "bird/BirdEvents.h"
#include "fire/Burnable.h"
#include "session/SessionManager.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dFixture.h"
#include "components/logic/Trigger.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/Symbols.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Torch, Component, UPDATE_512)

namespace {
const char* const kEffectNames[] = {"startUpEffect", "smokeEffect", "glowEffect", "fireEffect"};
} // namespace

void Torch::describe(ComponentRows<Torch>& rows)
{
    // isBurning is bound with a getter and setter, so level writes go through setIsBurning and
    // raise the start or stop event.
    rows.bind<&Def::isBurning, &Torch::isBurning, &Torch::setIsBurning>(PropertyType::boolType, "isBurning");
    rows.settings<&Torch::m_settings>()
        .bind<&Settings::burnedBlendColor>(PropertyType::V4f, "burnedBlendColor")
        .bind<&Settings::startSmokeFX>(PropertyType::f32, "startSmokeFX", "step=0.1 min=0 max=1")
        .bind<&Settings::startFireFX>(PropertyType::f32, "startFireFX", "step=0.1 min=0 max=1")
        .bind<&Settings::startGlowFX>(PropertyType::f32, "startGlowFX", "step=0.1 min=0 max=1")
        .bind<&Settings::startStartUpFX>(PropertyType::f32, "startStartUpFX", "step=0.1 min=0 max=1");
    // For level logic, which can call callbacks but write no values.
    rows.objectTable().callback<&Torch::ignite>("ignite").callback<&Torch::extinguish>("extinguish");
}

void Torch::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_settings.isBurning = false;
        m_fireTrigger = nullptr;
        m_sprite = nullptr;
        for (ParticleSystem*& effect : m_effects)
            effect = nullptr;
        // A definition that lights the torch raises its event on a handle
        // resolved then; the node's final path takes over at stage 2.
        m_fireStart.reset();
        m_fireStop.reset();
    } else if (stage == INIT_TREE_BUILT && owner) {
        // Drops any earlier joins before rebuilding. m_followsBurnable must be set before
        // connect(true), which reads it to decide whether to join the ignition and extinction
        // events.
        connect(false);
        m_fireTrigger = static_cast<Trigger*>(owner->getComponentBySymbol(Trigger::_info.id, Symbolize("fireTrigger"),
                                                                          false));
        m_followsBurnable = followsBurnable();
        connect(true);
        EventManager* events = Singleton<EventManager>::instance();
        const char* path = NodeEvents::ownerPath(*this);
        // The handles are resolved under the node's final path; raise resolves a handle again if
        // it is still empty.
        m_fireStart = events->resolveEvent(path, GrabEvents::fireStart);
        m_fireStop = events->resolveEvent(path, GrabEvents::fireStop);
        m_sprite = owner->getComponent<SpriteRenderer>();
        if (m_sprite)
            m_unlitColor = m_sprite->blendColor();
        for (int i = 0; i < kEffects; ++i) {
            Node* child = owner->getChildBySymbol(Symbolize(kEffectNames[i]), false);
            // A missing child, or a child without a particle system, leaves that slot null, and
            // showBurningState skips it.
            m_effects[i] = child ? child->getComponentThatImplements<ParticleSystem>() : nullptr;
        }
    }
}

void Torch::deInit()
{
    connect(false);
    m_fireTrigger = nullptr;
    m_sprite = nullptr;
    for (ParticleSystem*& effect : m_effects)
        effect = nullptr;
    Component::deInit();
}

void Torch::connect(bool on)
{
    // A call with the current state does nothing, so init's disconnect-then-connect and deInit can
    // call this freely; without an owner nothing is joined.
    if (on == m_connected || !owner)
        return;
    m_connected = on;
    const char* path = NodeEvents::ownerPath(*this);
    if (!on) {
        // Every event joined, under whatever path it was joined.
        NodeEvents::disconnectAll(this);
        return;
    }
    NodeEvents::connect<Torch, &Torch::stayEvent>(this, path, FireEvents::fireTriggerStay);
    NodeEvents::connect<Torch, &Torch::objectLeavesFire>(this, path, FireEvents::fireTriggerLeave);
    if (m_followsBurnable) {
        NodeEvents::connect<Torch, &Torch::autoInflame>(this, path, BirdEvents::ignition);
        NodeEvents::connect<Torch, &Torch::autoExtinguish>(this, path, EnvironmentEvents::extinction);
    }
}

bool Torch::followsBurnable() const
{
    return Singleton<SessionManager>::instance()->isMultiplayer;
}

void Torch::setActive(bool on)
{
    // An unchanged state returns early so the trigger is not toggled twice; the trigger switches
    // before the torch's own active flag does.
    if (on == active())
        return;
    if (m_fireTrigger)
        m_fireTrigger->setActive(on);
    Component::setActive(on);
}

void Torch::raise(bool start)
{
    EventManager* events = Singleton<EventManager>::instance();
    EventHandle& handle = start ? m_fireStart : m_fireStop;
    // An empty handle, as when a definition lights the torch before the tree is built, is resolved
    // now under the current path and kept.
    if (!handle)
        handle = events->resolveEvent(NodeEvents::ownerPath(*this),
                                      start ? GrabEvents::fireStart : GrabEvents::fireStop);
    // The owner node is passed as the event's payload.
    events->emitEvent(handle, owner);
}

void Torch::setIsBurning(bool burning)
{
    // Repeated writes of the same value raise nothing, so there is one event per real change.
    if (burning == m_settings.isBurning)
        return;
    m_settings.isBurning = burning;
    raise(burning);
}

void Torch::autoInflame(void*)
{
    setIsBurning(true);
}

void Torch::autoExtinguish(void*)
{
    setIsBurning(false);
}

bool Torch::inflameObject(Node* node)
{
    // Returns false when the torch is unlit, the node is null or the node has no Burnable;
    // otherwise the Burnable is told to burn with this torch as its source.
    if (!m_settings.isBurning || !node)
        return false;
    auto* burnable = node->getComponent<Burnable>();
    if (!burnable)
        return false;
    burnable->burn(this);
    return true;
}

void Torch::objectInFire(void* node)
{
    inflameObject(static_cast<Node*>(node));
}

void Torch::objectLeavesFire(void* fixture)
{
    // The leave payload is a fixture, not a node; the fixture's owning node carries the Burnable.
    Node* node = fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
    auto* burnable = node ? node->getComponent<Burnable>() : nullptr;
    if (burnable && burnable->settings().extinguishOutOfFire)
        burnable->extinguish();
}

void Torch::showBurningState()
{
    const float t = m_settings.isBurning ? 1.0f : 0.0f;
    // The level is 0 or 1: the two colours themselves, free of rounding.
    if (m_sprite)
        m_sprite->setBlendColor(m_settings.isBurning ? m_settings.burnedBlendColor : m_unlitColor);
    // The thresholds follow kEffectNames order. A burning torch (t = 1) enables every effect whose
    // threshold is at most 1, which covers all four defaults (0.5, 0.7, 0.9, 1.0). An unlit torch
    // (t = 0) enables only effects with a threshold at or below 0.
    const float thresholds[kEffects] = {m_settings.startStartUpFX, m_settings.startSmokeFX, m_settings.startGlowFX,
                                        m_settings.startFireFX};
    for (int i = 0; i < kEffects; ++i) {
        const bool wanted = t >= thresholds[i];
        // setEnabled is called only when an effect's state has to change.
        if (m_effects[i] && m_effects[i]->enabled() != wanted)
            m_effects[i]->setEnabled(wanted);
    }
}

void Torch::update(UpdateStage)
{
    // Restating the visuals every update means isBurning changes from events, callbacks or
    // property writes all show by the next frame.
    showBurningState();
}

} // namespace VarnelGames
