/*
 * Registers the FishMovement probe as a component with no properties and adds it to the test type
 * list at static initialisation.
 */
#include "support/FishProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VarnelGames::FishProbes {

using namespace VRN;

VRN_REGISTER_COMPONENT(FishMovement, Component, 0)
void FishMovement::describe(ComponentRows<FishMovement>&) {}

namespace {
void fishProbeTypes(TypeList& list)
{
    list.add<FishMovement>();
}
const ::TestSupport::TestTypes registration(&fishProbeTypes);
} // namespace

} // namespace VarnelGames::FishProbes
