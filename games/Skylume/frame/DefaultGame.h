#pragma once

#include "VarnelGame.h"

#include <span>
#include <vector>

namespace VarnelGames {

// The environment lists of the levels.
enum class EnvironmentList {
    Menu,
    Tutorial,
    ForestCampaign,
    KarstCampaign,
    ForestMultiplayer,
    KarstMultiplayer,
    FrostMultiplayer,
    ForestPetrify,
    Test,
    Showcase,
};

// The class a registered level is made of; Plain is a bare level state of
// the row's mode (the sample levels of the engine's features).
enum class LevelClass { MainMenu, Tutorial, SinglePlayer, MultiRespawn, Domination, KingOfTheBeacon, Ruridur, Plain };

struct RegisteredLevel {
    const char* mode;
    const char* name;
    LevelClass levelClass;
    EnvironmentList environments;
};

// The game object handed to the engine by the program's entry.
class DefaultGame : public VRN::VarnelGame {
public:
    // The game's type lists (SkylumeTypes.cpp).
    void registerTypes(VRN::TypeList& list) override;
    // The session manager joins the engine's table (EngineManagers.h).
    void addManagers() override;
    // The game's symbols, the project, the level registry and the start level.
    void init() override;

    // The registry in index order.
    static std::span<const RegisteredLevel> levels();
    static const std::vector<const char*>& environments(EnvironmentList list);
};

} // namespace VarnelGames
