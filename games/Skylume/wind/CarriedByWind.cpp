#include "wind/CarriedByWind.h"

#include "bird/BirdNeighbours.h"
#include "grab/Beacon.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/ForceGrid.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"

#include <box2d/b2_body.h>

#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(CarriedByWind, Component, UPDATE_2)

void CarriedByWind::staticInitialise()
{
    BirdNeighbours::carriedByWind.install(_info, {[](const Component& carried) {
        return static_cast<const CarriedByWind&>(carried).appliedForce();
    }});
}

namespace {
// Shorter winds read as calm in the nearest-point form.
constexpr float CalmBelow = 0.000001f;

bool finiteWind(const glm::vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

void CarriedByWind::describe(ComponentRows<CarriedByWind>& rows)
{
    rows.settings<&CarriedByWind::m_settings>().bind<&Settings::useInterpolatedForce>(PropertyType::boolType,
                                                                                       "useInterpolatedForce");
    rows.objectTable().readOnly<&CarriedByWind::appliedForce>(PropertyType::V2f, "appliedForce", "");
}

void CarriedByWind::init(void*, InitStage stage)
{
    // The frame's deactivation of components on inactive nodes does not
    // apply: a carrier follows only the beacon's grab.
    initStage = stage;
    if (stage == INIT_ALLOCATED) {
        m_grid = 0;
        m_bird = false;
        m_appliedForce = {0.0f, 0.0f};
    } else if (stage == INIT_TREE_BUILT) {
        if (owner && owner->getComponent<Beacon>() && !m_connected) {
            m_connected = true;
            NodeEvents::connectGlobal<CarriedByWind, &CarriedByWind::onBeaconAttach>(this, "beacon.onAttach");
            NodeEvents::connectGlobal<CarriedByWind, &CarriedByWind::onBeaconDetach>(this, "beacon.onDetach");
        }
        m_bird = owner && owner->getComponentBySymbol(FixedSymbolize("BirdFlyingMovement"));
        m_appliedForce = {0.0f, 0.0f};
    } else if (stage == INIT_LEVEL_LOADED) {
        // Only the node "forceGrid" is the level's wind; without it the
        // carrier stays calm.
        m_grid = 0;
        if (Node* node = Singleton<NodeManager>::instance()->getNamedNode("forceGrid"))
            if (ForceGrid* grid = node->getComponent<ForceGrid>())
                m_grid = grid->handle;
    }
}

void CarriedByWind::deInit()
{
    // The pool slot and the beacon's path are reused by later nodes.
    if (m_connected) {
        NodeEvents::disconnectGlobal(this, "beacon.onAttach");
        NodeEvents::disconnectGlobal(this, "beacon.onDetach");
    }
    m_connected = false;
    m_grid = 0;
    Component::deInit();
}

ForceGrid* CarriedByWind::grid() const
{
    ForceGrid* grid = m_grid ? ForceGrid::getComponent(m_grid) : nullptr;
    return grid && grid->state != FREE ? grid : nullptr;
}

void CarriedByWind::onBeaconAttach(void*)
{
    setActive(false);
}

void CarriedByWind::onBeaconDetach(void*)
{
    setActive(true);
}

void CarriedByWind::update(UpdateStage)
{
    Box2dBody* body = owner ? owner->getComponent<Box2dBody>() : nullptr;
    ForceGrid* wind = grid();
    if (!body || !wind) {
        m_appliedForce = {0.0f, 0.0f};
        return;
    }
    if (m_settings.useInterpolatedForce) {
        const b2Body* b = body->body();
        if (!b) {
            m_appliedForce = {0.0f, 0.0f};
            return;
        }
        const b2Vec2 at = b->GetPosition();
        m_appliedForce = wind->getInterpolatedForceAt(glm::vec2(at.x, at.y), combinedForce);
    } else {
        ForceGrid::GridPoint* point = nullptr;
        if (!wind->getGridPoint(owner->position(), &point) || !point) {
            m_appliedForce = {0.0f, 0.0f};
            return;
        }
        m_appliedForce = point->staticForce + point->dynamicForce;
        const float length = std::sqrt(m_appliedForce.x * m_appliedForce.x + m_appliedForce.y * m_appliedForce.y);
        if (!(length >= CalmBelow)) {
            m_appliedForce = {0.0f, 0.0f};
            return;
        }
    }
    if (!finiteWind(m_appliedForce)) {
        m_appliedForce = {0.0f, 0.0f};
        return;
    }
    if (m_bird)
        return;
    const Box2dBody::Asking asking(body, this);
    body->applyForceAtCenter(m_appliedForce * ForceFactor, false);
}

} // namespace VarnelGames
