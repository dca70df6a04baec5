/*
 * Registers Terrain without updates and exposes its one setting, the traversal cost, as "cost".
 */
#include "components/box2d/Terrain.h"

#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(Terrain, Component, UPDATE_NONE)

void Terrain::describe(ComponentRows<Terrain>& rows)
{
    rows.settings<&Terrain::m_settings>().bind<&Settings::cost>(PropertyType::u8, "cost");
}

} // namespace VRN
