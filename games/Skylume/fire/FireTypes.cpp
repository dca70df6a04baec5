#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "fire/Burnable.h"
#include "fire/Candle.h"

namespace VarnelGames {

void fireTypes(VRN::TypeList& list)
{
    list.add<Burnable>();
    list.add<Candle>();
}

} // namespace VarnelGames
