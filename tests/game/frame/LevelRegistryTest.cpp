// The game's start-up as the engine runs it: what the level registry must
// guarantee whatever rows it holds (every row's files are there, its names
// lead to it, its group, class and index agree with the mode lists that next
// and random picks walk), the game symbols, and entering registered levels
// of the sample data by the engine's frame.
#include "support/LevelHarness.h"

#include "session/GameSymbols.h"
#include "frame/MainMenuLevel.h"
#include "frame/MatchLevel.h"
#include "session/SessionManager.h"
#include "frame/SinglePlayerLevel.h"
#include "frame/modes/DominationRules.h"
#include "frame/modes/KingRules.h"
#include "frame/modes/RuridurRules.h"
#include "frame/modes/TagRules.h"

#include "core/SceneManager.h"
#include "core/gameManagement/LevelState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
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

template <class T>
bool isA(LevelState* level)
{
    return dynamic_cast<T*>(level) != nullptr;
}

// A match level holding the rules of that mode.
template <class Rules>
bool isMatchOf(LevelState* level)
{
    auto* match = dynamic_cast<MatchLevel*>(level);
    return match && match->rulesAs<Rules>();
}

// The class the level of a group must be made of: its rules are the mode's.
bool madeForItsGroup(const std::string& group, LevelState* level)
{
    if (group == "Tag")
        return isMatchOf<TagRules>(level);
    if (group == "Domination")
        return isMatchOf<DominationRules>(level);
    if (group == "King")
        return isMatchOf<KingRules>(level);
    if (group == "Ruridur")
        return isMatchOf<RuridurRules>(level);
    if (group == "Campaign")
        return isA<SinglePlayerLevel>(level);
    if (group == "Menu")
        return isA<MainMenuLevel>(level);
    // The engine's sample levels: a bare level, none of the game's.
    return !isA<SkylumeLevel>(level) && !isA<MainMenuLevel>(level);
}

class LevelRegistry : public ::testing::Test {
protected:
    LevelHarness run{LevelHarness::Backend::Recording};
};

// Every row can be loaded: the files the loader requires for it are in the
// data (its environments' files are optional, skipped when missing).
TEST_F(LevelRegistry, EveryRowsRequiredFilesAreInTheData)
{
    ASSERT_GT(states()->levelCount(), 0u);
    SceneManager* scenes = Singleton<SceneManager>::instance();
    using Kind = SceneManager::FileKind;
    for (uint32_t index = 0; index < states()->levelCount(); ++index) {
        const std::string fullName = states()->levelName(index);
        SCOPED_TRACE(fullName);
        auto* level = dynamic_cast<LevelState*>(states()->getState(fullName.c_str()));
        ASSERT_NE(level, nullptr);
        // The short name, as entering the level sets it.
        const char* entered = level->levelName;
        level->levelName = FixedSymbolize(fullName.substr(fullName.find('.') + 1).c_str());
        for (Kind kind : {Kind::resources, Kind::templates, Kind::configuration, Kind::objects})
            for (const SceneManager::LevelFile& file : scenes->levelFiles(level, kind)) {
                if (file.required) {
                    EXPECT_TRUE(std::filesystem::exists(file.path)) << file.path;
                }
            }
        level->levelName = entered;
    }
}

// The index, the full name and the group with the level's own name all lead
// to the same row, whose names and index agree.
TEST_F(LevelRegistry, EveryRowsNamesResolveToItsIndex)
{
    std::set<std::string> seen;
    for (uint32_t index = 0; index < states()->levelCount(); ++index) {
        const std::string fullName = states()->levelName(index);
        SCOPED_TRACE(fullName);
        EXPECT_TRUE(seen.insert(fullName).second) << "registered once";
        const std::size_t dot = fullName.find('.');
        ASSERT_NE(dot, std::string::npos) << "\"<mode>.<name>\"";
        const std::string group = fullName.substr(0, dot);
        const std::string name = fullName.substr(dot + 1);
        auto* level = dynamic_cast<LevelState*>(states()->getState(fullName.c_str()));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->levelIndex, index);
        EXPECT_STREQ(level->group, group.c_str());
        EXPECT_TRUE(madeForItsGroup(group, level)) << "a level of " << group << " is made of its mode's class";

        ASSERT_TRUE(states()->loadLevel(index));
        EXPECT_EQ(states()->pendingLevel(), level) << "by index";
        ASSERT_TRUE(states()->loadLevel(fullName.c_str()));
        EXPECT_EQ(states()->pendingLevel(), level) << "by full name";
        ASSERT_TRUE(states()->loadLevel(group.c_str(), name.c_str()));
        EXPECT_EQ(states()->pendingLevel(), level) << "by mode and name";
    }
    EXPECT_FALSE(states()->loadLevel(states()->levelCount())) << "no row past the end";
    EXPECT_FALSE(states()->loadLevel("Tag.noSuchArena"));
}

// Each mode's list holds exactly the rows of that group, in index order;
// together the lists hold every row.
TEST_F(LevelRegistry, EachModesListHoldsItsRowsInIndexOrder)
{
    std::vector<std::string> groups;
    std::size_t listed = 0;
    for (uint32_t index = 0; index < states()->levelCount(); ++index) {
        const std::string fullName = states()->levelName(index);
        const std::string group = fullName.substr(0, fullName.find('.'));
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    for (const std::string& group : groups) {
        SCOPED_TRACE(group);
        Names rows;
        for (uint32_t index = 0; index < states()->levelCount(); ++index) {
            const std::string fullName = states()->levelName(index);
            if (fullName.compare(0, group.size() + 1, group + ".") == 0)
                rows.push_back(fullName.substr(group.size() + 1));
        }
        const std::vector<const char*>* list = states()->levelsOfGroup(group.c_str());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(strings(*list), rows);
        listed += list->size();
    }
    EXPECT_EQ(listed, states()->levelCount());
    // The modes a player picks from the menus each have their arenas.
    for (const char* mode : {"Campaign", "Tag", "Domination", "King", "Ruridur", "Menu"}) {
        ASSERT_NE(states()->levelsOfGroup(mode), nullptr) << mode;
        EXPECT_FALSE(states()->levelsOfGroup(mode)->empty()) << mode;
    }
    EXPECT_EQ(states()->levelsOfGroup("Intro"), nullptr) << "the intro class is never registered";
    EXPECT_EQ(states()->levelsOfGroup("level"), nullptr);
}

TEST_F(LevelRegistry, TheGameSymbolsHoldTheirOwnNamesAsFixedSymbols)
{
    const char** const* slots = VarnelGames::Symbols::gameSymbolSlots();
    std::set<std::string> names;
    for (unsigned i = 0; i < VarnelGames::Symbols::gameSymbolCount; ++i) {
        const char* symbol = *slots[i];
        ASSERT_NE(symbol, nullptr) << i;
        EXPECT_EQ(FindFixedSymbol(symbol), symbol) << symbol;
        EXPECT_TRUE(names.insert(symbol).second) << symbol << " once";
    }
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
    ASSERT_TRUE(run.loadLevel("Domination.mp_summit"));
    EXPECT_STREQ(states()->currentStateName(), "Domination.mp_summit");
    const auto* level = dynamic_cast<LevelState*>(states()->getState("Domination.mp_summit"));
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(log.contains("entering level \"Domination.mp_summit\" (index " + std::to_string(level->levelIndex) + ")"))
        << log.text();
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
