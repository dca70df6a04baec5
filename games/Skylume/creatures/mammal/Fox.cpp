/*
 * Drives the fox from its notice-border flag and the shards lying in the fox holes, steering only
 * through the pilot, grabber and body found on its node at level load. Each tick, update picks one
 * move: carry a held shard to a hole, run or jump at a shard, carry a shard away, walk to one, or
 * sit when no hole holds anything. Holes and the aimed hole and shard are kept as pool handles and
 * resolved on each use, so a destroyed one reads as none. Hiding and sitting switch the component
 * off; the respawn task and the notice-border entry switch it on again.
 */
#include "creatures/mammal/Fox.h"
#include "creatures/CreatureEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/logic/Trigger.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/MammalMovement.h"
#include "creatures/mammal/FoxHole.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Fox, Component, UPDATE_4)

void Fox::describe(ComponentRows<Fox>& rows)
{
    // The tags after each name constrain the level value: the distances and the delay stay at
    // least zero, and the angle pair stays ordered.
    rows.settings<&Fox::m_settings>()
        .bind<&Settings::respawnDelay>(PropertyType::f32, "respawnDelay", "atLeast=0")
        .bind<&Settings::hiddenInBushDistance>(
            PropertyType::f32, "hiddenInBushDistance", "atLeast=0")
        .bind<&Settings::minShardOutsideBushDistance>(PropertyType::f32,
                                                      "minShardOutsideBushDistance",
                                                      "atLeast=0")
        .bind<&Settings::foxSitDistance>(PropertyType::f32, "foxSitDistance", "atLeast=0")
        .bind<&Settings::jumpAngleRestriction>(
            PropertyType::V2f, "jumpAngleRestriction", "ordered=1")
        .bind<&Settings::jumpDistance>(PropertyType::f32, "jumpDistance", "atLeast=0");
    // Read-only rows filled from the getters, so each read shows the live value, such as the shard
    // count summed over every hole.
    rows.objectTable()
        .readOnly<&Fox::aimedBush>(PropertyType::objectName, "aimedBush")
        .readOnly<&Fox::aimedShard>(PropertyType::objectName, "aimedShard")
        .readOnly<&Fox::numberOfShards>(PropertyType::i32, "number of shards")
        .readOnly<&Fox::playerIsNear>(PropertyType::boolType, "player near");
}

// Named: a unity batch joins this file with others of the game.
namespace foxdetail {

// Holes and shards farther than this are out of the fox's world.
constexpr float kReach = 1000.0f;
constexpr float kDegreesPerRadian = 57.2957763671875f;

float distance(const Node& a, const Node& b) { return glm::length(b.position() - a.position()); }

const char* nameOf(const Node* node)
{
    if (!node)
        return nullptr;
    // Prefers the node's given name; a node without one gets its id text symbolized.
    return node->givenName() ? node->givenName() : Symbolize(node->idText());
}

// A zero handle gives null without asking the node manager.
Node* nodeOf(PoolHandle handle) { return handle ? Singleton<NodeManager>::instance()->getNode(handle) : nullptr; }

} // namespace foxdetail

void Fox::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // At allocation every reference and flag goes back to its default; nothing is looked up yet.
    if (stage == INIT_ALLOCATED) {
        m_bushes.clear();
        m_holes = nullptr;
        m_aimedBush = 0;
        m_aimedShard = 0;
        m_grabber = nullptr;
        m_pilot = nullptr;
        m_movement = nullptr;
        m_stateMachine = nullptr;
        m_noticeTrigger = nullptr;
        m_body = nullptr;
        m_respawnTask = 0;
        m_playerIsNear = false;
        m_ready = false;
        return;
    }
    if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
        return;
    }
    // Everything below needs the loaded level, because the companions are looked up on the owner
    // node.
    if (stage != INIT_LEVEL_LOADED || !owner)
        return;

    m_pilot = owner->getComponent<MammalPilot>();
    m_movement = owner->getComponent<MammalMovement>();
    m_grabber = owner->getComponent<Grabber>();
    m_stateMachine = owner->getComponent<MammalStateMachine>();
    // Symbolized once for all foxes; the trigger is matched by the Trigger type id and this name,
    // so another trigger on the node is not taken.
    static const char* const noticeName = FixedSymbolize("noticebordertrigger");
    m_noticeTrigger = static_cast<Trigger*>(
        owner->getComponentThatImplements(static_cast<unsigned>(Trigger::_info.id), noticeName));
    m_body = owner->getComponentThatImplements<Box2dBody>();
    // Only with all six companions is the fox ready; update, the notice-border entry and doRespawn
    // test this flag.
    m_ready = m_pilot && m_movement && m_grabber && m_stateMachine && m_noticeTrigger && m_body;
    if (!m_ready) {
        VRN_COMPONENT_LOG(Warning, "missing on the node:%s%s%s%s%s%s; the fox stays where it is",
                          m_pilot ? "" : " MammalPilot", m_movement ? "" : " MammalMovement",
                          m_grabber ? "" : " Grabber", m_stateMachine ? "" : " MammalStateMachine",
                          m_noticeTrigger ? "" : " Trigger \"noticebordertrigger\"", m_body ? "" : " Box2dBody");
        return;
    }

    ownConnections();
    const char* path = NodeEvents::ownerPath(*this);
    // Listens on the owner's own path for the notice-border and sit events of this creature.
    NodeEvents::connect<Fox, &Fox::onEnterNoticeBorder>(this, path, CreatureEvents::noticeBorderEnter);
    NodeEvents::connect<Fox, &Fox::onLeaveNoticeBorder>(this, path, CreatureEvents::noticeBorderLeave);
    NodeEvents::connect<Fox, &Fox::onEnterSit>(this, path, CreatureEvents::enterSitdown);
    NodeEvents::connect<Fox, &Fox::onExitSit>(this, path, CreatureEvents::exitSitup);

    // Starts standing still and upright, with the jump aimed straight up.
    m_pilot->setWalkDirection(0);
    m_pilot->setIsJumping(false);
    m_pilot->setIsDucking(false);
    m_pilot->setIsLying(false);
    m_pilot->setIsSitting(false);
    m_pilot->setJumpDirection(glm::vec2(0.0f, 1.0f));

    // The respawn task is created once; a later init keeps it, and deInit zeroes the handle so the
    // next init creates a new one.
    if (!m_respawnTask)
        m_respawnTask = ownTask((new Task0(this, &Fox::doRespawn))->handle());
    m_playerIsNear = false;

    ComponentManager* components = Singleton<ComponentManager>::instance();
    // The FoxHole pool resolves the stored handles in hole(); the list holds the FoxHoles existing
    // at level load, so a hole added later is never considered.
    m_holes = components->pool(static_cast<uint32_t>(FoxHole::_info.id));
    std::vector<Component*> holes;
    components->getComponents(holes, static_cast<uint32_t>(FoxHole::_info.id));
    m_bushes.clear();
    for (Component* c : holes)
        m_bushes.push_back(c->handle);

    Node* bush = nearestBush();
    m_aimedBush = bush ? bush->handle : 0;
    m_aimedShard = 0;
    // A fox on an inactive node was switched off by the base step above.
    setActive(true);
}

void Fox::deInit()
{
    // Clearing m_ready first turns update, the notice-border entry and doRespawn into no-ops.
    m_ready = false;
    m_respawnTask = 0;
    Component::deInit();
}

// ---- Terms ----------------------------------------------------------------------------

FoxHole* Fox::hole(std::size_t index) const
{
    // No pool or an index past the list gives null, and so does a hole whose component is gone or
    // has no owner node.
    if (!m_holes || index >= m_bushes.size())
        return nullptr;
    auto* found = static_cast<FoxHole*>(m_holes->getComponentBase(m_bushes[index]));
    return found && found->owner ? found : nullptr;
}

int32_t Fox::numberOfShards() const
{
    int32_t count = 0;
    for (std::size_t i = 0; i < m_bushes.size(); ++i)
        if (const FoxHole* h = hole(i))
            count += h->shardCount();
    return count;
}

Node* Fox::nearestBush() const
{
    if (!owner)
        return nullptr;
    Node* best = nullptr;
    // Starting at kReach means a hole 1000 units away or more is never chosen; on a tie the first
    // hole found stays.
    float bestDistance = foxdetail::kReach;
    for (std::size_t i = 0; i < m_bushes.size(); ++i) {
        const FoxHole* h = hole(i);
        if (!h)
            continue;
        const float d = foxdetail::distance(*owner, *h->owner);
        if (d < bestDistance) {
            bestDistance = d;
            best = h->owner;
        }
    }
    return best;
}

Node* Fox::nearestShard() const
{
    // Skips the scan when no hole holds a shard.
    if (!owner || m_bushes.empty() || numberOfShards() == 0)
        return nullptr;
    // Not the nearest: the shard of the last hole that has one in reach.
    Node* found = nullptr;
    for (std::size_t i = 0; i < m_bushes.size(); ++i) {
        const FoxHole* h = hole(i);
        Node* shard = h ? h->shard() : nullptr;
        if (shard && foxdetail::distance(*owner, *shard) < foxdetail::kReach)
            found = shard;
    }
    return found;
}

Node* Fox::randomBush() const
{
    // Counts the valid holes other than the aimed one first, so the loop below has at least one
    // hole it can return. Example: three holes aimed at the second gives others = 2, and draws
    // landing on the second or on a destroyed hole are retried.
    const PoolHandle aimed = m_aimedBush;
    std::size_t others = 0;
    for (std::size_t i = 0; i < m_bushes.size(); ++i)
        if (const FoxHole* h = hole(i); h && h->owner->handle != aimed)
            ++others;
    // With no other hole the shard stays where it is aimed.
    if (others == 0)
        return aimedBushNode();
    const std::size_t n = m_bushes.size();
    for (;;) {
        const FoxHole* h = hole(static_cast<std::size_t>(std::rand()) % n);
        if (h && h->owner->handle != aimed)
            return h->owner;
    }
}

Node* Fox::aimedBushNode() const { return foxdetail::nodeOf(m_aimedBush); }

Node* Fox::aimedShardNode() const { return foxdetail::nodeOf(m_aimedShard); }

const char* Fox::aimedBush() const { return foxdetail::nameOf(aimedBushNode()); }

const char* Fox::aimedShard() const { return foxdetail::nameOf(aimedShardNode()); }

// ---- The decision step ----------------------------------------------------------------

void Fox::update(UpdateStage)
{
    if (!m_ready)
        return;
    // In the air the fox can neither crouch nor start a jump, so both requests are dropped.
    if (!m_movement->touchesGround()) {
        m_pilot->setIsDucking(false);
        m_pilot->setIsJumping(false);
    }
    // True only if some hole's trigger holds a node.
    const bool shardsLie = !m_bushes.empty() && numberOfShards() > 0;
    // With the player near the fox hurries: a held shard goes to a hole, otherwise it goes for a
    // shard.
    if (m_playerIsNear && shardsLie) {
        if (m_grabber->hasTarget())
            carryNear();
        else
            runForShard();
        return;
    }
    if (!shardsLie) {
        sitDown();
        return;
    }
    // Alone with shards: a held one is carried away from the hole, otherwise the fox heads for a
    // shard.
    if (m_grabber->hasTarget())
        carryAway();
    else
        walkToShard();
}

void Fox::carryNear()
{
    // Keeps the hole aimed earlier; only when that one is gone does the nearest take its place.
    Node* bush = aimedBushNode();
    if (!bush) {
        bush = nearestBush();
        m_aimedBush = bush ? bush->handle : 0;
    }
    // No hole in reach: nowhere to hide it, the fox runs on.
    if (!bush)
        return;
    // Walks along x toward the hole, left (-1) when right of it. Example: fox at x = 12, hole at x
    // = 4 gives -1.
    m_pilot->setWalkDirection(owner->position().x > bush->position().x ? -1 : 1);
    // The check uses full 2D distance, not just x.
    if (foxdetail::distance(*owner, *bush) <= m_settings.hiddenInBushDistance)
        hide();
}

void Fox::hide()
{
    m_pilot->setWalkDirection(0);
    // Both the shard and the fox are moved to a hole from randomBush, which is a different one
    // whenever another valid hole exists, and that hole becomes the aimed one.
    Node* to = randomBush();
    m_aimedBush = to ? to->handle : 0;
    if (!to)
        return;
    const glm::vec2 at = to->position();
    if (m_grabber->hasTarget()) {
        Grabable* held = m_grabber->target();
        Node* shard = held ? held->owner : nullptr;
        // The held shard is released first, then its velocity is zeroed and it is placed at the
        // new hole.
        m_grabber->releaseTarget();
        if (Box2dBody* body = shard ? shard->getComponent<Box2dBody>() : nullptr) {
            stop(body);
            body->setModelPosition(at);
        }
    }
    stop(m_body);
    m_body->setModelPosition(at);
    TaskManager* tasks = Singleton<TaskManager>::instance();
    // Any pending respawn is cancelled before the task is scheduled again after respawnDelay.
    tasks->cancel(m_respawnTask, false);
    tasks->addTask(m_settings.respawnDelay, m_respawnTask, false, false);
    // Switched off; doRespawn and onEnterNoticeBorder switch it on again.
    setActive(false);
}

void Fox::runForShard()
{
    Node* shard = aimedShardNode();
    if (!shard) {
        shard = nearestShard();
        m_aimedShard = shard ? shard->handle : 0;
    }
    if (!shard)
        return;
    // The grabber is put into grabbing while the fox is still on its way to the shard.
    m_grabber->enterGrab(nullptr);
    m_pilot->setWalkDirection(owner->position().x > shard->position().x ? -1 : 1);
    jumpAt(*shard);
}

void Fox::jumpAt(const Node& shard)
{
    // a is the angle between the shard's direction and straight up, 0 to 180 degrees; rotating
    // straight up by a reproduces n only when the shard lies to the left, which gives the sign.
    // Example: offset (-3, 4) gives d = 5, n = (-0.6, 0.8), a ≈ 36.9, turned = (-0.6, 0.8), so
    // angle = +36.9.
    const glm::vec2 toShard = shard.position() - owner->position();
    const float d = glm::length(toShard);
    // On the shard itself there is no direction to jump in.
    if (!(d > 0.0f))
        return;
    const glm::vec2 n = toShard / d;
    const float a = std::acos(std::clamp(n.y, -1.0f, 1.0f)) * foxdetail::kDegreesPerRadian;
    const float radians = a / foxdetail::kDegreesPerRadian;
    const glm::vec2 turned(-std::sin(radians), std::cos(radians));
    const bool left = std::fabs(turned.x - n.x) < 0.01f && std::fabs(turned.y - n.y) < 0.01f;
    const float angle = left ? a : -a;
    const float limit = m_settings.jumpAngleRestriction.y;
    // The window is symmetric, so only |angle| below jumpAngleRestriction.y counts; with the
    // defaults 80 and 15 the example jumps since d = 5. Ducking and jumping are requested
    // together.
    if (angle > -limit && angle < limit && d < m_settings.jumpDistance) {
        m_pilot->setJumpDirection(n);
        m_pilot->setIsDucking(true);
        m_pilot->setIsJumping(true);
    }
}

void Fox::sitDown()
{
    // Also switches the component off until the notice border or a respawn switches it on.
    m_pilot->setIsSitting(true);
    setActive(false);
}

void Fox::carryAway()
{
    Node* bush = aimedBushNode();
    if (!bush) {
        bush = nearestBush();
        m_aimedBush = bush ? bush->handle : 0;
    }
    // Without a hole in reach there is nothing to carry it away from.
    if (!bush || foxdetail::distance(*owner, *bush) >= m_settings.minShardOutsideBushDistance) {
        Grabable* held = m_grabber->target();
        Node* shard = held ? held->owner : nullptr;
        m_grabber->exitGrab(nullptr);
        m_grabber->releaseTarget();
        if (shard)
            stop(shard->getComponent<Box2dBody>());
    }
    // A fox standing still picks a random side: r above 0.5 walks left, otherwise right.
    if (m_pilot->walkDirection() == 0) {
        const float r = static_cast<float>(std::rand() / 2147483647.0);
        m_pilot->setWalkDirection(r > 0.5f ? -1 : 1);
    }
}

void Fox::walkToShard()
{
    Node* shard = aimedShardNode();
    if (!shard) {
        shard = nearestShard();
        m_aimedShard = shard ? shard->handle : 0;
    }
    if (!shard)
        return;
    // Farther than foxSitDistance from the shard the fox halts, turns to face it and sits; closer,
    // nothing changes this tick.
    if (foxdetail::distance(*owner, *shard) > m_settings.foxSitDistance) {
        m_pilot->setWalkDirection(0);
        stop(m_body);
        m_pilot->setForceOrientation(owner->position().x > shard->position().x ? -1 : 1);
        sitDown();
    }
}

void Fox::stop(Box2dBody* body)
{
    // Only non-static bodies get their velocity zeroed; a sitting fox's body is static.
    if (body && body->bodyType() != b2_staticBody)
        body->setVelocity(glm::vec2(0.0f, 0.0f));
}

// ---- Handlers -------------------------------------------------------------------------

void Fox::onEnterNoticeBorder(void*)
{
    if (!m_ready)
        return;
    // Entering the border wakes the fox: it stands, drops its forced facing and is switched on.
    m_playerIsNear = true;
    m_pilot->setIsSitting(false);
    m_pilot->setForceOrientation(0);
    setActive(true);
}

void Fox::onLeaveNoticeBorder(void*)
{
    // Only clears the flag, and is not gated on m_ready.
    m_playerIsNear = false;
}

void Fox::onEnterSit(void*)
{
    // While sitting the body is static; the exit event makes it dynamic again.
    if (m_body)
        m_body->setBodyType(b2_staticBody);
}

void Fox::onExitSit(void*)
{
    if (m_body)
        m_body->setBodyType(b2_dynamicBody);
}

void Fox::doRespawn()
{
    if (!m_ready)
        return;
    Singleton<TaskManager>::instance()->cancel(m_respawnTask, false);
    // Grabs the aimed shard back at zero offset, if that node still exists and carries a Grabable.
    if (Node* shard = aimedShardNode())
        if (auto* grabable = shard->getComponent<Grabable>())
            m_grabber->grabTarget(grabable, glm::vec2(0.0f, 0.0f), false);
    m_pilot->setIsSitting(false);
    m_pilot->setForceOrientation(0);
    // As if nobody were near, until the border is entered again.
    m_playerIsNear = false;
    // Aims at the nearest hole again if the aimed one is gone.
    if (!aimedBushNode()) {
        Node* bush = nearestBush();
        m_aimedBush = bush ? bush->handle : 0;
    }
    setActive(true);
}

} // namespace VarnelGames
