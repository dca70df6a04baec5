/*
 * Adds the four environment component types to the given type list, in the order written.
 */
#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "environment/Buoyancy.h"
#include "environment/CameraFollower.h"
#include "environment/Daytime.h"
#include "environment/DestroyedByFire.h"

namespace VarnelGames {

// Stage 4, after the bird's state machine.
void environmentTypes(VRN::TypeList& list)
{
    list.add<Buoyancy>();
    list.add<Daytime>();
    list.add<CameraFollower>();
    list.add<DestroyedByFire>();
}

} // namespace VarnelGames
