#include "wind/CarriedByWind.h"

#include "components/box2d/ForceGrid.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"

#include <cmath>
#include <vector>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(CarriedByWind, Component, UPDATE_2)

void CarriedByWind::describe(ComponentRows<CarriedByWind>& rows)
{
    rows.objectTable().readOnly<&CarriedByWind::appliedForce>(PropertyType::V2f, "appliedForce", "");
}

void CarriedByWind::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED || stage == INIT_TREE_BUILT) {
        m_grid = nullptr;
        m_appliedForce = {0.0f, 0.0f};
    } else if (stage == INIT_LEVEL_LOADED) {
        // The level's wind field: the grid on "forceGrid", else the first one.
        m_grid = nullptr;
        if (Node* node = Singleton<NodeManager>::instance()->getNamedNode("forceGrid"))
            m_grid = node->getComponent<ForceGrid>();
        if (!m_grid) {
            std::vector<Component*> grids;
            Singleton<ComponentManager>::instance()->getComponents(grids, ForceGrid::_info.id);
            if (!grids.empty())
                m_grid = static_cast<ForceGrid*>(grids.front());
        }
    }
}

void CarriedByWind::update(UpdateStage)
{
    m_appliedForce = {0.0f, 0.0f};
    if (!m_grid || !owner)
        return;
    const glm::vec2 wind = m_grid->getForceAt(owner->worldPosition(), combinedForce);
    if (std::isfinite(wind.x) && std::isfinite(wind.y))
        m_appliedForce = wind;
}

} // namespace VarnelGames
