#pragma once
// The tags of the game's own enumerations; each is registered with its
// labels by the type that reads it, from the game's type list.
#include "core/properties/PropertyType.h"

namespace VarnelGames {

// The player input's controller kind.
inline constexpr VRN::PropertyType ControllerType = VRN::enumPropertyType(47);
// What a pickup gives.
inline constexpr VRN::PropertyType PickupType = VRN::enumPropertyType(58);

} // namespace VarnelGames
