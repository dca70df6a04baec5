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
#include "components/audio/SoundEvent.h"
#include "core/Symbols.h"
#include "core/gameManagement/LevelState.h"

#include <gtest/gtest.h>

#include <functional>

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
            const bool playing = strong->isPlaying();
            if (playing && !wasPlaying) {
                ++strongPlays;
                if (!builtUp)
                    ++strongWithoutBuildup;
                builtUp = false;
            }
            wasPlaying = playing;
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
    bool wasPlaying = false;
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
        if (!f.bird->getComponent<BirdFoldMovement>()->isAboveClouds)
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

} // namespace
