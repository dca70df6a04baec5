#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "fire/Burnable.h"

namespace VarnelGames {

void fireTypes(VRN::TypeList& list)
{
    list.add<Burnable>();
}

} // namespace VarnelGames
