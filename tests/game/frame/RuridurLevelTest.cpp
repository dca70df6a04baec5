// The Ruridur round in "mp_4stone" through its own wiring: the
// petrifier and its team seated by the level, the start area telling the
// level a bird left it, petrified birds frozen by their own components and
// the clock's alarm raised by the round's timer.
#include "game/frame/MatchFixture.h"
#include "frame/FrameEvents.h"
#include "grab/GrabEvents.h"
#include "support/LevelHarness.h"
#include "support/LogCapture.h"

#include "Varnel.h"
#include "bird/Pilot.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "components/logic/Timer.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "frame/MatchLevel.h"
#include "session/MatchMode.h"
#include "session/SessionManager.h"
#include "frame/modes/RuridurRules.h"
#include "life/Ruridur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

constexpr uint32_t kIcebird = 4;

class RuridurRound : public MatchFixture {
protected:
    // The petrifier's character first, then the team's.
    bool enter(const std::vector<uint32_t>& characters) { return MatchFixture::enter(kRuridurFourStone, characters); }
    static RuridurRules* rules() { return MatchFixture::rules<RuridurRules>(); }
    static void place(uint32_t character, glm::vec2 at)
    {
        auto* body = bird(character)->owner->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->setVelocity(glm::vec2(0.0f));
    }
    // The petrifier flies onto the bird and catches it, then off again.
    void petrify(uint32_t character)
    {
        auto* ice = bird(character)->owner->getComponent<Ruridur>();
        for (int i = 0; i < 60 && !ice->petrified(); ++i) {
            place(kIcebird, bird(character)->owner->worldPosition());
            run.frame();
        }
        ASSERT_TRUE(ice->petrified()) << "caught";
        place(kIcebird, glm::vec2(0.0f, 80.0f));
    }
    static std::string endText(const char* child)
    {
        Node* node = LevelHarness::node((std::string("endPanel.") + child).c_str());
        auto* label = node ? node->getComponentThatImplements<BitmapFontLabel>() : nullptr;
        return label ? label->text() : std::string("<none>");
    }
    static uint32_t portraitFrame()
    {
        auto* sprite = dynamic_cast<SpriteRenderer*>(Node::find("endPanel")->findComponent(Symbolize("winnerPortraits")));
        return sprite ? sprite->frame() : 99u;
    }
    // The clock runs as when a team bird has left the start area.
    void startClock(uint32_t character)
    {
        place(character, glm::vec2(-24.0f, 10.0f));
        seconds(0.2);
        place(character, glm::vec2(90.0f, 40.0f));
        seconds(0.2);
    }
};

TEST_F(RuridurRound, PlayerZeroHuntsTheOthersNobodyRespawnsAndTheClockWaitsForTheStartArea)
{
    ASSERT_TRUE(enter({kIcebird, 0, 1}));
    VarnelGames::MatchLevel* round = level();
    RuridurRules* ruridur = rules();
    EXPECT_EQ(session()->mode, SessionManager::Match);
    EXPECT_EQ(session()->match, static_cast<const MatchMode*>(ruridur)) << "the match's own mode";
    EXPECT_EQ(round->modeTitle, "Ruridur");
    ASSERT_EQ(ruridur->petrifier, bird(kIcebird));
    ASSERT_EQ(ruridur->teamBirds.size(), 2u);
    EXPECT_EQ(ruridur->teamBirds[0], bird(0));
    EXPECT_EQ(ruridur->teamBirds[1], bird(1));
    for (uint32_t c : {kIcebird, 0u, 1u}) {
        bool respawns = true;
        ASSERT_TRUE(bird(c)->owner->getPropertyValue("Respawn", "active", &respawns)) << c;
        EXPECT_FALSE(respawns) << c;
    }
    std::vector<Component*> pilots;
    Singleton<ComponentManager>::instance()->getComponents(pilots, Pilot::_info.id);
    ASSERT_FALSE(pilots.empty());
    for (Component* pilot : pilots)
        EXPECT_FALSE(static_cast<Pilot*>(pilot)->grabEventsEnabled());
    ASSERT_NE(ruridur->roundTimer, nullptr);
    ASSERT_NE(ruridur->petrifierCamera, nullptr);
    seconds(1.0);
    EXPECT_EQ(ruridur->roundTimer->getTimeRunning(), 0.0f) << "not started by itself";

    // The first bird out of the start area starts the clock; the area goes.
    startClock(0);
    EXPECT_GT(ruridur->roundTimer->getTimeRunning(), 0.0f);
    EXPECT_EQ(Node::find("startArea"), nullptr);
    const float running = ruridur->roundTimer->getTimeRunning();
    startClock(1);
    EXPECT_GT(ruridur->roundTimer->getTimeRunning(), running) << "started once, not again";
}

TEST_F(RuridurRound, ALonePetrifierWinsOnTheFirstFrame)
{
    ASSERT_TRUE(enter({kIcebird}));
    EXPECT_TRUE(rules()->teamBirds.empty());
    EXPECT_EQ(level()->winnerNode, bird(kIcebird)->owner);
    EXPECT_EQ(endText("winnerTextPanel"), "Icebird wins!");
    EXPECT_EQ(portraitFrame(), 1u);
}

TEST_F(RuridurRound, FreezingTheRepresentativeMovesItOnAndEveryFreezeBuysThreeSeconds)
{
    ASSERT_TRUE(enter({kIcebird, 0, 1, 2}));
    VarnelGames::MatchLevel* round = level();
    RuridurRules* ruridur = rules();
    startClock(0);
    for (uint32_t c = 0; c < 3; ++c)
        place(c, glm::vec2(-60.0f + 60.0f * static_cast<float>(c), 40.0f));
    ASSERT_EQ(ruridur->teamIndex, 0u);
    float left = ruridur->roundTimer->getTimeLeft();

    petrify(1); // not the representative: it stays
    run.frame();
    EXPECT_TRUE(bird(1)->isDead());
    EXPECT_EQ(ruridur->teamIndex, 0u);
    EXPECT_NEAR(ruridur->roundTimer->getTimeLeft(), left + 3.0f, 0.1f);
    EXPECT_NE(Node::find("timeBonus"), nullptr) << "the rising +3 s";

    left = ruridur->roundTimer->getTimeLeft();
    petrify(0); // the representative: the next free bird, past the frozen one
    run.frame();
    EXPECT_EQ(ruridur->teamIndex, 2u);
    EXPECT_NEAR(ruridur->roundTimer->getTimeLeft(), left + 3.0f, 0.1f);
    EXPECT_EQ(round->winnerNode, nullptr);

    seconds(1.5);
    EXPECT_EQ(Node::find("timeBonus"), nullptr) << "gone after its rise";
    left = ruridur->roundTimer->getTimeLeft();
    petrify(2); // the last free bird: no free one to move to, no bonus
    run.frame();
    EXPECT_LT(ruridur->roundTimer->getTimeLeft(), left);
    EXPECT_EQ(Node::find("timeBonus"), nullptr);
    EXPECT_EQ(round->winnerNode, bird(kIcebird)->owner) << "all frozen: the petrifier wins";
    EXPECT_EQ(endText("winnerTextPanel"), "Icebird wins!");
}

TEST_F(RuridurRound, TheCountdownRunsAtFourAndAHalfSecondsAndABonusStopsIt)
{
    ASSERT_TRUE(enter({kIcebird, 0, 1}));
    VarnelGames::MatchLevel* round = level();
    RuridurRules* ruridur = rules();
    startClock(0);
    Timer* timer = ruridur->roundTimer;
    timer->preponeAlarm(timer->getTimeLeft() - 4.62f);
    run.frame();
    EXPECT_FALSE(round->winCountdownRunning()) << timer->getTimeLeft();
    timer->preponeAlarm(0.11f);
    run.frame();
    EXPECT_TRUE(round->winCountdownRunning()) << timer->getTimeLeft();
    seconds(1.2);
    EXPECT_EQ(digitsOnScreen(), "2") << "the 3 has faded";

    petrify(1); // the bonus lifts the clock to about 6.3 s
    run.frame();
    EXPECT_FALSE(round->winCountdownRunning()) << timer->getTimeLeft();
    Node* three = Node::find("winCountDown3");
    EXPECT_FLOAT_EQ(three->position().y, -three->boundingBox().height()) << "the digits put back";
    EXPECT_EQ(digitsOnScreen(), "");
    timer->preponeAlarm(timer->getTimeLeft() - 4.5f);
    run.frame();
    EXPECT_TRUE(round->winCountdownRunning()) << "anew";
    // Its 3 rises in full, though the stopped one had faded it.
    float full = 0.0f;
    for (int i = 0; i < 50; ++i) {
        run.frame();
        full = std::max(full, digitOpacity('3'));
    }
    EXPECT_FLOAT_EQ(full, 1.0f);
}

TEST_F(RuridurRound, TheClocksAlarmMakesTheTeamWin)
{
    ASSERT_TRUE(enter({kIcebird, 0, 1}));
    VarnelGames::MatchLevel* round = level();
    RuridurRules* ruridur = rules();
    startClock(0);
    petrify(0);
    run.frame();
    ASSERT_EQ(ruridur->teamIndex, 1u);
    ruridur->roundTimer->preponeAlarm(ruridur->roundTimer->getTimeLeft() - 0.1f);
    seconds(0.5);
    EXPECT_TRUE(ruridur->roundIsOver);
    EXPECT_EQ(round->winnerNode, bird(1)->owner);
    EXPECT_EQ(endText("winnerTextPanel"), "The team wins!");
    EXPECT_EQ(endText("continueTextPanel"), "Press <plus> to start next round.");
    EXPECT_EQ(portraitFrame(), 0u);
}

TEST_F(RuridurRound, TheLevelCameraLeansToTheFlailHolderAndTheCrowdAndZoomsOverTheTeamOnly)
{
    ASSERT_TRUE(enter({kIcebird, 0, 1, 2}));
    VarnelGames::MatchLevel* round = level();
    RuridurRules* ruridur = rules();
    // The flail tells who took it, as it does on a grab.
    Singleton<EventManager>::instance()->emitEvent("flail", GrabEvents::attach, bird(2)->owner);
    place(0, glm::vec2(-80.0f, 20.0f));
    place(1, glm::vec2(80.0f, 20.0f));
    place(2, glm::vec2(-70.0f, 20.0f));
    run.frame();
    const std::vector<float>& weights = ruridur->cameraWeights();
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_FLOAT_EQ(weights[2], 6.0f);
    EXPECT_GT(weights[0], 1.0f) << "near the crowd";
    EXPECT_FLOAT_EQ(weights[1], 1.0f) << "far off";
    Singleton<EventManager>::instance()->emitEvent("flail", GrabEvents::detach, bird(2)->owner);
    run.frame();
    EXPECT_LT(ruridur->cameraWeights()[2], 6.0f);

    Camera2D* view = round->camera;
    ASSERT_NE(view, nullptr);
    const float team = round->getAreaZoom(view, ruridur->teamBirds);
    place(kIcebird, glm::vec2(200.0f, 80.0f));
    EXPECT_FLOAT_EQ(round->getAreaZoom(view, round->roundBirds), team);
}

// A Ruridur round over data with none of its parts (the engine's
// playground: no bird, no "HUDContainer.timer", no "camera2"): each gap is
// said once and the round runs on, its alarm and catches answered.
TEST_F(RuridurRound, WithoutItsClockCameraOrPetrifierTheRoundSaysSoAndRuns)
{
    ASSERT_TRUE(Singleton<GameStateManager>::instance()->registerLevel(
        "playground", new VarnelGames::MatchLevel({"test"}, std::make_unique<RuridurRules>())));
    session()->participants[0] = kIcebird;
    session()->participants[1] = 0;
    session()->numPlayers = 2;
    ::LogCapture log;
    ASSERT_TRUE(run.loadLevel("Ruridur.playground"));
    ASSERT_NE(level(), nullptr);
    seconds(1.0);
    for (const char* said : {"no Timer on \"HUDContainer.timer\"", "no camera \"camera2\"",
                             "no bird for participant 0"})
        EXPECT_TRUE(log.contains(said)) << said << "\n" << log.text();
    EXPECT_EQ(rules()->roundTimer, nullptr);
    EXPECT_EQ(rules()->petrifier, nullptr);
    Singleton<EventManager>::instance()->emitEvent(FrameEvents::roundOver, nullptr);
    seconds(0.5);
    EXPECT_TRUE(rules()->roundIsOver);
    EXPECT_EQ(level()->winnerNode, nullptr) << "no team bird to win for";
}

} // namespace

namespace {

// The level object outlives its round: after a round the team won on the
// clock's alarm with its second bird, the next round starts open, its first
// bird the representative, and nobody has won.
TEST_F(RuridurRound, ARoundAfterOneTheTeamWonStartsOpen)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(enter({kIcebird, 0, 1}));
        RuridurRules* ruridur = rules();
        ASSERT_NE(ruridur, nullptr);
        EXPECT_FALSE(ruridur->roundIsOver);
        EXPECT_EQ(ruridur->teamIndex, 0u);
        seconds(0.5);
        EXPECT_EQ(level()->winnerNode, nullptr) << "nobody has won yet";
        startClock(0);
        petrify(0);
        run.frame();
        ASSERT_EQ(ruridur->teamIndex, 1u);
        ruridur->roundTimer->preponeAlarm(ruridur->roundTimer->getTimeLeft() - 0.1f);
        seconds(0.5);
        ASSERT_EQ(level()->winnerNode, bird(1)->owner) << "the team wins on the alarm";
    }
}

} // namespace
