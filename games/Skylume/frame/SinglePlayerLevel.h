#pragma once
// A level of the campaign, played by one bird.
#include "frame/SkylumeLevel.h"

#include <vector>

namespace VarnelGames {

class SinglePlayerLevel : public SkylumeLevel {
public:
    explicit SinglePlayerLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
