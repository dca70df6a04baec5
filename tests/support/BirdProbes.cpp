#include "support/BirdProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VarnelGames::BirdProbes {

using namespace VRN;

VRN_REGISTER_COMPONENT(BirdCollision, Component, 0)
void BirdCollision::describe(ComponentRows<BirdCollision>& rows)
{
    rows.bind<&Def::hasGroundCollision, &BirdCollision::hasGroundCollision>(PropertyType::boolType,
                                                                            "hasGroundCollision")
        .bind<&Def::isHardHeaded, &BirdCollision::isHardHeaded>(PropertyType::boolType, "isHardHeaded");
}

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

VRN_REGISTER_COMPONENT(Buoyancy, Component, 0)
void Buoyancy::describe(ComponentRows<Buoyancy>& rows)
{
    rows.bind<&Def::isInsideWater, &Buoyancy::isInsideWater>(PropertyType::boolType, "isInsideWater")
        .bind<&Def::canFlap, &Buoyancy::canFlap>(PropertyType::boolType, "canFlap");
}

VRN_REGISTER_COMPONENT(Stunnable, Component, 0)
void Stunnable::describe(ComponentRows<Stunnable>&) {}

VRN_REGISTER_COMPONENT(PlayableCharacter, Component, 0)
void PlayableCharacter::describe(ComponentRows<PlayableCharacter>&) {}

namespace {
void birdProbeTypes(TypeList& list)
{
    list.add<BirdCollision>();
    list.add<BirdFlyingMovement>();
    list.add<BirdFoldMovement>();
    list.add<BirdDashMovement>();
    list.add<Buoyancy>();
    list.add<Stunnable>();
    list.add<PlayableCharacter>();
}
const ::TestSupport::TestTypes registration(&birdProbeTypes);
} // namespace

} // namespace VarnelGames::BirdProbes
