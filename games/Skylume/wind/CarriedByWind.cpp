/*
 * Reads the wind of the level's "forceGrid" node at the owner each update. A bird's flight gets
 * the wind handed over, and other bodies get a force pushed on directly. On nodes with a Beacon,
 * the beacon's attach and detach events turn the carrier off and on. The grid is looked up again
 * at each level load and kept as a pool handle.
 */
#include "wind/CarriedByWind.h"
#include "wind/WindEvents.h"

#include "bird/BirdFlyingMovement.h"
#include "grab/Beacon.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/ForceGrid.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"

#include <box2d/b2_body.h>

#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(CarriedByWind, Component, UPDATE_2)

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
        // Zeroing at allocation means a reused pool slot starts with no grid, flight or force from
        // a previous owner.
        m_grid = 0;
        m_flight = nullptr;
        m_appliedForce = {0.0f, 0.0f};
    } else if (stage == INIT_TREE_BUILT) {
        // m_connected keeps a second tree-built pass from connecting the handlers twice.
        if (owner && owner->getComponent<Beacon>() && !m_connected) {
            m_connected = true;
            NodeEvents::connectGlobal<CarriedByWind, &CarriedByWind::onBeaconAttach>(this, WindEvents::beaconAttach);
            NodeEvents::connectGlobal<CarriedByWind, &CarriedByWind::onBeaconDetach>(this, WindEvents::beaconDetach);
        }
        // Cached once here; a flight added to the node later is not seen.
        m_flight = owner ? owner->getComponent<BirdFlyingMovement>() : nullptr;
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
        // Disconnects only what was connected, so a carrier whose node had no Beacon skips the
        // calls.
        NodeEvents::disconnectGlobal(this, WindEvents::beaconAttach);
        NodeEvents::disconnectGlobal(this, WindEvents::beaconDetach);
    }
    m_connected = false;
    m_grid = 0;
    m_flight = nullptr;
    Component::deInit();
}

ForceGrid* CarriedByWind::grid() const
{
    ForceGrid* grid = m_grid ? ForceGrid::getComponent(m_grid) : nullptr;
    // A slot marked FREE means the grid was released, so its handle no longer resolves to the
    // level's wind.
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

bool CarriedByWind::measure(Box2dBody* body)
{
    // Zeroed first, so every early return leaves no force applied.
    m_appliedForce = {0.0f, 0.0f};
    ForceGrid* wind = grid();
    if (!body || !wind)
        return false;
    glm::vec2 force;
    if (m_settings.useInterpolatedForce) {
        const b2Body* b = body->body();
        if (!b)
            return false;
        const b2Vec2 at = b->GetPosition();
        // The interpolated form takes the body's physics position and has no calm threshold.
        force = wind->getInterpolatedForceAt(glm::vec2(at.x, at.y), combinedForce);
    } else {
        ForceGrid::GridPoint* point = nullptr;
        if (!wind->getGridPoint(owner->position(), &point) || !point)
            return false;
        force = point->staticForce + point->dynamicForce;
        const float length = std::sqrt(force.x * force.x + force.y * force.y);
        // Written as a negated >= so that a NaN length also counts as calm. Example: a force of
        // (0.0000005, 0) is below 0.000001 and is calm.
        if (!(length >= CalmBelow))
            return false;
    }
    if (!finiteWind(force))
        return false;
    m_appliedForce = force;
    return true;
}

void CarriedByWind::update(UpdateStage)
{
    Box2dBody* body = owner ? owner->getComponent<Box2dBody>() : nullptr;
    const bool windy = measure(body);
    // A bird's flight answers the wind itself, later in this stage.
    if (m_flight) {
        // Passed even when measure failed, so the flight receives the zeroed force once the wind
        // stops.
        m_flight->setWind(m_appliedForce);
        return;
    }
    // Also covers a missing body, since measure returns false for one.
    if (!windy)
        return;
    const Box2dBody::Asking asking(body, this);
    body->applyForceAtCenter(m_appliedForce * ForceFactor, false);
}

} // namespace VarnelGames
