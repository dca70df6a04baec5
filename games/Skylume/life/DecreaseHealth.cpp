/*
 * Turns a physics body into a hazard that hits each body with Health once per touch. At level load
 * it connects to post-solve collisions on its own node and to the end-contact event of each of its
 * Box2dFixtures, enabling those events where they are off. The first post-solve with an impulse
 * from a body with Health records that body in m_touching and queues the hit with the target's
 * pool handle through runUnlocked. The body leaves m_touching only when its last touching contact
 * with the hazard ends, so it can be hit again only after a full separation.
 */
#include "life/DecreaseHealth.h"
#include "components/box2d/ContactEvents.h"
#include "life/LifeEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "life/Health.h"
#include "life/Stunnable.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(DecreaseHealth, Component, 0)

namespace {

// Offsets shorter than this count as zero length.
constexpr float kSameSpot = 0.000001f;

// The hit itself, on the node as it is after the step.
void deliverHit(PoolHandle target, glm::vec2 direction, bool stunning)
{
    Node* node = Node::getNode(target);
    // The node is found again from its handle because the hit runs later; a node gone or without
    // Health by then takes nothing.
    if (!node || !node->getComponent<Health>())
        return;
    if (stunning) {
        node->sendEvent(LifeEvents::stunByEnvironment, &direction);
        // A node with Stunnable is only stunned and takes its point from the stun. One without it
        // gets the stun event and a direct "damage" too.
        if (node->getComponent<Stunnable>())
            return;
    }
    node->sendEvent(LifeEvents::damage, node);
}

// Whether the two bodies still touch through a contact other than the one
// that ended.
bool stillTouching(const b2Body* own, const b2Body* other, const b2Contact* ended)
{
    // Another touching contact with the same body, such as through a second fixture, keeps the
    // touch alive.
    for (const b2ContactEdge* edge = own->GetContactList(); edge; edge = edge->next)
        if (edge->other == other && edge->contact != ended && edge->contact->IsTouching())
            return true;
    return false;
}

} // namespace

void DecreaseHealth::describe(ComponentRows<DecreaseHealth>& rows)
{
    rows.settings<&DecreaseHealth::m_settings>()
        .bind<&Settings::stunning>(PropertyType::boolType, "stunning")
        .bind<&Settings::softCollision>(PropertyType::boolType, "softCollision");
}

void DecreaseHealth::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_touching.clear();
        m_endEvents.clear();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        if (!owner->getComponent<Box2dBody>()) {
            VRN_COMPONENT_LOG(Warning, "the node has no Box2dBody; the hazard hurts nothing");
            return;
        }
        NodeEvents::connect<DecreaseHealth, &DecreaseHealth::onPostSolveCollision>(this, NodeEvents::ownerPath(*this),
                                                                                   ContactEvents::postSolveCollision);
        // The end of a touch comes through the hazard's own fixtures.
        std::vector<Component*> fixtures;
        owner->getComponents(&fixtures, static_cast<unsigned>(Box2dFixture::_info.id));
        for (Component* c : fixtures) {
            auto* fixture = static_cast<Box2dFixture*>(c);
            if (!fixture->useEndContactEvent())
                fixture->setUseEndContactEvent(true);
            const char* name = Symbolize(fixture->endContactEvent().name());
            // Fixtures sharing an end-contact event name connect it once, so one end of contact is
            // not handled twice.
            if (std::find(m_endEvents.begin(), m_endEvents.end(), name) != m_endEvents.end())
                continue;
            m_endEvents.push_back(name);
            // The connection is global and filters on nothing. Bodies not in m_touching are
            // ignored in onEndContact.
            NodeEvents::connectGlobal<DecreaseHealth, &DecreaseHealth::onEndContact>(this, name);
        }
    }
}

void DecreaseHealth::deInit()
{
    NodeEvents::disconnectAll(this);
    m_touching.clear();
    m_endEvents.clear();
    Component::deInit();
}

void DecreaseHealth::onPostSolveCollision(void* data)
{
    const auto* info = static_cast<const ContactInfo*>(data);
    // A contact that reports no impulse points hits nothing.
    if (!info || !info->impulse || info->impulse->count == 0 || !info->otherBody || !owner)
        return;
    Box2dBody* other = info->otherBody;
    // Once per touch: a body pressed against the hazard is not hit again at
    // every step.
    if (std::find(m_touching.begin(), m_touching.end(), other) != m_touching.end())
        return;
    Node* target = other->owner;
    if (!target || !target->getComponent<Health>())
        return;
    // Recorded only after Health is confirmed, so bodies that cannot be hurt are never tracked.
    m_touching.push_back(other);
    const glm::vec2 offset = target->worldPosition() - owner->worldPosition();
    const float length = glm::length(offset);
    // Coinciding positions push straight up.
    const glm::vec2 direction = length > kSameSpot ? offset / length : glm::vec2(0.0f, 1.0f);
    const PoolHandle handle = target->handle;
    const bool stun = m_settings.stunning;
    // The handle, direction and flag are captured by value and no pointer into the world is kept
    // for the deferred hit.
    Singleton<Box2dManager>::instance()->runUnlocked([handle, direction, stun] { deliverHit(handle, direction, stun); });
}

void DecreaseHealth::onEndContact(void* data)
{
    const auto* info = static_cast<const ContactInfo*>(data);
    if (!info || !info->otherBody || m_touching.empty())
        return;
    auto it = std::find(m_touching.begin(), m_touching.end(), info->otherBody);
    if (it == m_touching.end())
        return;
    const Box2dBody* own = owner ? owner->getComponent<Box2dBody>() : nullptr;
    const b2Body* ownBody = own ? own->body() : nullptr;
    const b2Body* otherBody = info->otherBody->body();
    // Without either body or the ended contact there is no check, and the body is released at
    // once.
    if (ownBody && otherBody && info->contact && stillTouching(ownBody, otherBody, info->contact))
        return;
    m_touching.erase(it);
}

} // namespace VarnelGames
