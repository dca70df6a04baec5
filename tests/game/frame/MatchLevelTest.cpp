// The match levels, each through its own wiring in the engine's frame on
// the fake clock: arenas entered by mode and name as the player menu does
// (and by index as `level=N` does), the birds seated by the level, pad
// buttons raised as the input layer raises them.
#include "game/frame/MatchFixture.h"
#include "bird/BirdEvents.h"
#include "frame/FrameEvents.h"
#include "life/LifeEvents.h"
#include "support/ComponentXml.h"
#include "support/LevelHarness.h"
#include "support/LogCapture.h"

#include "Varnel.h"
#include "bird/PlayableCharacter.h"
#include "bird/PlayerInput.h"
#include "components/box2d/Box2dBody.h"
#include "components/logic/CameraTriggered.h"
#include "components/logic/Timer.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/RenderBase2D.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "fire/Burnable.h"
#include "fire/Candle.h"
#include "frame/MatchLevel.h"
#include "frame/modes/DominationRules.h"
#include "frame/modes/KingRules.h"
#include "frame/modes/RespawnRules.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "input/InputManager.h"
#include "life/IndicatePosition.h"
#include "life/Respawn.h"

#include <gtest/gtest.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

struct Counter {
    int heard = 0;
    void fired(void*) { ++heard; }
};

float now()
{
    return GameClock::get()->currentTime();
}

class MatchLevel : public MatchFixture {
protected:
    // The rules of the beacon modes, with their respawn waits.
    static RespawnRules* respawnRules() { return rules<RespawnRules>(); }
    static Node* node(const std::string& path) { return LevelHarness::node(path.c_str()); }
    static Node* block(uint32_t character) { return node("HUDContainer.player" + std::to_string(character + 1) + "HUD"); }
    static Node* part(uint32_t character, const char* name)
    {
        return node("HUDContainer.player" + std::to_string(character + 1) + "HUD." + name);
    }
    static SpriteRenderer* background(uint32_t character, const char* name)
    {
        Node* owner = part(character, name);
        return owner ? static_cast<SpriteRenderer*>(owner->getComponentBySymbol(
                           SpriteRenderer::_info.id, FindSymbol("backgroundSprite"), false))
                     : nullptr;
    }
    static void listen(const char* event, Counter* counter)
    {
        Singleton<EventManager>::instance()->registerEvent(event)->connectMethod<Counter, &Counter::fired>(counter);
    }
    // The round's time limit passes in the next frame.
    static void limitDueNow() { session()->sessionStart = now() - level()->rules().roundTime() + 0.001f; }
};

// ---- Base ----

TEST_F(MatchLevel, BlocksShowOnlyForTheBirdsInPlayAtX30AndEveryIndicatorTakesItsBirdsColour)
{
    ASSERT_TRUE(enter(kTagDoublepit, {2, 4}));
    EXPECT_TRUE(session()->isMultiplayer);
    EXPECT_EQ(session()->mode, SessionManager::Match);
    EXPECT_EQ(session()->match, &level()->rules()) << "the match's own mode";
    for (uint32_t c = 0; c < 5; ++c) {
        ASSERT_NE(block(c), nullptr) << c;
        const bool inPlay = c == 2 || c == 4;
        EXPECT_EQ(block(c)->active(), inPlay) << "player" << c + 1 << "HUD";
        if (inPlay)
            EXPECT_FLOAT_EQ(block(c)->position().x, 30.0f) << c;
        // The indicator's arrow and countdown wear the bird's colour.
        Node* indicator = bird(c)->owner->getComponent<IndicatePosition>()->indicator();
        ASSERT_NE(indicator, nullptr);
        ASSERT_NE(indicator->getComponent<SpriteRenderer>(), nullptr);
        EXPECT_EQ(indicator->getComponent<SpriteRenderer>()->blendColor(), bird(c)->color()) << c;
        Node* head = indicator->getChildBySymbol(FindSymbol("content"), false);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->getComponent<SpriteRenderer>()->blendColor(), glm::vec4(1.0f)) << "the head keeps its own";
        Node* label = indicator->getChildBySymbol(FindSymbol("outsideCountdown"), true);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getComponentThatImplements<BitmapFontLabel>()->blendColor(), bird(c)->color()) << c;
    }
    // The block's bars: the upper in the colour, the lower a shade darker,
    // the backs black, the lower back at the full length.
    const glm::vec4 colour = bird(2)->color();
    EXPECT_EQ(glm::vec3(background(2, "upper")->blendColor()), glm::vec3(colour)) << "its alpha pulses";
    EXPECT_EQ(background(2, "lower")->blendColor(), colour / 1.3f);
    EXPECT_EQ(background(2, "upperBack")->blendColor(), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(background(2, "lowerBack")->blendColor(), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(part(2, "lowerBack")->position(), glm::vec2(100.0f, 0.0f));
}

TEST_F(MatchLevel, SuddenDeathComesOnTheFirstFramePastTheLimitOnceAndItsSignBlinksRedFourTimes)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    Counter sudden;
    listen(LifeEvents::suddenDeath, &sudden);
    // A round started at game time t0 ends its normal time at t0 + 300.
    session()->sessionStart = now() - 299.95f;
    const float limit = session()->sessionStart + 300.0f;
    float before = now();
    while (sudden.heard == 0 && now() < limit + 1.0f) {
        before = now();
        run.frame();
    }
    ASSERT_EQ(sudden.heard, 1);
    EXPECT_LE(before, limit) << "not before the limit";
    EXPECT_GT(now(), limit);
    EXPECT_TRUE(level()->suddenDeath);

    Node* sign = node("HUDContainer.suddenDeathSign");
    ASSERT_NE(sign, nullptr);
    auto* sprite = sign->getComponent<SpriteRenderer>();
    EXPECT_TRUE(sprite->visible());
    const float start = now();
    int reds = 0;
    bool red = false;
    while (now() - start < 2.15f) {
        run.frame();
        const bool isRed = sprite->blendColor().g < 0.05f;
        if (isRed && !red)
            ++reds;
        red = isRed;
    }
    // Each of the ten steps may start a frame after the one before.
    seconds(10.0 / 60.0 + 0.05);
    EXPECT_EQ(reds, 4);
    // The eased moves end within a few units of their targets.
    EXPECT_NEAR(sign->position().x, 130.0f, 2.0f);
    EXPECT_NEAR(sign->position().y, 0.0f, 0.01f);
    EXPECT_EQ(sprite->blendColor(), glm::vec4(1.0f));
    EXPECT_EQ(sudden.heard, 1) << "sent once";
}

TEST_F(MatchLevel, TheEndPanelIsActiveAtOnceAndFadesInAfterTwoSeconds)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    Node* panel = node("endPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->active());
    level()->onWin(bird(1)->owner);
    EXPECT_TRUE(panel->active());
    auto* back = panel->getComponent<SpriteRenderer>();
    seconds(1.9);
    EXPECT_EQ(back->blendColor().a, 0.0f) << "not yet";
    seconds(0.6);
    EXPECT_NEAR(back->blendColor().a, 1.0f, 0.01f);
}

TEST_F(MatchLevel, ASecondCountdownDoesNothingAStopPutsTheDigitsBelowAndAllowsANewOne)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    level()->startWinCountdown();
    const ActionHandle first = level()->winCountdown;
    ASSERT_TRUE(first);
    level()->startWinCountdown();
    EXPECT_EQ(level()->winCountdown.serial, first.serial);
    seconds(0.5);
    Node* three = node("winCountDown3");
    const float h = three->boundingBox().height();
    ASSERT_GT(h, 0.0f);
    level()->stopWinCountdown();
    EXPECT_FALSE(level()->winCountdown);
    for (const char* digit : {"winCountDown3", "winCountDown2", "winCountDown1"})
        EXPECT_FLOAT_EQ(node(digit)->position().y, -h) << digit;
    seconds(0.5);
    EXPECT_FLOAT_EQ(three->position().y, -h) << "the stopped countdown moves nothing";
    level()->startWinCountdown();
    ASSERT_TRUE(level()->winCountdown);
    EXPECT_NE(level()->winCountdown.serial, first.serial);
    seconds(3.1);
    EXPECT_TRUE(level()->winCountdown) << "a countdown that ran out is remembered until stopped";
    level()->startWinCountdown();
    level()->cancelWinning(nullptr);
    EXPECT_FALSE(level()->winCountdown);
}

// A countdown stopped or called off at any moment leaves no digit on the
// screen, and the next one raises each digit in turn at full opacity, even
// one that had faded before the first was ended.
struct CallOffCase {
    const char* name;
    bool cancel;    // called off (a bird coming back), else stopped
    double at;      // seconds into the countdown
    const char* caught; // the digit on the screen then
};

class MatchCountdown : public MatchLevel, public ::testing::WithParamInterface<CallOffCase> {};

TEST_P(MatchCountdown, EndedEarlyItLeavesNoDigitAndTheNextShowsAllThreeInFull)
{
    const CallOffCase& c = GetParam();
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    seconds(0.5);
    level()->startWinCountdown();
    seconds(c.at);
    ASSERT_EQ(digitsOnScreen(), c.caught);
    if (c.cancel)
        level()->cancelWinning(nullptr);
    else
        level()->stopWinCountdown();
    ASSERT_FALSE(level()->winCountdown);
    std::string left;
    for (int i = 0; i < 90; ++i) {
        run.frame();
        left += digitsOnScreen();
    }
    EXPECT_EQ(left, "") << "digits left on the screen";

    level()->startWinCountdown();
    float full[3] = {};
    std::string together;
    for (int i = 0; i < 3 * 60 + 6; ++i) {
        run.frame();
        for (int d = 0; d < 3; ++d)
            full[d] = std::max(full[d], digitOpacity(static_cast<char>('3' - d)));
        if (digitsOnScreen().size() > 1)
            together += digitsOnScreen() + " ";
    }
    EXPECT_FLOAT_EQ(full[0], 1.0f) << "the 3";
    EXPECT_FLOAT_EQ(full[1], 1.0f) << "the 2";
    EXPECT_FLOAT_EQ(full[2], 1.0f) << "the 1";
    EXPECT_EQ(together, "") << "one digit at a time";
    EXPECT_EQ(digitsOnScreen(), "") << "all faded at the end";
}

INSTANTIATE_TEST_SUITE_P(Moments, MatchCountdown,
                         ::testing::Values(CallOffCase{"StoppedAsTheThreeRises", false, 0.15, "3"},
                                           CallOffCase{"StoppedWhileTheTwoWaits", false, 1.5, "2"},
                                           CallOffCase{"CalledOffAsTheThreeRises", true, 0.15, "3"},
                                           CallOffCase{"CalledOffWhileTheTwoWaits", true, 1.5, "2"},
                                           CallOffCase{"CalledOffAsTheOneFades", true, 2.9, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// However slowly the frames come, each digit is gone before the next one
// rises, and none is left once the countdown has run (an eased fade leaves
// its child a little short of the end, the more the longer the frames).
TEST_F(MatchLevel, EachDigitIsGoneBeforeTheNextRisesAtAnyFrameRate)
{
    for (const double fps : {60.0, 20.0, 10.0}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
        seconds(0.5);
        level()->startWinCountdown();
        std::string seen;
        std::string together;
        for (double t = 0.0; t < 3.2; t += 1.0 / fps) {
            run.frame(1.0 / fps);
            const std::string shown = digitsOnScreen();
            if (!shown.empty() && (seen.empty() || seen.back() != shown.back()))
                seen += shown.back();
            if (shown.size() > 1)
                together += shown + " ";
        }
        EXPECT_EQ(seen, "321");
        EXPECT_EQ(together, "") << "one digit at a time";
        EXPECT_EQ(digitsOnScreen(), "") << "none left at the end";
    }
}

// Tag's own countdown in play: bird 0 alone on the view while bird 1 is off
// it and bird 2 waits to come back; bird 2's return calls the countdown off
// (after the 3 has faded) and, the others still away, the next one starts at
// once: its 3 shows in full, and nothing of the one called off stays.
TEST_F(MatchLevel, ABirdComingBackCallsOffTheCountdownAndTheNextShowsItsThreeAlone)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    seconds(0.5);
    const glm::vec2 far(0.0f, 400.0f);
    for (int i = 0; i < 5 * 60 && !bird(2)->isDead(); ++i) {
        holdBird(2, far);
        run.frame();
    }
    ASSERT_TRUE(bird(2)->isDead()) << "off the view too long";

    ActionHandle first;
    float startedAt = 0.0f;
    float calledOffAt = 0.0f;
    for (int i = 0; i < 4 * 60 && !calledOffAt; ++i) {
        holdBird(1, far);
        run.frame();
        if (!first && level()->winCountdown) {
            first = level()->winCountdown;
            startedAt = now();
        } else if (first && level()->winCountdown.serial != first.serial) {
            calledOffAt = now();
        }
    }
    ASSERT_TRUE(first) << "bird 0 alone on the view";
    ASSERT_GT(calledOffAt, 0.0f) << "bird 2's return calls it off";
    ASSERT_FALSE(level()->won);
    EXPECT_GT(calledOffAt - startedAt, 1.05f) << "after the 3 had faded";
    ASSERT_TRUE(level()->winCountdown) << "the next one starts at once";

    const ActionHandle next = level()->winCountdown;
    float three = 0.0f;
    std::string stale;
    for (int i = 0; i < 60 && level()->winCountdown.serial == next.serial; ++i) {
        holdBird(1, far);
        run.frame();
        three = std::max(three, digitOpacity('3'));
        for (const char digit : digitsOnScreen())
            if (digit != '3')
                stale += digit;
    }
    EXPECT_FLOAT_EQ(three, 1.0f) << "the next countdown's 3 in full";
    EXPECT_EQ(stale, "") << "digits of the countdown called off";
}

struct CandleCase {
    const char* name;
    Arena level;
    bool lit;
};

class MatchCandles : public MatchLevel, public ::testing::WithParamInterface<CandleCase> {};

TEST_P(MatchCandles, CandlesGoOutWhenTheLoadingFadeEndsExceptInDomination)
{
    ASSERT_TRUE(enter(GetParam().level, {0, 1}));
    Node* holder = Singleton<NodeManager>::instance()->create("testCandle", nullptr);
    ASSERT_NE(TestSupport::addFromXml<Candle>(holder, "<Candle/>"), nullptr);
    EXPECT_TRUE(holder->active());
    seconds(1.0); // the level's timer sends "LoadingFaded" after 0.5 s
    EXPECT_EQ(holder->active(), GetParam().lit);
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchCandles,
                         ::testing::Values(CandleCase{"Tag", kTagDoublepit, false},
                                           CandleCase{"Domination", kDominationSummit, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The arena's view follows its centre node, which the round steers to the
// birds' centre, and widens to keep them all in view: birds (x1, x2) apart
// on a level, held there; the zoom is that of the area (the larger of the
// two, the centre hardly moving once there).
struct ViewCase {
    const char* name;
    float x1, x2;
    float zoom;    // 1 - 0.4 * span / (0.8 * 240 / 0.6), at most the range's 0.6
    float centreX; // the birds' centre, kept inside the world frame's -60 to 60
};

class MatchView : public MatchLevel, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(MatchView, TheViewCentresOnTheBirdsAndWidensToKeepThemInIt)
{
    const ViewCase& c = GetParam();
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    Camera2D* view = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->trackNode(), nullptr);
    EXPECT_STREQ(view->trackNode()->givenName(), "cameraCenter");
    for (int i = 0; i < 4 * 60; ++i) {
        moveBird(0, glm::vec2(c.x1, 10.0f));
        moveBird(1, glm::vec2(c.x2, 10.0f));
        bird(0)->owner->getComponent<Box2dBody>()->setVelocity(glm::vec2(0.0f));
        bird(1)->owner->getComponent<Box2dBody>()->setVelocity(glm::vec2(0.0f));
        run.frame();
    }
    EXPECT_NEAR(view->zoom(), c.zoom, 0.02f);
    EXPECT_NEAR(view->position().x, c.centreX, 2.0f);
    EXPECT_NEAR(view->trackNode()->worldPosition().x, 0.5f * (c.x1 + c.x2), 1.0f) << "the centre node on the birds";
    for (uint32_t b = 0; b < 2; ++b)
        EXPECT_LT(std::fabs(bird(b)->owner->worldPosition().x - view->position().x), view->halfExtent().x)
            << "bird " << b << " in view";
}

INSTANTIATE_TEST_SUITE_P(Spans, MatchView,
                         ::testing::Values(ViewCase{"close", -10.0f, 10.0f, 0.975f, 0.0f},
                                           ViewCase{"wide", -100.0f, 100.0f, 0.75f, 0.0f},
                                           ViewCase{"widest", -190.0f, 190.0f, 0.6f, 0.0f},
                                           ViewCase{"aside", -150.0f, -50.0f, 0.875f, -60.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a win the view stays on the birds through the fireworks, and no
// bird dies any more: neither off the view nor in a fire. Bird 0 wins each
// mode as its players would: alone on the view in Tag, its candles' score
// in Domination, the carrying time in King (whose view follows the holder).
enum class WinBy { loneBird, candleTime, carryingTime };

struct WinCase {
    const char* name;
    Arena level;
    WinBy by;
};

class MatchWin : public MatchLevel, public ::testing::WithParamInterface<WinCase> {
protected:
    void win(WinBy by)
    {
        switch (by) {
        case WinBy::loneBird:
            moveBird(1, glm::vec2(0.0f, 400.0f));
            for (int i = 0; i < 6 * 60 && !level()->won; ++i)
                run.frame();
            break;
        case WinBy::candleTime:
            level()->rulesAs<DominationRules>()->candleTime[0] = level()->rulesAs<DominationRules>()->winScore;
            run.frame();
            break;
        case WinBy::carryingTime: {
            Beacon::get()->forceRelease(); // off its stone
            seconds(0.5);
            grabBeacon(0);
            auto* king = level()->rulesAs<KingRules>();
            king->carryTime[0] = king->winScore;
            run.frame();
            break;
        }
        }
    }
};

TEST_P(MatchWin, AfterTheWinTheViewStaysOnTheBirdsAndNoBirdDies)
{
    const WinCase& c = GetParam();
    ASSERT_TRUE(enter(c.level, {0, 1}));
    seconds(0.5);
    win(c.by);
    ASSERT_TRUE(level()->won);
    ASSERT_EQ(level()->winnerNode, bird(0)->owner);
    Counter deaths;
    for (uint32_t b = 0; b < 2; ++b)
        Singleton<EventManager>::instance()
            ->registerEvent(bird(b)->owner->pathName(), BirdEvents::death)
            ->connectMethod<Counter, &Counter::fired>(&deaths);

    // The birds gather on the other side of the arena: the view goes with them.
    Camera2D* view = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(view, nullptr);
    const glm::vec2 spot[2] = {{40.0f, 10.0f}, {50.0f, 10.0f}};
    for (int i = 0; i < 3 * 60; ++i) {
        for (uint32_t b = 0; b < 2; ++b)
            if (!bird(b)->isDead())
                holdBird(b, spot[b]);
        run.frame();
    }
    // Its centre node on the living birds' centre; in King the beacon (or
    // its holder) is followed instead.
    ASSERT_NE(view->trackNode(), nullptr);
    glm::vec2 centre = view->trackNode()->worldPosition();
    if (std::string(view->trackNode()->givenName()) == "cameraCenter") {
        centre = bird(1)->isDead() ? spot[0] : 0.5f * (spot[0] + spot[1]);
        EXPECT_NEAR(view->trackNode()->worldPosition().x, centre.x, 1.0f) << "the centre node on the birds";
    }
    const glm::vec4 frame = view->worldFrame();
    centre = glm::clamp(centre, glm::vec2(frame.x, frame.y), glm::vec2(frame.x + frame.z, frame.y + frame.w));
    EXPECT_NEAR(view->position().x, centre.x, 3.0f) << "the view follows after the win";
    EXPECT_NEAR(view->position().y, centre.y, 3.0f);

    // Far above the widest view for longer than a bird may stay off it.
    for (int i = 0; i < 4 * 60; ++i) {
        for (uint32_t b = 0; b < 2; ++b)
            if (!bird(b)->isDead())
                holdBird(b, spot[b] + glm::vec2(0.0f, 400.0f));
        run.frame();
    }
    EXPECT_EQ(deaths.heard, 0) << "nobody dies off the view after the win";
    EXPECT_FALSE(bird(0)->isDead());

    // A fire reaching the winner (the burning beacon's touch) no longer kills it.
    bird(0)->owner->getComponent<Burnable>()->burn(nullptr);
    seconds(0.2);
    EXPECT_EQ(deaths.heard, 0) << "nor in a fire";
    EXPECT_FALSE(bird(0)->isBurning());
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchWin,
                         ::testing::Values(WinCase{"Tag", kTagDoublepit, WinBy::loneBird},
                                           WinCase{"Domination", kDominationSummit, WinBy::candleTime},
                                           WinCase{"King", kKingSummit, WinBy::carryingTime}),
                         [](const auto& info) { return std::string(info.param.name); });

// A win while another bird is off the view calls off that bird's countdown
// to its death: the number on its marker goes at once and none comes back
// while it stays off the view. Won by score as the mode's players would.
class MatchWinOffView : public MatchLevel, public ::testing::WithParamInterface<WinCase> {
protected:
    static std::string markerText(uint32_t character)
    {
        Node* label = bird(character)->owner->getComponent<IndicatePosition>()->countdown();
        auto* text = label ? label->getComponentThatImplements<BitmapFontLabel>() : nullptr;
        return text ? text->text() : std::string("<none>");
    }
    static bool hasDigit(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }
};

TEST_P(MatchWinOffView, AWinCallsOffTheCountdownOfABirdOffTheViewAndItsMarkerShowsNoNumber)
{
    const WinCase& c = GetParam();
    ASSERT_TRUE(enter(c.level, {0, 1}));
    seconds(0.5);
    if (c.by == WinBy::carryingTime) {
        Beacon::get()->forceRelease(); // off its stone
        seconds(0.5);
        grabBeacon(0);
    }
    const glm::vec2 far(0.0f, 400.0f);
    for (int i = 0; i < 80; ++i) {
        holdBird(1, far);
        run.frame();
    }
    ASSERT_TRUE(bird(1)->offscreenPending());
    ASSERT_EQ(markerText(1), "2") << "its seconds off the view";

    if (c.by == WinBy::candleTime)
        level()->rulesAs<DominationRules>()->candleTime[0] = level()->rulesAs<DominationRules>()->winScore;
    else {
        auto* king = level()->rulesAs<KingRules>();
        king->carryTime[0] = king->winScore;
    }
    holdBird(1, far);
    run.frame();
    ASSERT_TRUE(level()->won);
    EXPECT_FALSE(hasDigit(markerText(1))) << markerText(1);
    std::string shown;
    for (int i = 0; i < 4 * 60; ++i) {
        holdBird(1, far);
        run.frame();
        if (hasDigit(markerText(1)) && shown.find(markerText(1)) == std::string::npos)
            shown += markerText(1) + " ";
    }
    EXPECT_EQ(shown, "") << "numbers on the marker after the win";
    EXPECT_FALSE(bird(1)->isDead());
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchWinOffView,
                         ::testing::Values(WinCase{"Domination", kDominationSummit, WinBy::candleTime},
                                           WinCase{"King", kKingSummit, WinBy::carryingTime}),
                         [](const auto& info) { return std::string(info.param.name); });

// The header: the players' blocks at the top left, in the one mode that
// runs a clock (Ruridur's minute) the clock and in Tag the win's "3", "2",
// "1"; none of them over another.
struct HeaderCase {
    const char* name;
    Arena level;
    std::vector<uint32_t> characters;
    bool clock;
};

class MatchHeader : public MatchLevel, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(MatchHeader, OnlyTheModeThatRunsAClockShowsItAndNothingInTheHeaderOverlaps)
{
    const HeaderCase& c = GetParam();
    ASSERT_TRUE(enter(c.level, c.characters));
    seconds(0.2);
    Node* clock = node("HUDContainer.timer");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->active(), c.clock);
    EXPECT_EQ(run.facesOf("HUDContainer.timer").empty(), !c.clock) << "drawn only where it runs";

    std::vector<Node*> boxes;
    for (uint32_t character : c.characters)
        boxes.push_back(block(character));
    if (c.clock) {
        // The team's first bird leaves its start area: the minute runs.
        holdBird(c.characters[1], glm::vec2(-24.0f, 10.0f));
        seconds(0.2);
        holdBird(c.characters[1], glm::vec2(90.0f, 40.0f));
        seconds(2.0);
        auto* timer = clock->getComponent<Timer>();
        ASSERT_NE(timer, nullptr);
        EXPECT_GT(timer->getTimeRunning(), 1.5f);
        auto* label = clock->getComponentThatImplements<BitmapFontLabel>();
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->text(), "01:00") << "the clock counts down";
        boxes.push_back(clock);
    }
    if (c.level.fullName() == kTagDoublepit.fullName()) {
        // Bird 1 leaves the view: bird 0's "3", "2", "1" rise to their place.
        moveBird(1, glm::vec2(0.0f, 400.0f));
        seconds(0.6);
        ASSERT_TRUE(level()->winCountdownRunning());
        boxes.push_back(node("winCountDown3"));
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        ASSERT_NE(boxes[i], nullptr) << i;
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i]->boundingBox().intersects(boxes[j]->boundingBox()))
                << boxes[i]->pathName() << " over " << boxes[j]->pathName();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MatchHeader,
                         ::testing::Values(HeaderCase{"Tag", kTagDoublepit, {0, 1}, false},
                                           HeaderCase{"Domination", kDominationSummit, {0, 1}, false},
                                           HeaderCase{"King", kKingSummit, {0, 1}, false},
                                           HeaderCase{"Ruridur", kRuridurFourStone, {4, 0, 1}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bird is off the view only when nothing of it is drawn there, judged
// against the rectangle the renderer draws (its projection and view) at
// zoom 1 and at the widest zoom: bird 1's centre a few units past the
// view's right edge with its body still showing counts as in view (no
// countdown, no marker); wholly past it, it counts as off. Both birds far
// right hold the view against the world frame's right end (x 60), its zoom
// set by their span: 10 units apart about 1 (edge near 182.7), 340 apart
// the widest 0.6 (edge 260).
struct EdgeCase {
    const char* name;
    float x;         // bird 1, at y 10
    glm::vec2 other; // bird 0, from bird 1
    float zoom;
    bool drawn;
};

class MatchEdge : public MatchLevel, public ::testing::WithParamInterface<EdgeCase> {
protected:
    // The right edge of the world the renderer draws for the birds' layer.
    static float drawnRightEdge(const Camera2D* view)
    {
        const glm::mat4 toWorld = glm::inverse(view->projection() * view->parallaxView(Layer::main));
        return (toWorld * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)).x;
    }
};

TEST_P(MatchEdge, ABirdCountsAsOffTheViewOnlyWhenNothingOfItIsDrawnThere)
{
    const EdgeCase& c = GetParam();
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    Camera2D* view = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < int(2.5 * 60); ++i) {
        holdBird(1, glm::vec2(c.x, 10.0f));
        holdBird(0, glm::vec2(c.x, 10.0f) + c.other);
        run.frame();
    }
    EXPECT_NEAR(view->zoom(), c.zoom, 0.03f);
    const float edge = drawnRightEdge(view);
    const float half = 0.5f * bird(1)->owner->getComponent<SpriteRenderer>()->size().x;
    ASSERT_GT(c.x, edge) << "its centre past the edge";
    ASSERT_EQ(c.x - half < edge, c.drawn) << "its body drawn in the view";
    EXPECT_EQ(bird(1)->owner->getComponent<CameraTriggered>()->insideCamera(), c.drawn);
    EXPECT_EQ(bird(1)->offscreenPending(), !c.drawn) << "the off-view countdown";
    EXPECT_EQ(bird(1)->owner->getComponent<IndicatePosition>()->indicator()->active(), !c.drawn) << "the marker";
    EXPECT_FALSE(bird(1)->isDead());
}

INSTANTIATE_TEST_SUITE_P(Views, MatchEdge,
                         ::testing::Values(EdgeCase{"zoom1BodyShowing", 186.0f, {0.0f, -10.0f}, 1.0f, true},
                                           EdgeCase{"zoom1Past", 202.0f, {0.0f, -10.0f}, 1.0f, false},
                                           EdgeCase{"widestBodyShowing", 264.0f, {-340.0f, 0.0f}, 0.6f, true},
                                           EdgeCase{"widestPast", 280.0f, {-340.0f, 0.0f}, 0.6f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The marker of a bird off the view's lower left corner stands near the
// window's lower left pixels, on the interface layer: the bird's extent is
// its world body only, so the marker never counts as the bird in view.
TEST_F(MatchLevel, ABirdsMarkerIsNoPartOfItsExtentInTheView)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    Node* marker = bird(1)->owner->getComponent<IndicatePosition>()->indicator();
    ASSERT_NE(marker, nullptr);
    for (int i = 0; i < int(2.5 * 60); ++i) {
        holdBird(0, glm::vec2(0.0f, 10.0f));
        holdBird(1, glm::vec2(-300.0f, -160.0f));
        run.frame();
    }
    ASSERT_TRUE(marker->active());
    Camera2D* view = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_TRUE(marker->boundingBox().intersects(view->boundingBox()))
        << "the case's premise: the marker's pixels read as world units fall in the view";
    EXPECT_FALSE(bird(1)->owner->boundingBox().intersects(view->boundingBox()));
    EXPECT_FALSE(bird(1)->owner->getComponent<CameraTriggered>()->insideCamera());
    EXPECT_TRUE(bird(1)->offscreenPending());
}

TEST_F(MatchLevel, TheHintShowsTheModesRulesAtItsFirstRoundHaltedUntilButton14)
{
    VarnelGames::MatchLevel::skipHints(false);
    VarnelGames::MatchLevel::forgetShownHints();
    Counter faded;
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    listen(FrameEvents::loadingFaded, &faded);
    Node* hint = node("hintPanel");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->active()) << "not over the loading screen";
    for (int i = 0; i < 120 && !faded.heard; ++i) {
        run.frame();
        EXPECT_EQ(hint->active(), faded.heard > 0);
    }
    ASSERT_EQ(faded.heard, 1);
    EXPECT_TRUE(hint->active());
    EXPECT_TRUE(level()->hintShown);
    auto* black = node("loadingScreen")->getComponentThatImplements<RenderBase2D>();
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->blendColor().a, 0.0f) << "the loading screen has faded entirely before the halt";
    auto* title = node("hintPanel.title")->getComponentThatImplements<BitmapFontLabel>();
    auto* help = node("hintPanel.helpText")->getComponentThatImplements<BitmapFontLabel>();
    EXPECT_EQ(title->text(), "Game Of Tag");
    EXPECT_NE(help->text().find("alone on the screen for 3 seconds"), std::string::npos) << help->text();
    auto* backdrop = hint->getComponent<SpriteRenderer>();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_GT(title->layerZ(), backdrop->layerZ()) << "the text over its panel";
    EXPECT_GT(help->layerZ(), backdrop->layerZ());
    EXPECT_GT(backdrop->layerZ(), node("endPanel")->getComponent<SpriteRenderer>()->layerZ());
    run.frame();
    EXPECT_GT(node("hintPanel.title")->boundingBox().y0, node("hintPanel.helpText")->boundingBox().y1)
        << "the title stands clear above the help";
    // Halted: the birds hang where they are.
    const glm::vec2 at = bird(0)->owner->worldPosition();
    seconds(1.0);
    EXPECT_EQ(bird(0)->owner->worldPosition(), at);
    run.padDown(0, Joy::Square);
    EXPECT_TRUE(hint->active()) << "only button 14 closes it";
    run.padDown(1, Joy::Cross);
    EXPECT_FALSE(hint->active());
    EXPECT_FALSE(level()->hintShown);
    seconds(0.5);
    EXPECT_NE(bird(0)->owner->worldPosition(), at) << "the game runs again";

    // Button 14 does nothing while no hint shows.
    auto* engine = dynamic_cast<Varnel*>(GameClock::get());
    ASSERT_NE(engine, nullptr);
    engine->setTimeScale(0.5f);
    run.padDown(0, Joy::Cross);
    EXPECT_EQ(engine->timeScale(), 0.5f);
    engine->setTimeScale(1.0f);

    // The next round of the same mode goes without it.
    ASSERT_TRUE(enter(kTagSummit, {0, 1}));
    EXPECT_FALSE(node("hintPanel")->active());
    EXPECT_FALSE(level()->hintShown);
}

TEST_F(MatchLevel, ARoundStartedByItsIndexSeatsOneBirdPerPadAtLeastTwo)
{
    // No participants, as `level=N` starts it; no pad is attached.
    ASSERT_TRUE(run.loadLevel(indexOf(kTagDoublepit)));
    run.frame();
    ASSERT_NE(level(), nullptr);
    EXPECT_EQ(session()->numPlayers, 2u);
    ASSERT_EQ(level()->roundBirds.size(), 2u);
    for (uint32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(level()->roundBirds[p]->characterID(), p);
        EXPECT_EQ(level()->roundBirds[p]->playerID(), p);
        EXPECT_TRUE(block(p)->active());
    }
    EXPECT_FALSE(bird(2)->owner->active());
    EXPECT_NE(Singleton<InputManager>::instance()->slotInputID(1), InputManager::kNoPad) << "pads registered";
}

TEST_F(MatchLevel, APetrifyRoundStartedByItsIndexGivesPlayerZeroThePetrifier)
{
    ASSERT_TRUE(run.loadLevel(indexOf(kRuridurFourStone)));
    run.frame();
    ASSERT_NE(level(), nullptr);
    ASSERT_EQ(level()->roundBirds.size(), 2u);
    EXPECT_EQ(level()->roundBirds[0]->characterID(), 4u);
    EXPECT_EQ(level()->roundBirds[1]->characterID(), 0u);
}

// ---- Tag ----

TEST_F(MatchLevel, TagDelaysGrowWithEachRespawnUpToFifteenSeconds)
{
    const float table[] = {0, 1.5f, 2.75f, 4, 6.5f, 7.75f, 9, 12.5f, 13.75f, 15, 15, 15, 15};
    for (uint32_t n = 0; n < sizeof table / sizeof table[0]; ++n)
        EXPECT_EQ(RespawnRules::delayForRespawns(n), table[n]) << n << " respawns";

    // Three birds: with one dead the other two are no lone winner.
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    // Before the first death both bars stand at 0.
    EXPECT_EQ(level()->respawnDuration(0), 0.0f);
    EXPECT_EQ(level()->respawnPercent(0), 1.0f);
    run.frame();
    EXPECT_EQ(part(0, "upper")->position(), glm::vec2(0.0f));
    EXPECT_EQ(part(0, "upperBack")->position(), glm::vec2(0.0f));

    // The third respawn waits 4 s: the back bar at 100 x 4 / 15, the front
    // filling it over the 4 s.
    session()->stats[0].respawns = 2;
    bird(0)->kill(Death::Offscreen);
    EXPECT_EQ(session()->stats[0].respawns, 3u);
    EXPECT_EQ(level()->respawnDuration(0), 4.0f);
    run.frame();
    EXPECT_NEAR(part(0, "upperBack")->position().x, 100.0f * 4.0f / 15.0f, 0.01f);
    EXPECT_NEAR(part(0, "upper")->position().x, 0.0f, 0.5f);
    seconds(2.0);
    EXPECT_NEAR(part(0, "upper")->position().x, 0.5f * 100.0f * 4.0f / 15.0f, 0.6f);
    seconds(2.1);
    EXPECT_NEAR(now() - respawnRules()->respawnStart[0], 4.1f, 0.05f);
    EXPECT_EQ(level()->respawnDuration(0), 4.0f);
    EXPECT_EQ(level()->respawnPercent(0), 1.0f);
    EXPECT_EQ(session()->stats[0].respawns, 3u);
    EXPECT_NEAR(part(0, "upper")->position().x, 100.0f * 4.0f / 15.0f, 0.01f);
    // The wait is over; the bird is announced and returns after the indication.
    auto* respawn = bird(0)->owner->getComponent<Respawn>();
    ASSERT_NE(respawn, nullptr);
    EXPECT_EQ(respawn->phase(), Respawn::State::Indicating);
    EXPECT_TRUE(bird(0)->isDead()) << "still announced after its 4 s";
    seconds(respawn->settings().indicatingDuration);
    EXPECT_FALSE(bird(0)->isDead()) << "back after its 4 s and the indication";
    session()->stats[1].respawns = 12;
    EXPECT_EQ(level()->respawnDuration(1), 15.0f);
    EXPECT_EQ(level()->respawnDurationMax(1), 15.0f);
}

TEST_F(MatchLevel, AQuickReDeathKeepsItsWaitsStartButTakesTheNewBlinkWindow)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    auto* respawn = bird(0)->owner->getComponent<Respawn>();
    ASSERT_NE(respawn, nullptr);
    bird(0)->kill(Death::Suicide);
    const float first = now();
    EXPECT_FLOAT_EQ(respawnRules()->respawnStart[0], first);
    EXPECT_EQ(respawnRules()->blinkWindow, 0.5f);
    seconds(0.8); // a suicide comes back 0.2 s and the 0.5 s indication later
    ASSERT_FALSE(bird(0)->isDead());
    ASSERT_TRUE(respawn->owner->setProperty("Respawn", "indicatingDuration", 0.3f));
    bird(0)->kill(Death::Suicide);
    EXPECT_FLOAT_EQ(respawnRules()->respawnStart[0], first) << "a quick re-death keeps the start";
    EXPECT_EQ(respawnRules()->blinkWindow, 0.3f);
}

TEST_F(MatchLevel, ALivingBirdsUpperBarIsDrawnAtTheBlinkWindowsAlpha)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    seconds(1.5);
    EXPECT_NEAR(background(0, "upper")->blendColor().a, 1.0f, 1e-4f) << "window 1 until a respawn";
    bird(1)->kill(Death::Suicide); // its respawn's window is 0.5
    seconds(4.0);
    ASSERT_FALSE(bird(1)->isDead());
    EXPECT_EQ(respawnRules()->blinkWindow, 0.5f);
    EXPECT_NEAR(background(0, "upper")->blendColor().a, 0.5f, 1e-4f);
    EXPECT_EQ(glm::vec3(background(0, "upper")->blendColor()), glm::vec3(bird(0)->color()));
}

TEST_F(MatchLevel, BlocksGlideIntoRankOrderEverySecondSecondOneOrderAfterTheOther)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    seconds(1.2);
    EXPECT_NEAR(block(0)->position().y, -55.0f, 0.05f);
    EXPECT_NEAR(block(1)->position().y, -110.0f, 0.05f);
    // Bird 0 dies twice: it ranks second from the next ordering on.
    session()->stats[0].deaths = 2;
    seconds(0.9); // the ordering at 2 s starts
    seconds(0.5);
    EXPECT_LT(block(0)->position().y, -55.0f);
    EXPECT_GT(block(0)->position().y, -110.0f);
    // A new order while that one glides waits for it.
    session()->stats[0].deaths = 0;
    session()->stats[1].deaths = 0;
    seconds(0.55);
    EXPECT_NEAR(block(0)->position().y, -110.0f, 0.05f);
    EXPECT_NEAR(block(1)->position().y, -55.0f, 0.05f);
    seconds(2.0);
    EXPECT_NEAR(block(0)->position().y, -55.0f, 0.05f);
    EXPECT_NEAR(block(1)->position().y, -110.0f, 0.05f);
}

TEST_F(MatchLevel, SuddenDeathZeroesEveryDelayAndBarAndTheDeadStayDead)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    bird(0)->kill(Death::Offscreen);
    run.frame();
    ASSERT_GT(part(0, "upperBack")->position().x, 0.0f);
    limitDueNow();
    run.frame();
    ASSERT_TRUE(level()->suddenDeath);
    for (uint32_t c = 0; c < 5; ++c) {
        EXPECT_EQ(level()->respawnDuration(c), 0.0f) << c;
        EXPECT_EQ(level()->respawnPercent(c), 0.0f) << c;
    }
    EXPECT_EQ(part(0, "upper")->position(), glm::vec2(0.0f));
    EXPECT_EQ(part(0, "upperBack")->position(), glm::vec2(0.0f));
    seconds(1.0);
    EXPECT_FALSE(bird(0)->isDead()) << "a pending respawn completes";
    bird(0)->kill(Death::Offscreen);
    seconds(3.0);
    EXPECT_TRUE(bird(0)->isDead()) << "after sudden death the dead stay dead";
}

TEST_F(MatchLevel, TheEndPanelShowsTheRanksNamesAndTheWinnerStopsBeingSteered)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    session()->stats[0].deaths = 1;
    session()->stats[2].deaths = 3;
    level()->onWin(bird(1)->owner);
    EXPECT_FALSE(bird(1)->owner->getComponent<PlayerInput>()->active()) << "the winner is not steered";
    EXPECT_TRUE(bird(0)->owner->getComponent<PlayerInput>()->active());
    for (uint32_t c = 0; c < 5; ++c)
        EXPECT_FALSE(block(c)->active()) << c;
    Node* panel = node("endPanel");
    auto part = [panel](const std::string& name) { return panel->findComponent(FindSymbol(name.c_str())); };
    EXPECT_EQ(static_cast<SpriteRenderer*>(part("winnerPortraits"))->frame(), 1u);
    const char* names[3] = {bird(1)->characterName().c_str(), bird(0)->characterName().c_str(),
                            bird(2)->characterName().c_str()};
    const uint32_t order[3] = {1, 0, 2};
    for (uint32_t rank = 0; rank < 5; ++rank) {
        auto* number = static_cast<SpriteRenderer*>(part("number" + std::to_string(rank)));
        auto* title = static_cast<BitmapFontLabel*>(part("endstatsTitle" + std::to_string(rank)));
        auto* label = static_cast<BitmapFontLabel*>(part("endstatsLabel" + std::to_string(rank)));
        ASSERT_TRUE(number && title && label) << rank;
        EXPECT_EQ(number->visible(), rank < 3) << rank;
        EXPECT_EQ(title->visible(), rank < 3) << rank;
        EXPECT_EQ(label->visible(), rank < 3) << rank;
        if (rank < 3) {
            EXPECT_EQ(number->frame(), rank);
            EXPECT_EQ(number->blendColor(), bird(order[rank])->color()) << rank;
            EXPECT_EQ(title->text(), names[rank]) << rank;
        }
    }
}

TEST_F(MatchLevel, TheLastBirdOnTheScreenWinsAfterTheCountdownAnotherBackStopsIt)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1}));
    seconds(0.5);
    EXPECT_FALSE(level()->winCountdownRunning()) << "two birds in view";
    Node* three = node("winCountDown3");
    const glm::vec2 home = bird(1)->owner->worldPosition();
    // Bird 1 leaves the view: bird 0, alone on it, has its countdown.
    moveBird(1, glm::vec2(0.0f, 400.0f));
    seconds(0.3);
    EXPECT_TRUE(level()->winCountdownRunning());
    EXPECT_TRUE(three->active());
    // It comes back in time: the countdown stops, its digits below the screen.
    moveBird(1, home);
    seconds(0.3);
    EXPECT_FALSE(level()->winCountdownRunning()) << "stopped by the returning bird";
    EXPECT_FLOAT_EQ(three->position().y, -three->boundingBox().height());
    seconds(3.0);
    EXPECT_FALSE(level()->won);
    EXPECT_FALSE(bird(1)->isDead());

    // It leaves for good: the countdown runs out as its time off the screen
    // does, and bird 0 wins with its name in the summary.
    LogCapture log;
    moveBird(1, glm::vec2(0.0f, 400.0f));
    seconds(2.7);
    EXPECT_FALSE(level()->won) << "three seconds of countdown";
    seconds(0.6);
    ASSERT_TRUE(level()->won);
    EXPECT_EQ(level()->winnerNode, bird(0)->owner);
    EXPECT_EQ(session()->winner, bird(0));
    EXPECT_TRUE(log.contains("Game Stats")) << log.text();
    EXPECT_TRUE(log.contains("Winner!!!")) << log.text();
    EXPECT_FALSE(bird(0)->owner->getComponent<PlayerInput>()->active());
}

TEST_F(MatchLevel, BirdsBackFromTheirRespawnStopTheCountdown)
{
    // Three birds: two die, the third is alone while they wait.
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    seconds(0.5);
    bird(1)->kill(Death::Offscreen); // each waits 1.5 s, then is announced for 0.5 s
    bird(2)->kill(Death::Offscreen);
    seconds(0.3);
    EXPECT_TRUE(level()->winCountdownRunning()) << "bird 0 alone";
    const uint64_t first = level()->winCountdown.serial;
    seconds(1.3);
    EXPECT_NE(level()->winCountdown.serial, first) << "the announcement cancelled the first";
    EXPECT_TRUE(bird(1)->isDead()) << "still announced";
    seconds(0.5);
    EXPECT_FALSE(level()->winCountdownRunning()) << "they are back";
    seconds(3.0);
    EXPECT_FALSE(level()->won);
}

} // namespace

namespace {

// A dead bird is no part of the view: the view centres on the living birds
// and zooms to their span, wherever the dead one's body lies.
TEST_F(MatchLevel, TheViewLeavesADeadBirdOut)
{
    ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
    Camera2D* view = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->trackNode(), nullptr);
    const glm::vec2 far(150.0f, 10.0f);
    auto hold = [&](double s) {
        for (int i = 0; i < int(s * 60.0); ++i) {
            holdBird(0, glm::vec2(-10.0f, 10.0f));
            holdBird(1, glm::vec2(10.0f, 10.0f));
            holdBird(2, far);
            run.frame();
        }
    };
    hold(2.0);
    ASSERT_LT(view->zoom(), 0.85f) << "the case's premise: alive, the far bird widens the view";
    // Its wait is long (the thirteenth respawn's 15 s): it stays dead here.
    session()->stats[2].respawns = 12;
    bird(2)->kill(Death::Offscreen);
    hold(4.0);
    ASSERT_TRUE(bird(2)->isDead());
    ASSERT_NEAR(bird(2)->owner->worldPosition().x, far.x, 1.0f) << "the dead bird's body lies far off";
    EXPECT_NEAR(view->zoom(), 0.975f, 0.02f) << "zoomed to the living birds' span";
    EXPECT_NEAR(view->trackNode()->worldPosition().x, 0.0f, 1.0f) << "the centre node on the living birds";
    EXPECT_NEAR(view->position().x, 0.0f, 2.0f);
}

} // namespace

namespace {

// The level object outlives its round: a round of Tag after one that ended
// in sudden death, with its blink window narrowed and its waits counted,
// starts afresh: no sudden death, the blink window of 1, and a bird's first
// death starts its wait from that death and brings it back.
TEST_F(MatchLevel, ATagRoundAfterAFinishedOneStartsAfresh)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(enter(kTagDoublepit, {0, 1, 2}));
        EXPECT_FALSE(level()->suddenDeath);
        seconds(1.2);
        EXPECT_NEAR(background(0, "upper")->blendColor().a, 1.0f, 1e-4f) << "window 1 until a respawn";
        // Its first wait (1.5 s, the bar's back at 10 of 100) fills from 0.
        bird(1)->kill(Death::Offscreen);
        run.frame();
        EXPECT_NEAR(part(1, "upperBack")->position().x, 10.0f, 0.01f);
        EXPECT_LT(part(1, "upper")->position().x, 1.0f) << "its wait from its own death";
        seconds(2.2); // back after its wait and its 0.5 s indication
        EXPECT_FALSE(bird(1)->isDead());
        seconds(1.2);
        EXPECT_NEAR(background(0, "upper")->blendColor().a, 0.5f, 1e-4f) << "the window its respawn set";
        // The round runs into sudden death before the next begins.
        limitDueNow();
        run.frame();
        ASSERT_TRUE(level()->suddenDeath);
    }
}

} // namespace
