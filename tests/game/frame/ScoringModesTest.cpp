// Domination and King of the Beacon through their own wiring: the arenas
// entered by mode and name, candles lit and the beacon grabbed by the birds
// themselves, the scores read from the session's statistics.
#include "game/frame/MatchFixture.h"
#include "bird/BirdEvents.h"
#include "support/ComponentXml.h"
#include "support/LevelHarness.h"
#include "support/LogCapture.h"

#include "Varnel.h"
#include "bird/PlayableCharacter.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "fire/Candle.h"
#include "frame/MatchLevel.h"
#include "frame/modes/DominationRules.h"
#include "frame/modes/KingRules.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "components/box2d/Box2dBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

Varnel* engine()
{
    return dynamic_cast<Varnel*>(GameClock::get());
}

class ScoringMode : public MatchFixture {
protected:
    static VarnelGames::MatchLevel* match() { return level(); }
    static float bar(uint32_t character) { return match()->hudLower[character]->position().x; }
    static void dropBeacon()
    {
        Beacon::get()->forceRelease();
        ASSERT_EQ(Beacon::get()->holder(), nullptr);
    }
};

struct PlayerCountCase {
    uint32_t players;
    float domination;
    float king;
};

class ScoresByPlayers : public ScoringMode, public ::testing::WithParamInterface<PlayerCountCase> {};

TEST_P(ScoresByPlayers, WinScoresAndCandleBurnTimeShareOutAmongThePlayers)
{
    const PlayerCountCase c = GetParam();
    ASSERT_TRUE(enter(kDominationSummit, c.players));
    auto* domination = rules<DominationRules>();
    ASSERT_NE(domination, nullptr);
    EXPECT_EQ(session()->match, static_cast<const MatchMode*>(domination)) << "the match's own mode";
    EXPECT_EQ(match()->modeTitle, "Domination");
    EXPECT_NEAR(domination->winScore, c.domination, 1e-3f);
    EXPECT_NEAR(Candle::_burnDuration, c.domination / 3.9f, 1e-3f);
    EXPECT_FALSE(domination->candles.empty());

    ASSERT_TRUE(enter(kKingSummit, c.players));
    auto* king = rules<KingRules>();
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(session()->match, static_cast<const MatchMode*>(king));
    EXPECT_EQ(match()->modeTitle, "KING");
    EXPECT_NEAR(king->winScore, c.king, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Players, ScoresByPlayers,
                         ::testing::Values(PlayerCountCase{1, 200.0f, 240.0f}, PlayerCountCase{2, 100.0f, 120.0f},
                                           PlayerCountCase{3, 200.0f / 3.0f, 80.0f},
                                           PlayerCountCase{4, 50.0f, 60.0f}));

TEST_F(ScoringMode, LitCandlesScoreForTheirOwnersInParallelFillTheirBarsAndStopWhenSwitchedOff)
{
    ASSERT_TRUE(enter(kDominationSummit, 2));
    auto* domination = rules<DominationRules>();
    ASSERT_NE(domination, nullptr);
    EXPECT_NEAR(Candle::_burnDuration, 25.64f, 0.01f);
    const std::vector<Candle*>& candles = Candle::lit();
    ASSERT_GE(candles.size(), 3u);
    candles[0]->light(bird(0)->owner);
    candles[1]->light(bird(0)->owner);
    candles[2]->light(bird(1)->owner);
    ASSERT_EQ(candles[0]->ownerId(), 0u);
    const float before[2] = {domination->candleTime[0], domination->candleTime[1]};
    // Each lit candle adds every frame step, game time.
    const double played = run.play(1.0);
    EXPECT_NEAR(domination->candleTime[0] - before[0], 2.0 * played, 2e-4);
    EXPECT_NEAR(domination->candleTime[1] - before[1], played, 1e-4);
    EXPECT_NEAR(bar(0), match()->barLength * domination->candleTime[0] / 100.0f, 1e-3f);
    EXPECT_EQ(match()->winnerNode, nullptr);
    // A candle switched off scores nothing, though it keeps its owner.
    candles[1]->setActive(false);
    ASSERT_EQ(candles[1]->ownerId(), 0u);
    const float on = domination->candleTime[0];
    const double later = run.play(1.0);
    EXPECT_NEAR(domination->candleTime[0] - on, later, 1e-4);
}

TEST_F(ScoringMode, ASameFrameDominationTieGoesToTheLaterPlayerAndTheBarPassesFull)
{
    ASSERT_TRUE(enter(kDominationSummit, 2));
    auto* domination = rules<DominationRules>();
    ASSERT_NE(domination, nullptr);
    domination->candleTime[0] = 150.0f;
    domination->candleTime[1] = 100.0f;
    run.frame();
    EXPECT_EQ(match()->winnerNode, bird(1)->owner);
    EXPECT_NEAR(bar(0), 1.5f * match()->barLength, 0.01f);
}

TEST_F(ScoringMode, ACandleOwnedByAnIdPastTheStatisticsScoresNothing)
{
    ASSERT_TRUE(enter(kDominationSummit, 2));
    const auto* domination = rules<DominationRules>();
    ASSERT_NE(domination, nullptr);
    Node* stranger = Singleton<NodeManager>::instance()->create("stranger", nullptr);
    auto* character = TestSupport::addFromXml<PlayableCharacter>(stranger, "<PlayableCharacter characterID=\"7\"/>");
    ASSERT_NE(character, nullptr);
    Candle::lit()[0]->light(stranger);
    seconds(0.5);
    for (uint32_t id = 0; id < SessionManager::characterCount; ++id)
        EXPECT_EQ(domination->candleTime[id], 0.0f) << id;
}

TEST_F(ScoringMode, TheKingScoresOnlyWhileABirdCarriesTheBeaconKeepsItOverDropsAndWinsPastTheTime)
{
    ASSERT_TRUE(enter(kKingSummit, 3));
    auto* king = rules<KingRules>();
    ASSERT_NE(king, nullptr);
    ASSERT_TRUE(Beacon::get()->attachedToStone());
    seconds(1.0);
    for (uint32_t id = 0; id < 3; ++id)
        EXPECT_EQ(king->carryTime[id], 0.0f) << "on its stone it scores for nobody";

    // Off its stone (the stone's grip let go), loose, it scores for nobody either.
    dropBeacon();
    seconds(0.5);
    EXPECT_EQ(king->carryTime[0], 0.0f);

    // Carried, it scores the frame steps: game time, which a slow motion
    // (a bird burnt in the brazier below the stone) stretches.
    grabBeacon(0);
    float carried = king->carryTime[0];
    EXPECT_GT(carried, 0.0f);
    double played = run.play(1.0);
    EXPECT_NEAR(king->carryTime[0] - carried, played, 1e-4);
    // The carrying time is the score the session ranks the birds by.
    EXPECT_EQ(session()->getRank(0), 0u);
    EXPECT_EQ(session()->stats[0].score, static_cast<int32_t>(king->carryTime[0] * 1000.0f));
    EXPECT_EQ(session()->stats[1].score, 0);
    EXPECT_NEAR(bar(0), king->carryTime[0] / 80.0f * match()->barLength, 1e-3f);
    dropBeacon();
    carried = king->carryTime[0];
    seconds(1.5); // past the sucker's pause after a loss
    EXPECT_EQ(king->carryTime[0], carried);
    grabBeacon(0);
    EXPECT_GT(king->carryTime[0], carried) << "the carrying time survives the drop";
    carried = king->carryTime[0];
    played = run.play(0.5);
    EXPECT_NEAR(king->carryTime[0] - carried, played, 1e-4);

    // Exactly the winning time is not yet a win; the next frame that moves on is.
    king->carryTime[0] = 80.0f;
    engine()->setTimeScale(0.0f);
    run.frame();
    EXPECT_EQ(match()->winnerNode, nullptr);
    engine()->setTimeScale(1.0f);
    run.frame();
    EXPECT_EQ(match()->winnerNode, bird(0)->owner);
    EXPECT_NEAR(bar(0), match()->barLength, 1e-4f) << "the King bar stops at full length";
}

// King over data without a beacon (the engine's playground): said once,
// and the round runs on with nobody scoring.
TEST_F(ScoringMode, KingWithoutABeaconSaysSoOnceAndNobodyScores)
{
    ASSERT_TRUE(Singleton<GameStateManager>::instance()->registerLevel(
        "playground", new VarnelGames::MatchLevel({"test"}, std::make_unique<KingRules>())));
    session()->participants[0] = 0;
    session()->participants[1] = 1;
    session()->numPlayers = 2;
    ::LogCapture log;
    ASSERT_TRUE(run.loadLevel("King.playground"));
    seconds(1.0);
    const std::string said = "no node \"beacon\" with a Beacon; nobody scores";
    const std::string text = log.text();
    ASSERT_NE(text.find(said), std::string::npos) << text;
    EXPECT_EQ(text.find(said, text.find(said) + 1), std::string::npos) << "once";
    const auto* king = rules<KingRules>();
    ASSERT_NE(king, nullptr);
    for (uint32_t id = 0; id < SessionManager::characterCount; ++id)
        EXPECT_EQ(king->carryTime[id], 0.0f);
}

} // namespace

namespace {

// The level object outlives its round: a second round of King starts every
// carrying time at 0. Read from the carrier's bar, which a round of two
// fills in 120 s of carrying over its 100 units.
TEST_F(ScoringMode, EveryKingRoundStartsTheCarryingTimesAtZero)
{
    for (const Arena& arena : {kKingSummit, kKingSummit}) {
        SCOPED_TRACE(arena.fullName());
        ASSERT_TRUE(enter(arena, 2));
        Node* lower = LevelHarness::node("HUDContainer.player1HUD.lower");
        ASSERT_NE(lower, nullptr);
        seconds(1.0);
        dropBeacon();
        seconds(0.5);
        holdBird(1, glm::vec2(-60.0f, 40.0f)); // out of the way
        grabBeacon(0);
        double played = 0.0;
        for (int i = 0; i < 60; ++i) {
            holdBird(1, glm::vec2(-60.0f, 40.0f));
            played += run.play(1.0 / 60.0);
        }
        ASSERT_EQ(Beacon::get()->holder(), bird(0)->owner);
        const float carried = lower->position().x / 100.0f * 120.0f;
        EXPECT_GE(carried, played - 1e-3) << "carried a second";
        EXPECT_LT(carried, played + 0.5) << "from 0";
    }
}

} // namespace

namespace {

// The level object outlives its round: a second round of Domination starts
// every candle time at 0, and with it the score the session ranks by.
TEST_F(ScoringMode, EveryDominationRoundStartsTheCandleTimesAtZero)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(enter(kDominationSummit, 2));
        session()->getRank(0); // the scores anew
        for (uint32_t id = 0; id < 2; ++id)
            EXPECT_EQ(session()->stats[id].score, 0) << id;
        ASSERT_FALSE(Candle::lit().empty());
        Candle::lit()[0]->light(bird(1)->owner);
        const double played = run.play(2.5);
        EXPECT_EQ(session()->getRank(1), 0u) << "the candle's owner leads";
        EXPECT_EQ(session()->stats[1].score, static_cast<int32_t>(played));
        EXPECT_EQ(session()->stats[0].score, 0);
    }
}

// The level object outlives its round: after a won round of Domination the
// next round is played again, nobody has won it and a bird flown far off
// the view dies by the rule a won round had suspended.
TEST_F(ScoringMode, ADominationRoundAfterAWonOneIsPlayedAgain)
{
    ASSERT_TRUE(enter(kDominationSummit, 2));
    auto* domination = rules<DominationRules>();
    ASSERT_NE(domination, nullptr);
    domination->candleTime[0] = domination->winScore + 1.0f;
    run.frame();
    ASSERT_TRUE(match()->won);

    ASSERT_TRUE(enter(kDominationSummit, 2));
    EXPECT_FALSE(match()->won);
    EXPECT_EQ(match()->winnerNode, nullptr);
    struct Deaths {
        int heard = 0;
        void fired(void*) { ++heard; }
    } deaths;
    Singleton<EventManager>::instance()
        ->registerEvent(bird(1)->owner->pathName(), BirdEvents::death)
        ->connectMethod<Deaths, &Deaths::fired>(&deaths);
    for (int i = 0; i < 5 * 60 && deaths.heard == 0; ++i) {
        if (!bird(1)->isDead())
            holdBird(1, glm::vec2(0.0f, 400.0f));
        run.frame();
    }
    EXPECT_EQ(deaths.heard, 1) << "off the view for longer than it may stay, it dies";
    Singleton<EventManager>::instance()->disconnectReceiver(&deaths);
}

} // namespace
