#include "creatures/MammalMovement.h"

#include "componentsystem/ComponentRows.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(MammalMovement, Component, 0)

void MammalMovement::describe(ComponentRows<MammalMovement>&) {}

} // namespace VarnelGames
