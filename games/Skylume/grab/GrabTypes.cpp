#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "grab/Beacon.h"
#include "grab/BeaconSucker.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "grab/ResetPosition.h"
#include "grab/Shard.h"
#include "grab/ShardDropZone.h"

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
}

} // namespace VarnelGames
