#include "grab/Shard.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/gameManagement/GameStateManager.h"

#include <box2d/b2_body.h>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Shard, Component, 0)

void Shard::describe(ComponentRows<Shard>& rows)
{
    rows.bind<&Def::sourceLevelName, &Shard::sourceLevelName, &Shard::setSourceLevelName>(PropertyType::symbol,
                                                                                           "sourceLevelName")
        .bind<&Def::resetShard, &Shard::m_resetShard>(PropertyType::boolType, "resetShard", "Reset carried shard");
    rows.objectTable().readOnly<&Shard::startPosition>(PropertyType::V2f, "startPosition");
}

namespace {
// The session keeps shard identities across level loads: fixed symbols.
const char* lasting(const char* text) { return text && *text ? FixedSymbolize(text) : nullptr; }
} // namespace

void Shard::setSourceLevelName(const char* name)
{
    m_sourceLevelName = lasting(name);
}

void Shard::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_startPosition = glm::vec2(0.0f);
    } else if (stage == INIT_LEVEL_STARTED && owner) {
        m_startPosition = owner->position();
        if (!m_sourceLevelName)
            m_sourceLevelName = lasting(Singleton<GameStateManager>::instance()->currentStateName());
        if (Singleton<SessionManager>::instance()->isShardReturned(*this)) {
            owner->setActive(false);
            return;
        }
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Shard, &Shard::onAttach>(this, path, "onAttach");
        NodeEvents::connect<Shard, &Shard::onDetach>(this, path, "onDetach");
    }
}

void Shard::deInit()
{
    const char* path = NodeEvents::ownerPath(*this);
    NodeEvents::disconnect(this, path, "onAttach");
    NodeEvents::disconnect(this, path, "onDetach");
    Component::deInit();
}

SessionManager::ShardLevelInfo Shard::levelInfo() const
{
    SessionManager::ShardLevelInfo out;
    out.sourceLevel = m_sourceLevelName;
    out.nodeName = owner ? lasting(owner->pathName()) : nullptr;
    out.templateName = owner ? lasting(owner->templateName()) : nullptr;
    return out;
}

namespace {
bool isPlayersBird(void* holder)
{
    const auto* node = static_cast<Node*>(holder);
    return node && node->getComponentBySymbol(Symbolize("PlayableCharacter"));
}
} // namespace

void Shard::onAttach(void* holder)
{
    if (isPlayersBird(holder))
        Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), "shardTaken", this);
}

void Shard::onDetach(void* holder)
{
    if (isPlayersBird(holder))
        Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), "shardReleased", this);
}

void Shard::resetShard()
{
    if (!m_resetShard || !owner)
        return;
    auto* body = owner->getComponent<Box2dBody>();
    if (!body)
        return;
    if (b2Body* b = body->body(); b && b->GetType() != b2_staticBody) {
        b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b->SetAngularVelocity(0.0f);
    }
    body->setModelPosition(m_startPosition);
}

} // namespace VarnelGames
