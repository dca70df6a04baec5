#include "SkylumeTypes.h"

#include "core/TypeList.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/Elder.h"
#include "creatures/MammalMovement.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/RandomFlight.h"
#include "creatures/HoeschnController.h"
#include "creatures/bird/Flee.h"
#include "creatures/bird/RiderAttacker.h"
#include "creatures/bird/Drop.h"
#include "creatures/bird/Flap.h"
#include "creatures/bird/FoldOnAccomplished.h"
#include "creatures/bird/RiderGrabber.h"
#include "creatures/bird/Kingfisher.h"
#include "creatures/bird/TargetGrabber.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "creatures/mammal/Ram.h"
#include "creatures/mammal/Crushable.h"
#include "creatures/mammal/Fox.h"
#include "creatures/mammal/FoxHole.h"
#include "creatures/mammal/Lux.h"
#include "creatures/fish/FishMovement.h"
#include "creatures/fish/OrientToVelocity.h"
#include "creatures/fish/Swim.h"
#include "creatures/fish/SwimBackAndForth.h"
#include "creatures/fish/DiveOnGrabbed.h"

namespace VarnelGames {

void creatureTypes(VRN::TypeList& list)
{
    // The pilot is never updated; the movement pushes by the state the
    // machine chose last tick, then the machine moves on.
    list.add<MammalPilot>();
    list.add<MammalMovement>();
    list.add<MammalStateMachine>();
    list.add<Ram>();
    // The fox decides on the state the machine chose this tick.
    list.add<Fox>();
    list.add<FoxHole>();
    list.add<Lux>();
    list.add<Elder>();
    // Stage 1 aims, stage 2 steers at the aim in the same tick, stage 4
    // decides the state; the housings are never updated.
    list.add<CatchTarget>();
    // Stage 2: the dash intent and the keep-away's targets before the
    // steering reads them.
    list.add<RiderAttacker>();
    list.add<HoeschnController>();
    list.add<FlyToPosition>();
    list.add<CreatureBrain>();
    list.add<Housing>();
    list.add<Dweller>();
    // A template's components are initialised in this order, and so add
    // their brain transitions: after the dweller's, the grabbers', then the
    // flight's. The rider grabber checks the pull before the target grabber
    // decides.
    list.add<RiderGrabber>();
    list.add<TargetGrabber>();
    list.add<Kingfisher>();
    list.add<Flee>();
    list.add<RandomFlight>();
    list.add<Firefighter>();
    // The drop folds after the step, from the course planned before it.
    list.add<Drop>();
    list.add<Flap>();
    list.add<FoldOnAccomplished>();
    list.add<OrientToVelocity>();
    list.add<FishMovement>();
    list.add<SwimBackAndForth>();
    list.add<Swim>();
    list.add<DiveOnGrabbed>();
}

// The rock a ram's charge bursts: registered after the grabbed objects
// whose lock it holds (grab/GrabTypes.cpp).
void ramObstacleTypes(VRN::TypeList& list)
{
    list.add<Crushable>();
}

} // namespace VarnelGames
