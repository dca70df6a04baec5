/*
 * Registers the chain with no per-tick work. The weights row reads and writes through the chain
 * itself, and the object table exposes the current index and a single random step.
 */
#include "components/logic/MarkovChainComponent.h"

#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(MarkovChainComponent, Component, UPDATE_NONE)

void MarkovChainComponent::describe(ComponentRows<MarkovChainComponent>& rows)
{
    rows.bind<&Def::weights, &MarkovChainComponent::weights, &MarkovChainComponent::setWeights>(PropertyType::f32Array,
                                                                                               "weights");
    rows.objectTable()
        .readOnly<&MarkovChainComponent::currentIndex>(PropertyType::u32, "currentIndex")
        .callback<&MarkovChainComponent::nextIndex>("nextIndex");
}

} // namespace VRN
