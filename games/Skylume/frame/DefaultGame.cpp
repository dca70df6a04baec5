#include "frame/DefaultGame.h"

#include "SkylumeTypes.h"
#include "session/GameSymbols.h"
#include "frame/MainMenuLevel.h"
#include "frame/MatchLevel.h"
#include "session/SessionManager.h"
#include "frame/SinglePlayerLevel.h"
#include "frame/TutorialLevel.h"
#include "frame/modes/DominationRules.h"
#include "frame/modes/KingRules.h"
#include "frame/modes/RuridurRules.h"
#include "frame/modes/TagRules.h"

#include "EngineManagers.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "input/InputManager.h"
#include "platform/system/System.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace VarnelGames {

namespace {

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
// the row's mode (the sample levels of the engine's features), Match a
// MatchLevel holding the row's rules.
enum class LevelClass { MainMenu, Tutorial, SinglePlayer, Match, Plain };

using MakeRules = std::unique_ptr<ModeRules> (*)();

template <class Rules> std::unique_ptr<ModeRules> makeRules()
{
    return std::make_unique<Rules>();
}

struct RegisteredLevel {
    const char* mode;
    const char* name;
    LevelClass levelClass;
    EnvironmentList environments;
    // The mode's rules of a Match row (their name is the row's mode).
    MakeRules rules = nullptr;
};

using Environments = std::vector<const char*>;

// Which environments ("environments/<name>.*.xml" of the project) a level
// reads after the global and project files and before its own, in order.
// Missing files are skipped.
const Environments& environmentList(EnvironmentList list)
{
    static const Environments lists[] = {
        // menu
        {"menu", "hud", "environment", "env.tutorial", "singlescreen"},
        // tutorial
        {"buttons", "game", "singleplayer", "environment", "env.tutorial", "hud", "creatures", "singlescreen"},
        // forest campaign
        {"buttons", "game", "singleplayer", "environment", "creatures", "env.forst", "hud", "singlescreen"},
        // karst campaign
        {"buttons", "game", "singleplayer", "environment", "creatures", "env.karst", "hud", "singlescreen"},
        // forest multiplayer
        {"game", "multiplayer", "multiRespawn", "environment", "creatures", "env.forst", "hud", "singlescreen"},
        // karst multiplayer
        {"game", "multiplayer", "multiRespawn", "environment", "creatures", "env.karst", "hud", "singlescreen"},
        // frost multiplayer
        {"game", "multiplayer", "multiRespawn", "environment", "creatures", "env.frost", "hud", "singlescreen"},
        // forest petrify
        {"game", "multiplayer", "ruridur", "environment", "creatures", "env.forst", "hud", "splitscreen"},
        // the sample levels of the engine's features
        {"test"},
        {"showcase"},
    };
    return lists[static_cast<int>(list)];
}

using E = EnvironmentList;
using C = LevelClass;

// Registration order is index order: level=N on the command line, and each
// mode's list for next and random picks.
constexpr RegisteredLevel registry[] = {
    {"Menu", "gameIntro", C::MainMenu, E::Menu},
    {"Campaign", "sp_tut_pedestal", C::Tutorial, E::Tutorial},
    {"Campaign", "sp_forst_pedestalDark", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "sp_forst_pedestal", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "ThanksForPlaying", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "sp_lakeside", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "sp_carpDive", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "hoeschn", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "sp_karst_hole", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_karst_waterfalls", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_karst_subpeak", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_karst_gaiss", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_karst_gorge", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_karst_ascend", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_tut_age", C::SinglePlayer, E::Tutorial},
    {"Campaign", "sp_tut_flight", C::SinglePlayer, E::Tutorial},
    {"Campaign", "sp_tut_nature", C::SinglePlayer, E::Tutorial},
    {"Campaign", "sp_forst_wind", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "sp_forst_daw", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "sp_forst_storm", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "sp_forst_fog", C::SinglePlayer, E::ForestCampaign},
    {"Ruridur", "mp_4stone", C::Match, E::ForestPetrify, &makeRules<RuridurRules>},
    {"Ruridur", "mp_eight", C::Match, E::ForestPetrify, &makeRules<RuridurRules>},
    // The test levels.
    {"Campaign", "test_flight", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "test_particles", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "test_pedestal", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "dropGorge", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "test_life", C::SinglePlayer, E::ForestCampaign},
    {"Menu", "mainMenu", C::MainMenu, E::Menu},
    {"Tag", "mp_doublepit", C::Match, E::KarstMultiplayer, &makeRules<TagRules>},
    {"Domination", "mp_summit", C::Match, E::FrostMultiplayer, &makeRules<DominationRules>},
    {"King", "mp_summit", C::Match, E::FrostMultiplayer, &makeRules<KingRules>},
    {"Tag", "mp_summit", C::Match, E::FrostMultiplayer, &makeRules<TagRules>},
    {"Domination", "mp_tree", C::Match, E::ForestMultiplayer, &makeRules<DominationRules>},
    {"Tag", "mp_tree", C::Match, E::ForestMultiplayer, &makeRules<TagRules>},
    {"Domination", "mp_valley", C::Match, E::KarstMultiplayer, &makeRules<DominationRules>},
    {"King", "mp_valley", C::Match, E::KarstMultiplayer, &makeRules<KingRules>},
    {"Tag", "mp_valley", C::Match, E::KarstMultiplayer, &makeRules<TagRules>},
    {"Campaign", "pathFinding", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "demo", C::SinglePlayer, E::ForestCampaign},
    {"Campaign", "copyPasteKarst", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_karst_pedestal", C::SinglePlayer, E::KarstCampaign},
    {"Campaign", "sp_karst_flowStone", C::SinglePlayer, E::KarstCampaign},
    // The sample levels of the engine's features, behind the game's.
    {"Test", "playground", C::Plain, E::Test},
    {"Showcase", "animation", C::Plain, E::Showcase},
    {"Showcase", "renderers", C::Plain, E::Showcase},
    {"Showcase", "logic", C::Plain, E::Showcase},
    {"Showcase", "movement", C::Plain, E::Showcase},
    {"Showcase", "colorAndLight", C::Plain, E::Showcase},
    {"Showcase", "hud", C::Plain, E::Showcase},
    {"Showcase", "menu", C::Plain, E::Showcase},
    {"Showcase", "paths", C::Plain, E::Showcase},
};

// The level object of the row; each class, or the rules, sets its own mode.
VRN::LevelState* makeLevel(const RegisteredLevel& row)
{
    const Environments& environments = environmentList(row.environments);
    switch (row.levelClass) {
    case C::MainMenu: return new MainMenuLevel(environments);
    case C::Tutorial: return new TutorialLevel(environments);
    case C::SinglePlayer: return new SinglePlayerLevel(environments);
    case C::Match: return new MatchLevel(environments, row.rules());
    case C::Plain: break;
    }
    auto* level = new VRN::LevelState(environments);
    level->group = VRN::FixedSymbolize(row.mode);
    return level;
}

// The modes of the registered match levels, one per level group: the rules
// of its first arena, in index order.
std::vector<const MatchMode*> registeredModes(VRN::GameStateManager& states)
{
    std::vector<const MatchMode*> modes;
    for (uint32_t index = 0; index < states.levelCount(); ++index) {
        const auto* level = dynamic_cast<const MatchLevel*>(states.getState(states.levelName(index)));
        if (!level)
            continue;
        const char* mode = level->rules().name();
        if (std::none_of(modes.begin(), modes.end(),
                         [mode](const MatchMode* known) { return std::strcmp(known->name(), mode) == 0; }))
            modes.push_back(&level->rules());
    }
    return modes;
}

} // namespace

void DefaultGame::registerTypes(VRN::TypeList& list)
{
    skylumeTypes(list);
}

void DefaultGame::addManagers()
{
    VRN::addManager({"SessionManager", [](VRN::Varnel&) { VRN::Singleton<SessionManager>::instance()->init(); },
                     nullptr, [] { VRN::Singleton<SessionManager>::instance()->init(); }});
}

void DefaultGame::init()
{
    Symbols::createGameSymbolDatabase();
    VRN::System::setProjectName(name());

    VRN::GameStateManager* states = VRN::Singleton<VRN::GameStateManager>::instance();
    for (const RegisteredLevel& row : registry)
        states->registerLevel(row.name, makeLevel(row));
    states->setStartLevel("Menu", "gameIntro");
    VRN::Singleton<SessionManager>::instance()->matchModes = registeredModes(*states);

    // Player slots 0 and 1 take the first two gamepad input numbers: widgets
    // read the pad of their player's slot, and a pad sends its buttons only
    // once its input number is taken.
    VRN::Singleton<VRN::InputManager>::instance()->registerGamepads(2);
}

} // namespace VarnelGames
