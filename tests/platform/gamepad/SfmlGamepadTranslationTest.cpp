/*
 * Tests translateJoystick, which turns an SFML joystick snapshot into a PadReading of raw buttons
 * and fourteen axes. The model's ButtonTable then maps those raw buttons to engine Joy buttons.
 * linuxLayout picks Xpad, Generic or Standard from the state, and the expected numbering follows
 * from that choice. engineButtons reads a reading back through buttonTable(modelForProduct(...)),
 * so each case is stated in engine buttons. The last tests feed translated readings through
 * ScriptedGamepadBackend, GamePadHandler and InputManager, and start the real SfmlGamepadBackend
 * on a machine without joysticks.
 */
#include "platform/gamepad/sfml/SfmlGamepadBackend.h"

#include "core/Singleton.h"
#include "input/GamepadHandler.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "platform/gamepad/GamepadModels.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

using namespace VRN;
using namespace VRN::Gamepad;
using sf::Joystick;

namespace {

constexpr unsigned kXbox360Wired = 0x028E;
constexpr unsigned kXbox360Wireless = 0x0719;
constexpr unsigned kUnknown = 0xC218;

// An xpad-shaped state: eleven buttons by default, the U/V right stick and a hat. The product id
// can be chosen so that the wireless table or an unknown model is used instead.
SfmlJoystickState xpadState(unsigned product = kXbox360Wired, unsigned buttons = 11)
{
    SfmlJoystickState state;
    state.vendorID = 0x045E;
    state.productID = product;
    state.buttonCount = buttons;
    for (auto axis : {Joystick::X, Joystick::Y, Joystick::Z, Joystick::R, Joystick::U, Joystick::V,
             Joystick::PovX, Joystick::PovY})
        state.hasAxis[axis] = true;
    state.axes[Joystick::Z] = -100.0f; // triggers at rest
    state.axes[Joystick::R] = -100.0f;
    return state;
}

// A DirectInput-style pad under hid-generic: right stick on Z/RZ, a hat.
SfmlJoystickState genericState(unsigned buttons = 12)
{
    SfmlJoystickState state;
    state.vendorID = 0x046D;
    state.productID = kUnknown;
    state.buttonCount = buttons;
    // Without U and V, the Z and R axes serve as the right stick. They are left at zero, which is
    // centred, so they read as neither pushed nor pressed.
    for (auto axis : {Joystick::X, Joystick::Y, Joystick::Z, Joystick::R, Joystick::PovX, Joystick::PovY})
        state.hasAxis[axis] = true;
    return state;
}

// The engine buttons a reading holds, read back through the model's table.
std::set<int> engineButtons(const PadReading& reading)
{
    // The table is indexed by engine button and holds the raw button number within the reading for
    // that button.
    const ButtonTable& table = buttonTable(modelForProduct(reading.productID));
    std::set<int> held;
    for (int b = 0; b < Joy::ButtonCount; ++b) {
        const uint32_t raw = table[static_cast<size_t>(b)];
        // kAbsentButton marks engine buttons the model lacks. The size check is needed because a
        // table may name raw numbers beyond what the reading holds.
        if (raw != kAbsentButton && raw < reading.buttons.size() && reading.buttons[raw])
            held.insert(b);
    }
    return held;
}

struct ButtonCase {
    unsigned linuxButton;
    std::set<int> expected;
};

// The state is taken by value so each case can clear and press buttons on its own copy. Exactly
// one Linux button is held per case.
void expectButtons(SfmlJoystickState state, std::initializer_list<ButtonCase> cases)
{
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE("linux button " + std::to_string(c.linuxButton));
        state.buttons = {};
        state.buttons[c.linuxButton] = true;
        PadReading reading;
        translateJoystick(state, reading);
        EXPECT_EQ(engineButtons(reading), c.expected);
    }
}

TEST(SfmlGamepadTranslationTest, XboxPadButtonsTakeTheMacNumbering)
{
    const SfmlJoystickState state = xpadState();
    // Eleven buttons with the U/V axes are read as the Xpad layout.
    EXPECT_EQ(linuxLayout(state), LinuxLayout::Xpad);
    expectButtons(state, {
        {0, {Joy::Cross}}, // A
        {1, {Joy::Circle}}, // B
        {2, {Joy::Square}}, // X
        {3, {Joy::Triangle}}, // Y
        {4, {Joy::L1}},
        {5, {Joy::R1}},
        {6, {Joy::Select}}, // Back
        {7, {Joy::Start}},
        {8, {Joy::Home}}, // Guide
        {9, {Joy::LeftStick}},
        {10, {Joy::RightStick}},
        {11, {}}, // the wired pad has no more
    });
    // A's raw number is the one the tables expect of an Xbox 360 pad.
    SfmlJoystickState a = state;
    a.buttons[0] = true;
    PadReading reading;
    translateJoystick(a, reading);
    // The reading always holds twenty raw buttons. Linux button 0 lands at raw position 16, where
    // the model's table looks for that button.
    ASSERT_EQ(reading.buttons.size(), 20u);
    EXPECT_EQ(reading.buttons[16], 1);

    // The wireless receiver's direction pad comes as buttons 11 to 14.
    expectButtons(xpadState(kXbox360Wireless, 15), {
        {11, {Joy::DPadLeft}},
        {12, {Joy::DPadRight}},
        {13, {Joy::DPadUp}},
        {14, {Joy::DPadDown}},
    });
}

TEST(SfmlGamepadTranslationTest, HatBecomesDirectionButtonsAndPressures)
{
    struct Case {
        float povX, povY;
        std::set<int> buttons;
        float up, right, down, left; // axes 10 to 13
    };
    // Hat axes run from -100 to 100, and pressures run from -1 at rest to 1 when full. A diagonal
    // holds two directions at once, and -40/40 is too small to count.
    const Case cases[] = {
        {0, 0, {}, -1, -1, -1, -1},
        {0, -100, {Joy::DPadUp}, 1, -1, -1, -1}, // Linux: PovY negative upward
        {100, 0, {Joy::DPadRight}, -1, 1, -1, -1},
        {0, 100, {Joy::DPadDown}, -1, -1, 1, -1},
        {-100, -100, {Joy::DPadLeft, Joy::DPadUp}, 1, -1, -1, 1},
        {-40, 40, {}, -1, -1, -1, -1}, // under half way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.povX) + ", " + std::to_string(c.povY));
        SfmlJoystickState state = xpadState();
        state.axes[Joystick::PovX] = c.povX;
        state.axes[Joystick::PovY] = c.povY;
        PadReading xbox;
        translateJoystick(state, xbox);
        EXPECT_EQ(engineButtons(xbox), c.buttons);
        // The fourteen axes come out for every layout, including the four direction pressures.
        ASSERT_EQ(xbox.axes.size(), 14u);
        EXPECT_EQ(xbox.axes[Joy::PressureUp], c.up);
        EXPECT_EQ(xbox.axes[Joy::PressureRight], c.right);
        EXPECT_EQ(xbox.axes[Joy::PressureDown], c.down);
        EXPECT_EQ(xbox.axes[Joy::PressureLeft], c.left);

        // The default tables have no direction buttons: pressures only.
        SfmlJoystickState other = genericState();
        other.axes[Joystick::PovX] = c.povX;
        other.axes[Joystick::PovY] = c.povY;
        PadReading generic;
        translateJoystick(other, generic);
        EXPECT_EQ(engineButtons(generic), std::set<int>{});
        EXPECT_EQ(generic.axes[Joy::PressureUp], c.up);
        EXPECT_EQ(generic.axes[Joy::PressureLeft], c.left);
    }
}

TEST(SfmlGamepadTranslationTest, XboxSticksAndTriggersTakeTheLayoutsAxes)
{
    SfmlJoystickState state = xpadState();
    // Stick axes are divided by 100: 50 gives 0.5 and -25 gives -0.25, while 120 is clamped to 1.
    state.axes[Joystick::X] = 50.0f;
    state.axes[Joystick::Y] = -100.0f; // up
    state.axes[Joystick::U] = -25.0f;
    state.axes[Joystick::V] = 120.0f; // out of range: clamped
    state.axes[Joystick::Z] = 100.0f;
    PadReading reading;
    translateJoystick(state, reading);
    EXPECT_FLOAT_EQ(reading.axes[Joy::LeftStickX], 0.5f);
    EXPECT_FLOAT_EQ(reading.axes[Joy::LeftStickY], -1.0f);
    EXPECT_FLOAT_EQ(reading.axes[Joy::RightStickX], -0.25f);
    EXPECT_FLOAT_EQ(reading.axes[Joy::RightStickY], 1.0f);
    // Axes 4 and 5 are the triggers: Z at 100 gives 1, and R, left at -100 by xpadState, gives -1
    // at rest.
    EXPECT_FLOAT_EQ(reading.axes[4], 1.0f);
    EXPECT_FLOAT_EQ(reading.axes[5], -1.0f);
    // The Xbox 360 tables have no trigger buttons.
    EXPECT_EQ(engineButtons(reading), std::set<int>{});
}

TEST(SfmlGamepadTranslationTest, UnknownPadsAreReadByTheirDriversLayout)
{
    // hid-generic keeps the HID order, which the default tables were made for.
    const SfmlJoystickState generic = genericState();
    // genericState has twelve buttons and no U/V axes, and it is read as Generic.
    EXPECT_EQ(linuxLayout(generic), LinuxLayout::Generic);
    expectButtons(generic, {
        {0, {Joy::Square}},
        {1, {Joy::Cross}},
        {2, {Joy::Circle}},
        {3, {Joy::Triangle}},
        {6, {Joy::L2}},
        {8, {Joy::Select}},
        {9, {Joy::Start}},
        {11, {Joy::RightStick}},
    });
    SfmlJoystickState sticks = generic;
    // Z at 100 gives RightStickX 1, and R at -50 gives RightStickY -0.5, on the same division by
    // 100 as the sticks.
    sticks.axes[Joystick::Z] = 100.0f;
    sticks.axes[Joystick::R] = -50.0f;
    PadReading reading;
    translateJoystick(sticks, reading);
    EXPECT_FLOAT_EQ(reading.axes[Joy::RightStickX], 1.0f);
    EXPECT_FLOAT_EQ(reading.axes[Joy::RightStickY], -0.5f);

    // An xpad clone with its own product id: Xbox numbering into the default tables.
    SfmlJoystickState clone = xpadState(kUnknown, 11);
    // An unknown product with the xpad shape keeps the Xpad numbering but uses the default tables.
    // There, raw 8 maps to nothing.
    EXPECT_EQ(linuxLayout(clone), LinuxLayout::Xpad);
    expectButtons(clone, {{0, {Joy::Cross}}, {2, {Joy::Square}}, {6, {Joy::Select}}, {8, {}}});
    clone.axes[Joystick::R] = 60.0f; // right trigger past half way
    // In the default tables R2 is raised from the R trigger axis, as no button is pressed in this
    // reading.
    translateJoystick(clone, reading);
    EXPECT_EQ(engineButtons(reading), std::set<int>{Joy::R2});

    // Drivers with the kernel's gamepad order and trigger buttons.
    const SfmlJoystickState standard = xpadState(kUnknown, 13);
    EXPECT_EQ(linuxLayout(standard), LinuxLayout::Standard);
    expectButtons(standard, {{0, {Joy::Cross}}, {2, {Joy::Triangle}}, {3, {Joy::Square}}, {6, {Joy::L2}},
        {8, {Joy::Select}}, {10, {}}, {12, {Joy::RightStick}}});
}

TEST(SfmlGamepadTranslationTest, SixaxisTakesItsOwnNumbering)
{
    // With seventeen buttons and the hat removed, this product is read as Standard. Its direction
    // pad comes as buttons 13 to 16.
    SfmlJoystickState state = xpadState(616, 17);
    state.hasAxis[Joystick::PovX] = state.hasAxis[Joystick::PovY] = false;
    EXPECT_EQ(linuxLayout(state), LinuxLayout::Standard);
    expectButtons(state, {{0, {Joy::Cross}}, {3, {Joy::Square}}, {7, {Joy::R2}}, {10, {Joy::Home}},
        {13, {Joy::DPadUp}}, {16, {Joy::DPadRight}}});
    state.buttons = {};
    state.buttons[14] = true; // down
    PadReading reading;
    translateJoystick(state, reading);
    // A direction button also drives its pressure axis, the same way the hat does.
    EXPECT_EQ(reading.axes[Joy::PressureDown], 1.0f);
}

// More buttons than any table knows, a button count past SFML's limit:
// nothing is read or written out of range.
TEST(SfmlGamepadTranslationTest, OversizedStatesStayInRange)
{
    // A table-known product, the generic table and an unknown product all get every button set and
    // a claimed count of 999. The reading's buttons must stay within SFML's ButtonCount, and there
    // must still be fourteen axes.
    for (SfmlJoystickState state : {xpadState(kXbox360Wired, 999), genericState(999), xpadState(kUnknown, 32)}) {
        state.buttons.fill(true);
        state.buttonCount = 999;
        PadReading reading;
        translateJoystick(state, reading);
        EXPECT_LE(reading.buttons.size(), static_cast<size_t>(Joystick::ButtonCount));
        EXPECT_EQ(reading.axes.size(), 14u);
    }
}

// A translated Xbox pad through the handler: A raises Cross.
TEST(SfmlGamepadTranslationTest, TranslatedPadRaisesTheEnginesButtonsThroughTheHandler)
{
    // The handler takes ownership of the backend; pads keeps a raw pointer so the test can plug in
    // readings afterwards. The backend is installed before the input manager is initialised and
    // asked for gamepads.
    auto backend = std::make_unique<ScriptedGamepadBackend>();
    ScriptedGamepadBackend* pads = backend.get();
    GamePadHandler* handler = Singleton<GamePadHandler>::instance();
    InputManager* input = Singleton<InputManager>::instance();
    handler->setBackend(std::move(backend));
    input->init();
    input->checkGamepads();
    input->registerGamepad();

    // Records each pressed button in the order the event delivers it.
    struct Listener {
        std::vector<Joy::Button> pressed;
        void onPressed(unsigned, Joy::Button b) { pressed.push_back(b); }
    } listener;
    InputEvents::OnGamepadButtonPressed.connectMethod<Listener, &Listener::onPressed>(&listener);

    SfmlJoystickState state = xpadState();
    PadReading reading;
    translateJoystick(state, reading);
    // plug returns the channel that setReading needs later.
    const unsigned channel = pads->plug(reading);
    // Pads are detected only every kDetectInterval updates, so this many updates make sure the pad
    // is registered before its buttons change.
    for (unsigned i = 0; i < GamePadHandler::kDetectInterval; ++i)
        input->update();
    state.buttons[0] = true;
    state.axes[Joystick::PovY] = -100.0f;
    translateJoystick(state, reading);
    pads->setReading(channel, reading);
    // A and hat-up change in one reading and one update.
    input->update();

    // Both presses arrive from that one update, with DPadUp first. Hat-up shows as +1 on the
    // engine's y, even though Linux PovY is negative upward.
    EXPECT_EQ(listener.pressed, (std::vector<Joy::Button>{Joy::DPadUp, Joy::Cross}));
    EXPECT_TRUE(input->isGamepadButtonDown(0, Joy::Cross));
    EXPECT_EQ(input->gamepadDPad(0), glm::vec2(0.0f, 1.0f));

    // The listener is a local, so it is disconnected before it goes out of scope. The singletons
    // are shut down and given a null backend so later tests start clean.
    InputEvents::OnGamepadButtonPressed.disconnect(&listener);
    input->shutdown();
    handler->setBackend(nullptr);
}

// CI machines have no joystick: the real backend finds none and stays calm.
TEST(SfmlGamepadBackendTest, FindsNothingWithoutJoysticks)
{
    SfmlGamepadBackend backend;
    backend.init();
    backend.detectDevices();
    backend.processEvents();
    // The index equal to numDevices is one past the end and gives null.
    EXPECT_EQ(backend.deviceAtIndex(backend.numDevices()), nullptr);
    backend.shutdown();
    EXPECT_EQ(backend.numDevices(), 0u);
}

} // namespace
