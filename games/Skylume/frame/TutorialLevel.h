#pragma once
// The campaign's tutorial level.
#include "frame/SinglePlayerLevel.h"

#include <vector>

namespace VarnelGames {

class TutorialLevel : public SinglePlayerLevel {
public:
    explicit TutorialLevel(const std::vector<const char*>& environments);
};

} // namespace VarnelGames
