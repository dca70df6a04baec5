/*
 * Exercises StatisticsManager's scoreboards and achievements. Boards are keyed by interned symbol
 * pointers and keep entries sorted highest-first or lowest-first, with a new entry going ahead of
 * equal ones. Boards can be trimmed, queried for their front entry and removed. Achievements come
 * either from registerAchievement or from XML elements passed to loadConfiguration, and they are
 * addressed by a dense index that shifts down when an earlier one is removed.
 */
#include "stats/StatisticsManager.h"

#include "core/Symbols.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <tinyxml.h>
#include <vector>

using VRN::StatisticsManager;
namespace Scores = VRN::Scores;

namespace {

// Returns just the scores, in the board's stored order.
std::vector<int32_t> scoresOf(const StatisticsManager& manager, const char* board)
{
    std::vector<int32_t> out;
    for (const Scores::UserScore& entry : manager.getScores(board))
        out.push_back(entry.score);
    return out;
}

class Scoreboards : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both names are interned, and boards are found by these exact pointers. Each board gets
        // 80, 50 and 20 from "old", so high holds 80, 50, 20 and low holds 20, 50, 80.
        high = VRN::FixedSymbolize("statsTestHigh");
        low = VRN::FixedSymbolize("statsTestLow");
        manager.addScoreboard(high, Scores::HighestFirst);
        manager.addScoreboard(low, Scores::LowestFirst);
        for (int32_t score : {80, 50, 20}) {
            manager.addScore("old", score, high);
            manager.addScore("old", score, low);
        }
    }

    StatisticsManager manager;
    const char* high = nullptr;
    const char* low = nullptr;
};

TEST_F(Scoreboards, NewScoresGoBeforeEqualOnes)
{
    EXPECT_EQ(scoresOf(manager, high), (std::vector<int32_t>{80, 50, 20}));
    EXPECT_EQ(scoresOf(manager, low), (std::vector<int32_t>{20, 50, 80}));

    // An equal score lands ahead of the existing one: high becomes 80, new 50, old 50, 20, and low
    // becomes 20, new 50, old 50, 80.
    manager.addScore("new", 50, high);
    manager.addScore("new", 50, low);
    const std::vector<Scores::UserScore> highScores = manager.getScores(high);
    const std::vector<Scores::UserScore> lowScores = manager.getScores(low);
    ASSERT_EQ(highScores.size(), 4u);
    ASSERT_EQ(lowScores.size(), 4u);
    EXPECT_EQ(highScores[1].name, "new");
    EXPECT_EQ(highScores[2].name, "old");
    EXPECT_EQ(lowScores[1].name, "new");
    EXPECT_EQ(lowScores[2].name, "old");

    // Beyond either end.
    manager.addScore("top", 99, high);
    manager.addScore("bottom", 1, high);
    manager.addScore("top", 1, low);
    manager.addScore("bottom", 99, low);
    EXPECT_EQ(scoresOf(manager, high), (std::vector<int32_t>{99, 80, 50, 50, 20, 1}));
    EXPECT_EQ(scoresOf(manager, low), (std::vector<int32_t>{1, 20, 50, 50, 80, 99}));
}

TEST_F(Scoreboards, LimitAndBestScores)
{
    // A limit at or above the count changes nothing. A limit of 2 drops from the far end, so 20
    // goes and 80, 50 stay.
    manager.limitScoreboard(high, 3);
    manager.limitScoreboard(high, 10);
    EXPECT_EQ(scoresOf(manager, high), (std::vector<int32_t>{80, 50, 20}));
    manager.limitScoreboard(high, 2);
    EXPECT_EQ(scoresOf(manager, high), (std::vector<int32_t>{80, 50}));

    manager.addScore("ann", 30, low);
    Scores::UserScore best;
    // The best user score is the board's front entry. On the lowest-first board that is old's 20,
    // not ann's later 30.
    EXPECT_EQ(manager.getBestUserScore(best, low), 20);
    EXPECT_EQ(best.name, "old");
    // Neither the scorer's best nor the buffer form reads the board.
    EXPECT_EQ(manager.getBestScore("ann", low), 0);
    EXPECT_EQ(manager.getBestScore("nobody", low), 0);
    Scores::UserScore buffer[2] = {{"kept", 7}, {"kept", 8}};
    // The buffer form returns 0 entries and leaves both caller slots as they were.
    EXPECT_EQ(manager.getScores(buffer, 2, low), 0u);
    EXPECT_EQ(buffer[0].score, 7);
    EXPECT_EQ(buffer[1].name, "kept");

    // A limit of 0 empties the board. The best-score query then returns -1 and leaves best.score
    // at 7.
    manager.limitScoreboard(low, 0);
    best.score = 7;
    EXPECT_EQ(manager.getBestUserScore(best, low), -1);
    EXPECT_EQ(best.score, 7);
}

TEST_F(Scoreboards, UnknownBoardsAreIgnored)
{
    // Same text, different address: names are compared as symbols.
    static const char otherText[] = "statsTestHigh";
    const char* unknown = VRN::FixedSymbolize("statsTestMissing");
    // An unknown symbol, the same text at another address, and null are all treated as missing
    // boards. addScore does not create a board for them, and limit is a no-op.
    for (const char* board : {unknown, static_cast<const char*>(otherText), static_cast<const char*>(nullptr)}) {
        manager.addScore("x", 1, board);
        manager.limitScoreboard(board, 0);
        EXPECT_TRUE(manager.getScores(board).empty());
        Scores::UserScore best;
        EXPECT_EQ(manager.getBestUserScore(best, board), -1);
        EXPECT_EQ(manager.getScoreboard(board), nullptr);
    }
    EXPECT_EQ(scoresOf(manager, high), (std::vector<int32_t>{80, 50, 20}));

    // Removing one board leaves the other reachable, and clear drops the rest.
    manager.removeScoreboard(high);
    EXPECT_EQ(manager.getScoreboard(high), nullptr);
    ASSERT_NE(manager.getScoreboard(low), nullptr);
    EXPECT_EQ(manager.scoreboardCount(), 1u);
    manager.clear();
    EXPECT_EQ(manager.scoreboardCount(), 0u);
}

TEST(StatisticsManager, AchievementsFromCodeAndConfiguration)
{
    StatisticsManager manager;
    const char* flight = VRN::FixedSymbolize("statsTestFlight");
    // The first achievement registered gets index 0.
    EXPECT_EQ(manager.registerAchievement(flight, "Fly far", 100), 0u);

    TiXmlDocument document;
    document.Parse("<achievements>"
                   "<achievement name=\"statsTestDive\" description=\"Dive deep\" maxValue=\"12\"/>"
                   "<achievement name=\"statsTestGlide\"/>"
                   "<achievement name=\"statsTestLoop\" maxValue=\"many\"/>"
                   "<achievement description=\"no name\"/>"
                   "</achievements>",
        nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error());
    LogCapture log;
    std::vector<bool> loaded;
    for (TiXmlElement* element = document.RootElement()->FirstChildElement(); element;
        element = element->NextSiblingElement())
        loaded.push_back(manager.loadConfiguration(element));
    // A non-integer maxValue still loads the achievement, with maxValue 0 as checked below. Only
    // the nameless element returns false.
    EXPECT_EQ(loaded, (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(log.contains("StatisticsManager: achievement statsTestLoop has a maxValue that is not an integer"));
    EXPECT_TRUE(log.contains("StatisticsManager: achievement element on line 1 has no name; ignored"));
    document.Clear(); // the manager keeps nothing that points into the document

    // FindSymbol returns the interned name. Indexes follow load order: flight 0, dive 1, glide 2,
    // loop 3.
    const uint32_t dive = manager.achievementIndex(VRN::FindSymbol("statsTestDive"));
    ASSERT_EQ(dive, 1u);
    EXPECT_EQ(manager.getAchievement(dive)->maxValue, 12);
    EXPECT_EQ(manager.getAchievement(dive)->description, "Dive deep");
    const VRN::StatisticsManager::Achievement* glide = manager.getAchievement(2);
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->maxValue, 0);
    EXPECT_EQ(glide->description, "");
    EXPECT_EQ(manager.getAchievement(3)->maxValue, 0);

    // Index 99 is out of range and ignored. Removing 0 shifts the rest down, so dive becomes 0 and
    // index 3 falls past the end.
    manager.removeAchievement(99);
    EXPECT_EQ(manager.achievementCount(), 4u);
    manager.removeAchievement(0);
    EXPECT_EQ(manager.achievementIndex(flight), StatisticsManager::InvalidIndex);
    EXPECT_EQ(manager.achievementIndex(VRN::FindSymbol("statsTestDive")), 0u);
    EXPECT_EQ(manager.getAchievement(3), nullptr);
    manager.clear();
    EXPECT_EQ(manager.achievementCount(), 0u);
}

} // namespace
