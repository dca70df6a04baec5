#pragma once

#include "VarnelGame.h"

namespace VarnelGames {

// The game object handed to the engine by the program's entry.
class DefaultGame : public VRN::VarnelGame {
public:
    void init() override;
};

} // namespace VarnelGames
