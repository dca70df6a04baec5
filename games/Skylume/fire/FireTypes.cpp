/*
 * Adds every fire component type to the game's type list in one call. Torch is added before
 * Cresset, which derives from it.
 */
#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "fire/BeaconSound.h"
#include "fire/BurnEffect.h"
#include "fire/Burnable.h"
#include "fire/Candle.h"
#include "fire/Cresset.h"
#include "fire/IntervalIgnite.h"
#include "fire/Extinguisher.h"
#include "fire/Torch.h"
#include "fire/Fireshy.h"

namespace VarnelGames {

void fireTypes(VRN::TypeList& list)
{
    list.add<Burnable>();
    list.add<Candle>();
    list.add<Torch>();
    list.add<Cresset>();
    list.add<IntervalIgnite>();
    list.add<Extinguisher>();
    list.add<BeaconSound>();
    list.add<BurnEffect>();
    list.add<Fireshy>();
}

} // namespace VarnelGames
