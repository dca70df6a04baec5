#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/Elder.h"
#include "creatures/MammalMovement.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/Kingfisher.h"
#include "creatures/bird/TargetGrabber.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "creatures/mammal/Ram.h"
#include "creatures/mammal/Lux.h"
#include "creatures/fish/FishMovement.h"
#include "creatures/fish/OrientToVelocity.h"
#include "creatures/fish/Swim.h"
#include "creatures/fish/SwimBackAndForth.h"
#include "creatures/fish/DiveOnGrabbed.h"

namespace VarnelGames {

void creatureTypes(VRN::TypeList& list)
{
    // The pilot is never updated; the movement pushes by the state the
    // machine chose last tick, then the machine moves on.
    list.add<MammalPilot>();
    list.add<MammalMovement>();
    list.add<MammalStateMachine>();
    list.add<Ram>();
    list.add<Lux>();
    list.add<Elder>();
    // Stage 1 aims, stage 2 steers at the aim in the same tick, stage 4
    // decides the state; the housings are never updated.
    list.add<CatchTarget>();
    list.add<FlyToPosition>();
    list.add<CreatureBrain>();
    list.add<Housing>();
    list.add<Dweller>();
    list.add<Firefighter>();
    list.add<TargetGrabber>();
    list.add<Kingfisher>();
    list.add<OrientToVelocity>();
    list.add<FishMovement>();
    list.add<SwimBackAndForth>();
    list.add<Swim>();
    list.add<DiveOnGrabbed>();
}

} // namespace VarnelGames
