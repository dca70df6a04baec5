/*
 * Holds grabable bodies fixed inside an obstacle until a ram breaks it. At level start every
 * overlapping grabable body is switched to static and its node handle recorded, and the component
 * deactivates itself. A post-solve contact listener ignores everything but rams; the first ram
 * contact with positive mass ends the listening whether or not it was strong enough, and a strong
 * one stores a signed impact and reactivates the component. The next update then disables and
 * hides the obstacle, makes the held bodies dynamic again and pushes each by the scaled impact.
 */
#include "creatures/mammal/Crushable.h"

#include "components/box2d/ContactEvents.h"
#include "creatures/mammal/Ram.h"
#include "grab/Grabable.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/Box2dUtils.h"
#include "components/rendering/RenderBase2D.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "platform/Logger.h"

#include <box2d/box2d.h>
#include <glm/vec2.hpp>

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

// Registered for an update stage, though update runs only after a strong hit reactivates the
// component.
VRN_REGISTER_COMPONENT(Crushable, Component, UPDATE_4)

void Crushable::describe(ComponentRows<Crushable>& rows)
{
    rows.settings<&Crushable::m_settings>()
        .bind<&Settings::minImpact>(PropertyType::f32, "minImpact", "atLeast=0")
        .bind<&Settings::impactMultiplyer>(PropertyType::f32, "impactMultiplyer");
}

void Crushable::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_body = nullptr;
        m_lockedNodes.clear();
        m_impact = 0.0f;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        ownConnections();
        // Disconnecting first keeps onCollision joined at most once even if this stage runs again.
        NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), ContactEvents::postSolveCollision);
        NodeEvents::connect<Crushable, &Crushable::onCollision>(this, NodeEvents::ownerPath(*this),
                                                                ContactEvents::postSolveCollision);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_body = owner->getComponent<Box2dBody>();
        // A Box2dBody without an underlying Box2D body counts as absent; dropping the listener
        // means onCollision never runs.
        if (!m_body || !m_body->body()) {
            m_body = nullptr;
            VRN_COMPONENT_LOG(Warning, "%s", "no body on the node; nothing is locked and nothing breaks it");
            NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), ContactEvents::postSolveCollision);
        }
    } else if (stage == INIT_LEVEL_STARTED) {
        if (m_body)
            lockOverlapping();
        // Inactive from the start so update cannot break the obstacle before a hit.
        setActive(false);
    }
}

void Crushable::deInit()
{
    m_body = nullptr;
    m_lockedNodes.clear();
    Component::deInit();
}

void Crushable::lockOverlapping()
{
    // Box2D keeps the newest fixture first: only those two shapes are compared.
    const b2Fixture* own = m_body->body()->GetFixtureList();
    if (!own)
        return;
    // Only active grabables are considered, and only their first fixture is tested against the
    // obstacle's first.
    IComponentPool* pool = Singleton<ComponentManager>::instance()->pool(Grabable::_info.id);
    if (!pool)
        return;
    std::vector<Component*> grabables;
    pool->getActiveComponents(grabables);
    for (Component* grabable : grabables) {
        Node* node = grabable->owner;
        Box2dBody* body = node ? node->getComponent<Box2dBody>() : nullptr;
        // Skips the obstacle itself and bodies that have no Box2D body yet.
        if (!body || body == m_body || !body->body())
            continue;
        const b2Fixture* first = body->body()->GetFixtureList();
        if (!first || !b2TestOverlap(first->GetShape(), 0, own->GetShape(), 0, body->body()->GetTransform(),
                                     m_body->body()->GetTransform()))
            continue;
        body->setModelBodyType(b2_staticBody);
        // Erase before push keeps each node handle in the list once, even if its body is met
        // twice.
        m_lockedNodes.erase(std::remove(m_lockedNodes.begin(), m_lockedNodes.end(), node->handle),
                            m_lockedNodes.end());
        m_lockedNodes.push_back(node->handle);
    }
}

void Crushable::onCollision(void* data)
{
    auto* info = static_cast<ContactInfo*>(data);
    // Needs at least one impulse point; only the first is used below.
    if (!m_body || !info || !info->contact || !info->impulse || info->impulse->count == 0)
        return;
    Box2dBody* other = Box2dUtils::otherBody(m_body, info->contact);
    if (!other || !other->body() || !other->owner || !other->owner->getComponent<Ram>())
        return;
    // A ram without mass (static or kinematic) has no speed change to judge.
    const float mass = other->body()->GetMass();
    if (!(mass > 0.0f))
        return;
    // The impulse divided by the ram's mass is its speed change: an impulse of 600 on a mass of 2
    // gives 300, compared with minImpact.
    const float strength = info->impulse->normalImpulses[0] / mass;
    if (strength >= m_settings.minImpact) {
        // After the solver the ram has rebounded: its charge is the velocity
        // before the hit, the normal impulse taken back out of it.
        b2Contact* contact = info->contact;
        const b2Fixture* fa = contact->GetFixtureA();
        const b2Fixture* fb = contact->GetFixtureB();
        b2WorldManifold manifold;
        manifold.Initialize(contact->GetManifold(), fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                            fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
        // The normal points from A to B; B is pushed along it, A against it.
        const float along = fb->GetBody() == other->body() ? 1.0f : -1.0f;
        // With along = 1, strength 300, normal.x = 1 and a ram x velocity of -50 after the solver,
        // the velocity before is -350, so the impact is stored as -300.
        const float before = other->body()->GetLinearVelocity().x - along * strength * manifold.normal.x;
        m_impact = before < 0.0f ? -strength : strength;
        setActive(true);
    }
    // Reached for weak hits too, so a ram that first touches too softly leaves the obstacle
    // unbreakable.
    NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), ContactEvents::postSolveCollision);
}

void Crushable::update(UpdateStage)
{
    if (!m_body)
        return;
    // Takes the obstacle out of the physics world; the loop below hides each of its 2D renderers.
    m_body->setActive(false);
    // The broken obstacle is gone from sight too, not only from the world.
    if (owner) {
        ComponentManager* components = Singleton<ComponentManager>::instance();
        for (Component* component : owner->components())
            if (component && components->implements(component->info->id, RenderBase2D::_info.id, true))
                static_cast<RenderBase2D*>(component)->setVisible(false);
    }
    NodeManager* nodes = Singleton<NodeManager>::instance();
    // The same value goes on both axes: an impact of -300 with a multiplier of 0.5 pushes each
    // body by (-150, -150).
    const float k = m_impact * m_settings.impactMultiplyer;
    for (PoolHandle handle : m_lockedNodes) {
        // A held node may have been destroyed since the lock, so its handle is checked first.
        Node* node = nodes->isValid(handle) ? nodes->getNode(handle) : nullptr;
        Box2dBody* body = node ? node->getComponent<Box2dBody>() : nullptr;
        if (!body || !body->body())
            continue;
        body->setModelBodyType(b2_dynamicBody);
        body->applyImpulseAtCenter(glm::vec2(k, k), false);
    }
    // Breaking happens once; nothing reactivates the component after this.
    setActive(false);
}

} // namespace VarnelGames
