#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "hud/FlapButtonHUD.h"
#include "hud/ShardProgressCircle.h"
#include "hud/ShowSprite.h"

namespace VarnelGames {

// The head-up display: signs shown on events, the pedestal's shard ring.
void hudTypes(VRN::TypeList& list)
{
    list.add<ShowSprite>();
    list.add<ShardProgressCircle>();
    // Stage 4: the flap-button prompt.
    list.add<FlapButtonHUD>();
    list.add<EventOnPilot>();
}

} // namespace VarnelGames
