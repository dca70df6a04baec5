#pragma once
// The events of player life, and those of the families above that player
// life hears (it may not include them), stated once. Who raises each and who
// hears it is said beside it. The texts are the data's and the tests' too,
// so they do not change.
namespace VarnelGames::LifeEvents {

// On a character's node: a hit and a heal (DecreaseHealth, Drownable,
// Stunnable, HealingZone), heard by its health, which answers with what
// they did to it, heard by the death director and the campaign level.
inline constexpr char damage[] = "damage";
inline constexpr char heal[] = "heal";
inline constexpr char damaged[] = "damaged";
inline constexpr char healed[] = "healed";

// What stuns a character's stunnable: a hard knock (DecreaseHealth,
// environment/DestroyedByCollision, environment/Lightning,
// creatures/mammal/Ram), a bite (creatures/mammal/Lux), water.
inline constexpr char stunByEnvironment[] = "stunByEnvironment";
inline constexpr char stunByAnimal[] = "stunByAnimal";
inline constexpr char stunByWater[] = "stunByWater";

// The death director's sequences on the character's node. The speed zoom
// it switches off and on around a death is the engine's
// (components/rendering/CameraEvents.h).
inline constexpr char endDamageSequence[] = "endDamageSequence";
inline constexpr char endDeathSequence[] = "endDeathSequence";

// Drowning (Drownable): its sequence's end, its stop (also when the grabber
// lets go) and the overlay it hides.
inline constexpr char drowned[] = "drowned";
inline constexpr char stopDeath[] = "stopDeath";
inline constexpr char hideOverlay[] = "hideOverlay";

// A respawn starts (Respawn, on the bird and globally): every creature's
// brain and behaviour goes back to routine. A bird is back
// ("onCharacterRespawn", heard by the respawn mode). A bird out of energy
// and a match's sudden death (frame/MatchLevel) end its respawns.
inline constexpr char respawnStarted[] = "respawnStarted";
inline constexpr char characterRespawn[] = "onCharacterRespawn";
inline constexpr char energyDeath[] = "onEnergyDeath";
inline constexpr char suddenDeath[] = "onSuddenDeath";

// The petrifier (Ruridur): a bird turned to ice (heard by the petrify mode),
// and the gool it meets.
inline constexpr char ruridur[] = "onRuridur";
inline constexpr char goolEnter[] = "onGoolEnter";
inline constexpr char goolStay[] = "onGoolStay";

// A pickup collected and refreshed (Pickup).
inline constexpr char collect[] = "onCollect";
inline constexpr char refresh[] = "onRefresh";

// A level trigger loads the next level (LevelFlowTriggers), heard by the
// level.
inline constexpr char loadLevel[] = "loadLevel";

// A water body's answers on what enters it (environment/Water), heard by
// the drownable, the buoyancy, the wind's sound and a kingfisher.
inline constexpr char waterEntered[] = "onWaterEntered";
inline constexpr char waterLeft[] = "onWaterLeft";

// The beacon's fire as its node "beacon" announces it (fire/Burnable),
// heard by the player logger.
inline constexpr char beaconIgnition[] = "beacon.onIgnition";
inline constexpr char beaconExtinction[] = "beacon.onExtinction";

// The petrifier's catching trigger, its child "ruridurTrigger" (Ruridur).
inline constexpr char ruridurTriggerEnter[] = "ruridurTrigger.onEnter";

} // namespace VarnelGames::LifeEvents
