#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "environment/Buoyancy.h"

namespace VarnelGames {

// Stage 4, after the bird's state machine.
void environmentTypes(VRN::TypeList& list)
{
    list.add<Buoyancy>();
}

} // namespace VarnelGames
