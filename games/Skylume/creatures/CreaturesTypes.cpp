#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/MammalMovement.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/DiveOnGrabbed.h"
#include "creatures/Ram.h"

namespace VarnelGames {

void creatureTypes(VRN::TypeList& list)
{
    list.add<MammalMovement>();
    // Stage 1 aims, stage 2 steers at the aim in the same tick, stage 4
    // decides the state; the housings are never updated.
    list.add<CatchTarget>();
    list.add<FlyToPosition>();
    list.add<CreatureBrain>();
    list.add<Housing>();
    list.add<Dweller>();
    list.add<Firefighter>();
    list.add<DiveOnGrabbed>();
    list.add<Ram>();
}

} // namespace VarnelGames
