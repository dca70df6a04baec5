/*
 * Registers the big-fish marker with no update stage and no settings rows.
 */
#include "creatures/DiveOnGrabbed.h"

#include "componentsystem/ComponentRows.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(DiveOnGrabbed, Component, UPDATE_NONE)

void DiveOnGrabbed::describe(ComponentRows<DiveOnGrabbed>&) {}

} // namespace VarnelGames
