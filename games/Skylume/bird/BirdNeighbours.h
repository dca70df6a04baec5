#pragma once
// What the bird's components ask of component types in the families above
// the bird (life, grab, wind, environment, creatures), which the bird may
// not include: each of those types installs its entry when it registers
// (its staticInitialise). Until then the bird finds none of them.
#include "session/TypeAbove.h"

#include <glm/vec2.hpp>

#include <string>

namespace VarnelGames::BirdNeighbours {

// life/Stunnable: what a dash knocks aside.
struct StunnableCalls {
    void (*stunByEnvironment)(VRN::Component& stunnable, const glm::vec2* direction) = nullptr;
};
inline TypeAbove<StunnableCalls> stunnable;

// wind/CarriedByWind: the wind's force on the bird.
struct CarriedByWindCalls {
    glm::vec2 (*appliedForce)(const VRN::Component& carried) = nullptr;
};
inline TypeAbove<CarriedByWindCalls> carriedByWind;

// environment/Buoyancy: whether the bird is in a waterfall.
struct BuoyancyCalls {
    bool (*isInWaterfall)(const VRN::Component& buoyancy) = nullptr;
};
inline TypeAbove<BuoyancyCalls> buoyancy;

// grab/Grabable: who holds the bird.
struct GrabableCalls {
    VRN::Node* (*holder)(const VRN::Component& grabable) = nullptr;
};
inline TypeAbove<GrabableCalls> grabable;

// creatures/MammalMovement: a ground creature, whose grip a flap barely
// jolts; only the type is asked for.
struct NoCalls {};
inline TypeAbove<NoCalls> mammalMovement;

// grab/Beacon: the level's beacon and who holds it.
struct BeaconCalls {
    const VRN::Component* (*current)() = nullptr;
    VRN::Node* (*holder)(const VRN::Component& beacon) = nullptr;
};
inline TypeAbove<BeaconCalls> beacon;

// life/Respawn: a pending respawn called off.
struct RespawnCalls {
    void (*cancelRespawn)(VRN::Component& respawn) = nullptr;
};
inline TypeAbove<RespawnCalls> respawn;

// life/IndicatePosition: the off-screen countdown at the indicator.
struct IndicatePositionCalls {
    void (*setCountdownText)(VRN::Component& indicator, const std::string& text) = nullptr;
};
inline TypeAbove<IndicatePositionCalls> indicatePosition;

// life/SpawnPoint: the node of the spawn point in use (null without one)
// and how far above it a bird appears.
struct SpawnPointCalls {
    VRN::Node* (*actual)() = nullptr;
    float birdHeight = 0.0f;
};
inline TypeAbove<SpawnPointCalls> spawnPoint;

} // namespace VarnelGames::BirdNeighbours
