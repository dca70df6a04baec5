// The front end as the game opens it (level 0, "Menu.gameIntro"), run by
// the engine's frame on the fake clock: the intro's timeline, the start
// press, the loading sequence into the chosen level, the revision pop-up,
// the player detection, and nothing answering once the level is left.
#include "support/LevelHarness.h"

#include "components/rendering/LocalizedLabel.h"
#include "audio/SoundManager.h"
#include "bird/PlayableCharacter.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "frame/MainMenuLevel.h"
#include "frame/FrameEvents.h"
#include "menus/MenuEvents.h"
#include "session/MatchMode.h"
#include "session/SessionManager.h"
#include "menus/MenuState.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "input/InputEvents.h"
#include "platform/sound/Audio.h"
#include "platform/gamepad/keyboard/KeyboardPad.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

double now()
{
    return GameClock::get()->currentTime();
}

// The game times at which a global event arrived.
struct EventTimes {
    explicit EventTimes(const char* name) { Singleton<EventManager>::instance()->registerEvent(name)->connectMethod<EventTimes, &EventTimes::on>(this); }
    ~EventTimes()
    {
        if (Singleton<EventManager>::exists())
            Singleton<EventManager>::instance()->disconnectReceiver(this);
    }
    void on(void*) { times.push_back(now()); }
    std::vector<double> times;
};

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        session()->init();
        pads = run.plugKeyboardPad();
        ASSERT_TRUE(run.loadLevel(0u));
        level = dynamic_cast<MainMenuLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
        ASSERT_NE(level, nullptr) << "level 0 is the front end";
        entered = now();
    }
    void TearDown() override { Singleton<GamePadHandler>::instance()->setBackend(nullptr); }

    void seconds(double s)
    {
        const int frames = static_cast<int>(s * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i)
            run.frame();
    }
    // Runs until the game time since entry reaches t.
    void until(double t)
    {
        while (now() - entered < t)
            run.frame();
    }
    static SessionManager* session() { return Singleton<SessionManager>::instance(); }
    // The match mode the menus chose; empty for none.
    static std::string chosenMatch()
    {
        return session()->mode == SessionManager::Match && session()->match ? session()->match->name() : "";
    }
    static Camera2D* camera() { return Singleton<RenderManager>::instance()->defaultCam(); }
    static std::string levelName()
    {
        LevelState* current = Singleton<GameStateManager>::instance()->currentLevel();
        return current && current->name ? current->name : "";
    }
    const char* menuState() const { return level->menu().currentStateName(); }
    static float promptAlpha()
    {
        Node* prompt = LevelHarness::node("labelPressStart");
        auto* label = prompt ? prompt->getComponentThatImplements<LocalizedLabel>() : nullptr;
        return label ? label->blendColor().a : -1.0f;
    }
    // The keyboard pad's start: Return, as the window raises it.
    void pressKey(Key::Code key)
    {
        run.keyDown(key);
        seconds(0.1);
        run.keyUp(key);
        seconds(0.1);
    }

    // A scripted Sixaxis, its pressures at rest; run until the device scan
    // has found it.
    unsigned plugPad() { return run.plugPad(); }
    // Half a second of a key held on the keyboard and of the given pads'
    // left sticks held (x right, y downward), then all let go.
    struct Stick {
        unsigned pad;
        float x, y;
    };
    void turn(Key::Code key, std::initializer_list<Stick> sticks = {})
    {
        if (key != Key::Unknown)
            run.keyDown(key);
        for (const Stick& s : sticks) {
            pads->setAxis(s.pad, Joy::LeftStickX, s.x);
            pads->setAxis(s.pad, Joy::LeftStickY, s.y);
        }
        seconds(0.5);
        if (key != Key::Unknown)
            run.keyUp(key);
        for (const Stick& s : sticks) {
            pads->setAxis(s.pad, Joy::LeftStickX, 0.0f);
            pads->setAxis(s.pad, Joy::LeftStickY, 0.0f);
        }
        seconds(0.1);
    }
    // Space on the keyboard and Cross on the given pads together.
    void pick(std::initializer_list<unsigned> onPads = {})
    {
        run.keyDown(Key::Space);
        for (unsigned pad : onPads)
            pads->setButton(pad, Joy::Cross, true);
        seconds(0.1);
        run.keyUp(Key::Space);
        for (unsigned pad : onPads)
            pads->setButton(pad, Joy::Cross, false);
        seconds(0.1);
    }
    static bool active(const char* name)
    {
        Node* node = LevelHarness::node(name);
        return node && node->active();
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Gamepad::ScriptedGamepadBackend* pads = nullptr;
    MainMenuLevel* level = nullptr;
    double entered = 0.0;
};

TEST_F(FrontEnd, TheIntroEndsAfter24SecondsWithTheCameraAtRestAndThePromptFadingIn)
{
    EventTimes end(FrameEvents::endOfIntro);
    ASSERT_NE(camera(), nullptr);
    EXPECT_NEAR(camera()->zoom(), 1.4f, 0.01f) << "the flight starts close up";
    until(23.8);
    EXPECT_TRUE(end.times.empty());
    EXPECT_TRUE(level->introRunning());
    until(24.2);
    ASSERT_EQ(end.times.size(), 1u);
    EXPECT_NEAR(end.times[0] - entered, 24.0, 0.1);
    EXPECT_FALSE(level->introRunning());
    EXPECT_NEAR(camera()->position().x, 0.0f, 0.01f);
    EXPECT_NEAR(camera()->position().y, 0.0f, 0.01f);
    EXPECT_NEAR(camera()->zoom(), 0.6f, 0.001f);
    Node* title = LevelHarness::node("logoSkylume");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->position().y, 60.0f, 0.01f);

    // The prompt fades in over half a second from the end of the intro.
    Node* prompt = LevelHarness::node("labelPressStart");
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->active());
    const double shown = end.times[0];
    while (now() - shown < 0.25)
        run.frame();
    EXPECT_GT(promptAlpha(), 0.05f);
    EXPECT_LT(promptAlpha(), 0.95f);
    while (now() - shown < 0.6)
        run.frame();
    EXPECT_NEAR(promptAlpha(), 1.0f, 0.01f);
    EXPECT_STREQ(menuState(), "connectingState");
}

TEST_F(FrontEnd, StartDuringTheIntroStopsItAndOpensTheMainMenuWithTheTitleInPlace)
{
    EventTimes end(FrameEvents::endOfIntro);
    until(5.0);
    pressKey(Key::Return);
    EXPECT_STREQ(menuState(), "mainMenu");
    EXPECT_FALSE(level->introRunning());
    EXPECT_FALSE(session()->firstStart);
    Node* title = LevelHarness::node("logoSkylume");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->position().x, 0.0f, 0.001f);
    EXPECT_NEAR(title->position().y, 60.0f, 0.001f);
    EXPECT_NEAR(camera()->zoom(), 0.6f, 0.001f);
    Node* knob = LevelHarness::node("mainMenuKnob");
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(knob->active());
    until(30.0);
    EXPECT_TRUE(end.times.empty()) << "the stopped intro never ends";
    // A second start is not seen: the menu stays.
    pressKey(Key::Return);
    EXPECT_STREQ(menuState(), "mainMenu");
}

// Return pressed and let go between two frames (a quick tap while frames
// are slow) is the keyboard pad's start all the same.
TEST_F(FrontEnd, ReturnTappedBetweenTwoFramesOpensTheMainMenu)
{
    until(5.0);
    run.keyDown(Key::Return);
    run.keyUp(Key::Return);
    seconds(0.1);
    EXPECT_STREQ(menuState(), "mainMenu");
}

// The pads started as the game starts them: the handler's check hands the
// key table to the backend before starting it. Return on the first frames
// of the intro, long before the first device scan (30 frames, seconds of a
// start whose first frames are slow), is the keyboard pad's start already.
TEST(FrontEndStart, ReturnOnTheFirstFramesOfTheIntroOpensTheMainMenu)
{
    Singleton<SessionManager>::instance()->init();
    LevelHarness run{LevelHarness::Backend::Recording};
    GamePadHandler* handler = Singleton<GamePadHandler>::instance();
    struct Unplug {
        GamePadHandler* handler;
        ~Unplug() { handler->setBackend(nullptr); }
    } unplug{handler};
    auto backend = std::make_unique<Gamepad::ScriptedGamepadBackend>();
    backend->plugKeyboard(Singleton<InputManager>::instance()->keySource());
    handler->setBackend(std::move(backend));
    Singleton<InputManager>::instance()->checkGamepads();
    ASSERT_TRUE(run.loadLevel(0u));
    auto* level = dynamic_cast<MainMenuLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
    ASSERT_NE(level, nullptr);

    run.keyDown(Key::Return);
    run.frame();
    run.keyUp(Key::Return);
    run.frame();
    EXPECT_STREQ(level->menu().currentStateName(), "mainMenu") << "the first Return is heard";
}

// The level's voice holds the environment's looping "introMusic", not the
// default sound a name that missed its resource would give: the short default
// ends in real time, and the fade below would then turn nothing down.
TEST_F(FrontEnd, TheLevelsVoicePlaysTheMenusLoopingMusic)
{
    Audio::System* mixer = Singleton<SoundManager>::instance()->system();
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(mixer->output(), nullptr);
    EXPECT_TRUE(mixer->output()->hasPlayed("introMusic"));
    EXPECT_FALSE(mixer->output()->hasPlayed("defaultSound"));
    ASSERT_TRUE(level->music.isSet());
    EXPECT_EQ(level->music.voice().loopCount(), -1) << "it loops until the loading fades it out";
}

// A front end without the main menu's knob goes to the campaign on start.
TEST_F(FrontEnd, WithoutTheMainMenuKnobStartLoadsTheTutorialTenSecondsLater)
{
    Singleton<NodeManager>::instance()->destroy(LevelHarness::node("mainMenuKnob"), true);
    until(2.0);
    pressKey(Key::Return);
    const double pressed = now() - 0.2;
    EXPECT_STREQ(menuState(), "loadingState");
    Node* title = LevelHarness::node("logoSkylume");
    EXPECT_NEAR(title->position().y, 60.0f, 0.001f) << "the logo jumps to its place";
    // The music is heard once, on the level's voice, which the loading
    // fades out over the 10 s; the screens start none of their own.
    auto* loading = static_cast<MenuState*>(level->menu().getState(FixedSymbolize("loadingState")));
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->voice.isSet());
    EXPECT_TRUE(level->music.isSet());
    while (now() - pressed < 5.0)
        run.frame();
    EXPECT_GT(level->music.getVolume(), 0.3f);
    EXPECT_LT(level->music.getVolume(), 0.7f);
    while (now() - pressed < 9.8)
        run.frame();
    EXPECT_EQ(levelName(), "Menu.gameIntro");
    EXPECT_NEAR(camera()->zoom(), 15.0f, 0.5f) << "the dive";
    seconds(0.5);
    EXPECT_EQ(levelName(), "Campaign.sp_tut_pedestal");
}

// The road a player takes: Return on the title, then the knob at rest (the
// campaign) picked with Space.
TEST_F(FrontEnd, ReturnThenSpaceChoosesTheCampaignAndTheTutorialOpens)
{
    until(25.0);
    pressKey(Key::Return);
    ASSERT_STREQ(menuState(), "mainMenu");
    seconds(1.2); // the knob's fade-in lock
    pressKey(Key::Space);
    EXPECT_EQ(session()->mode, SessionManager::Campaign);
    EXPECT_STREQ(menuState(), "loadingState");
    seconds(10.2);
    EXPECT_EQ(levelName(), "Campaign.sp_tut_pedestal");
}

TEST_F(FrontEnd, DownThenSpaceLeadsToTheModeMenuThenThePlayerMenu)
{
    until(25.0);
    pressKey(Key::Return);
    seconds(1.2);
    run.keyDown(Key::Down);
    seconds(0.5);
    run.keyUp(Key::Down);
    pressKey(Key::Space);
    ASSERT_STREQ(menuState(), "multiplayerModeMenu");
    EXPECT_EQ(session()->mode, SessionManager::Menus) << "the mode menu starts from no mode";
    Node* modes = LevelHarness::node("multiplayerModeMenuKnob");
    ASSERT_NE(modes, nullptr) << "made from its template";
    EXPECT_TRUE(modes->active());
    seconds(1.2);
    run.keyDown(Key::Right);
    seconds(0.5);
    run.keyUp(Key::Right);
    pressKey(Key::Space);
    EXPECT_EQ(chosenMatch(), "Tag");
    EXPECT_STREQ(menuState(), "playerMenu");
    EXPECT_EQ(session()->minPlayers, 2u);
    EXPECT_NE(LevelHarness::node("player1Knob"), nullptr);
}

// The multiplayer road with the keyboard pad and one scripted pad: the
// main menu's lower notch, Tag on the mode knob, a different bird on each
// pad's knob; a Tag arena then holds the two chosen birds at their start
// nodes.
TEST_F(FrontEnd, TwoPadsChooseTagAndTwoBirdsAndATagArenaHoldsThem)
{
    const unsigned pad = plugPad();
    ASSERT_EQ(Singleton<InputManager>::instance()->gamepadCount(), 2u);
    // Both pads steer the menus alike: whichever holds slot 0 turns them.
    auto both = [&](Key::Code key, Joy::Axis axis, float value) {
        run.keyDown(key);
        pads->setAxis(pad, axis, value);
        seconds(0.5);
        run.keyUp(key);
        pads->setAxis(pad, axis, 0.0f);
        seconds(0.1);
    };
    auto pick = [&] {
        run.keyDown(Key::Space);
        pads->setButton(pad, Joy::Cross, true);
        seconds(0.1);
        run.keyUp(Key::Space);
        pads->setButton(pad, Joy::Cross, false);
        seconds(0.1);
    };
    until(25.0);
    pressKey(Key::Return);
    ASSERT_STREQ(menuState(), "mainMenu");
    seconds(1.2);
    both(Key::Down, Joy::LeftStickY, 1.0f); // the pad's y grows downward
    pick();
    ASSERT_STREQ(menuState(), "multiplayerModeMenu");
    seconds(1.2);
    both(Key::Right, Joy::LeftStickX, 1.0f);
    pick();
    ASSERT_STREQ(menuState(), "playerMenu");
    EXPECT_EQ(chosenMatch(), "Tag");
    seconds(3.2); // the next detection unlocks two knobs
    ASSERT_TRUE(LevelHarness::node("player1Knob")->active());
    ASSERT_TRUE(LevelHarness::node("player2Knob")->active());
    seconds(1.0);
    // The keyboard turns left (the fifth bird), the pad right (the second).
    run.keyDown(Key::Left);
    pads->setAxis(pad, Joy::LeftStickX, 1.0f);
    seconds(0.5);
    run.keyUp(Key::Left);
    pads->setAxis(pad, Joy::LeftStickX, 0.0f);
    seconds(0.1);
    pick();
    EXPECT_EQ(session()->numPlayers, 2u);
    const uint32_t chosen[2] = {session()->participants[0], session()->participants[1]};
    EXPECT_TRUE((chosen[0] == 1 && chosen[1] == 4) || (chosen[0] == 4 && chosen[1] == 1))
        << chosen[0] << " and " << chosen[1];
    seconds(10.3);
    ASSERT_EQ(levelName().rfind("Tag.", 0), 0u) << levelName();
    // Each player's bird ("player<character + 1>") waits at the start of its
    // player id ("player<player id + 1>startPosition").
    for (uint32_t player = 0; player < 2; ++player) {
        const uint32_t character = chosen[player];
        if (character > 4)
            continue;
        const std::string bird = "player" + std::to_string(character + 1);
        Node* node = LevelHarness::node(bird.c_str());
        Node* start = LevelHarness::node(("player" + std::to_string(player + 1) + "startPosition").c_str());
        ASSERT_NE(node, nullptr) << bird;
        ASSERT_NE(start, nullptr) << bird;
        EXPECT_NEAR(node->position().x, start->position().x, 0.5f) << bird;
        EXPECT_NEAR(node->position().y, start->position().y, 0.5f) << bird;
        EXPECT_TRUE(node->active()) << bird;
    }
}

// Escape (the keyboard pad's back button) leads from each screen to the one
// before it, the main menu's to the title; each screen works again when
// come back to, and no screen left behind answers: its knob is hidden and
// takes no pick, the player menu's detection shows nothing over the screen
// gone back to.
TEST_F(FrontEnd, EscapeLeadsBackFromEveryScreenAndEachWorksAgain)
{
    struct Step {
        Key::Code turn; // held first; Unknown: none
        Key::Code press;
        const char* screen; // the menu state after it
    };
    const Step steps[] = {
        {Key::Unknown, Key::Return, "mainMenu"},
        {Key::Unknown, Key::Escape, "connectingState"},
        {Key::Unknown, Key::Space, "connectingState"}, // the hidden knob takes no pick
        {Key::Unknown, Key::Return, "mainMenu"},
        {Key::Down, Key::Space, "multiplayerModeMenu"},
        {Key::Unknown, Key::Escape, "mainMenu"},
        {Key::Down, Key::Space, "multiplayerModeMenu"}, // the picked knob was made anew
        {Key::Right, Key::Space, "playerMenu"},
        {Key::Unknown, Key::Escape, "multiplayerModeMenu"},
        {Key::Right, Key::Space, "playerMenu"},
        {Key::Unknown, Key::Escape, "multiplayerModeMenu"},
        {Key::Unknown, Key::Escape, "mainMenu"},
        {Key::Unknown, Key::Escape, "connectingState"},
        {Key::Unknown, Key::Return, "mainMenu"},
        {Key::Up, Key::Space, "loadingState"},
    };
    until(25.0);
    for (const Step& step : steps) {
        const std::string screen = step.screen;
        SCOPED_TRACE(screen + " after key " + std::to_string(static_cast<int>(step.press)));
        if (step.turn != Key::Unknown)
            turn(step.turn);
        pressKey(step.press);
        ASSERT_STREQ(menuState(), step.screen);
        // A knob fades in for a second; a detection comes every 3 s.
        seconds(3.1);
        EXPECT_STREQ(menuState(), step.screen);
        EXPECT_EQ(active("mainMenuKnob"), screen == "mainMenu");
        EXPECT_EQ(active("multiplayerModeMenuKnob"), screen == "multiplayerModeMenu");
        EXPECT_EQ(active("player1Knob"), screen == "playerMenu");
        EXPECT_EQ(active("connectGamepadsReminder"), screen == "playerMenu");
        if (screen == "connectingState") {
            EXPECT_TRUE(active("labelPressStart"));
            EXPECT_NEAR(promptAlpha(), 1.0f, 0.01f) << "the title's prompt is back";
            EXPECT_EQ(session()->mode, SessionManager::Menus);
        } else if (active("labelPressStart")) {
            EXPECT_NEAR(promptAlpha(), 0.0f, 0.01f) << "the prompt has faded out";
        }
    }
    EXPECT_EQ(session()->mode, SessionManager::Campaign);
    seconds(10.2);
    EXPECT_EQ(levelName(), "Campaign.sp_tut_pedestal");
}

// With the keyboard alone a match cannot be chosen: the player menu says
// how many more pads it waits for and how to go back, on a line of its own
// that no other text of the screen covers, and Escape goes back.
TEST_F(FrontEnd, WithTheKeyboardAloneThePlayerMenuSaysWhatItWaitsForAndEscapeReturns)
{
    until(25.0);
    pressKey(Key::Return);
    seconds(1.2);
    turn(Key::Down);
    pressKey(Key::Space);
    seconds(1.2);
    turn(Key::Left);
    pressKey(Key::Space);
    ASSERT_STREQ(menuState(), "playerMenu");
    EXPECT_EQ(chosenMatch(), "King");
    seconds(3.1);
    ASSERT_TRUE(active("connectGamepadsReminder"));
    auto* reminder = LevelHarness::node("connectGamepadsReminder")->getComponentThatImplements<LocalizedLabel>();
    ASSERT_NE(reminder, nullptr);
    const std::string text = reminder->text();
    EXPECT_NE(text.find("Waiting for 1 more gamepad: a match needs 2 players"), std::string::npos) << text;
    EXPECT_NE(text.find("Escape"), std::string::npos) << text;

    // Nothing else drawn on the interface layer overlaps the reminder.
    run.frame();
    const Node::Box box = LevelHarness::node("connectGamepadsReminder")->boundingBox();
    ASSERT_GT(box.width(), 0.0f);
    std::vector<Node*> nodes;
    Singleton<NodeManager>::instance()->getActiveElementArray(&nodes);
    int compared = 0;
    for (Node* node : nodes) {
        if (!node->active() || node->parent() || node == LevelHarness::node("connectGamepadsReminder")
            || node->layer() != LevelHarness::node("connectGamepadsReminder")->layer())
            continue;
        const Node::Box other = node->boundingBox();
        if (other.width() <= 0.0f || other.width() >= 1900.0f) // the full-screen covers
            continue;
        SCOPED_TRACE(node->pathName());
        ++compared;
        EXPECT_FALSE(other.intersects(box)) << "(" << other.x0 << ", " << other.y0 << ") - (" << other.x1 << ", "
                                            << other.y1 << ") against (" << box.x0 << ", " << box.y0 << ") - ("
                                            << box.x1 << ", " << box.y1 << ")";
    }
    EXPECT_GT(compared, 0) << "the player's knob at least";

    pressKey(Key::Escape);
    EXPECT_STREQ(menuState(), "multiplayerModeMenu");
    EXPECT_FALSE(active("connectGamepadsReminder"));
}

// After a match of three, Ctrl+Shift+R back to the front end and a match of
// two chosen there through the menus: the session holds exactly the two
// players, and each bird reads its own player's pad. Player 0 takes the
// bird the third player had, whose place an old list would still hold.
TEST_F(FrontEnd, AMatchOfTwoChosenAfterAMatchOfThreeSeatsExactlyTheTwo)
{
    const unsigned a = plugPad();
    const unsigned b = plugPad();
    InputManager* input = Singleton<InputManager>::instance();
    ASSERT_EQ(input->gamepadCount(), 3u);
    // Real pads come first in the order plugged, the keyboard pad after them.
    pads->setButton(a, Joy::Triangle, true);
    run.frame();
    ASSERT_TRUE(input->isGamepadButtonDown(0, Joy::Triangle)) << "pad a holds slot 0";
    pads->setButton(a, Joy::Triangle, false);
    run.frame();
    ASSERT_EQ(Singleton<GamePadHandler>::instance()->gamepadType(input->slotInputID(2)), Gamepad::kKeyboardProduct);

    const float left = -1.0f, right = 1.0f, up = -1.0f, down = 1.0f;
    // Tag, chosen on the knobs of slot 0 (pad a).
    auto toThePlayerMenu = [&] {
        pressKey(Key::Return);
        ASSERT_STREQ(menuState(), "mainMenu");
        seconds(1.2);
        turn(Key::Down, {{a, 0.0f, down}});
        pick({a});
        ASSERT_STREQ(menuState(), "multiplayerModeMenu");
        seconds(1.2);
        turn(Key::Right, {{a, right, 0.0f}});
        pick({a});
        ASSERT_STREQ(menuState(), "playerMenu");
        seconds(3.2); // the next detection shows the knobs
    };

    // Three players: pad a the second bird, pad b the first, the keyboard
    // the fifth.
    toThePlayerMenu();
    turn(Key::Left, {{a, right, 0.0f}, {b, 0.0f, up}});
    pick({a, b});
    ASSERT_EQ(session()->numPlayers, 3u);
    EXPECT_EQ(session()->participants[0], 1u);
    EXPECT_EQ(session()->participants[1], 0u);
    EXPECT_EQ(session()->participants[2], 4u);
    seconds(10.3);
    ASSERT_EQ(levelName().rfind("Tag.", 0), 0u) << levelName();
    seconds(1.0);

    // Pad b goes; back to the front end.
    pads->unplug(b);
    for (unsigned i = 0; i < GamePadHandler::kDetectInterval + 2; ++i)
        run.frame();
    ASSERT_EQ(input->gamepadCount(), 2u);
    run.keyDown(Key::R, true, false, true);
    run.keyUp(Key::R, true, false, true);
    seconds(0.5);
    ASSERT_EQ(levelName(), "Menu.gameIntro");
    level = dynamic_cast<MainMenuLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
    ASSERT_NE(level, nullptr);

    // Two players: pad a the fifth bird, the keyboard the first.
    toThePlayerMenu();
    turn(Key::Up, {{a, left, 0.0f}});
    pick({a});
    ASSERT_EQ(session()->numPlayers, 2u);
    const uint32_t expected[SessionManager::characterCount] = {4, 0, SessionManager::none, SessionManager::none,
                                                               SessionManager::none};
    for (uint32_t player = 0; player < SessionManager::characterCount; ++player)
        EXPECT_EQ(session()->participants[player], expected[player]) << "player " << player;
    seconds(10.3);
    ASSERT_EQ(levelName().rfind("Tag.", 0), 0u) << levelName();

    // The two chosen birds play, each on its player's slot; no other does.
    struct Bird {
        const char* node;
        bool plays;
        uint32_t player;
    };
    for (const Bird& bird : {Bird{"player5", true, 0}, Bird{"player1", true, 1}, Bird{"player2", false, 0},
                             Bird{"player3", false, 0}, Bird{"player4", false, 0}}) {
        SCOPED_TRACE(bird.node);
        Node* node = LevelHarness::node(bird.node);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->active(), bird.plays);
        if (!bird.plays)
            continue;
        auto* character = node->getComponent<PlayableCharacter>();
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->playerID(), bird.player);
        EXPECT_NE(input->slotInputID(character->playerID()), InputManager::kNoPad);
    }
}

// What the next step does, by the session's mode (and match mode) and the
// current screen: a match loads an arena of its mode's group.
TEST_F(FrontEnd, TheNextStepFollowsTheModeAndTheScreen)
{
    struct Case {
        const char* state;
        uint32_t mode;
        const char* match; // the chosen match mode by name; null: none
        const char* nextState;
        const char* nextGroup; // null: no level loads
    };
    const Case cases[] = {
        {"connectingState", SessionManager::ToMultiplayerMenu, nullptr, "multiplayerModeMenu", nullptr},
        {"connectingState", SessionManager::Match, "Tag", "loadingState", "Tag."},
        {"connectingState", SessionManager::Match, "Domination", "loadingState", "Domination."},
        {"connectingState", SessionManager::Match, "King", "loadingState", "King."},
        {"connectingState", SessionManager::Match, "Ruridur", "loadingState", "Ruridur."},
        {"connectingState", SessionManager::Match, nullptr, "loadingState", "Campaign.sp_tut_pedestal"},
        {"connectingState", SessionManager::Menus, nullptr, "loadingState", "Campaign.sp_tut_pedestal"},
        {"mainMenu", 6, nullptr, "loadingState", "Campaign.sp_tut_pedestal"},
        {"multiplayerModeMenu", SessionManager::Match, "Tag", "playerMenu", nullptr},
        {"multiplayerModeMenu", SessionManager::Menus, nullptr, "playerMenu", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " mode " + std::to_string(c.mode) + " " + (c.match ? c.match : ""));
        ASSERT_TRUE(run.loadLevel(0u));
        level = dynamic_cast<MainMenuLevel*>(Singleton<GameStateManager>::instance()->currentLevel());
        ASSERT_NE(level, nullptr);
        level->menu().changeState(FixedSymbolize(c.state));
        session()->mode = c.mode;
        session()->match = nullptr;
        for (const MatchMode* mode : session()->matchModes)
            if (c.match && std::string(mode->name()) == c.match)
                session()->match = mode;
        ASSERT_EQ(session()->match != nullptr, c.match != nullptr);
        level->onLoadNextLevel(nullptr);
        EXPECT_STREQ(menuState(), c.nextState);
        EXPECT_FALSE(session()->firstStart);
        seconds(10.3);
        if (c.nextGroup)
            EXPECT_EQ(levelName().rfind(c.nextGroup, 0), 0u) << levelName();
        else
            EXPECT_EQ(levelName(), "Menu.gameIntro");
    }
}

TEST_F(FrontEnd, DetectPlayersGoesOutEveryThreeSeconds)
{
    EventTimes detect(MenuEvents::detectPlayers);
    until(10.0);
    ASSERT_EQ(detect.times.size(), 4u) << "on entry and at 3, 6 and 9 s";
    EXPECT_LT(detect.times[0] - entered, 0.1);
    for (std::size_t i = 1; i < detect.times.size(); ++i)
        EXPECT_NEAR(detect.times[i] - detect.times[i - 1], 3.0, 0.05);
}

// Once the front end is left, neither its buttons nor its events reach it.
TEST_F(FrontEnd, AfterTheLevelIsLeftNoHandlerActs)
{
    EXPECT_TRUE(InputEvents::OnGamepadButtonPressed.isConnected(level));
    EXPECT_TRUE(InputEvents::OnGamepadButtonReleased.isConnected(level));
    ASSERT_TRUE(run.loadLevel(23u));
    EXPECT_FALSE(InputEvents::OnGamepadButtonPressed.isConnected(level));
    EXPECT_FALSE(InputEvents::OnGamepadButtonReleased.isConnected(level));
    run.padDown(0, Joy::Start);
    run.padUp(0, Joy::Cross);
    Singleton<EventManager>::instance()->emitEvent(MenuEvents::loadNextLevel, nullptr);
    seconds(11.0);
    EXPECT_EQ(levelName(), "Campaign.test_flight");
}

// Holding Cross, Select and Start on any of the first five slots for a
// second shows the revision; letting go of Select or Cross cancels it, of
// Start does not.
TEST_F(FrontEnd, TheRevisionCombinationShowsTheRevisionAfterASecond)
{
    session()->revisionText = "revision 1234";
    seconds(0.3);
    EXPECT_NE(LevelHarness::node("PopUp"), nullptr) << "shown once after entry";
    seconds(3.2);
    EXPECT_EQ(LevelHarness::node("PopUp"), nullptr) << "hidden after 3 s";

    // The combination on the second pad (the first is the keyboard pad).
    const unsigned pad = plugPad();
    ASSERT_EQ(Singleton<InputManager>::instance()->gamepadCount(), 2u);

    struct Case {
        Joy::Button released; // Select (none) when kept
        bool shown;
    };
    // Start is pressed last; after it the level leaves the title, so each
    // case runs in a fresh visit.
    for (const Case& c : {Case{Joy::Start, true}, Case{Joy::Cross, false}, Case{Joy::Select, false}}) {
        SCOPED_TRACE(static_cast<int>(c.released));
        session()->firstStart = true;
        session()->revisionText = nullptr;
        ASSERT_TRUE(run.loadLevel(0u));
        session()->revisionText = "revision 1234";
        seconds(0.5);
        pads->setButton(pad, Joy::Cross, true);
        pads->setButton(pad, Joy::Select, true);
        run.frame();
        pads->setButton(pad, Joy::Start, true);
        run.frame();
        run.frame();
        pads->setButton(pad, c.released, false);
        seconds(1.2);
        EXPECT_EQ(LevelHarness::node("PopUp") != nullptr, c.shown);
        for (Joy::Button b : {Joy::Cross, Joy::Select, Joy::Start})
            pads->setButton(pad, b, false);
        run.frame();
    }
}

} // namespace
