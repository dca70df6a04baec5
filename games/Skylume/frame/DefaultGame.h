#pragma once

#include "VarnelGame.h"

namespace VarnelGames {

// The game object handed to the engine by the program's entry.
class DefaultGame : public VRN::VarnelGame {
public:
    // "Skylume": the window's title and the project's data folder.
    const char* name() const override { return "Skylume"; }
    // The game's type lists (SkylumeTypes.cpp).
    void registerTypes(VRN::TypeList& list) override;
    // The session manager joins the engine's table (EngineManagers.h).
    void addManagers() override;
    // The game's symbols, the project, the level registry and the start level.
    void init() override;
};

} // namespace VarnelGames
