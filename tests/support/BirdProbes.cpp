#include "support/BirdProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VarnelGames::BirdProbes {

using namespace VRN;

VRN_REGISTER_COMPONENT(BirdFlyingMovement, Component, 0)
void BirdFlyingMovement::describe(ComponentRows<BirdFlyingMovement>& rows)
{
    rows.bind<&Def::idleAirFlap, &BirdFlyingMovement::idleAirFlap>(PropertyType::boolType, "idleAirFlap");
}

VRN_REGISTER_COMPONENT(BirdFoldMovement, Component, 0)
void BirdFoldMovement::describe(ComponentRows<BirdFoldMovement>& rows)
{
    rows.bind<&Def::isAboveClouds, &BirdFoldMovement::isAboveClouds>(PropertyType::boolType, "isAboveClouds");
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

VRN_REGISTER_COMPONENT(Buoyancy, Component, 0)
void Buoyancy::describe(ComponentRows<Buoyancy>& rows)
{
    rows.bind<&Def::isInsideWater, &Buoyancy::isInsideWater>(PropertyType::boolType, "isInsideWater")
        .bind<&Def::canFlap, &Buoyancy::canFlap>(PropertyType::boolType, "canFlap");
}

namespace {
void birdProbeTypes(TypeList& list)
{
    list.add<BirdFlyingMovement>();
    list.add<BirdFoldMovement>();
    list.add<BirdDashMovement>();
    list.add<Grabber>();
    list.add<Grabable>();
    list.add<Buoyancy>();
}
const ::TestSupport::TestTypes registration(&birdProbeTypes);
} // namespace

} // namespace VarnelGames::BirdProbes
