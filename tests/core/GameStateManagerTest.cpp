// The game-state manager: registration, level changes at the update, next,
// previous, random and start levels, debug keys and gamepad holds.
#include "LevelDataTree.h"
#include "support/Probes.h"

#include "Varnel.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "input/InputEvents.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace VRN;
using namespace VRN::LevelData;
using namespace VRN::Probes;

namespace {

// These helpers return process-wide singletons, so state lasts from one test to the next; SetUp
// and TearDown reset it.
GameStateManager* states() { return Singleton<GameStateManager>::instance(); }
TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
EventManager* events() { return Singleton<EventManager>::instance(); }

// The task manager's clock once SetUp passes readGameTime to setTimeSource. SetUp sets it back to
// zero and advance() moves it forward.
float gameTime = 0.0f;
float readGameTime() { return gameTime; }

// A level state that journals its entries and exits instead of loading data.
class ProbeLevel : public LevelState {
public:
    // Takes the level name from the text after the first dot, so "g.b" gives "b"; a name without a
    // dot is used whole. The base onEnter is not called, so no level data is loaded.
    void onEnter() override
    {
        const char* dot = std::strchr(name, '.');
        levelName = FixedSymbolize(dot ? dot + 1 : name);
        journal().push_back(std::string("enter ") + name);
    }
    void onExit() override { journal().push_back(std::string("exit ") + name); }
};

// Joins the named event when it is built, then counts each emit and keeps the last payload.
struct EventCounter {
    explicit EventCounter(const char* name)
    {
        events()->registerEvent(name)->connectMethod<EventCounter, &EventCounter::hit>(this);
    }
    // The comma operator does both updates in one statement.
    void hit(void* data) { ++count, payload = data; }
    int count = 0;
    void* payload = nullptr;
};

class GameStates : public ::testing::Test {
protected:
    // Shuts down and clears before init, so states registered by an earlier test are gone. The
    // clock is zeroed before the task manager is initialised.
    void SetUp() override
    {
        states()->shutdown();
        states()->clearStates();
        states()->init();
        gameTime = 0.0f;
        tasks()->setTimeSource(&readGameTime);
        tasks()->init(100);
        journal().clear();
    }

    // Tasks are killed before the events are cleared, the same order as a level unload.
    void TearDown() override
    {
        states()->shutdown();
        states()->clearStates();
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        events()->clear();
        journal().clear();
    }

    // Registers a probe level under its short name in the given group. Its full name becomes
    // "group.name", for example "g.b". Registration must succeed or the test fails.
    static LevelState* level(const char* group, const char* name)
    {
        auto* state = new ProbeLevel();
        state->group = FixedSymbolize(group);
        EXPECT_TRUE(states()->registerLevel(name, state));
        return state;
    }

    // g.a, g.b, g.c
    static void threeLevels()
    {
        level("g", "a");
        level("g", "b");
        level("g", "c");
    }

    // Enters the level at once (the change a frame would carry out).
    static void enter(const char* group, const char* name)
    {
        // loadLevel only queues the change. The update that follows carries it out.
        ASSERT_TRUE(states()->loadLevel(group, name));
        states()->update();
    }

    // Gives "" when nothing is queued, so tests can compare against the empty text.
    static std::string pending()
    {
        return states()->pendingLevel() ? states()->pendingLevel()->name : "";
    }
    static std::string current() { return states()->currentStateName() ? states()->currentStateName() : ""; }

    // Tasks run before the state update. A hold task that fires at this time can then queue a
    // change that the same step carries out.
    static void advance(float seconds)
    {
        gameTime += seconds;
        tasks()->update();
        states()->update();
    }

    // Counts journal lines that match exactly, such as "enter g.a".
    static int entries(const std::string& what)
    {
        return static_cast<int>(std::count(journal().begin(), journal().end(), what));
    }
};

// x is the fourth level registered, so its index is 3, and index 4 names nothing. A group lists
// the fixed symbols of its short names in registration order. A second "b" in g is refused and the
// count stays at 4.
TEST_F(GameStates, RegisteredLevelsHaveTheirPositionAndFullName)
{
    threeLevels();
    LevelState* x = level("h", "x");
    EXPECT_EQ(x->levelIndex, 3u);
    EXPECT_STREQ(states()->levelName(1), "g.b");
    EXPECT_EQ(states()->levelName(4), nullptr);
    EXPECT_EQ(states()->getState("h.x"), x);
    const std::vector<const char*> group{FindFixedSymbol("a"), FindFixedSymbol("b"), FindFixedSymbol("c")};
    ASSERT_NE(states()->levelsOfGroup("g"), nullptr);
    EXPECT_EQ(*states()->levelsOfGroup("g"), group);

    LogCapture log;
    auto* again = new ProbeLevel();
    again->group = FixedSymbolize("g");
    EXPECT_FALSE(states()->registerLevel("b", again));
    EXPECT_TRUE(log.contains("\"g.b\" is already registered")) << log.text();
    EXPECT_EQ(states()->levelCount(), 4u);
}

// File names are built from the short name: one too long is refused whole,
// never cut down to a name that another level may carry.
TEST_F(GameStates, AShortNameBeyondTheLimitIsRefusedNotCut)
{
    // The log text shows the limit is 254 bytes. A name of exactly maxShortName bytes is accepted,
    // and one byte more is refused whole.
    const std::string longest(LevelState::maxShortName, 'a');
    level("g", longest.c_str());
    LogCapture log;
    auto* longer = new ProbeLevel();
    longer->group = FixedSymbolize("g");
    EXPECT_FALSE(states()->registerLevel((longest + "b").c_str(), longer));
    EXPECT_TRUE(log.contains("its name has 255 bytes, more than 254")) << log.text();
    EXPECT_EQ(states()->levelCount(), 1u);
    EXPECT_FALSE(states()->loadLevel(("g." + longest + "b").c_str()));

    // A state filed by hand under such a name loads nothing when entered.
    auto* direct = new LevelState();
    ASSERT_TRUE(states()->registerState(FixedSymbolize(("g." + longest + "b").c_str()), direct));
    log.clear();
    direct->onEnter();
    EXPECT_EQ(direct->levelName, nullptr);
    EXPECT_TRUE(log.contains("has a name of 255 bytes, more than 254; nothing is loaded")) << log.text();
    EXPECT_FALSE(log.contains("entering level")) << log.text();
}

// Two requests before any update: the later one, g.c, is the one kept, and its index is reported
// before the change happens.
TEST_F(GameStates, ALevelChangeIsCarriedOutByTheNextUpdateAndTheLastRequestWins)
{
    threeLevels();
    ASSERT_TRUE(states()->loadLevel("g.b"));
    ASSERT_TRUE(states()->loadLevel(2u));
    EXPECT_EQ(current(), "");
    EXPECT_EQ(pending(), "g.c");
    EXPECT_EQ(states()->currentLevelIndex(), 2u);

    states()->update();
    EXPECT_EQ(current(), "g.c");
    EXPECT_EQ(pending(), "");
    EXPECT_EQ(journal(), std::vector<std::string>{"enter g.c"});
    EXPECT_TRUE(tasks()->isValid(states()->startLevelTask)) << "debug tasks are made at the change";

    // resetLevel queues the current level again, so the update exits it and enters it anew.
    states()->resetLevel();
    states()->update();
    EXPECT_EQ(journal(), (std::vector<std::string>{"enter g.c", "exit g.c", "enter g.c"}));
}

TEST_F(GameStates, UnknownLevelsLoadNothing)
{
    threeLevels();
    LogCapture log;
    // With three levels the valid indices are 0 to 2, so index 3 is refused.
    EXPECT_FALSE(states()->loadLevel(3u));
    EXPECT_TRUE(log.contains("no level with index 3 (3 levels registered)")) << log.text();
    EXPECT_FALSE(states()->loadLevel("g", "zz"));
    EXPECT_FALSE(states()->loadLevel("nothing.here"));
    EXPECT_EQ(pending(), "");
    EXPECT_EQ(states()->currentLevelIndex(), 0u);
}

// One case of the next/previous table. An empty expected name means nothing should be queued.
struct StepCase {
    const char* name;
    const char* start; // short name of the level entered first, in group g
    std::function<void()> act;
    const char* expected; // full name asked for, "" for none
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class GameStateSteps : public GameStates, public ::testing::WithParamInterface<StepCase> {};

TEST_P(GameStateSteps, AskForTheExpectedLevel)
{
    const StepCase& c = GetParam();
    threeLevels();
    enter("g", c.start);
    c.act();
    EXPECT_EQ(pending(), c.expected);
}

// The lambda turns each case's name into its test name. Next from c wraps to a and previous from a
// wraps to c. A name outside the group, or an unknown group, queues nothing.
INSTANTIATE_TEST_SUITE_P(NextAndPrevious, GameStateSteps, ::testing::Values(
    StepCase{"nextFromFirst", "a", [] { states()->loadNextLevel(); }, "g.b"},
    StepCase{"nextFromLastWraps", "c", [] { states()->loadNextLevel(); }, "g.a"},
    StepCase{"nextOfANameOutsideTheGroup", "a", [] { states()->loadNextLevel("g", "zz"); }, ""},
    StepCase{"nextOfAnUnknownGroup", "a", [] { states()->loadNextLevel("q", "a"); }, ""},
    StepCase{"previousFromFirstIsTheLast", "a", [] { states()->loadPreviousLevel(); }, "g.c"},
    StepCase{"previousFromLast", "c", [] { states()->loadPreviousLevel(); }, "g.b"},
    StepCase{"reset", "b", [] { states()->resetLevel(); }, "g.b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameStates, RandomLevelsAvoidTheCurrentOneUnlessAllowed)
{
    threeLevels();
    level("solo", "x");
    enter("g", "a");

    std::srand(1234);
    std::set<std::string> drawn;
    // Sixty draws from g while g.a is current. With false the current level never comes up and
    // both others do. solo.x is never drawn because it is in another group.
    for (int i = 0; i < 60; ++i) {
        states()->loadRandomLevel("g", false);
        drawn.insert(pending());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"g.b", "g.c"}));

    drawn.clear();
    for (int i = 0; i < 60; ++i) {
        // The form without a group stays in the current level's group, and true lets the current
        // level be drawn too.
        states()->loadRandomLevel(true);
        drawn.insert(pending());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"g.a", "g.b", "g.c"}));

    // A group of one has nothing else to offer, so even with false it queues its only level.
    enter("solo", "x");
    states()->loadRandomLevel(false);
    EXPECT_EQ(pending(), "solo.x") << "a group of one loads its only level again";
}

TEST_F(GameStates, TheStartUpStateLoadsTheStartLevel)
{
    threeLevels();
    states()->setStartLevel("g", "b");
    // Entering the startup state right away queues the start level, and the next update enters it.
    states()->setDefaultState("startup");
    EXPECT_EQ(current(), "startup");
    EXPECT_EQ(pending(), "g.b");
    states()->update();
    EXPECT_EQ(current(), "g.b");
    EXPECT_EQ(states()->currentLevelIndex(), 1u);

    // The group left at "level" means no start level was set.
    states()->startLevelGroup = FixedSymbolize("level");
    states()->loadStartLevel();
    EXPECT_EQ(pending(), "g.a");

    LogCapture log;
    // A start level that is not registered is logged, and the queued level stays g.a.
    states()->setStartLevel("g", "missing");
    states()->loadStartLevel();
    EXPECT_EQ(pending(), "g.a");
    EXPECT_TRUE(log.contains("the start level is not registered")) << log.text();
}

TEST_F(GameStates, HoldingHomeReturnsToTheStartLevelOnceAfterThreeSeconds)
{
    threeLevels();
    states()->setStartLevel("g", "a");
    enter("g", "c");
    journal().clear();

    // First try: press at zero and release at 2.9 s, short of three seconds, so nothing changes.
    // Second try: press, then 1.5 s later press again; the repeat does not restart the hold. After
    // 1.6 s more the total is 3.1 s and g.a is entered. Fifteen more seconds of holding do not
    // enter it again.
    states()->handleButtonPressEvents(0, Joy::Home);
    advance(2.9f);
    states()->handleButtonReleaseEvents(0, Joy::Home);
    advance(5.0f);
    EXPECT_EQ(current(), "g.c") << "released before its time";

    states()->handleButtonPressEvents(0, Joy::Home);
    advance(1.5f);
    states()->handleButtonPressEvents(0, Joy::Home); // a repeated press does not restart the hold
    advance(1.6f);
    EXPECT_EQ(current(), "g.a");
    for (int i = 0; i < 5; ++i)
        advance(3.0f);
    states()->handleButtonReleaseEvents(0, Joy::Home);
    EXPECT_EQ(entries("enter g.a"), 1);
}

TEST_F(GameStates, PadDownHeldReportsTheProfilerAndTheChordNeedsEveryButton)
{
    threeLevels();
    enter("g", "a");
    // The press schedules the profiling task. Releasing cancels it but leaves its handle valid.
    // The calibrate task needs the rest of the chord, so it stays unscheduled.
    states()->handleButtonPressEvents(0, Joy::DPadDown);
    EXPECT_TRUE(tasks()->isPending(states()->profilingTask));
    EXPECT_FALSE(tasks()->isPending(states()->calibrateTask)) << "the rest of the chord is not held";
    states()->handleButtonReleaseEvents(0, Joy::DPadDown);
    EXPECT_FALSE(tasks()->isPending(states()->profilingTask));
    EXPECT_TRUE(tasks()->isValid(states()->profilingTask)) << "cancelled, not killed";
}

// One debug key with its modifiers, the level it should queue and the event it should send.
struct KeyCase {
    const char* name;
    Key::Code key;
    bool alt, control, shift;
    const char* expectedLevel; // "" for none
    const char* expectedEvent; // null for none
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DebugKeys : public GameStates, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DebugKeys, ActAsTheTableSays)
{
    const KeyCase& c = GetParam();
    threeLevels();
    states()->setStartLevel("g", "c");
    enter("g", "b");
    // Cases that expect no event listen on a placeholder name, so the counter is always built.
    EventCounter event(c.expectedEvent ? c.expectedEvent : "noEvent");

    // The key press is emitted straight through the input signal that the initialised manager
    // listens to.
    InputEvents::OnKeyPressed.emit(c.key, c.alt, c.control, c.shift);
    EXPECT_EQ(pending(), c.expectedLevel);
    if (c.expectedEvent) {
        EXPECT_EQ(event.count, 1);
        EXPECT_EQ(event.payload, states());
    }
}

// Ctrl+R reloads g.b. Ctrl+Shift+R sends clearGame with the manager as payload, then queues the
// start level g.c. Ctrl+N and Ctrl+B step to the next and previous levels. Alt+Up and Alt+Down
// only send their events. N without Ctrl, and Q, do nothing.
INSTANTIATE_TEST_SUITE_P(Keys, DebugKeys, ::testing::Values(
    KeyCase{"reload", Key::R, false, true, false, "g.b", nullptr},
    KeyCase{"clearGameThenStart", Key::R, false, true, true, "g.c", "clearGame"},
    KeyCase{"next", Key::N, false, true, false, "g.c", nullptr},
    KeyCase{"previous", Key::B, false, true, false, "g.a", nullptr},
    KeyCase{"jumpToNext", Key::Up, true, false, false, "", "jumpToNext"},
    KeyCase{"jumpToPrevious", Key::Down, true, false, false, "", "jumpToPrevious"},
    KeyCase{"nextWithoutControl", Key::N, false, false, false, "", nullptr},
    KeyCase{"otherKey", Key::Q, false, true, true, "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameStates, RandomKeyStaysInTheGroupAndPTogglesPause)
{
    threeLevels();
    level("h", "x");
    enter("g", "b");
    // Ctrl+J draws a random level from the current group only; rfind at position 0 checks that the
    // name starts with "g.".
    InputEvents::OnKeyPressed.emit(Key::J, false, true, false);
    EXPECT_EQ(pending().rfind("g.", 0), 0u) << pending();

    Varnel* engine = Singleton<Varnel>::instance();
    const bool paused = engine->isPaused();
    // P toggles the pause with or without Shift, so two presses return it to where it started.
    InputEvents::OnKeyPressed.emit(Key::P, false, false, true);
    EXPECT_NE(engine->isPaused(), paused);
    InputEvents::OnKeyPressed.emit(Key::P, false, false, false);
    EXPECT_EQ(engine->isPaused(), paused);
}

// Real levels over a data tree: the change clears every named event, so it
// must not run inside the listener that asks for it.
class RealLevels : public GameStates {
protected:
    void SetUp() override
    {
        GameStates::SetUp();
        // A minimal data tree: the global and project level files, and for each of a and b an
        // objects file whose node "aNode" or "bNode" holds a LevelProbe.
        tree.write("global/levels/resources.xml", "<resources/>");
        tree.write("global/levels/templates.xml", "<templates/>");
        tree.write("global/levels/config.xml", "<config/>");
        tree.write("global/levels/objects.xml", "<objects/>");
        for (const char* file : {"project.resources.xml", "project.templates.xml", "project.config.xml",
                 "project.objects.xml"})
            tree.write(std::string("Proj/") + file, "<root/>");
        for (const char* name : {"a", "b"}) {
            tree.write(std::string("Proj/levels/") + name + ".resources.xml", "<resources/>");
            tree.write(std::string("Proj/levels/") + name + ".config.xml", "<config/>");
            tree.write(std::string("Proj/levels/") + name + ".objects.xml",
                std::string("<objects><node name='") + name + "Node'><LevelProbe name='" + name
                    + "Probe'/></node></objects>");
        }
        // The scene manager is pointed at the tree before the real levels are registered.
        Singleton<SceneManager>::instance()->setDataFolders(tree.global().c_str(), tree.project().c_str());
        for (const char* name : {"a", "b"}) {
            // Plain LevelState objects, so entering them really loads the data.
            auto* state = new LevelState();
            state->group = FixedSymbolize("real");
            states()->registerLevel(name, state);
        }
    }

    // The base teardown runs first. Then the scene, node and component state is undone, and
    // symbols are cleared last.
    void TearDown() override
    {
        GameStates::TearDown();
        Singleton<SceneManager>::instance()->setDataFolders(nullptr, nullptr);
        Singleton<SceneManager>::instance()->setState(SceneManager::LOADING);
        Singleton<NodeManager>::instance()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        ClearSymbols();
    }

public:
    // Counts each request; askFromEvent fits this call to the listener signature.
    void ask() { states()->loadLevel("real", "b"); ++asked; }
    void askFromEvent(void*) { ask(); }

protected:
    GLRecorder gl;
    LevelDataTree tree;
    int asked = 0;
};

TEST_F(RealLevels, ALevelChangeAskedInsideAnEventListenerWaitsForTheUpdate)
{
    enter("real", "a");
    ASSERT_NE(Singleton<NodeManager>::instance()->getNamedNode("aNode"), nullptr);
    EXPECT_EQ(stagesOf("aProbe"), "1234");

    EventSignal* go = events()->registerEvent("go");
    go->connectMethod<RealLevels, &RealLevels::askFromEvent>(this);
    EventCounter other("go"); // a second listener, after the one asking
    // Both listeners are reached. The level stays real.a and "go" keeps the same signal, because
    // the change, which clears every named event, has not run yet.
    events()->emitEvent("go", nullptr);

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(other.count, 1) << "the emit ran to its end";
    EXPECT_EQ(current(), "real.a");
    EXPECT_EQ(events()->getEvent("go"), go) << "the event still exists";

    // The update carries out the change: a's nodes are removed and b's are loaded.
    states()->update();
    EXPECT_EQ(current(), "real.b");
    EXPECT_EQ(Singleton<NodeManager>::instance()->getNamedNode("aNode"), nullptr);
    EXPECT_NE(Singleton<NodeManager>::instance()->getNamedNode("bNode"), nullptr);
    EXPECT_EQ(stagesOf("bProbe"), "1234");
}

TEST_F(RealLevels, ALevelChangeAskedByATaskWaitsForTheUpdate)
{
    enter("real", "a");
    auto* task = new Task0(this, &RealLevels::ask);
    tasks()->addTask(1.0f, task->handle(), true, false);
    // Moving the clock by the task's delay lets tasks()->update() fire it. The change it asks for
    // still waits for the state update.
    gameTime += 1.0f;
    tasks()->update();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(current(), "real.a");
    states()->update();
    EXPECT_EQ(current(), "real.b");
}

} // namespace
