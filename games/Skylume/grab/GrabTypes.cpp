#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "grab/AttachOnCollision.h"
#include "grab/Beacon.h"
#include "grab/BeaconSucker.h"
#include "grab/Flail.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/ResetPosition.h"
#include "grab/Shard.h"
#include "grab/ShardDropZone.h"
#include "grab/ShardThrower.h"

namespace VarnelGames {

// Stage 2, between the player input and the dash (called from the bird's
// order): the grabber acts on this tick's grab intent.
void grabberTypes(VRN::TypeList& list)
{
    list.add<Grabber>();
}

// The objects: grabbables (the beacon after its base), shards, the pedestal.
void grabTypes(VRN::TypeList& list)
{
    list.add<Grabable>();
    list.add<Beacon>();
    list.add<BeaconSucker>();
    list.add<Shard>();
    list.add<ShardCollision>();
    list.add<ShardDropZone>();
    list.add<ResetPosition>();
    list.add<AttachOnCollision>();
    list.add<FlailHook>();
    list.add<FlailController>();
    list.add<ShardThrower>();
}

} // namespace VarnelGames
