#include "SkylumeTypes.h"

#include "core/TypeList.h"

namespace VarnelGames {

// The game frame: start-up, the level registry, levels and modes. It has
// no component types yet.
void frameTypes(VRN::TypeList&) {}

} // namespace VarnelGames
