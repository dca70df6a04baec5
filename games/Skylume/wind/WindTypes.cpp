#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "wind/CarriedByWind.h"
#include "wind/ForceGridWindMovement.h"
#include "wind/LocalWindGust.h"
#include "wind/Twister.h"
#include "wind/WindBooster.h"
#include "wind/WindFollowerManager.h"

namespace VarnelGames {

// Stage 2, before the bird: the flying movement reads this tick's wind.
void windTypes(VRN::TypeList& list)
{
    list.add<CarriedByWind>();
    list.add<ForceGridWindMovement>();
    list.add<WindFollowerManager>();
    // The hazards: the twister pulls before each step (stage 4); the gust
    // and the booster write the grid once a frame, after its fade (512).
    list.add<LocalWindGust>();
    list.add<WindBooster>();
    list.add<Twister>();
}

} // namespace VarnelGames
