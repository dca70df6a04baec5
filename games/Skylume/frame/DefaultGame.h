#pragma once

#include "VarnelGame.h"

namespace VarnelGames {

// The game object handed to the engine by the program's entry.
class DefaultGame : public VRN::VarnelGame {
public:
    // The game's type lists (SkylumeTypes.cpp).
    void registerTypes(VRN::TypeList& list) override;
    // The game's managers join the engine's table (EngineManagers.h).
    void addManagers() override;
    void init() override;
};

} // namespace VarnelGames
