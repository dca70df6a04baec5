#pragma once
// The Ruridur mode.
#include "frame/MultiplayerLevel.h"

#include <vector>

namespace VarnelGames {

class RuridurLevel : public MultiplayerLevel {
public:
    explicit RuridurLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
