#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "creatures/MammalMovement.h"

namespace VarnelGames {

void creatureTypes(VRN::TypeList& list)
{
    list.add<MammalMovement>();
}

} // namespace VarnelGames
