#include "frame/RaceLevel.h"

namespace VarnelGames {

RaceLevel::RaceLevel(const std::vector<const char*>& environments)
    : MultiRespawnLevel(environments)
{
}

} // namespace VarnelGames
