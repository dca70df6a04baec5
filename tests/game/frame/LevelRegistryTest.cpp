// The game's start-up as the engine runs it: the game symbols, the level
// registry (index, full name, class, mode, environments), the mode lists
// that next and random picks walk, and entering registered levels of the
// sample data by the engine's frame.
#include "support/LevelHarness.h"

#include "frame/GameSymbols.h"
#include "frame/MainMenuLevel.h"
#include "frame/MatchLevel.h"
#include "frame/SessionManager.h"
#include "frame/SinglePlayerLevel.h"
#include "frame/TutorialLevel.h"
#include "frame/modes/DominationRules.h"
#include "frame/modes/KingRules.h"
#include "frame/modes/RuridurRules.h"
#include "frame/modes/TagRules.h"

#include "core/gameManagement/LevelState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;
using Names = std::vector<std::string>;

GameStateManager* states() { return Singleton<GameStateManager>::instance(); }

Names strings(const std::vector<const char*>& symbols)
{
    return Names(symbols.begin(), symbols.end());
}

const Names menuList{"menu", "hud", "environment", "env.tutorial", "singlescreen"};
const Names tutorialList{"buttons", "game",      "singleplayer", "environment",
                         "env.tutorial", "hud", "creatures",    "singlescreen"};
const Names karstCampaignList{"buttons", "game", "singleplayer", "environment",
                              "creatures", "env.karst", "hud", "singlescreen"};
const Names karstMultiplayerList{"game", "multiplayer", "multiRespawn", "environment",
                                 "creatures", "env.karst", "hud", "singlescreen"};
const Names frostMultiplayerList{"game", "multiplayer", "multiRespawn", "environment",
                                 "creatures", "env.frost", "hud", "singlescreen"};
const Names forestPetrifyList{"game", "multiplayer", "ruridur", "environment",
                              "creatures", "env.forst", "hud", "splitscreen"};

struct RegistryRow {
    uint32_t index;
    const char* fullName;
    const char* mode;
    bool (*isOfClass)(LevelState*);
    const Names* environments;
};

template <class T>
bool isA(LevelState* level)
{
    return dynamic_cast<T*>(level) != nullptr;
}

// A campaign level that is not the tutorial.
bool isPlainCampaign(LevelState* level)
{
    return isA<SinglePlayerLevel>(level) && !isA<TutorialLevel>(level);
}
// A match level holding the rules of that mode.
template <class Rules>
bool isMatchOf(LevelState* level)
{
    auto* match = dynamic_cast<MatchLevel*>(level);
    return match && match->rulesAs<Rules>();
}

class LevelRegistry : public ::testing::Test {
protected:
    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(LevelRegistry, IndicesGiveTheFullNameClassModeAndEnvironments)
{
    const RegistryRow rows[] = {
        {0, "Menu.gameIntro", "Menu", &isA<MainMenuLevel>, &menuList},
        {1, "Campaign.sp_tut_pedestal", "Campaign", &isA<TutorialLevel>, &tutorialList},
        {14, "Campaign.sp_tut_age", "Campaign", &isPlainCampaign, &tutorialList},
        {21, "Ruridur.mp_4stone", "Ruridur", &isMatchOf<RuridurRules>, &forestPetrifyList},
        {24, "Campaign.test_particles", "Campaign", &isPlainCampaign, nullptr},
        {28, "Menu.mainMenu", "Menu", &isA<MainMenuLevel>, &menuList},
        {29, "Tag.mp_doublepit", "Tag", &isMatchOf<TagRules>, &karstMultiplayerList},
        {30, "Domination.mp_summit", "Domination", &isMatchOf<DominationRules>, &frostMultiplayerList},
        {31, "King.mp_summit", "King", &isMatchOf<KingRules>, &frostMultiplayerList},
        {32, "Tag.mp_summit", "Tag", &isMatchOf<TagRules>, &frostMultiplayerList},
        {42, "Campaign.sp_karst_flowStone", "Campaign", &isPlainCampaign, &karstCampaignList},
        {43, "Test.playground", "Test", nullptr, nullptr},
        {44, "Showcase.animation", "Showcase", nullptr, nullptr},
        {51, "Showcase.paths", "Showcase", nullptr, nullptr},
    };
    EXPECT_EQ(states()->levelCount(), 52u);
    for (const RegistryRow& row : rows) {
        SCOPED_TRACE(row.index);
        ASSERT_STREQ(states()->levelName(row.index), row.fullName);
        auto* level = dynamic_cast<LevelState*>(states()->getState(row.fullName));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->levelIndex, row.index);
        EXPECT_STREQ(level->group, row.mode);
        if (row.isOfClass) {
            EXPECT_TRUE(row.isOfClass(level));
        } else {
            EXPECT_FALSE(isA<SkylumeLevel>(level) || isA<MainMenuLevel>(level)) << "a plain sample level";
        }
        if (row.environments) {
            EXPECT_EQ(strings(level->environments), *row.environments);
        }
    }
}

TEST_F(LevelRegistry, ModeListsFollowTheRegistrationOrder)
{
    struct ModeList {
        const char* mode;
        Names levels;
    };
    Names campaign;
    for (uint32_t i : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u,
                       23u, 24u, 25u, 26u, 27u, 38u, 39u, 40u, 41u, 42u})
        campaign.push_back(std::strchr(states()->levelName(i), '.') + 1);
    ASSERT_EQ(campaign.front(), "sp_tut_pedestal");
    ASSERT_EQ(campaign.back(), "sp_karst_flowStone");

    const ModeList lists[] = {
        {"Menu", {"gameIntro", "mainMenu"}},
        {"Tag", {"mp_doublepit", "mp_summit", "mp_tree", "mp_valley"}},
        {"Domination", {"mp_summit", "mp_tree", "mp_valley"}},
        {"King", {"mp_summit", "mp_valley"}},
        {"Ruridur", {"mp_4stone", "mp_eight"}},
        {"Campaign", campaign},
    };
    for (const ModeList& list : lists) {
        SCOPED_TRACE(list.mode);
        ASSERT_NE(states()->levelsOfGroup(list.mode), nullptr);
        EXPECT_EQ(strings(*states()->levelsOfGroup(list.mode)), list.levels);
    }
    EXPECT_EQ(states()->levelsOfGroup("Intro"), nullptr) << "the intro class is never registered";
    EXPECT_EQ(states()->levelsOfGroup("level"), nullptr);
}

TEST_F(LevelRegistry, TheGameSymbolsHoldTheirOwnNamesAsFixedSymbols)
{
    const char** const* slots = VarnelGames::Symbols::gameSymbolSlots();
    std::vector<std::string> names;
    for (unsigned i = 0; i < VarnelGames::Symbols::gameSymbolCount; ++i) {
        const char* symbol = *slots[i];
        ASSERT_NE(symbol, nullptr) << i;
        EXPECT_EQ(FindFixedSymbol(symbol), symbol) << symbol;
        names.push_back(symbol);
    }
    EXPECT_EQ(names.front(), "accomplished");
    EXPECT_EQ(names[21], "Grabber");
    EXPECT_EQ(names.back(), "waterDamage");
    EXPECT_EQ(VarnelGames::Symbols::idleAir, FixedSymbolize("idleAir"));
    // The creatures' state names, compared by identity with the names of
    // their states.
    namespace S = VarnelGames::Symbols;
    const struct {
        const char* symbol;
        const char* name;
    } states[] = {{S::routine, "routine"}, {S::alarm, "alarm"},     {S::accomplished, "accomplished"},
                  {S::flee, "flee"},       {S::tease, "tease"},     {S::dash, "dash"},
                  {S::run, "run"},         {S::walk, "walk"},       {S::standup, "standup"},
                  {S::lie, "lie"},         {S::liedown, "liedown"}, {S::jump, "jump"},
                  {S::fall, "fall"},       {S::buildupJump, "buildupJump"}, {S::eating, "eating"},
                  {S::inAir, "inAir"}};
    for (const auto& state : states)
        EXPECT_EQ(state.symbol, FixedSymbolize(state.name)) << state.name;
}

// The log names each level entered; a campaign level clears the session on
// entry.
TEST_F(LevelRegistry, EnteringALevelNamesItInTheLogAndClearsTheSession)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    session->stats[2].deaths = 4;
    LogCapture log;
    ASSERT_TRUE(run.loadLevel(30u));
    EXPECT_STREQ(states()->currentStateName(), "Domination.mp_summit");
    EXPECT_TRUE(log.contains("entering level \"Domination.mp_summit\" (index 30)")) << log.text();
    EXPECT_EQ(session->stats[2].deaths, 0u);
    EXPECT_EQ(session->stats[2].playerId, SessionManager::none);
}

// Ctrl+N from the last Tag level wraps round to the first; Ctrl+B steps to
// the level registered before (by index, not by mode).
TEST_F(LevelRegistry, TheNextLevelOfTheModeWrapsAndThePreviousKeyGoesByIndex)
{
    ASSERT_TRUE(run.loadLevel("Tag.mp_valley"));
    run.keyDown(Key::N, true);
    run.keyUp(Key::N, true);
    run.frame();
    EXPECT_STREQ(states()->currentStateName(), "Tag.mp_doublepit");
    run.keyDown(Key::B, true);
    run.keyUp(Key::B, true);
    run.frame();
    EXPECT_STREQ(states()->currentStateName(), "Menu.mainMenu");
}

TEST_F(LevelRegistry, ARandomTagLevelWithoutRepeatNeverIsTheCurrentOne)
{
    for (const char* current : {"Tag.mp_summit", "Tag.mp_doublepit"}) {
        SCOPED_TRACE(current);
        ASSERT_TRUE(run.loadLevel(current));
        std::srand(7);
        std::vector<std::string> drawn;
        for (int i = 0; i < 40; ++i) {
            states()->loadRandomLevel("Tag", false);
            ASSERT_NE(states()->pendingLevel(), nullptr);
            drawn.push_back(states()->pendingLevel()->name);
            EXPECT_NE(drawn.back(), current);
            EXPECT_EQ(drawn.back().rfind("Tag.", 0), 0u);
        }
        EXPECT_STREQ(states()->currentStateName(), current) << "carried out by the next frame only";
        run.frame();
        EXPECT_EQ(states()->currentStateName(), drawn.back());
    }
}

} // namespace
