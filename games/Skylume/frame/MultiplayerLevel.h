#pragma once
// The base of the multiplayer levels; it sets no mode of its own.
#include "frame/SkylumeLevel.h"

#include <vector>

namespace VarnelGames {

class MultiplayerLevel : public SkylumeLevel {
public:
    explicit MultiplayerLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
