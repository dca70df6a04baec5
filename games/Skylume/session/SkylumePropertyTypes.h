#pragma once
// The tags of the game's own enumerations, handed out by the engine
// (VRN::Enum::add) when the type that reads one registers its labels, from
// the game's type list before that type's rows; none until then.
#include "core/properties/PropertyType.h"

namespace VarnelGames {

// The player input's controller kind.
extern VRN::PropertyType ControllerType;
// What a pickup gives.
extern VRN::PropertyType PickupType;

} // namespace VarnelGames
