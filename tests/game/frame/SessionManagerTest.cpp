// The session: its records after init and clear, titles, ranks and scores,
// the summaries, the shard records, area hours, the refusal of character ids
// above 4, and "clearGame" across level changes of real levels.
#include "session/SessionManager.h"
#include "core/gameManagement/GameEvents.h"
#include "frame/modes/TagRules.h"

#include "EngineManagers.h"
#include "Varnel.h"
#include "core/EventManager.h"
#include "frame/DefaultGame.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "support/LevelHarness.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace VarnelGames;
using VRN::FixedSymbolize;
using Stats = SessionManager::CharacterStats;
using Info = SessionManager::ShardLevelInfo;

// Each test gets its own SessionManager, built fresh rather than taken from the singleton, plus a
// ManualGameClock whose gameTime the tests set by hand to fix the start and stop times the session
// records.
class Session : public ::testing::Test {
protected:
    // Drops any connections a test left in the singleton EventManager, which outlives this
    // fixture's own session.
    void TearDown() override { VRN::Singleton<VRN::EventManager>::instance()->clear(); }

    // Birds 0 .. n-1 take part, in player-id order.
    void seat(uint32_t n)
    {
        // Player id i sits bird i, and its stats record takes the same player id. Slots from n
        // upward keep whatever they held before.
        for (uint32_t i = 0; i < n; ++i) {
            session->participants[i] = i;
            session->stats[i].playerId = i;
        }
        session->numPlayers = n;
    }

    // The clock is declared before the session, so it is constructed first and destroyed last.
    ManualGameClock clock;
    std::unique_ptr<SessionManager> session = std::make_unique<SessionManager>();
};

TEST_F(Session, InitZeroesTheRecordsAndTheFirstClearSetsThemUp)
{
    // Expected colour per character as bytes, compared as fractions of 255. For example, character
    // 0's second channel should be 186 / 255, about 0.729. Alpha is always 1.
    const unsigned char colours[5][3] = {{255, 186, 0}, {0, 190, 63}, {15, 145, 255}, {203, 0, 48}, {194, 244, 252}};
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Stats& s = session->stats[i];
        EXPECT_EQ(s.index, 0u);
        EXPECT_EQ(s.playerId, 0u);
        EXPECT_EQ(s.rank, 0u);
        EXPECT_EQ(s.health, 0u);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(s.colour[c], colours[i][c] / 255.0f);
        EXPECT_EQ(s.colour[3], 1.0f);
        EXPECT_EQ(session->participants[i], SessionManager::none);
    }
    // Fixed figures a newly built session holds before any clear.
    EXPECT_EQ(session->shardsInArea, 15u);
    EXPECT_EQ(session->maxPlayers, 5u);
    EXPECT_EQ(session->registeredCharacters, 5u);
    EXPECT_EQ(session->minPlayers, 1u);
    EXPECT_TRUE(session->firstStart);
    EXPECT_EQ(session->match, nullptr);

    // Bird 3 is given a title, a total and deaths before the clear. This shows which fields clear
    // resets (deaths) and which it keeps (title, totals).
    session->stats[3].title = SessionManager::MostDashes;
    session->stats[3].totalFireDuration = 2.0;
    session->stats[3].deaths = 6;
    // Clear numbers each record by its slot, sets player id and rank to none and health to 3, and
    // leaves the colours as they were.
    session->clear();
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(session->stats[i].index, i);
        EXPECT_EQ(session->stats[i].playerId, SessionManager::none);
        EXPECT_EQ(session->stats[i].rank, SessionManager::none);
        EXPECT_EQ(session->stats[i].health, 3u);
        EXPECT_FLOAT_EQ(session->stats[i].colour[0], colours[i][0] / 255.0f);
    }
    EXPECT_EQ(session->stats[3].deaths, 0u);
    EXPECT_EQ(session->stats[3].title, SessionManager::MostDashes) << "titles outlive a clear";
    EXPECT_EQ(session->stats[3].totalFireDuration, 2.0) << "totals outlive a clear";
}

TEST_F(Session, TitlesGoToTheLowestIdAndALaterTitleReplacesAnEarlierOne)
{
    // Straight after a clear every count is zero, so all five tie on fewest deaths. The lowest id,
    // 0, takes that title and nobody else gets one.
    session->clear();
    session->assignTitles();
    EXPECT_EQ(session->stats[0].title, SessionManager::FewestDeaths) << "nobody died: id 0 has the fewest";
    for (uint32_t i = 1; i < 5; ++i)
        EXPECT_EQ(session->stats[i].title, SessionManager::NoTitle) << i;

    // Titles survive clear, so they are reset by hand before the second scenario.
    session->clear();
    for (uint32_t i = 0; i < 5; ++i)
        session->stats[i].title = SessionManager::NoTitle;
    // Bird 2 dies most and snatches most; bird 4 dashes most; 1 and 3 tie on fires.
    for (int k = 0; k < 3; ++k)
        session->addDeath(2);
    // Deaths are now 0, 0, 3, 0, 0 after bird 0's one and bird 2's three, so fewest deaths ties
    // among birds 1, 3 and 4 and goes to bird 1. Bird 1 then ends with MostFires, so the fires
    // title is given after fewest deaths and replaces it.
    session->addDeath(0);
    session->addSnatch(2);
    session->startDash(4);
    session->startFire(3);
    session->startFire(1);
    session->assignTitles();
    // Bird 2 leads both deaths and snatches but ends with MostSnatches, so the snatch title is
    // given after the deaths title.
    EXPECT_EQ(session->stats[2].title, SessionManager::MostSnatches);
    EXPECT_EQ(session->stats[1].title, SessionManager::MostFires) << "the lower id of a tie";
    EXPECT_EQ(session->stats[3].title, SessionManager::NoTitle);
    EXPECT_EQ(session->stats[4].title, SessionManager::MostDashes);
    EXPECT_EQ(session->stats[0].title, SessionManager::NoTitle) << "fewest deaths went to bird 1";
}

// Without a match's mode (campaign, menus) nothing is recomputed; the
// modes' own scores are tested with their rules.
TEST_F(Session, RanksAreNotRecomputedOutsideAMatch)
{
    session->clear();
    seat(2);
    // With the Campaign mode and no match rules, a death changes neither rank (still none) nor
    // score.
    session->mode = SessionManager::Campaign;
    session->addDeath(0);
    EXPECT_EQ(session->getRank(0), SessionManager::none);
    EXPECT_EQ(session->stats[0].score, 0);
}

TEST_F(Session, DurationsHoldTheLastOneAndSessionsAddUp)
{
    session->clear();
    // Two fires, 10 to 13 and 20 to 21.5. fireDuration keeps only the last, 1.5, while fires
    // counts both.
    clock.gameTime = 10.0f;
    session->startFire(1);
    clock.gameTime = 13.0f;
    session->stopFire(1);
    clock.gameTime = 20.0f;
    session->startFire(1);
    clock.gameTime = 21.5f;
    session->stopFire(1);
    EXPECT_DOUBLE_EQ(session->stats[1].fireDuration, 1.5);
    EXPECT_EQ(session->stats[1].fires, 2u);

    // startSession clears firstStart. A session from 5 to 25 gives a length of 20 and a count of
    // 1.
    clock.gameTime = 5.0f;
    session->startSession();
    EXPECT_FALSE(session->firstStart);
    clock.gameTime = 25.0f;
    session->stopSession();
    EXPECT_FLOAT_EQ(session->sessionLength, 20.0f);
    EXPECT_EQ(session->sessionCount, 1u);
    // After one session the total equals the last fire's 1.5, not 3 + 1.5.
    EXPECT_DOUBLE_EQ(session->stats[1].totalFireDuration, 1.5);
}

TEST_F(Session, SummariesListAllFiveBirdsAndNameANamelessWinnerByItsId)
{
    session->clear();
    seat(2);
    // Tag rules set as the match let getRank recompute. Bird 0's single death scores -1 and ranks
    // it 1, behind bird 1 at 0. The session from 2 to 32.5 gives a length and average of 30.5.
    const TagRules tag;
    session->match = &tag;
    session->addDeath(0);
    clock.gameTime = 2.0f;
    session->startSession();
    clock.gameTime = 32.5f;
    session->stopSession();
    session->getRank(0);
    EXPECT_EQ(session->getSummary(1), "Player 1: rank 0, score 0\n\n");

    // The unseated birds 2 to 4 still appear, with rank -1 and score 0.
    const std::string stats = "Player 0: rank 1, score -1\n\n"
                              "Player 1: rank 0, score 0\n\n"
                              "Player 2: rank -1, score 0\n\n"
                              "Player 3: rank -1, score 0\n\n"
                              "Player 4: rank -1, score 0\n\n";
    const std::string session1 = "Game Stats:\nSession: length - 30.5, average length - 30.5, number of sessions 1\n";
    EXPECT_EQ(session->getSummary(), session1 + stats);

    // The int's address only serves as a distinct pointer value; the test never reads through it.
    int character = 0;
    session->setWinner(reinterpret_cast<PlayableCharacter*>(&character), 1, "Green");
    EXPECT_EQ(session->getSummary(1), "Player 1: rank 0, score 0\nWinner!!!\n\n");
    EXPECT_EQ(session->getSummary(), session1 + "Winner: Green\n" + "Player 0: rank 1, score -1\n\n"
                                         + "Player 1: rank 0, score 0\nWinner!!!\n\n"
                                         + stats.substr(stats.find("Player 2")));
    // With no name given, the winner line falls back to "character" and the id.
    session->setWinner(reinterpret_cast<PlayableCharacter*>(&character), 4, nullptr);
    const std::string nameless = session->getSummary();
    EXPECT_NE(nameless.find("Winner: character 4\n"), std::string::npos) << nameless;
    EXPECT_NE(nameless.find("Player 4: rank -1, score 0\nWinner!!!\n\n"), std::string::npos) << nameless;
}

// Character ids come from level data: one above 4 writes nothing.
TEST_F(Session, CharacterIdsAboveFourAreRefusedWithALogLine)
{
    session->clear();
    Stats saved[5];
    // A byte snapshot of all five records, compared after the refused calls to show they wrote
    // nothing.
    std::memcpy(saved, session->stats, sizeof saved);
    const uint32_t registered = session->registeredCharacters;
    int character = 0;

    LogCapture log;
    // Ids 5, 7, 9 and 0xFFFFFFFF all lie past the last valid id, 4.
    session->registerPlayableCharacter(5, reinterpret_cast<PlayableCharacter*>(&character));
    session->addDeath(5);
    session->addRespawn(7);
    session->startFire(5);
    session->stopDash(0xFFFFFFFFu);
    session->addSnatch(9);
    EXPECT_EQ(session->getRank(5), SessionManager::none);
    EXPECT_EQ(session->getSummary(6), "");
    // Only the refusal lines of registerPlayableCharacter and addRespawn are checked.
    EXPECT_TRUE(log.contains("SessionManager: registerPlayableCharacter for character id 5 refused")) << log.text();
    EXPECT_TRUE(log.contains("SessionManager: addRespawn for character id 7 refused")) << log.text();
    EXPECT_EQ(std::memcmp(saved, session->stats, sizeof saved), 0);
    EXPECT_EQ(session->registeredCharacters, registered);
    EXPECT_EQ(session->getPlayableCharacter(5), nullptr);

    // Id 4 is the highest accepted. Registering it raises registeredCharacters by one.
    session->registerPlayableCharacter(4, reinterpret_cast<PlayableCharacter*>(&character));
    EXPECT_EQ(session->getPlayableCharacter(4), reinterpret_cast<PlayableCharacter*>(&character));
    EXPECT_EQ(session->registeredCharacters, registered + 1);
}

TEST_F(Session, ParticipantsGiveTheirBirdsInPlayerIdOrder)
{
    session->clear();
    int a = 0, b = 0;
    // Birds are registered under ids 3 and 1, and players 0 and 2 are seated on them with player 1
    // empty. The vector starts holding one stray null and ends with exactly three entries, {a,
    // null, b}, so its old contents are replaced.
    session->registerPlayableCharacter(3, reinterpret_cast<PlayableCharacter*>(&a));
    session->registerPlayableCharacter(1, reinterpret_cast<PlayableCharacter*>(&b));
    session->participants[0] = 3;
    session->participants[1] = SessionManager::none;
    session->participants[2] = 1;
    session->numPlayers = 3;
    std::vector<PlayableCharacter*> birds{nullptr};
    session->getPlayableCharacters(birds);
    EXPECT_EQ(birds, (std::vector<PlayableCharacter*>{reinterpret_cast<PlayableCharacter*>(&a), nullptr,
                                                       reinterpret_cast<PlayableCharacter*>(&b)}));
}

TEST_F(Session, AreasWithoutAStoredHourGiveMinusOne)
{
    const char* forest = FixedSymbolize("forest");
    // An area with no stored hour reads -1.
    EXPECT_EQ(session->areaDaytime(forest), -1.0f);
    session->setAreaDaytime(forest, 18.5f);
    // A null area stores nothing, so the map holds only forest.
    session->setAreaDaytime(nullptr, 3.0f);
    EXPECT_EQ(session->areaDaytime(forest), 18.5f);
    EXPECT_EQ(session->areaDaytime(FixedSymbolize("karst")), -1.0f);
    EXPECT_EQ(session->areaDaytimes.size(), 1u);
}

// The game's hook adds the session to the engine's manager table, after the
// engine's managers: its start-up runs init, its reset too.
TEST(SessionManagerEntry, TheGamesHookPutsTheSessionAfterTheEnginesManagers)
{
    // The table is reset before counting, so engineCount covers only the engine's own managers.
    VRN::resetManagerTable();
    const std::size_t engineCount = VRN::engineManagers().size();
    DefaultGame game;
    // The game's hook adds exactly one entry, and it is the last.
    game.addManagers();
    const VRN::EngineManager* entry = VRN::findEngineManager("SessionManager");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(&VRN::engineManagers().back(), entry);
    EXPECT_EQ(VRN::engineManagers().size(), engineCount + 1);
    ASSERT_NE(entry->init, nullptr);
    ASSERT_NE(entry->reset, nullptr);

    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->clear();
    // The counters are moved off their init values so the entry's init visibly resets them.
    session->sessionCount = 3;
    session->firstStart = false;
    VRN::Varnel engine;
    entry->init(engine);
    EXPECT_EQ(session->sessionCount, 0u);
    EXPECT_TRUE(session->firstStart);
    EXPECT_EQ(session->stats[1].health, 0u) << "init leaves the records zeroed until the first clear";
    // The table and events are reset again so later tests start from the engine's defaults.
    VRN::resetManagerTable();
    VRN::Singleton<VRN::EventManager>::instance()->clear();
}

// In real levels of the registry, run by the engine's frame.
class SessionAcrossLevels : public ::testing::Test {
protected:
    // These tests use the singleton session, the one the harness's level loads act on.
    SessionManager* session() { return VRN::Singleton<SessionManager>::instance(); }
    VRN::GameStateManager* states() { return VRN::Singleton<VRN::GameStateManager>::instance(); }
    const char* symbol(const char* text) { return FixedSymbolize(text); }

    TestSupport::LevelHarness run{TestSupport::LevelHarness::Backend::Recording};
};

TEST_F(SessionAcrossLevels, AShardCountsOncePerPedestalLevelByItsSourceAndItsPedestal)
{
    session()->init();
    ASSERT_TRUE(run.loadLevel("Campaign.sp_forst_pedestal"));
    // The third field takes part in matching: the same source and node with bigShard counts as not
    // returned.
    const Info shard{symbol("Campaign.sp_forst_wind"), symbol("shard3"), symbol("shard")};
    const Info other{symbol("Campaign.sp_forst_wind"), symbol("shard4"), symbol("shard")};
    session()->addReturnedShard(shard);
    // A copy of the same shard in the same pedestal level is not counted again.
    session()->addReturnedShard(Info{shard});
    EXPECT_EQ(session()->returnedShards, 1u);
    EXPECT_EQ(session()->numShardsInPedestal(), 1u);
    EXPECT_EQ(session()->numReturnedShards(symbol("Campaign.sp_forst_wind")), 1u);
    // Without an argument, only shards whose source is the current level are counted.
    EXPECT_EQ(session()->numReturnedShards(), 0u) << "no shard came from the pedestal's own level";
    session()->addReturnedShard(other);
    EXPECT_TRUE(session()->isShardReturned(other));
    EXPECT_TRUE(session()->isShardInPedestal(shard, symbol("Campaign.sp_forst_pedestal")));

    // In a second pedestal level, the same shard is recorded again. That gives 3 in all: shard and
    // other at the forest pedestal, plus shard here.
    ASSERT_TRUE(run.loadLevel("Campaign.sp_karst_pedestal"));
    EXPECT_EQ(session()->numShardsInPedestal(), 0u);
    session()->addReturnedShard(shard);
    EXPECT_EQ(session()->returnedShards, 3u) << "another pedestal level records it again";
    EXPECT_EQ(session()->numShardsInPedestal(), 1u);
    EXPECT_EQ(session()->numShardsInPedestal(symbol("Campaign.sp_forst_pedestal")), 2u);
    EXPECT_EQ(session()->numReturnedShards(symbol("Campaign.sp_forst_wind")), 3u);
    EXPECT_FALSE(session()->isShardReturned(Info{shard.sourceLevel, shard.nodeName, symbol("bigShard")}));

    // The carried shard is held by value. A null pointer clears it, leaving a null node name.
    session()->setCarriedShard(&other);
    EXPECT_EQ(session()->carriedShard, other);
    session()->setCarriedShard(static_cast<const SessionManager::ShardLevelInfo*>(nullptr));
    EXPECT_EQ(session()->carriedShard.nodeName, nullptr);
}

// "clearGame" arms a full reset for the next level entry; the connection to
// the event is made again at every entry, since events die with the level.
TEST_F(SessionAcrossLevels, ClearGameWipesTheProgressAtTheNextEntryAndAPlainChangeKeepsIt)
{
    session()->init();
    ASSERT_TRUE(run.loadLevel("Campaign.sp_forst_pedestal"));
    // Sets the kinds of progress a clearGame is expected to wipe.
    auto progress = [this] {
        session()->addReturnedShard(Info{symbol("Campaign.sp_forst_wind"), symbol("shard1"), symbol("shard")});
        session()->arrivalNodeName = symbol("arrival");
        session()->flapPromptDone = 1;
        session()->totalSessionTime = 12.0f;
        session()->sessionCount = 2;
        session()->setAreaDaytime(symbol("forest"), 9.0f);
    };
    progress();

    ASSERT_TRUE(run.loadLevel("Campaign.sp_forst_wind"));
    EXPECT_EQ(session()->returnedShards, 1u) << "a plain level change keeps the progress";
    EXPECT_EQ(session()->arrivalNodeName, symbol("arrival"));
    EXPECT_EQ(session()->sessionCount, 2u);

    for (const char* level : {"Campaign.sp_forst_fog", "Campaign.sp_karst_hole"}) {
        SCOPED_TRACE(level);
        progress();
        const uint32_t returned = session()->returnedShards;
        ASSERT_GT(returned, 0u);
        // Emitting the event only arms the reset. The wipe happens at the next loadLevel, and the
        // second pass shows the connection was made again at that entry.
        VRN::Singleton<VRN::EventManager>::instance()->emitEvent(VRN::GameEvents::clearGame, nullptr);
        EXPECT_TRUE(session()->clearGamePending);
        EXPECT_EQ(session()->returnedShards, returned) << "nothing is wiped before the next entry";
        ASSERT_TRUE(run.loadLevel(level));
        EXPECT_FALSE(session()->clearGamePending);
        EXPECT_EQ(session()->returnedShards, 0u);
        EXPECT_EQ(session()->numShardsInPedestal(symbol("Campaign.sp_forst_pedestal")), 0u);
        EXPECT_EQ(session()->arrivalNodeName, nullptr);
        EXPECT_EQ(session()->flapPromptDone, 0u);
        EXPECT_EQ(session()->totalSessionTime, 0.0f);
        EXPECT_EQ(session()->sessionCount, 0u);
        EXPECT_EQ(session()->areaDaytime(symbol("forest")), -1.0f);
        // After the wipe, health is 3 again, as a clear sets it.
        EXPECT_EQ(session()->stats[0].health, 3u);
    }
}

} // namespace
