#include "support/BirdProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VarnelGames::BirdProbes {

using namespace VRN;

}

VRN_REGISTER_COMPONENT(BirdDashMovement, Component, 0)
void BirdDashMovement::describe(ComponentRows<BirdDashMovement>& rows)
{
    rows.bind<&Def::canDash, &BirdDashMovement::canDash>(PropertyType::boolType, "canDash");
}

VRN_REGISTER_COMPONENT(Grabber, Component, 0)
void Grabber::describe(ComponentRows<Grabber>& rows)
{
    rows.bind<&Def::hasTarget, &Grabber::hasTarget>(PropertyType::boolType, "hasTarget")
        .bind<&Def::canDragTarget, &Grabber::canDragTarget>(PropertyType::boolType, "canDragTarget");
}

VRN_REGISTER_COMPONENT(Grabable, Component, 0)
void Grabable::describe(ComponentRows<Grabable>& rows)
{
    rows.bind<&Def::isGrabbed, &Grabable::isGrabbed>(PropertyType::boolType, "isGrabbed");
}

}

namespace {
void birdProbeTypes(TypeList& list)
{
    list.add<BirdDashMovement>();
    list.add<Grabber>();
    list.add<Grabable>();
}
const ::TestSupport::TestTypes registration(&birdProbeTypes);
} // namespace

} // namespace VarnelGames::BirdProbes
