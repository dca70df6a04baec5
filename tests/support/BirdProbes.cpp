/*
 * Registers the bird dash probe as a component type and adds it to the test type list at static
 * initialisation.
 */
#include "support/BirdProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VarnelGames::BirdProbes {

using namespace VRN;

VRN_REGISTER_COMPONENT(BirdDashMovement, Component, 0)
void BirdDashMovement::describe(ComponentRows<BirdDashMovement>& rows)
{
    // Pairs the Def field with the component member under the bool property named canDash.
    rows.bind<&Def::canDash, &BirdDashMovement::canDash>(PropertyType::boolType, "canDash");
}

namespace {
void birdProbeTypes(TypeList& list)
{
    list.add<BirdDashMovement>();
}
const ::TestSupport::TestTypes registration(&birdProbeTypes);
} // namespace

} // namespace VarnelGames::BirdProbes
