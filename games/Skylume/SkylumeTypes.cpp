#include "SkylumeTypes.h"

#include "core/TypeList.h"

namespace VarnelGames {

// The game's registrations in the order they run, after the engine's: a
// type updates after every engine type of its stage and after the game's
// types listed before it.
void skylumeTypes(VRN::TypeList& list)
{
    frameTypes(list);
    pilotTypes(list);
    creatureTypes(list);
    fireTypes(list);
    // Stage 2.
    windTypes(list);
    birdInputTypes(list);
    grabberTypes(list);
    birdDashTypes(list);
    // Stage 4.
    birdStateTypes(list);
    environmentTypes(list);
    // Stage 8.
    birdAfterPhysicsTypes(list);
    // Player life: after the playable character, which its indicator shows.
    lifeTypes(list);
    // Grabbed objects, shards and the pedestal, the rock a ram bursts; the
    // head-up display.
    grabTypes(list);
    ramObstacleTypes(list);
    hudTypes(list);
}

} // namespace VarnelGames
