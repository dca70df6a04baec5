/*
 * The pedestal listens to the triggers of its children "attractTo" and "cameraControl" and keeps
 * one record per shard body inside the attraction area. Each update pulls every record's body with
 * a Box2D force: in the Attracted state toward "attractTo", then in the Docking state toward a
 * free slot of the ring. A shard that settles in its slot is returned: it is added to the session,
 * its slot is lit, its node is switched off, the daytime is advanced and a timed
 * "pedestalInactive" or "pedestalFull" is sent. m_dropped, m_filledSlots and m_pedestalBusy are
 * shared among the trigger handlers, update() and returnShard().
 */
#include "grab/ShardDropZone.h"
#include "grab/GrabEvents.h"

#include "session/SessionManager.h"
#include "grab/GrabNeighbours.h"
#include "grab/Grabable.h"
#include "grab/Shard.h"
#include "hud/ShardProgressCircle.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/logic/Trigger.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(ShardDropZone, Component, UPDATE_4)

void ShardDropZone::describe(ComponentRows<ShardDropZone>& rows)
{
    // The settings rows show and edit m_settings directly; "enabled" and "daytimeFadeDuration" go
    // through their setters so the overlay and the daytime node follow the change.
    rows.settings<&ShardDropZone::m_settings>()
        .bind<&Settings::dampingRange>(PropertyType::V2f, "dampingRange", "atLeast=0 ordered=1")
        .bind<&Settings::torqueFactor>(PropertyType::f32, "torqueFactor", "step=0.5 min=0 atLeast=0")
        .bind<&Settings::timeToFinish>(PropertyType::f32, "timeToFinish", "step=0.5 min=0 max=10 atLeast=0")
        .bind<&Settings::timeToInactivate>(PropertyType::f32, "timeToInactivate", "step=0.5 min=0 max=10 atLeast=0")
        .bind<&Settings::timeToNextLevel>(PropertyType::f32, "timeToNextLevel", "step=0.5 min=0 max=10 atLeast=0");
    rows.bind<&Def::enabled, &ShardDropZone::enabled, &ShardDropZone::setEnabled>(PropertyType::boolType, "enabled");
    rows.settings<&ShardDropZone::m_settings>()
        .bind<&Settings::velocityThresholds>(PropertyType::V2f, "velocityThresholds")
        .bind<&Settings::forceFactors>(PropertyType::V2f, "forceFactors")
        .bind<&Settings::distanceThresholds>(PropertyType::V2f, "distanceThresholds")
        .bind<&Settings::daytimeDelta>(PropertyType::f32, "daytimeDelta", "step=0.1 min=0 max=24");
    rows.bind<&Def::daytimeFadeDuration, &ShardDropZone::daytimeFadeDuration, &ShardDropZone::setDaytimeFadeDuration>(
            PropertyType::f32, "daytimeFadeDuration", "step=0.5 min=0 max=100 atLeast=0");
    rows.objectTable().callback<&ShardDropZone::debugMerge>("debugMerge");
}

namespace {

constexpr float PedestalZeroTolerance = 0.000001f;

EventManager* pedestalEvents() { return Singleton<EventManager>::instance(); }
SessionManager* pedestalSession() { return Singleton<SessionManager>::instance(); }

Node* fixtureNode(void* data)
{
    const auto* fixture = static_cast<Box2dFixture*>(data);
    return fixture ? fixture->owner : nullptr;
}

// The shard's body behind a trigger's payload; null for anything else that
// got into the area (a shard has a Shard and a Grabable).
Box2dBody* shardBody(Node* node)
{
    // A node needs both a Shard and a Grabable to count; anything else in the trigger gets a null
    // body and is ignored.
    if (!node || !node->getComponent<Shard>() || !node->getComponent<Grabable>())
        return nullptr;
    return node->getComponent<Box2dBody>();
}

bool isHeld(const Node* node)
{
    const auto* grabable = node->getComponent<Grabable>();
    return grabable && grabable->isGrabbed();
}

void setParticlesBelow(Node* node, bool on)
{
    // Walks the whole subtree depth first, so particle systems nested at any depth under the
    // marker switch together.
    for (Node* child : node->children()) {
        if (auto* particles = child->getComponentThatImplements<ParticleSystem>())
            particles->setActive(on);
        setParticlesBelow(child, on);
    }
}

} // namespace

void ShardDropZone::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Everything a previous use may have left is cleared here, including the four joined event
    // names that deInit() later disconnects.
    if (stage == INIT_ALLOCATED) {
        m_settings.enabled = false;
        m_attractTo = nullptr;
        m_overlay = nullptr;
        m_progressCircle = nullptr;
        m_configuredCount = false;
        m_dropped.clear();
        m_filledSlots.clear();
        m_daytime = 0;
        std::fill(std::begin(m_joined), std::end(m_joined), nullptr);
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
        // The count sizes the room made for the shards in the area: at most
        // what the ring shows.
        if (LevelValues::configuredCount("shardsInArea", ShardProgressCircle::MaxTriangles, m_shardsInArea)) {
            pedestalSession()->shardsInArea = m_shardsInArea;
            m_configuredCount = true;
        }
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_dropped.clear();
        m_attractTo = owner->getChildByPath("attractTo");
        Node* ring = m_attractTo ? m_attractTo->getChildByPath("progressCircle") : nullptr;
        m_progressCircle = ring ? ring->getComponent<ShardProgressCircle>() : nullptr;
        if (!m_progressCircle)
            VRN_COMPONENT_LOG(Warning, "no ShardProgressCircle on the child \"attractTo.progressCircle\"; no shard "
                                       "docks here");
        // The children's triggers: "<path>.attractTo.onEnter" and so on.
        const auto join = [this](const char* child, int slot, bool enter, auto method) {
            // Each joined signal's name is stored in m_joined[slot] only once the handler is
            // connected, so deInit() disconnects exactly the signals that were joined.
            Node* node = owner->getChildByPath(child);
            auto* trigger = node ? node->getComponentThatImplements<Trigger>() : nullptr;
            const char* name = trigger ? (enter ? trigger->enterEventName() : trigger->leaveEventName()) : nullptr;
            if (!name) {
                VRN_COMPONENT_LOG(Warning, "no Trigger on the child \"%s\"; the pedestal does not hear it", child);
                return;
            }
            if (EventSignal* signal = pedestalEvents()->getEvent(name)) {
                method(signal);
                m_joined[slot] = name;
            }
        };
        join("attractTo", 0, true,
             [this](EventSignal* s) { s->connectMethod<ShardDropZone, &ShardDropZone::onEnter>(this); });
        join("attractTo", 1, false,
             [this](EventSignal* s) { s->connectMethod<ShardDropZone, &ShardDropZone::onLeave>(this); });
        join("cameraControl", 2, true, [this](EventSignal* s) {
            s->connectMethod<ShardDropZone, &ShardDropZone::onCameraControlEnter>(this);
        });
        join("cameraControl", 3, false, [this](EventSignal* s) {
            s->connectMethod<ShardDropZone, &ShardDropZone::onCameraControlLeave>(this);
        });

        Component* daytime = GrabNeighbours::daytime.on(Node::find("daytime"));
        m_daytime = daytime ? daytime->handle : 0;
        if (daytime)
            GrabNeighbours::daytime.calls().setFadeDuration(*daytime, m_settings.daytimeFadeDuration);
        else
            VRN_COMPONENT_LOG(Warning, "no Daytime on a node \"daytime\"; returned shards leave the hour as it is");

        // An overlay switched off now is never used.
        Node* overlay = owner->getChildByPath("overlay");
        // A null overlay makes setEnabled() return before touching any sprite.
        m_overlay = overlay && overlay->active() ? overlay->getComponent<SpriteRenderer>() : nullptr;
        // Reapplied now that the overlay is known, so a Def value of "enabled" reaches the overlay
        // as well.
        setEnabled(m_settings.enabled);

        // Slots lit by shards returned on earlier visits.
        m_filledSlots.assign(pedestalSession()->numShardsInPedestal(), true);
        // What a shard's arrival and return send and record, made now: the
        // pedestal allocates nothing while the level runs.
        m_dropped.reserve(std::max<std::size_t>(m_shardsInArea, DroppedShardsAhead));
        m_activeEvent = pedestalEvents()->resolveEvent(GrabEvents::pedestalActive);
        m_inactiveEvent = pedestalEvents()->resolveEvent(GrabEvents::pedestalInactive);
        m_returnedEvent = pedestalEvents()->resolveEvent(GrabEvents::shardReturned);
        // The base setActive is used so the pedestal starts idle even when enabled; onEnter()
        // activates it, through the override, only while enabled.
        Component::setActive(false);
        m_pedestalBusy = false;
    } else if (stage == INIT_LEVEL_STARTED && ringNode()) {
        // The ring has its slots now: room for all of them to be lit.
        const std::size_t slots = ringNode()->children().size();
        // Reserving at least the ring's slot count lets returnShard() resize m_filledSlots and
        // onEnter() append records without reallocating during play.
        m_filledSlots.reserve(std::max(slots, m_filledSlots.size()));
        m_dropped.reserve(std::max(slots, m_dropped.size()));
        // Without a configured count the ring tells how many shards the area has.
        if (!m_configuredCount)
            m_shardsInArea = static_cast<uint32_t>(slots);
    }
}

Node* ShardDropZone::ringNode() const
{
    return m_progressCircle ? m_progressCircle->owner : nullptr;
}

void ShardDropZone::deInit()
{
    // A null name means that trigger was never joined; every entry is reset so a later init starts
    // clean.
    for (const char*& name : m_joined) {
        if (name)
            if (EventSignal* signal = pedestalEvents()->getEvent(name))
                signal->disconnect(this);
        name = nullptr;
    }
    m_dropped.clear();
    m_progressCircle = nullptr;
    m_attractTo = nullptr;
    m_overlay = nullptr;
    Component::deInit();
}

void ShardDropZone::setActive(bool active)
{
    // Disabled, the pedestal stays inactive whatever is asked, e.g. setActive(true) with enabled
    // false passes false.
    Component::setActive(m_settings.enabled && active);
}

void ShardDropZone::setEnabled(bool enabled)
{
    m_settings.enabled = enabled;
    // Without an active overlay at load, only the flag changes.
    if (!m_overlay || !m_overlay->owner)
        return;
    m_overlay->owner->setActive(enabled);
    glm::vec4 colour = m_overlay->blendColor();
    // Enabled shows the overlay at 80 by 80 with alpha 0.2; disabled shrinks it to 1 by 1 and
    // makes it transparent.
    colour.a = enabled ? 0.2f : 0.0f;
    m_overlay->setSize(enabled ? glm::vec2(80.0f, 80.0f) : glm::vec2(1.0f, 1.0f));
    m_overlay->setBlendColor(colour);
}

void ShardDropZone::setDaytimeFadeDuration(float seconds)
{
    m_settings.daytimeFadeDuration = seconds;
    if (Component* daytime = GrabNeighbours::daytime.on(Node::find("daytime")))
        GrabNeighbours::daytime.calls().setFadeDuration(*daytime, seconds);
}

void ShardDropZone::debugMerge()
{
    pedestalEvents()->emitEvent(GrabEvents::pedestalFull, this);
}

void ShardDropZone::showMarker(bool on)
{
    // While a shard is being handled the marker is left as it is, so a bird leaving the camera
    // area does not hide the attraction area mid-docking.
    if (m_pedestalBusy || !owner)
        return;
    if (m_attractTo)
        m_attractTo->setActive(on);
    if (Node* marker = owner->getChildByPath("dropMarker"))
        setParticlesBelow(marker, on);
}

void ShardDropZone::onCameraControlEnter(void*) { showMarker(true); }

void ShardDropZone::onCameraControlLeave(void*) { showMarker(false); }

void ShardDropZone::onEnter(void* data)
{
    Node* node = fixtureNode(data);
    // The trigger's mask admits shards; whatever else gets in is no business
    // of the pedestal's, and one record per body.
    if (!shardBody(node))
        return;
    // A body entering again, e.g. after bouncing out of a fixture, keeps its existing record and
    // state rather than starting over.
    const bool listed = std::any_of(m_dropped.begin(), m_dropped.end(),
                                    [node](const DroppedShard& r) { return r.node == node->handle; });
    if (!listed)
        m_dropped.push_back(DroppedShard{node->handle, 0, Attracted, false});
    setActive(true);
    pedestalEvents()->emitEvent(m_activeEvent, this);
    // Busy stays set until a bird carries a shard out (onLeave) or a return leaves the pedestal
    // short of full.
    m_pedestalBusy = true;
}

void ShardDropZone::onLeave(void* data)
{
    Node* node = fixtureNode(data);
    // A null fixture node or one without a record finds nothing; the pedestal then only goes idle
    // when no record is left.
    auto it = node ? std::find_if(m_dropped.begin(), m_dropped.end(),
                                  [node](const DroppedShard& r) { return r.node == node->handle; })
                   : m_dropped.end();
    if (it == m_dropped.end()) {
        if (m_dropped.empty())
            Component::setActive(false);
        return;
    }
    // moveShardTo() changed this body's linear damping; the body's saved damping is put back so it
    // flies normally outside the area.
    if (Box2dBody* body = node->getComponent<Box2dBody>())
        if (b2Body* b = body->body())
            b->SetLinearDamping(body->savedLinearDamping());
    m_dropped.erase(it);
    // A shard leaving while held was taken by a bird; one that left loose (e.g. switched off by
    // returnShard()) sends no "pedestalInactive" here.
    if (isHeld(node)) {
        // A bird took it out of the area.
        m_pedestalBusy = false;
        pedestalEvents()->emitEvent(m_inactiveEvent, this);
    }
    if (m_dropped.empty())
        Component::setActive(false);
}

float ShardDropZone::moveShardToNode(Box2dBody* shard, const Node* target, float force) const
{
    return moveShardTo(shard, target->worldPosition(), force);
}

float ShardDropZone::moveShardTo(Box2dBody* shard, glm::vec2 target, float force) const
{
    const glm::vec2 d = target - shard->owner->worldPosition();
    const float dist = glm::length(d);
    // At (almost) zero distance the direction is undefined, and a non-finite distance gives no
    // usable force, so both return without touching the body.
    if (!(dist > PedestalZeroTolerance) || !std::isfinite(dist))
        return dist;
    // t is 0 at 15 units or more, 1 at 3 units or less, and linear between: at 9 units t = (15 -
    // 9) / 12 = 0.5, and with dampingRange (1, 5) the damping is 1 + 4 * 0.5 = 3.
    const float t = dist >= 15.0f ? 0.0f : dist <= 3.0f ? 1.0f : (15.0f - dist) / 12.0f;
    if (b2Body* b = shard->body()) {
        const float damping = m_settings.dampingRange.x + (m_settings.dampingRange.y - m_settings.dampingRange.x) * t;
        if (std::isfinite(damping))
            b->SetLinearDamping(std::max(0.0f, damping));
    }
    // The force has the given size whatever the distance: the direction is normalised and scaled
    // by force.
    const glm::vec2 pull = d / dist * force;
    if (std::isfinite(pull.x) && std::isfinite(pull.y))
        shard->applyForceAtCenter(pull, true);
    return dist;
}

uint32_t ShardDropZone::freeSlot() const
{
    const Node* ring = ringNode();
    const uint32_t slots = ring ? static_cast<uint32_t>(ring->children().size()) : 0u;
    // A slot is taken when lit in m_filledSlots or targeted by a Docking record; slots past
    // m_filledSlots' size count as unlit. With 5 slots, slots 0 and 1 lit and a shard docking to
    // 2, the result is 3.
    for (uint32_t slot = 0; slot < slots; ++slot) {
        if (slot < m_filledSlots.size() && m_filledSlots[slot])
            continue;
        const bool docking = std::any_of(m_dropped.begin(), m_dropped.end(), [slot](const DroppedShard& r) {
            return r.state == Docking && r.slotIndex == slot;
        });
        if (!docking)
            return slot;
    }
    // Returning the ring's size means no free slot; update() compares against it.
    return slots;
}

void ShardDropZone::update(UpdateStage)
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    Node* ring = ringNode();
    // Without the attraction node or the ring there is no target, so nothing is pulled.
    if (!m_attractTo || !ring)
        return;
    const std::size_t count = m_dropped.size();
    // Bounded by both the size at entry and the current size: records added during the pass wait
    // for the next update, and a shorter vector is never read past its end.
    for (std::size_t i = 0; i < count && i < m_dropped.size(); ++i) {
        DroppedShard& record = m_dropped[i];
        // A record whose node handle is no longer valid, or whose node lost its body, is skipped
        // but kept until its trigger reports the leave.
        Node* node = nodes->isValid(record.node) ? nodes->getNode(record.node) : nullptr;
        Box2dBody* body = node ? node->getComponent<Box2dBody>() : nullptr;
        if (!body)
            continue;
        if (record.state == Attracted) {
            const float dist = moveShardToNode(body, m_attractTo, m_settings.forceFactors.x);
            // Docking needs all four: node active, within distanceThresholds.x, slower than
            // velocityThresholds.x and not held, so a shard still carried by a bird stays
            // Attracted.
            if (node->active() && dist < m_settings.distanceThresholds.x &&
                body->velocityLength() < m_settings.velocityThresholds.x && !isHeld(node)) {
                const uint32_t slot = freeSlot();
                // A full ring keeps the shard Attracted and retries every update; refused makes
                // the warning appear once per record.
                if (slot >= ring->children().size()) {
                    if (!record.refused)
                        VRN_COMPONENT_LOG(Warning, "no free slot in the ring of %u for the shard \"%s\"; it stays "
                                                   "undocked",
                                          static_cast<unsigned>(ring->children().size()), node->pathName());
                    record.refused = true;
                    continue;
                }
                record.state = Docking;
                record.slotIndex = slot;
            }
        } else if (record.state == Docking) {
            // slotIndex was below the ring's child count when freeSlot() chose it.
            const Node* target = ring->children()[record.slotIndex];
            const float dist = moveShardToNode(body, target, m_settings.forceFactors.y);
            // The tighter second thresholds (defaults 5 units and 0.5 speed) make the shard rest
            // in its slot before it counts.
            if (node->active() && dist < m_settings.distanceThresholds.y &&
                body->velocityLength() < m_settings.velocityThresholds.y && !isHeld(node))
                returnShard(node, record);
        }
    }
}

void ShardDropZone::returnShard(Node* node, DroppedShard& record)
{
    const uint32_t slot = record.slotIndex;
    // Comparing the session's count before and after addReturnedShard() tells whether this shard
    // was new.
    const uint32_t before = pedestalSession()->numShardsInPedestal();
    auto* shard = node->getComponent<Shard>();
    if (shard)
        pedestalSession()->addReturnedShard(*shard);
    // A shard already at home counts once and lights nothing new.
    const bool counted = pedestalSession()->numShardsInPedestal() > before;
    pedestalEvents()->emitEvent(m_returnedEvent, this);
    // The shard's own event resolved at level start is used when present; otherwise the event is
    // emitted by the node's path name.
    if (shard && shard->returnedEvent())
        pedestalEvents()->emitEvent(shard->returnedEvent(), this);
    else
        pedestalEvents()->emitEvent(node->pathName(), GrabEvents::shardReturned, this);
    // Its body leaves the world; the trigger reports the leave after the step.
    node->setActive(false);
    if (counted) {
        // The vector grows with unlit slots up to this one, e.g. size 2 and slot 4 gives size 5
        // with only slot 4 lit.
        if (m_filledSlots.size() <= slot)
            m_filledSlots.resize(slot + 1, false);
        m_filledSlots[slot] = true;
        if (m_progressCircle)
            m_progressCircle->setTriangleFull(slot);
    }
    Component* daytime = GrabNeighbours::daytime.byHandle(m_daytime);
    // Each return moves the hour forward by daytimeDelta from the current hour, fading over the
    // daytime's own duration.
    if (daytime)
        GrabNeighbours::daytime.calls().fadeTo(*daytime,
                                               GrabNeighbours::daytime.calls().hour(*daytime) + m_settings.daytimeDelta);
    const uint32_t n = pedestalSession()->numShardsInPedestal();
    // Short of the area's count the pedestal goes idle after the daytime fade plus
    // timeToInactivate, e.g. 5 + 0 = 5 s with the defaults.
    if (n < m_shardsInArea) {
        const float fade = daytime ? GrabNeighbours::daytime.calls().fadeDuration(*daytime) : 0.0f;
        pedestalEvents()->emitEventIn(GrabEvents::pedestalInactive, this, fade + m_settings.timeToInactivate);
        m_pedestalBusy = false;
    } else {
        // Full, it stays busy through the merge, even when an earlier return
        // had made it idle while this shard was docking.
        pedestalEvents()->emitEventIn(GrabEvents::pedestalFull, this, m_settings.timeToFinish);
        m_pedestalBusy = true;
    }
}

} // namespace VarnelGames
