#include "grab/ShardDropZone.h"

#include "environment/Daytime.h"
#include "frame/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Shard.h"
#include "hud/ShardProgressCircle.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/logic/Trigger.h"
#include "componentsystem/ComponentRows.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(ShardDropZone, Component, UPDATE_4)

void ShardDropZone::describe(ComponentRows<ShardDropZone>& rows)
{
    rows.bind<&Def::timeToFinish, &ShardDropZone::m_timeToFinish>(PropertyType::f32, "timeToFinish",
                                                                  "step=0.5 min=0 max=10")
        .bind<&Def::enabled, &ShardDropZone::enabled, &ShardDropZone::setEnabled>(PropertyType::boolType, "enabled")
        .bind<&Def::daytimeDelta, &ShardDropZone::m_daytimeDelta>(PropertyType::f32, "daytimeDelta",
                                                                  "step=0.1 min=0 max=24")
        .bind<&Def::daytimeFadeDuration, &ShardDropZone::daytimeFadeDuration,
              &ShardDropZone::setDaytimeFadeDuration>(PropertyType::f32, "daytimeFadeDuration",
                                                      "step=0.5 min=0 max=100");
}

namespace {
EventManager* pedestalEvents() { return Singleton<EventManager>::instance(); }
SessionManager* pedestalSession() { return Singleton<SessionManager>::instance(); }
} // namespace

void ShardDropZone::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_enabled = false;
        m_progressCircle = nullptr;
        m_enterEvent = nullptr;
        m_leaveEvent = nullptr;
        m_inside.clear();
        m_daytime = 0;
    } else if (stage == INIT_DEF_APPLIED) {
        ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
        if (config->hasEntry("shardsInArea")) {
            m_shardsInArea = config->getValue<uint32_t>("shardsInArea");
            pedestalSession()->shardsInArea = m_shardsInArea;
        }
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_fullSent = false;
        m_inside.clear();
        if (auto* trigger = owner->getComponentThatImplements<Trigger>()) {
            m_enterEvent = Symbolize(trigger->enterEventName());
            m_leaveEvent = Symbolize(trigger->leaveEventName());
            pedestalEvents()->getEvent(m_enterEvent)->connectMethod<ShardDropZone, &ShardDropZone::onEnter>(this);
            pedestalEvents()->getEvent(m_leaveEvent)->connectMethod<ShardDropZone, &ShardDropZone::onLeave>(this);
        } else {
            VRN_COMPONENT_LOG(Warning, "no Trigger on the pedestal's node; no shard is ever docked");
        }
        Node* ring = owner->getChildByPath("dropMarker.progressCircle");
        m_progressCircle = ring ? ring->getComponent<ShardProgressCircle>() : nullptr;
        if (!m_progressCircle)
            VRN_COMPONENT_LOG(Warning, "no ShardProgressCircle on the child \"dropMarker.progressCircle\"; docked "
                                       "shards light no triangle");
        Node* daytimeNode = Node::find("daytime");
        auto* daytime = daytimeNode ? daytimeNode->getComponent<Daytime>() : nullptr;
        m_daytime = daytime ? daytime->handle : 0;
        if (daytime)
            daytime->m_fadeDuration = m_daytimeFadeDuration;
        else
            VRN_COMPONENT_LOG(Warning, "no Daytime on a node \"daytime\"; returned shards leave the hour as it is");
        Component::setActive(false);
    }
}

void ShardDropZone::setDaytimeFadeDuration(float seconds)
{
    m_daytimeFadeDuration = seconds;
    if (Daytime* daytime = m_daytime ? Daytime::getComponent(m_daytime) : nullptr)
        daytime->m_fadeDuration = seconds;
}

void ShardDropZone::deInit()
{
    if (m_enterEvent)
        if (EventSignal* signal = pedestalEvents()->getEvent(m_enterEvent))
            signal->disconnect(this);
    if (m_leaveEvent)
        if (EventSignal* signal = pedestalEvents()->getEvent(m_leaveEvent))
            signal->disconnect(this);
    m_enterEvent = nullptr;
    m_leaveEvent = nullptr;
    m_inside.clear();
    m_progressCircle = nullptr;
    Component::deInit();
}

void ShardDropZone::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void ShardDropZone::onEnter(void* data)
{
    const auto* fixture = static_cast<Box2dFixture*>(data);
    Node* node = fixture ? fixture->owner : nullptr;
    if (!node || !node->getComponent<Shard>() || !node->getComponent<Grabable>())
        return;
    if (std::find(m_inside.begin(), m_inside.end(), node->handle) == m_inside.end())
        m_inside.push_back(node->handle);
    setActive(true);
    pedestalEvents()->emitEvent("pedestalActive", this);
}

void ShardDropZone::onLeave(void* data)
{
    const auto* fixture = static_cast<Box2dFixture*>(data);
    Node* node = fixture ? fixture->owner : nullptr;
    auto it = node ? std::find(m_inside.begin(), m_inside.end(), node->handle) : m_inside.end();
    if (it == m_inside.end())
        return;
    m_inside.erase(it);
    if (m_inside.empty())
        becomeIdle();
}

void ShardDropZone::becomeIdle()
{
    Component::setActive(false);
    if (!m_fullSent)
        pedestalEvents()->emitEvent("pedestalInactive", this);
}

void ShardDropZone::update(UpdateStage)
{
    // A disabled pedestal takes nothing; it runs on while shards are inside,
    // so that enabling it docks them.
    if (!m_enabled)
        return;
    NodeManager* nodes = Singleton<NodeManager>::instance();
    // Docking switches a shard off, which may end its contact at once.
    for (std::size_t i = 0; i < m_inside.size();) {
        Node* node = nodes->isValid(m_inside[i]) ? nodes->getNode(m_inside[i]) : nullptr;
        auto* grabable = node ? node->getComponent<Grabable>() : nullptr;
        if (!node || !node->active() || !grabable) {
            m_inside.erase(m_inside.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (grabable->isGrabbed()) {
            ++i;
            continue;
        }
        m_inside.erase(m_inside.begin() + static_cast<std::ptrdiff_t>(i));
        dock(node);
    }
    if (m_inside.empty())
        becomeIdle();
}

void ShardDropZone::dock(Node* node)
{
    auto* shard = node->getComponent<Shard>();
    if (!shard)
        return;
    SessionManager* s = pedestalSession();
    const uint32_t before = s->numShardsInPedestal();
    s->addReturnedShard(*shard);
    const uint32_t after = s->numShardsInPedestal();

    if (auto* body = node->getComponent<Box2dBody>()) {
        if (b2Body* b = body->body(); b && b->GetType() != b2_staticBody) {
            b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            b->SetAngularVelocity(0.0f);
        }
        body->setModelPosition(owner->worldPosition());
        body->updateNodeTransformation();
    }
    if (Daytime* daytime = m_daytime ? Daytime::getComponent(m_daytime) : nullptr)
        daytime->fadeDaytimeTo(daytime->daytime() + m_daytimeDelta);
    pedestalEvents()->emitEvent("shardReturned", this);
    pedestalEvents()->emitEvent(node->pathName(), "shardReturned", this);
    node->setActive(false);
    // The same shard delivered again counts once and lights nothing new.
    if (after > before && m_progressCircle)
        m_progressCircle->setTriangleFull(before);
    if (after >= s->shardsInArea && !m_fullSent) {
        m_fullSent = true;
        pedestalEvents()->emitEventIn("pedestalFull", this, m_timeToFinish);
    }
}

} // namespace VarnelGames
