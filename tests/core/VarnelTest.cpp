/*
 * Tests the Varnel engine's frame loop, its command-line parsing and its registered properties.
 * FrameClockTest pins a FakeClock and owns a fresh engine, so each test controls real frame
 * lengths and counts the fixed ticks each frame runs. The tables feed scale, pause and factor
 * settings through it and check ticks, game time and tick alpha. The expected numbers imply a tick
 * of 1/300 s and a cap of 0.05 s of simulation per frame. Other tests drive the physics and render
 * singletons, raise quit requests, and parse level arguments against six registered level names.
 */
#include "Varnel.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/properties/CheckedParse.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "graphics/RenderManager.h"
#include "input/InputEvents.h"
#include "platform/system/QuitRequest.h"
#include "platform/system/System.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using VRN::Singleton;
using VRN::Varnel;

namespace {

// Drives the engine's frame from a clock the test sets.
class FrameClockTest : public ::testing::Test {
protected:
    // The clock is set before startClocks so the engine's first frame is measured from 1000.0
    // rather than from whatever time the fake held.
    void SetUp() override
    {
        clock.set(1000.0);
        engine.startClocks();
    }

    // Advances the clock and runs one frame; returns the ticks it ran.
    unsigned frame(double seconds)
    {
        // Taking the difference lets one engine run several frames while each call reports only
        // its own ticks.
        unsigned before = engine.tickCount();
        clock.advance(seconds);
        engine.update();
        return engine.tickCount() - before;
    }

    FakeClock clock;
    Varnel engine;
};

struct ClockCase {
    const char* name;
    float scale;
    bool paused;
    std::vector<float> factors;      // requested before the first frame
    std::vector<double> frames;      // real durations
    std::vector<unsigned> ticks;     // expected ticks per frame
    double gameTime;                 // expected game time after the frames
    // Alpha is the fraction of a tick left after the last whole one: 0.0105 s of game time at
    // 1/300 s per tick is 3.15 ticks, so 3 run and alpha is 0.15.
    double tickAlpha;                // expected alpha after the frames (< 0: not checked)
};

// gtest prints a case through this, by its name, instead of dumping its bytes.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class FrameClockTable : public FrameClockTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(FrameClockTable, TicksGameTimeAndAlpha)
{
    const ClockCase& c = GetParam();
    engine.setTimeScale(c.scale);
    engine.setPaused(c.paused);
    for (float f : c.factors)
        engine.setTimeScaleFactor(f);
    // Guards the loop below, which indexes both vectors with the same i.
    ASSERT_EQ(c.frames.size(), c.ticks.size());
    for (size_t i = 0; i < c.frames.size(); ++i)
        EXPECT_EQ(frame(c.frames[i]), c.ticks[i]) << "frame " << i;
    EXPECT_NEAR(engine.currentTime(), c.gameTime, 1e-4);
    if (c.tickAlpha >= 0) {
        EXPECT_NEAR(engine.tickAlpha(), c.tickAlpha, 1e-3);
    }
    // Every case, checked or not, must leave alpha in [0, 1).
    EXPECT_GE(engine.tickAlpha(), 0.0);
    EXPECT_LT(engine.tickAlpha(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameClockTable, ::testing::Values(
    // The 0.05 s cap holds the simulation back while game time runs on.
    ClockCase{"longFrameCapped", 1.0f, false, {}, {0.1}, {15}, 0.1, -1},
    ClockCase{"halfTickFrames", 1.0f, false, {}, {1.0 / 600, 1.0 / 600}, {0, 1}, 2.0 / 600, -1},
    ClockCase{"halfScale", 0.5f, false, {}, {0.021}, {3}, 0.0105, 0.15},
    // Only the smallest one-frame factor applies, once.
    ClockCase{"factorsSmallestOnce", 1.0f, false, {0.5f, 0.2f}, {0.03, 0.03}, {1, 9}, 0.036, -1},
    ClockCase{"pausedFreezes", 1.0f, true, {}, {0.1, 0.1}, {0, 0}, 0.0, 0.0},
    ClockCase{"negativeScaleIsZero", -1.0f, false, {}, {0.1}, {0}, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameClockTest, FirstFrameRateAndHalfTickAlpha)
{
    frame(1.0 / 600);
    // The expected rate is 60 divided by the single frame's length, and a frame of half a tick
    // leaves alpha at 0.5.
    EXPECT_FLOAT_EQ(engine.fps(), 60.0f / static_cast<float>(1.0 / 600));
    EXPECT_NEAR(engine.tickAlpha(), 0.5, 1e-4);
}

TEST_F(FrameClockTest, ClockGoingBackwardsRunsNoTick)
{
    frame(0.02);
    double gameTime = engine.currentTime();
    // A negative frame length counts as zero, so no tick runs and the frame time reads 0.
    EXPECT_EQ(frame(-0.5), 0u);
    EXPECT_DOUBLE_EQ(engine.frameTime(), 0.0);
    EXPECT_FLOAT_EQ(engine.currentTime(), gameTime - 0.5f) << "game time follows the clock";
}

TEST_F(FrameClockTest, FactorRequestedWhilePausedIsConsumed)
{
    engine.setPaused(true);
    engine.setTimeScaleFactor(0.1f);
    frame(0.02);
    engine.setPaused(false);
    // The paused frame used up the 0.1 factor, so this frame runs at full speed: 0.021 s is 6.3
    // ticks, so 6, not 0.
    EXPECT_EQ(frame(0.021), 6u);
}

TEST_F(FrameClockTest, EveryTickStepsThePhysicsWorld)
{
    auto* physics = Singleton<VRN::Box2dManager>::instance();
    physics->init();
    unsigned before = physics->stepCount();
    // 0.041 s is 12.3 ticks, so 12 run, and the physics step count must rise by the same 12.
    EXPECT_EQ(frame(0.041), 12u);
    EXPECT_EQ(physics->stepCount() - before, 12u);
}

// Stages 1, 2 and 4, the world step, then stage 8, in which the body hands
// over the pose that this tick's step gave it.
TEST_F(FrameClockTest, BodiesHandOverThePoseOfTheStepOfTheirOwnTick)
{
    auto* physics = Singleton<VRN::Box2dManager>::instance();
    physics->shutdown();
    physics->init();
    // Physics is restarted and the component pools rebuilt so the body starts in a new world, not
    // one left by an earlier test.
    Singleton<VRN::ComponentManager>::instance()->recreatePools();
    auto* nodes = Singleton<VRN::NodeManager>::instance();
    nodes->initScene(8);
    VRN::Node* node = nodes->create("faller", "level");
    node->setPosition(glm::vec2(0.0f, 5.0f));
    auto* body = static_cast<VRN::Box2dBody*>(node->addComponent(VRN::Box2dBody::_info.id, nullptr));
    body->fromDef(body->defaultDef(), true); // dynamic
    node->callInit(nullptr, VRN::INIT_TREE_BUILT);

    // The extra microsecond puts the frame just over one 1/300 s tick, so exactly one tick runs
    // despite rounding.
    EXPECT_EQ(frame(1.0 / 300.0 + 1e-6), 1u);
    EXPECT_LT(body->position().y, 5.0f) << "the step of this tick ran";
    EXPECT_EQ(node->position(), body->position()) << "and stage 8 came after it";

    // Removes the scene, pools, physics world and symbols so later tests do not see this node or
    // body.
    nodes->deleteAll();
    nodes->initScene(0);
    Singleton<VRN::ComponentManager>::instance()->recreatePools();
    physics->shutdown();
    VRN::ClearSymbols();
}

TEST_F(FrameClockTest, TimeScaleNeverNegative)
{
    engine.setTimeScale(-3.0f);
    EXPECT_EQ(engine.timeScale(), 0.0f);
    engine.setTimeScale(0.25f);
    EXPECT_EQ(engine.timeScale(), 0.25f);
}

// A quit raised during the input step ends the frame there: nothing is drawn.
TEST_F(FrameClockTest, QuitDuringInputSkipsTheRestOfTheFrame)
{
    // Routes the input quit event to the engine so that a raised QuitRequest stops it.
    VRN::InputEvents::OnQuit.connectMethod<Varnel, &Varnel::quit>(&engine);
    auto* render = Singleton<VRN::RenderManager>::instance();
    uint64_t drawn = render->drawCount();
    frame(0.01);
    // One normal frame draws exactly once; this is the baseline the quit frame is compared
    // against.
    EXPECT_EQ(render->drawCount(), drawn + 1);

    VRN::QuitRequest::raise();
    frame(0.01);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(render->drawCount(), drawn + 1);
    // Disconnecting keeps the signal from calling into this engine after the fixture is destroyed.
    VRN::InputEvents::OnQuit.disconnect(&engine);
}

// A quit pending when the ticks of a frame start (a signal, or raised by a
// slow tick) ends the frame's ticks: the shut-down follows within the frame.
TEST_F(FrameClockTest, QuitPendingSkipsTheRemainingTicks)
{
    VRN::InputEvents::OnQuit.connectMethod<Varnel, &Varnel::quit>(&engine);
    // 0.05 s is exactly the cap, 15 ticks; once quit is raised, the next frame of the same length
    // runs none.
    EXPECT_EQ(frame(0.05), 15u);
    VRN::QuitRequest::raise();
    EXPECT_EQ(frame(0.05), 0u);
    EXPECT_FALSE(engine.isRunning());
    VRN::InputEvents::OnQuit.disconnect(&engine);
}

struct CommandLineCase {
    const char* name;
    std::vector<const char*> args;
    bool loaded;
    unsigned currentIndex;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTable : public ::testing::TestWithParam<CommandLineCase> {
protected:
    void SetUp() override
    {
        auto* states = Singleton<VRN::GameStateManager>::instance();
        states->shutdown();
        states->init();
        // Registers six levels, l0 to l5, so indices 0 to 5 are valid and 99999 is out of range.
        for (int i = 0; i < 6; ++i)
            states->registerLevelName(("level.l" + std::to_string(i)).c_str());
    }
    void TearDown() override { Singleton<VRN::GameStateManager>::instance()->shutdown(); }
};

TEST_P(CommandLineTable, LoadsOnlyLevelArguments)
{
    const CommandLineCase& c = GetParam();
    // argv[0] is the program name, so the case arguments start at index 1.
    std::vector<char*> argv{const_cast<char*>("skylume")};
    for (const char* a : c.args)
        argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(Varnel::readCommandLine(static_cast<int>(argv.size()), argv.data()), c.loaded);
    // When no argument loads a level, the index stays at the 0 it had after the fresh init.
    EXPECT_EQ(Singleton<VRN::GameStateManager>::instance()->currentLevelIndex(), c.currentIndex);
}

// badThenGood shows that a rejected argument does not stop later ones from being read.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTable, ::testing::Values(
    CommandLineCase{"single", {"level=3"}, true, 3},
    CommandLineCase{"lastWins", {"level=3", "level=5"}, true, 5},
    CommandLineCase{"otherWord", {"lvl=3"}, false, 0},
    CommandLineCase{"noEquals", {"level"}, false, 0},
    CommandLineCase{"notANumber", {"level=abc"}, false, 0},
    CommandLineCase{"outOfRange", {"level=99999"}, false, 0},
    CommandLineCase{"badThenGood", {"level=99999", "level=2"}, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(EngineProperties, TimeScaleThroughItsTextClampsLikeTheSetter)
{
    auto* properties = Singleton<VRN::PropertyManager>::instance();
    VRN::PropertyBase* timeScale = properties->get("Varnel", "timeScale");
    ASSERT_NE(timeScale, nullptr);
    EXPECT_EQ(timeScale, properties->get(VRN::FixedSymbolize("Varnel.timeScale")));
    Varnel engine;
    std::string text;
    // Setting through the property text uses the same clamp as setTimeScale, so "-1" leaves 0.
    timeScale->setString(&engine, "0.5");
    ASSERT_TRUE(timeScale->getString(&engine, text));
    EXPECT_EQ(text, "0.5");
    timeScale->setString(&engine, "-1");
    EXPECT_EQ(engine.timeScale(), 0.0f);

    // Through the door every configuration value takes, a negative game
    // speed is named.
    LogCapture log;
    VRN::ValueSource source;
    source.type = "Varnel";
    source.setter = "set by the test";
    // CheckedParse::read reports a below-minimum value as a failure and logs the minimum it used,
    // yet still stores 0.
    EXPECT_FALSE(VRN::CheckedParse::read(*timeScale, &engine, "-1", source));
    EXPECT_EQ(engine.timeScale(), 0.0f);
    EXPECT_TRUE(log.contains("\"timeScale\" -1 is below its minimum 0; 0 is used")) << log.text();

    // FPS is registered read-only with a one-decimal format, and currentTime is registered as
    // well.
    VRN::PropertyBase* fps = properties->get("Varnel", "FPS");
    ASSERT_NE(fps, nullptr);
    EXPECT_TRUE(fps->isReadOnly());
    EXPECT_STREQ(fps->format(), "%.1f");
    EXPECT_NE(properties->get("Varnel", "currentTime"), nullptr);
}

} // namespace
