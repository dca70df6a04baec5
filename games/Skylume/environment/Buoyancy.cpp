#include "environment/Buoyancy.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Symbols.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Buoyancy, Component, UPDATE_4)

void Buoyancy::describe(ComponentRows<Buoyancy>& rows)
{
    rows.bind<&Def::isInsideWater, &Buoyancy::isInsideWater>(PropertyType::boolType, "isInsideWater")
        .bind<&Def::canFlap, &Buoyancy::canFlap>(PropertyType::boolType, "canFlap");
}

void Buoyancy::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_body = nullptr;
        m_waterBits = 0;
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_body = owner->getComponent<Box2dBody>();
        m_waterBits = Singleton<Box2dManager>::instance()->collisionCategoryBySymbol(Symbolize("water"));
        if (!m_connected) {
            m_connected = true;
            NodeEvents::connect<Buoyancy, &Buoyancy::onWaterflap>(this, NodeEvents::ownerPath(*this),
                "enterWaterflap");
        }
    }
}

void Buoyancy::deInit()
{
    if (m_connected)
        NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), "enterWaterflap");
    m_connected = false;
    m_body = nullptr;
    Component::deInit();
}

bool Buoyancy::overlapsWater() const
{
    if (!m_body || !m_body->body() || m_waterBits == 0)
        return false;
    for (const b2ContactEdge* edge = m_body->body()->GetContactList(); edge; edge = edge->next) {
        const b2Contact* contact = edge->contact;
        if (!contact->IsTouching())
            continue;
        const b2Fixture* a = contact->GetFixtureA();
        const b2Fixture* b = contact->GetFixtureB();
        const b2Fixture* other = a->GetBody() == m_body->body() ? b : a;
        if (other->IsSensor() && (other->GetFilterData().categoryBits & m_waterBits))
            return true;
    }
    return false;
}

void Buoyancy::update(UpdateStage)
{
    const bool inside = overlapsWater();
    if (inside && !isInsideWater)
        canFlap = true;
    isInsideWater = inside;
}

} // namespace VarnelGames
