#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "wind/CarriedByWind.h"
#include "wind/ForceGridWindMovement.h"
#include "wind/WindFollowerManager.h"

namespace VarnelGames {

// Stage 2, before the bird: the flying movement reads this tick's wind.
void windTypes(VRN::TypeList& list)
{
    list.add<CarriedByWind>();
    list.add<VRN::ForceGridWindMovement>();
    list.add<WindFollowerManager>();
}

} // namespace VarnelGames
