/*
 * Shard marks a grabbable node whose identity the session tracks across level loads, and
 * ShardCollision reports when a shard's body hits its node. When the level starts, Shard records
 * its start position and source level and switches off if the session already holds it as
 * returned. Otherwise it resolves its return event, prepares the session entry, listens to its
 * node's attach and detach, and schedules a one-off "shardCreated" notice. The SessionManager
 * overloads here turn a shard into its level info before calling the session.
 */
#include "grab/Shard.h"
#include "components/box2d/ContactEvents.h"
#include "grab/GrabEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

#include <cstdlib>

#include <box2d/b2_body.h>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Shard, Component, 0)
VRN_REGISTER_COMPONENT(ShardCollision, Component, 0)

void ShardCollision::describe(ComponentRows<ShardCollision>&) {}

void Shard::describe(ComponentRows<Shard>& rows)
{
    // The setter stores the edited value through lasting(), so a name from the editor becomes a
    // fixed symbol like the one init derives.
    rows.bind<&Def::sourceLevelName, &Shard::sourceLevelName, &Shard::setSourceLevelName>(
            PropertyType::symbol, "sourceLevelName");
    rows.settings<&Shard::m_settings>()
        .bind<&Settings::resetShard>(PropertyType::boolType, "resetShard", "Reset carried shard");
    rows.objectTable().readOnly<&Shard::startPosition>(PropertyType::V2f, "startPosition");
}

namespace {
// The session keeps shard identities across level loads: fixed symbols.
const char* lasting(const char* text) { return text && *text ? FixedSymbolize(text) : nullptr; }
} // namespace

// A null or empty name clears the source level, and INIT_LEVEL_STARTED then falls back to the
// running state's name.
void Shard::setSourceLevelName(const char* name)
{
    m_settings.sourceLevelName = lasting(name);
}

void Shard::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_startPosition = glm::vec2(0.0f);
        m_noticeTask = 0;
        m_returnedEvent = EventHandle();
    } else if (stage == INIT_LEVEL_STARTED && owner) {
        // Taken at level start, after the level has placed the node; resetShard() returns the body
        // to this point.
        m_startPosition = owner->position();
        if (!m_settings.sourceLevelName)
            m_settings.sourceLevelName = lasting(Singleton<GameStateManager>::instance()->currentStateName());
        // A returned shard stops here, before resolving its event, preparing the session or
        // connecting handlers, so it sends nothing in this level.
        if (Singleton<SessionManager>::instance()->isShardReturned(*this)) {
            owner->setActive(false);
            return;
        }
        const char* path = NodeEvents::ownerPath(*this);
        // What its return sends and records, made now.
        m_returnedEvent = Singleton<EventManager>::instance()->resolveEvent(path, GrabEvents::shardReturned);
        // The session gets the same identity (source level, node name, template) that
        // isShardReturned just checked.
        Singleton<SessionManager>::instance()->prepareReturnedShard(levelInfo());
        NodeEvents::connect<Shard, &Shard::onAttach>(this, path, GrabEvents::attach);
        NodeEvents::connect<Shard, &Shard::onDetach>(this, path, GrabEvents::detach);
        // Each shard announces itself at its own time, 0.01 to 0.5 s in.
        const double r = static_cast<double>(std::rand()) / 2147483647.0;
        // With r = 0.5 the delay is 0.01 + 0.245 = 0.255 s.
        const auto delay = static_cast<float>(0.01 + 0.49 * r);
        TaskManager* tasks = Singleton<TaskManager>::instance();
        // A level started again would otherwise leave an earlier notice pending beside the new
        // one.
        if (m_noticeTask && tasks->isValid(m_noticeTask))
            tasks->cancel(m_noticeTask, true);
        m_noticeTask = (new Task0(this, &Shard::notifyExistence))->handle();
        tasks->addTask(delay, m_noticeTask, true, false);
    }
}

void Shard::notifyExistence()
{
    // Cleared first, so deInit() does not try to cancel a task that has already run.
    m_noticeTask = 0;
    Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), GrabEvents::shardCreated, this);
}

void Shard::deInit()
{
    const char* path = NodeEvents::ownerPath(*this);
    NodeEvents::disconnect(this, path, GrabEvents::attach);
    NodeEvents::disconnect(this, path, GrabEvents::detach);
    // The node's slot and path may be reused: no notice may reach it later.
    if (m_noticeTask) {
        TaskManager* tasks = Singleton<TaskManager>::instance();
        if (tasks->isValid(m_noticeTask))
            tasks->cancel(m_noticeTask, true);
        m_noticeTask = 0;
    }
    Component::deInit();
}

void ShardCollision::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_TREE_BUILT)
        NodeEvents::connect<ShardCollision, &ShardCollision::onPostSolveCollision>(this, NodeEvents::ownerPath(*this),
                                                                                  ContactEvents::postSolveCollision);
}

void ShardCollision::deInit()
{
    // The node's slot and path may be reused by another node.
    NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), ContactEvents::postSolveCollision);
    Component::deInit();
}

void ShardCollision::onPostSolveCollision(void* data)
{
    const auto* info = static_cast<const ContactInfo*>(data);
    // The event fires only when the payload names another body whose node carries a Shard; a
    // missing payload or body sends nothing.
    const Node* other = info && info->otherBody ? info->otherBody->owner : nullptr;
    if (other && other->getComponent<Shard>())
        Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), GrabEvents::shardCollision, this);
}

SessionManager::ShardLevelInfo Shard::levelInfo() const
{
    SessionManager::ShardLevelInfo out;
    out.sourceLevel = m_settings.sourceLevelName;
    // Without an owner both names are null; otherwise they are fixed symbols, as the session keeps
    // them past this level.
    out.nodeName = owner ? lasting(owner->pathName()) : nullptr;
    out.templateName = owner ? lasting(owner->templateName()) : nullptr;
    return out;
}

// The session's overloads for a shard component, here beside the shard
// whose level info they pass on: the session knows no family.
void SessionManager::setCarriedShard(const Shard* shard)
{
    // A null shard clears the carried shard through the level-info overload with a null pointer.
    if (!shard) {
        setCarriedShard(static_cast<const ShardLevelInfo*>(nullptr));
        return;
    }
    const ShardLevelInfo info = shard->levelInfo();
    setCarriedShard(&info);
}

void SessionManager::addReturnedShard(const Shard& shard)
{
    addReturnedShard(shard.levelInfo());
}

bool SessionManager::isShardInPedestal(const Shard& shard, const char* level) const
{
    return isShardInPedestal(shard.levelInfo(), level);
}

bool SessionManager::isShardReturned(const Shard& shard) const
{
    return isShardReturned(shard.levelInfo());
}

namespace {
// A holder counts as the player's bird when it is a node with a component registered as
// "PlayableCharacter"; a null holder never does.
bool isPlayersBird(void* holder)
{
    const auto* node = static_cast<Node*>(holder);
    return node && node->getComponentBySymbol(Symbolize("PlayableCharacter"));
}
} // namespace

void Shard::onAttach(void* holder)
{
    if (isPlayersBird(holder))
        Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), GrabEvents::shardTaken, this);
}

void Shard::onDetach(void* holder)
{
    if (isPlayersBird(holder))
        Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), GrabEvents::shardReleased, this);
}

void Shard::resetShard()
{
    // With "resetShard" off, no owner or no Box2dBody, the shard stays where it is.
    if (!m_settings.resetShard || !owner)
        return;
    auto* body = owner->getComponent<Box2dBody>();
    if (!body)
        return;
    // A moving body is stopped first so it does not keep its old speed after being placed; a
    // static body has no velocity to clear.
    if (b2Body* b = body->body(); b && b->GetType() != b2_staticBody) {
        b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b->SetAngularVelocity(0.0f);
    }
    body->setModelPosition(m_startPosition);
}

} // namespace VarnelGames
