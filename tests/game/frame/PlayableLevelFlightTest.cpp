// The bird flown end to end: the engine's frame in a window on the fake
// clock at 60 frames a second, a level loaded by its index as `level=N`
// does (the flight course, level=23, with its updraft and clouds), the bird
// seated by its level alone. Keys arrive as the window's key
// events; the pad case drives a scripted Sixaxis, which holds player 0's
// slot beside the keyboard pad.
#include "support/LevelHarness.h"

#include "bird/BirdFlyingMovement.h"
#include "bird/BirdFoldMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/PlayableCharacter.h"
#include "components/audio/SoundEvent.h"
#include "core/Symbols.h"
#include "core/GameClock.h"
#include "core/gameManagement/LevelState.h"
#include "bird/PlayableCharacter.h"
#include "frame/MainMenuLevel.h"
#include "frame/MatchLevel.h"
#include "session/MatchMode.h"
#include "session/SessionManager.h"
#include "graphics/RenderManager.h"
#include "graphics/Camera2D.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/box2d/Box2dBody.h"
#include "life/IndicatePosition.h"
#include "input/InputManager.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include <functional>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// One run of a level in a window: the bird "hoopoe" and what it did.
class Flight {
public:
    explicit Flight(uint32_t level)
        : index(level)
    {
        pad = run.plugPadAndKeyboard();
        loaded = run.loadLevel(level);
        bird = LevelHarness::node("hoopoe");
        if (bird) {
            machine = bird->getComponent<BirdStateMachine>();
            flying = bird->getComponent<BirdFlyingMovement>();
            strong = static_cast<SoundEvent*>(
                bird->getComponentBySymbol(SoundEvent::_info.id, FixedSymbolize("flapStrong"), false));
        }
        run.frame();
    }
    bool ready() const { return loaded && bird && machine && flying && strong; }

    // Frames for the time; after each the counters and the probe.
    void frames(double seconds, const std::function<void()>& probe = {})
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5) && !left; ++i) {
            run.frame();
            // The bird may not leave its level (through an exit) on the way.
            const LevelState* current = Singleton<GameStateManager>::instance()->currentLevel();
            left = !current || current->levelIndex != index;
            EXPECT_FALSE(left) << "left level " << index;
            if (left)
                return;
            const bool building = state() == "buildupFlap" && flying->pressedFlap();
            builtUp = builtUp || building;
            if (strong->isPlaying()) {
                ++strongPlays;
                if (!builtUp)
                    ++strongWithoutBuildup;
                builtUp = false;
                // Cut short once counted: the mixer plays in real time, and
                // frames run faster than that here, so a beat still sounding
                // would swallow the next (a sound event does not restart).
                strong->stop();
            }
            if (probe)
                probe();
        }
    }
    std::string state() const
    {
        if (left)
            return "(left)";
        const char* name = machine->currentStateName();
        return name ? name : "";
    }
    float y() const { return left ? 0.0f : bird->worldPosition().y; }
    // The sink over the time, in units a second (positive downward).
    float sinkOver(double seconds)
    {
        const float from = y();
        frames(seconds);
        return (from - y()) / static_cast<float>(seconds);
    }

    LevelHarness run{LevelHarness::Backend::Window};
    uint32_t index = 0;
    bool left = false;
    unsigned pad = 0;
    bool loaded = false;
    Node* bird = nullptr;
    BirdStateMachine* machine = nullptr;
    BirdFlyingMovement* flying = nullptr;
    SoundEvent* strong = nullptr;
    int strongPlays = 0;
    int strongWithoutBuildup = 0;
    bool builtUp = false;
};

// How a run presses: with the keys, or with the pad's stick and buttons.
struct Controls {
    std::function<void(Flight&, bool)> up;
    std::function<void(Flight&, bool)> right;
    std::function<void(Flight&, bool)> flap;
    std::function<void(Flight&, bool)> fold;
};

Controls keys()
{
    auto key = [](Key::Code code) {
        return [code](Flight& f, bool down) { down ? f.run.keyDown(code) : f.run.keyUp(code); };
    };
    return {key(Key::Up), key(Key::Right), key(Key::Space), key(Key::A)};
}

Controls pad()
{
    auto axis = [](unsigned which, float value) {
        return [which, value](Flight& f, bool down) { f.run.pads()->setAxis(f.pad, which, down ? value : 0.0f); };
    };
    auto button = [](Joy::Button which) {
        return [which](Flight& f, bool down) { f.run.pads()->setButton(f.pad, which, down); };
    };
    return {axis(1, -1.0f), axis(0, 1.0f), button(Joy::Cross), button(Joy::L1)};
}

// The taps of a climb: those made well below the clouds, which must each
// give one strong beat, and those not above them (a tap as the bird rises
// into the clouds may or may not beat before it gets there).
struct Taps {
    int wellBelow = 0;
    int notAbove = 0;
    int strongPlays = 0;
    int unbuilt = 0;
};

// The climb over 4 s with the up direction held, with a flap tapped every
// 0.8 s or none.
float climb(uint32_t level, const Controls& controls, bool taps, Taps* counted = nullptr)
{
    Flight f(level);
    EXPECT_TRUE(f.ready());
    if (!f.ready())
        return 0.0f;
    const float start = f.y();
    controls.up(f, true);
    Taps made;
    for (int tap = 0; tap < 5; ++tap) {
        // The course's clouds lie at 52 and its sky-dive area from 60 up.
        if (f.y() < 40.0f)
            ++made.wellBelow;
        if (!f.bird->getComponent<BirdFoldMovement>()->isAboveClouds())
            ++made.notAbove;
        if (taps)
            controls.flap(f, true);
        f.frames(0.1);
        if (taps)
            controls.flap(f, false);
        f.frames(0.7);
    }
    made.strongPlays = f.strongPlays;
    made.unbuilt = f.strongWithoutBuildup;
    if (counted)
        *counted = made;
    return f.y() - start;
}

struct Case {
    const char* name;
    uint32_t level;
    Controls (*controls)();
};

class PlayableLevelFlaps : public ::testing::TestWithParam<Case> {};
class PlayableLevelDive : public ::testing::TestWithParam<Case> {};

TEST_P(PlayableLevelFlaps, FlapsClimbEachAStrongBeatAfterABuildUp)
{
    const Controls controls = GetParam().controls();
    Taps taps;
    const float withTaps = climb(GetParam().level, controls, true, &taps);
    const float without = climb(GetParam().level, controls, false);
    EXPECT_GE(withTaps, without + 10.0f) << "with taps " << withTaps << ", without " << without;
    ASSERT_GE(taps.wellBelow, 2);
    EXPECT_GE(taps.strongPlays, taps.wellBelow) << "one strong beat per tap below the clouds";
    EXPECT_LE(taps.strongPlays, taps.notAbove) << "none above them";
    EXPECT_EQ(taps.unbuilt, 0) << "each after its build-up";
}

TEST_P(PlayableLevelDive, FoldedWingsDiveFasterThanTheIdleBirdSinks)
{
    const Controls controls = GetParam().controls();
    float idleSink = 0.0f;
    {
        Flight idle(GetParam().level);
        ASSERT_TRUE(idle.ready());
        idleSink = idle.sinkOver(1.0);
    }
    Flight f(GetParam().level);
    ASSERT_TRUE(f.ready());
    controls.right(f, true);
    f.frames(1.0);
    // Folded for up to 1.5 s: the course's floor lies 40 below the start,
    // which the dive reaches sooner; it dives all the way down.
    controls.fold(f, true);
    f.frames(0.3);
    EXPECT_EQ(f.state(), "nosedive");
    const float diveSink = f.sinkOver(0.5);
    bool diving = true;
    for (int i = 0; i < 42 && f.y() > -30.0f; ++i) {
        f.frames(1.0 / 60.0);
        diving = diving && f.state() == "nosedive";
    }
    EXPECT_TRUE(diving) << f.state();
    EXPECT_GT(diveSink, idleSink + 10.0f) << "dive " << diveSink << ", idle " << idleSink;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Controls, PlayableLevelFlaps,
                         ::testing::Values(Case{"keysOnTheCourse", 23u, keys}, Case{"padOnTheCourse", 23u, pad}),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Controls, PlayableLevelDive,
                         ::testing::Values(Case{"keysOnTheCourse", 23u, keys}, Case{"padOnTheCourse", 23u, pad}),
                         caseName);

// Left alone over the course's updraft the bird idles in the air and sinks
// slowly.
TEST(PlayableLevelIdle, NothingPressedForThreeSecondsIdlesAndSinksSlowly)
{
    Flight f(23u);
    ASSERT_TRUE(f.ready());
    const float start = f.y();
    bool alwaysIdle = true;
    f.frames(3.0, [&] { alwaysIdle = alwaysIdle && f.state() == "idleAir"; });
    EXPECT_TRUE(alwaysIdle) << f.state();
    EXPECT_LT(f.y(), start) << "it sinks";
    EXPECT_GT(f.y(), start - 5.0f) << "slowly";
}


// ---- From the start state, through the menus, into flight ----

// The game as it starts without a level on its command line: the start
// state loads the front end, whose intro ends after 24 s.
class FromTheStart {
public:
    explicit FromTheStart(bool withPad)
    {
        Singleton<SessionManager>::instance()->init();
        if (withPad)
            pad = run.plugPadAndKeyboard();
        else
            run.plugKeyboardPad();
        Singleton<GameStateManager>::instance()->setDefaultState("startup");
        run.frame();
        entered = GameClock::get()->currentTime();
    }
    ~FromTheStart() { Singleton<SessionManager>::instance()->clearGame(); }

    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    void untilSinceStart(double t)
    {
        while (GameClock::get()->currentTime() - entered < t)
            run.frame();
    }
    void press(Key::Code key)
    {
        run.keyDown(key);
        seconds(0.1);
        run.keyUp(key);
        seconds(0.1);
    }
    static std::string levelName()
    {
        LevelState* current = Singleton<GameStateManager>::instance()->currentLevel();
        return current && current->name ? current->name : "";
    }
    static std::string menuState()
    {
        auto* menu = dynamic_cast<MainMenuLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
        const char* name = menu ? menu->menu().currentStateName() : nullptr;
        return name ? name : "";
    }

    LevelHarness run{LevelHarness::Backend::Window};
    unsigned pad = 0;
    double entered = 0.0;
};

// Return on the title, Right and Space on the main menu's knob: the
// tutorial opens after the loading sequence, and Up with taps of Space
// takes its bird up.
TEST(PlayableLevelFromTheStart, ReturnRightAndSpaceOpenTheTutorialWhereUpAndSpaceClimb)
{
    FromTheStart game(false);
    EXPECT_EQ(FromTheStart::levelName(), "Menu.gameIntro") << "the start state opens the front end";
    // A start pressed while the intro still runs cuts it short.
    game.untilSinceStart(2.0);
    game.press(Key::Return);
    ASSERT_EQ(FromTheStart::menuState(), "mainMenu");
    game.seconds(1.2); // the knob's fade-in lock
    game.run.keyDown(Key::Right);
    game.seconds(0.5);
    game.run.keyUp(Key::Right);
    game.press(Key::Space);
    EXPECT_EQ(Singleton<SessionManager>::instance()->mode, SessionManager::Campaign);
    game.seconds(10.3);
    ASSERT_EQ(FromTheStart::levelName(), "Campaign.sp_tut_pedestal");
    Node* bird = LevelHarness::node("hoopoe");
    ASSERT_NE(bird, nullptr);
    game.seconds(4.0); // the opening: the view pulls back, the bird takes on its colour
    const float start = bird->worldPosition().y;
    game.run.keyDown(Key::Up);
    for (int tap = 0; tap < 5; ++tap) {
        game.run.keyDown(Key::Space);
        game.seconds(0.1);
        game.run.keyUp(Key::Space);
        game.seconds(0.7);
    }
    game.run.keyUp(Key::Up);
    EXPECT_GT(bird->worldPosition().y, start + 10.0f) << "from " << start;
    EXPECT_EQ(FromTheStart::levelName(), "Campaign.sp_tut_pedestal");
}

// With the keyboard pad and one pad: multiplayer, Tag and a bird each; the
// Tag level holds the two chosen birds at their start nodes, and the pad's
// bird climbs on the pad's stick and its button 14.
TEST(PlayableLevelFromTheStart, TwoPadsChooseTagAndTwoBirdsAndThePadsBirdClimbs)
{
    FromTheStart game(true);
    Gamepad::ScriptedGamepadBackend* pads = game.run.pads();
    ASSERT_EQ(Singleton<InputManager>::instance()->gamepadCount(), 2u);
    // Both steer the menus alike: whichever holds slot 0 turns them.
    auto both = [&](Key::Code key, Joy::Axis axis, float value) {
        game.run.keyDown(key);
        pads->setAxis(game.pad, axis, value);
        game.seconds(0.5);
        game.run.keyUp(key);
        pads->setAxis(game.pad, axis, 0.0f);
        game.seconds(0.1);
    };
    auto pick = [&] {
        game.run.keyDown(Key::Space);
        pads->setButton(game.pad, Joy::Cross, true);
        game.seconds(0.1);
        game.run.keyUp(Key::Space);
        pads->setButton(game.pad, Joy::Cross, false);
        game.seconds(0.1);
    };
    // A start pressed while the intro still runs cuts it short.
    game.untilSinceStart(2.0);
    game.press(Key::Return);
    ASSERT_EQ(FromTheStart::menuState(), "mainMenu");
    game.seconds(1.2);
    both(Key::Left, Joy::LeftStickX, -1.0f);
    pick();
    ASSERT_EQ(FromTheStart::menuState(), "multiplayerModeMenu");
    game.seconds(1.2);
    both(Key::Right, Joy::LeftStickX, 1.0f);
    pick();
    ASSERT_EQ(FromTheStart::menuState(), "playerMenu");
    EXPECT_EQ(Singleton<SessionManager>::instance()->mode, SessionManager::Match);
    ASSERT_NE(Singleton<SessionManager>::instance()->match, nullptr);
    EXPECT_STREQ(Singleton<SessionManager>::instance()->match->name(), "Tag");
    game.seconds(4.2); // the next detection unlocks both knobs
    // The keyboard turns left, the pad right: two different birds.
    game.run.keyDown(Key::Left);
    pads->setAxis(game.pad, Joy::LeftStickX, 1.0f);
    game.seconds(0.5);
    game.run.keyUp(Key::Left);
    pads->setAxis(game.pad, Joy::LeftStickX, 0.0f);
    game.seconds(0.1);
    pick();
    SessionManager* session = Singleton<SessionManager>::instance();
    ASSERT_EQ(session->numPlayers, 2u);
    const uint32_t chosen[2] = {session->participants[0], session->participants[1]};
    ASSERT_LT(chosen[0], 5u);
    ASSERT_LT(chosen[1], 5u);
    EXPECT_NE(chosen[0], chosen[1]);
    game.seconds(10.3);
    ASSERT_EQ(FromTheStart::levelName().rfind("Tag.", 0), 0u) << FromTheStart::levelName();
    game.seconds(0.2);

    Node* padBird = nullptr;
    for (uint32_t player = 0; player < 2; ++player) {
        const std::string name = "player" + std::to_string(chosen[player] + 1);
        Node* bird = LevelHarness::node(name.c_str());
        Node* start = LevelHarness::node(("player" + std::to_string(player + 1) + "startPosition").c_str());
        ASSERT_NE(bird, nullptr) << name;
        ASSERT_NE(start, nullptr) << name;
        EXPECT_TRUE(bird->active()) << name;
        EXPECT_LT(glm::length(bird->worldPosition() - start->worldPosition()), 1.5f) << name << " at its start";
        auto* character = bird->getComponent<PlayableCharacter>();
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->playerID(), player);
        // The pad took the first gamepad slot, player 0's.
        if (player == 0)
            padBird = bird;
    }
    ASSERT_NE(padBird, nullptr);
    const float start = padBird->worldPosition().y;
    pads->setAxis(game.pad, Joy::LeftStickY, -1.0f);
    for (int tap = 0; tap < 5; ++tap) {
        pads->setButton(game.pad, static_cast<Joy::Button>(14), true);
        game.seconds(0.1);
        pads->setButton(game.pad, static_cast<Joy::Button>(14), false);
        game.seconds(0.7);
    }
    pads->setAxis(game.pad, Joy::LeftStickY, 0.0f);
    EXPECT_GT(padBird->worldPosition().y, start + 10.0f) << "from " << start;
}

// A round of Tag started by its index (level=29) with two pads, the
// Sixaxis (player 0) and the keyboard (player 1): the rules show until
// Space; past the round's 300 s the keyboard's bird, flown off the screen to
// the right, dies for good, and the pad's bird, alone on the screen, wins
// after the countdown.
TEST(PlayableLevelTag, PastTheLimitTheBirdFlownOffDiesForGoodAndTheOtherWins)
{
    Singleton<SessionManager>::instance()->init();
    LevelHarness run{LevelHarness::Backend::Window};
    MatchLevel::skipHints(false);
    MatchLevel::forgetShownHints();
    run.plugPadAndKeyboard();
    ASSERT_TRUE(run.loadLevel(29u));
    run.frame();
    auto* level = dynamic_cast<MatchLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->roundBirds.size(), 2u);
    PlayableCharacter* padBird = level->roundBirds[0];
    PlayableCharacter* keyBird = level->roundBirds[1];
    // The rules come up once the loading screen has faded.
    for (int i = 0; i < 60 && !level->hintShown; ++i)
        run.frame();
    EXPECT_TRUE(level->hintShown);
    run.keyDown(Key::Space);
    run.frame();
    run.keyUp(Key::Space);
    run.frame();
    ASSERT_FALSE(level->hintShown) << "Space closes the rules";

    // The round's 300 s run out, both birds idling: its start is moved back
    // (five minutes of frames in a window would cost as many of the suite).
    run.frame();
    SessionManager* session = Singleton<SessionManager>::instance();
    session->sessionStart = run.engine().currentTime() - 299.5f;
    const float limit = session->sessionStart + 300.0f;
    while (run.engine().currentTime() <= limit + 0.5f)
        run.frame(0.05);
    ASSERT_TRUE(level->suddenDeath);
    ASSERT_FALSE(level->won);

    LogCapture log;
    run.keyDown(Key::Right);
    bool offAt = false;
    double flown = 0.0;
    for (; flown < 20.0 && !level->won; flown += 1.0 / 60.0) {
        // A flap every half second keeps it up.
        const int step = int(flown * 60.0 + 0.5);
        if (step % 30 == 0)
            run.keyDown(Key::Space);
        else if (step % 30 == 6)
            run.keyUp(Key::Space);
        run.frame();
        offAt = offAt || keyBird->offscreenPending();
    }
    run.keyUp(Key::Right);
    run.keyUp(Key::Space);
    EXPECT_TRUE(offAt) << "it left the screen";
    ASSERT_TRUE(level->won) << "after " << flown << " s";
    EXPECT_TRUE(keyBird->isDead());
    EXPECT_EQ(level->winnerNode, padBird->owner);
    const std::string text = log.text();
    const std::size_t stats = text.find("Game Stats");
    ASSERT_NE(stats, std::string::npos) << text;
    const std::size_t named = text.find("Player " + std::to_string(padBird->characterID()) + ": rank 0", stats);
    ASSERT_NE(named, std::string::npos) << text;
    EXPECT_EQ(text.find("Winner!!!", stats), text.find("\n", named) + 1) << text;
    // The dead stay dead.
    for (int i = 0; i < 5 * 60; ++i)
        run.frame();
    EXPECT_TRUE(keyBird->isDead());
}

// A round of Tag started by its index (level=29) with two scripted pads: the
// pad's bird, flown off to the right, is marked by its indicator on the
// view's right edge, pointing right, with its countdown running down; put
// back in view, the indicator goes.
TEST(PlayableLevelTag, ABirdFlownOffToTheRightIsMarkedOnTheRightEdgeUntilItIsBack)
{
    Singleton<SessionManager>::instance()->init();
    LevelHarness run{LevelHarness::Backend::Window};
    auto seconds = [&run](double s) {
        for (int f = 0; f < int(s * 60.0 + 0.5); ++f)
            run.frame();
    };
    const unsigned pad = run.plugPadAndKeyboard();
    Gamepad::ScriptedGamepadBackend* pads = run.pads();
    ASSERT_TRUE(run.loadLevel(29u));
    run.frame();
    auto* level = dynamic_cast<MatchLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->roundBirds.size(), 2u);
    PlayableCharacter* padBird = level->roundBirds[0];
    auto* indicate = padBird->owner->getComponent<IndicatePosition>();
    ASSERT_NE(indicate, nullptr);
    Node* indicator = indicate->indicator();
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(indicate->countdown(), nullptr);
    auto* label = indicate->countdown()->getComponentThatImplements<BitmapFontLabel>();
    ASSERT_NE(label, nullptr);
    seconds(0.5);
    EXPECT_FALSE(indicator->active()) << "in view";

    // Flown right, a flap every half second, until it has been off the
    // screen for a quarter of a second (the view widens as it goes).
    pads->setAxis(pad, Joy::LeftStickX, 1.0f);
    int step = 0;
    auto fly = [&](double s) {
        for (int f = 0; f < int(s * 60.0 + 0.5); ++f, ++step) {
            pads->setButton(pad, static_cast<Joy::Button>(14), step % 30 < 6);
            run.frame();
        }
    };
    int offFrames = 0;
    while (step < 20 * 60 && offFrames < 15) {
        fly(1.0 / 60.0);
        offFrames = indicator->active() ? offFrames + 1 : 0;
    }
    ASSERT_TRUE(indicator->active()) << "off the screen after " << step / 60.0 << " s";
    Camera2D* view = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(view, nullptr);
    const float rightEdge = view->worldToScreen(glm::vec2(view->boundingBox().x1 - indicate->settings().screenMargin,
                                                          view->position().y), false).x;
    EXPECT_NEAR(indicator->position().x, rightEdge, 1.0f) << "on the right edge";
    EXPECT_NEAR(indicator->rotation(), -glm::half_pi<float>(), 0.35f) << "pointing right, at the bird";
    EXPECT_TRUE(indicate->content()->active());
    EXPECT_TRUE(indicate->countdown()->active());
    const std::string first = label->text();
    ASSERT_FALSE(first.empty());
    fly(1.0);
    ASSERT_TRUE(indicator->active());
    EXPECT_EQ(std::stoi(label->text()), std::stoi(first) - 1) << "counting down from " << first;
    EXPECT_FALSE(padBird->isDead());
    pads->setButton(pad, static_cast<Joy::Button>(14), false);

    // Back in view.
    pads->setAxis(pad, Joy::LeftStickX, 0.0f);
    padBird->owner->getComponent<Box2dBody>()->setModelPosition(view->position());
    padBird->owner->getComponent<Box2dBody>()->setVelocity(glm::vec2(0.0f));
    seconds(0.5);
    EXPECT_FALSE(indicator->active());
    EXPECT_FALSE(indicate->active());
    EXPECT_FALSE(padBird->isDead());
}

} // namespace
