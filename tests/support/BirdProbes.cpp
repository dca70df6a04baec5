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

VRN_REGISTER_COMPONENT(Stunnable, Component, 0)
void Stunnable::describe(ComponentRows<Stunnable>&) {}

VRN_REGISTER_COMPONENT(PlayableCharacter, Component, 0)
void PlayableCharacter::describe(ComponentRows<PlayableCharacter>& rows)
{
    rows.bind<&Def::characterID, &PlayableCharacter::characterID>(PropertyType::u32, "characterID");
}

namespace {
void birdProbeTypes(TypeList& list)
{
    list.add<BirdCollision>();
    list.add<BirdDashMovement>();
    list.add<Grabber>();
    list.add<Grabable>();
    list.add<Stunnable>();
    list.add<PlayableCharacter>();
}
const ::TestSupport::TestTypes registration(&birdProbeTypes);
} // namespace

} // namespace VarnelGames::BirdProbes
