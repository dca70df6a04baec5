#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "environment/Buoyancy.h"
#include "environment/CameraFollower.h"
#include "environment/Daytime.h"
#include "environment/SlowDownIntruder.h"
#include "environment/Water.h"
#include "environment/WindSound.h"
#include "environment/DestroyedByCollision.h"
#include "environment/DestroyedByFire.h"
#include "environment/Lightning.h"
#include "environment/LightningArea.h"
#include "environment/VisualizeIntruderPosition.h"

namespace VarnelGames {

// Stage 4, after the bird's state machine.
void environmentTypes(VRN::TypeList& list)
{
    list.add<Buoyancy>();
    list.add<Daytime>();
    list.add<CameraFollower>();
    list.add<Water>();
    list.add<SlowDownIntruder>();
    list.add<WindSound>();
    // The bolt stuns before the step; intruder effects follow after it.
    list.add<Lightning>();
    list.add<LightningArea>();
    list.add<VisualizeIntruderPosition>();
    list.add<DestroyedByCollision>();
    list.add<DestroyedByFire>();
}

} // namespace VarnelGames
