#include "SkylumeTypes.h"

#include "bird/BirdAnimator.h"
#include "bird/BirdCollision.h"
#include "bird/BirdDashMovement.h"
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdFoldMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/PlayableCharacter.h"
#include "bird/Pilot.h"
#include "bird/PlayerInput.h"
#include "core/TypeList.h"

namespace VarnelGames {

// The pilot first: it is never updated, and every bird type reads it.
void pilotTypes(VRN::TypeList& list)
{
    list.add<Pilot>();
}

// Stage 2, in this order: the animator, the flying movement (which acts on
// the pilot the input wrote a tick earlier), the fold movement, the player
// input, the grabber (from the grab family) and the dash movement.
void birdInputTypes(VRN::TypeList& list)
{
    list.add<BirdAnimator>();
    list.add<BirdFlyingMovement>();
    list.add<BirdFoldMovement>();
    list.add(&PlayerInput::registerEnumerations);
    list.add<PlayerInput>();
}

// BirdDashMovement, after the grabber: the last of stage 2.
void birdDashTypes(VRN::TypeList& list)
{
    list.add<BirdDashMovement>();
}

// Stage 4: the state machine, then buoyancy (from the environment family).
void birdStateTypes(VRN::TypeList& list)
{
    list.add<BirdStateMachine>();
}

// Stage 8, after the engine's bodies: BirdCollision, then PlayableCharacter.
void birdAfterPhysicsTypes(VRN::TypeList& list)
{
    list.add<BirdCollision>();
    list.add<PlayableCharacter>();
}

} // namespace VarnelGames
