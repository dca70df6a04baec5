// The keyboard as a pad of its own, tried as a new user without a gamepad
// would: the knob showcase turns with the arrows, picks with Space and
// undoes with Escape; listed after a real pad; and no showcase button is
// pressed twice by one key.
#include "showcase/ShowcaseMenu.h"

#include "core/tasks/TaskManager.h"
#include "platform/gamepad/keyboard/KeyboardPad.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace VRN;
using TestSupport::LevelHarness;
using TestSupport::MenuShowcase;

// Counts the sends of one event.
struct Counter {
    int count = 0;
    void fired(void*) { ++count; }
};

void tap(LevelHarness& run, Key::Code key)
{
    run.keyDown(key);
    run.frame();
    run.keyUp(key);
    run.frame();
}

TEST(ShowcaseKeyboardPad, TheKnobsTurnPickAndUndoFromTheKeyboardListedAfterThePad)
{
    MenuShowcase menu{LevelHarness::Backend::Recording};
    LogCapture log;
    ASSERT_TRUE(menu.start()); // the scripted pad: player slot 0's
    menu.pads->plugKeyboard(Singleton<InputManager>::instance()->keySource());
    for (unsigned i = 0; i < GamePadHandler::kDetectInterval && Singleton<InputManager>::instance()->gamepadCount() < 2; ++i)
        menu.run->frame();
    ASSERT_EQ(Singleton<InputManager>::instance()->gamepadCount(), 2u);
    EXPECT_EQ(Singleton<InputManager>::instance()->gamepadType(0), 616u) << "the pad first";
    EXPECT_EQ(Singleton<InputManager>::instance()->gamepadType(1), Gamepad::kKeyboardProduct);
    const std::string& text = log.text();
    const std::size_t pad = text.find("Device ID 0 attached (vendor = 0x54C; product = 0x268)");
    const std::size_t keys = text.find("Device ID 1 attached (vendor = 0x4B42; product = 0x4B50)");
    EXPECT_NE(pad, std::string::npos) << text;
    EXPECT_NE(keys, std::string::npos) << text;

    Counter fades;
    EventSignal* fadeIn = Singleton<EventManager>::instance()->getEvent("p2.p2knob.fadeIn");
    ASSERT_NE(fadeIn, nullptr);
    fadeIn->connectMethod<Counter, &Counter::fired>(&fades);

    menu.seconds(2.0);
    Knob* left = MenuShowcase::knob("p1.p1knob");
    Knob* right = MenuShowcase::knob("p2.p2knob");
    menu.run->keyDown(Key::Right);
    menu.seconds(0.6);
    menu.run->keyUp(Key::Right);
    menu.seconds(0.2);
    EXPECT_NE(right->currentNotch, 0) << "the arrows turn slot 1's knob";
    EXPECT_EQ(left->currentNotch, 0) << "the pad's knob stays";
    const int notch = right->currentNotch;

    tap(*menu.run, Key::Space);
    EXPECT_TRUE(right->selected());
    EXPECT_EQ(right->selectedNotch, notch);
    EXPECT_FALSE(left->selected());
    EXPECT_EQ(fades.count, 0) << "Space picks and fades nothing in again";
    menu.seconds(0.5);
    tap(*menu.run, Key::Escape);
    EXPECT_FALSE(right->selected()) << "Escape undoes the pick";

    tap(*menu.run, Key::F);
    EXPECT_EQ(fades.count, 1) << "F fades the widgets in again, once";
    fadeIn->disconnect(&fades);
}

// Space is the keyboard pad's Cross: with the keypad's pad buttons moved
// off the keyboard pad, one press is one hit, not two.
TEST(ShowcaseKeyboardPad, OneKeyPressesTheLogicKeypadOnce)
{
    LevelHarness run{LevelHarness::Backend::Recording};
    ASSERT_TRUE(run.loadLevel("Showcase.logic"));
    ASSERT_NE(run.plugKeyboardPad(), nullptr);
    ASSERT_EQ(Singleton<InputManager>::instance()->gamepadCount(), 1u);
    for (Key::Code key : {Key::Space, Key::Return}) {
        SCOPED_TRACE(static_cast<int>(key));
        tap(run, Key::X);
        for (int i = 0; i < 6; ++i)
            tap(run, key);
        EXPECT_FALSE(LevelHarness::node("lamp1")->active()) << "six hits are not more than ten";
        for (int i = 0; i < 5; ++i)
            tap(run, key);
        EXPECT_TRUE(LevelHarness::node("lamp1")->active());
    }
}

// Down held on the keyboard pad steers; it starts no profiler hold, which a
// real pad's D-pad down still does.
TEST(ShowcaseKeyboardPad, HoldingDownOnTheKeyboardPadStartsNoProfilerHold)
{
    LevelHarness run{LevelHarness::Backend::Recording};
    ASSERT_TRUE(run.loadLevel("Showcase.logic"));
    ASSERT_NE(run.plugKeyboardPad(), nullptr);
    GameStateManager* states = Singleton<GameStateManager>::instance();
    TaskManager* tasks = Singleton<TaskManager>::instance();
    run.keyDown(Key::Down);
    run.frame();
    run.frame();
    EXPECT_TRUE(Singleton<InputManager>::instance()->isGamepadButtonDown(0, Joy::DPadDown));
    EXPECT_FALSE(tasks->isPending(states->profilingTask));
    run.keyUp(Key::Down);
    run.frame();

    run.padDown(3, Joy::DPadDown); // another pad's input
    EXPECT_TRUE(tasks->isPending(states->profilingTask));
    run.padUp(3, Joy::DPadDown);
    EXPECT_FALSE(tasks->isPending(states->profilingTask));
}

} // namespace
