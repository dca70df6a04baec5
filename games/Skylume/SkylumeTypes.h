#pragma once
// The game's type lists, one per family folder (<family>/<Family>Types.cpp),
// called in the game's order from SkylumeTypes.cpp. Where an order across
// families is fixed (the types of one stage that read each other's work),
// the lists are split and interleaved there.

namespace VRN {
class TypeList;
}

namespace VarnelGames {

// Every type of the game, after the engine's.
void skylumeTypes(VRN::TypeList& list);

// frame/FrameTypes.cpp
void frameTypes(VRN::TypeList& list);

// bird/BirdTypes.cpp, split by update stage: the bird's tick order runs
// across families (the grabber sits between the input and the dash).
void pilotTypes(VRN::TypeList& list);
void birdInputTypes(VRN::TypeList& list);
void birdDashTypes(VRN::TypeList& list);
void birdStateTypes(VRN::TypeList& list);
void birdAfterPhysicsTypes(VRN::TypeList& list);

// wind/WindTypes.cpp: stage 2, before the bird.
void windTypes(VRN::TypeList& list);

// fire/FireTypes.cpp
void fireTypes(VRN::TypeList& list);

// environment/EnvironmentTypes.cpp: stage 4, after the bird's state machine.
void environmentTypes(VRN::TypeList& list);

// creatures/CreaturesTypes.cpp; the ram's rock after the grabbed objects.
void creatureTypes(VRN::TypeList& list);
void ramObstacleTypes(VRN::TypeList& list);

// life/LifeTypes.cpp
void lifeTypes(VRN::TypeList& list);

// grab/GrabTypes.cpp: the grabber sits in the bird's stage 2, between the
// input and the dash; the grabbed objects, shards and pedestal after it.
void grabberTypes(VRN::TypeList& list);
void grabTypes(VRN::TypeList& list);

// hud/HudTypes.cpp
void hudTypes(VRN::TypeList& list);

} // namespace VarnelGames
