#pragma once
// The events of the environment, and those of the families above that the
// environment hears (it may not include them), stated once. Who raises each
// and who hears it is said beside it. The texts are the data's and the
// tests' too, so they do not change.
namespace VarnelGames::EnvironmentEvents {

// A waterfall's answers on what enters and leaves it (Water), heard by the
// buoyancy.
inline constexpr char waterfallEntered[] = "onWaterfallEntered";
inline constexpr char waterfallLeft[] = "onWaterfallLeft";

// A lightning's cycle on its node (Lightning): loading, firing, done.
inline constexpr char loadLightning[] = "loadLightning";
inline constexpr char fireLightning[] = "fireLightning";
inline constexpr char finishedLightning[] = "finishedLightning";

// The daytime's fade has reached its hour (Daytime).
inline constexpr char finishedFadeTo[] = "finishedFadeTo";

// A burnable put out (fire/Burnable, on its node), heard by what burns
// away, the burn effect, a torch, a creature's housing.
inline constexpr char extinction[] = "onExtinction";

// A creature's brain entering routine (creatures/CreatureBrain), heard by a
// fish's buoyancy and by the creatures' behaviours; its other states'
// events are in creatures/CreatureEvents.h.
inline constexpr char enterRoutine[] = "enterRoutine";

} // namespace VarnelGames::EnvironmentEvents
