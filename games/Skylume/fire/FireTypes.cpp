#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "fire/Burnable.h"
#include "fire/Candle.h"
#include "fire/Torch.h"
#include "fire/Fireshy.h"

namespace VarnelGames {

void fireTypes(VRN::TypeList& list)
{
    list.add<Burnable>();
    list.add<Candle>();
    list.add<Torch>();
    list.add<Fireshy>();
}

} // namespace VarnelGames
