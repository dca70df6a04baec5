/*
 * Removes its node after a hard enough hit. At tree build it connects onCollision to the owner's
 * post-solve collision event. onCollision divides the first contact point's normal impulse by the
 * other body's mass and compares the result with collisionStrength. On a hit that reaches it, it
 * may stun the other node along the contact normal, then disconnects itself and hands the owner to
 * the node manager for delayed destruction.
 */
#include "environment/DestroyedByCollision.h"
#include "components/box2d/ContactEvents.h"
#include "life/LifeEvents.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/Box2dUtils.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/NodeManager.h"
#include "life/Health.h"

#include <box2d/box2d.h>
#include <glm/vec2.hpp>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(DestroyedByCollision, Component, 0)

void DestroyedByCollision::describe(ComponentRows<DestroyedByCollision>& rows)
{
    rows.settings<&DestroyedByCollision::m_settings>()
        .bind<&Settings::collisionStrength>(PropertyType::f32, "collisionStrength", "atLeast=0")
        .bind<&Settings::stunOnDestruction>(PropertyType::boolType, "stunOnDestruction");
}

void DestroyedByCollision::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        // Dropping every connection first means a repeated tree-built stage still leaves only one
        // handler connected.
        NodeEvents::disconnectAll(this);
        NodeEvents::connect<DestroyedByCollision, &DestroyedByCollision::onCollision>(
            this, NodeEvents::ownerPath(*this), ContactEvents::postSolveCollision);
    }
}

void DestroyedByCollision::deInit()
{
    // A reused slot must not inherit the connection.
    NodeEvents::disconnectAll(this);
    Component::deInit();
}

void DestroyedByCollision::onCollision(void* data)
{
    auto* info = static_cast<ContactInfo*>(data);
    // Only the first contact point's impulse is read, so a contact with no points is skipped.
    if (!info || !info->contact || !info->impulse || info->impulse->count == 0 || !owner)
        return;
    Box2dBody* own = owner->getComponent<Box2dBody>();
    Box2dBody* other = Box2dUtils::otherBody(own, info->contact);
    if (!other || !other->body())
        return;
    // Static and kinematic hitters have no mass: any push from them breaks it.
    const float ratio = info->impulse->normalImpulses[0] / other->body()->GetMass();
    // The negated test also returns on NaN, which a zero impulse from a massless body gives (0/0);
    // a positive impulse from one gives infinity, which passes. Example: an impulse of 3000 on a
    // hitter of mass 2 gives 1500, just enough for the default strength.
    if (!(ratio >= m_settings.collisionStrength))
        return;
    if (m_settings.stunOnDestruction && other->owner && other->owner->getComponent<Health>()) {
        b2Contact* contact = info->contact;
        const b2Fixture* a = contact->GetFixtureA();
        const b2Fixture* b = contact->GetFixtureB();
        b2WorldManifold manifold;
        // The world manifold is rebuilt from both fixtures' transforms and radii. Its normal is
        // Box2D's and points from fixture A to fixture B, whichever of the two bodies each one is.
        manifold.Initialize(contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                            b->GetBody()->GetTransform(), b->GetShape()->m_radius);
        glm::vec2 normal(manifold.normal.x, manifold.normal.y);
        other->owner->sendEvent(LifeEvents::stunByEnvironment, &normal);
    }
    // Further contacts of the same step are not looked at.
    NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), ContactEvents::postSolveCollision);
    Singleton<NodeManager>::instance()->delayedDestroy(owner, false);
}

} // namespace VarnelGames
