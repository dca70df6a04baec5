/*
 * Registered as an abstract component with no update stage. At level load it keeps the handle of
 * the first ForceGrid the component manager lists. grid() turns that handle back into a grid on
 * each call, and selectedForce picks the static, dynamic or summed force of a grid point by
 * forceType.
 */
#include "components/particlesystems/ForceGridAffector.h"

#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "platform/Logger.h"

#include <vector>

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(ForceGridAffector, ParticleAffector)

void ForceGridAffector::describe(ComponentRows<ForceGridAffector>& rows)
{
    rows.settings<&ForceGridAffector::m_settings>().bind<&Settings::forceType>(PropertyType::ForceType, "forceType");
}


void ForceGridAffector::init(void* data, InitStage stage)
{
    ParticleAffector::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Cleared at allocation so grid() returns null until the level-loaded stage has bound a
        // grid.
        m_grid = 0;
    } else if (stage == INIT_LEVEL_LOADED) {
        // The first grid of the pool, active or not, once: a grid made later
        // is not seen.
        std::vector<Component*> grids;
        Singleton<ComponentManager>::instance()->getComponents(grids, ForceGrid::_info.id);
        m_grid = grids.empty() ? 0 : grids.front()->handle;
        if (!m_grid)
            VRN_COMPONENT_LOG(Warning, "the level has no ForceGrid; the affector does nothing");
    }
}

void ForceGridAffector::deInit()
{
    m_grid = 0;
    ParticleAffector::deInit();
}

ForceGrid* ForceGridAffector::grid() const
{
    if (!m_grid)
        return nullptr;
    ForceGrid* grid = ForceGrid::getComponent(m_grid);
    // A lookup that returns a slot in the FREE state counts as no grid.
    return grid && grid->state != FREE ? grid : nullptr;
}

glm::vec2 ForceGridAffector::selectedForce(const ForceGrid::GridPoint& point) const
{
    const int32_t type = m_settings.forceType;
    // For each of the three known types exactly one weight is 1. Any other forceType makes every
    // weight 0, which gives a zero force.
    const float combined = type == combinedForce ? 1.0f : 0.0f;
    const float still = type == staticForce ? 1.0f : 0.0f;
    const float dynamic = type == dynamicForce ? 1.0f : 0.0f;
    return (point.staticForce + point.dynamicForce) * combined + point.staticForce * still
        + point.dynamicForce * dynamic;
}

} // namespace VRN
