/*
 * Drives the engine's gamepad input through a scripted backend. The test plugs and unplugs pads,
 * sets their raw buttons and axes, and installs the backend in the GamePadHandler singleton before
 * the InputManager starts. Each update() is one frame: the handler scans for new devices every
 * kDetectInterval frames, notices removals at once, and logs both. Each device's raw buttons are
 * translated through its model's table into Joy buttons and raised as InputEvents signals, which
 * Recorder collects. Player slots made by registerGamepads bind input id i to device index i, so
 * removing a pad shifts the later ones down. Further tests cover dead zones, accelerometer
 * averaging in RingBuffers, the keyboard pad and the handler's start and stop order.
 */
#include "input/GamepadHandler.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"

#include "core/Singleton.h"
#include "platform/gamepad/GamepadModels.h"
#include "platform/gamepad/keyboard/KeyboardPad.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VRN;
using Gamepad::ScriptedGamepadBackend;
namespace IE = VRN::InputEvents;

namespace {

// Vendor and product ids handed to plug. The handler picks the button table from the product, so
// most tests use kMicrosoft as the vendor whatever the model.
constexpr unsigned kMicrosoft = 0x045E;
constexpr unsigned kXbox360 = 0x028E; // 654
constexpr unsigned kLogitech = 0x046D;
constexpr unsigned kRumblePad2 = 0xC218; // not in the model table: the default
constexpr unsigned kSony = 0x054C;
constexpr unsigned kSixaxis = 616;
constexpr unsigned kHama = 6;
constexpr unsigned kSaitek = 274;
// The input id carried by a device that has no slot, and what registerInputID returns once every
// id is taken.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Gamepad signals, one entry per emit.
struct Recorder {
    struct Button {
        uint32_t inputID;
        Joy::Button button;
        bool pressed;
        // The defaulted equality lets whole vectors of recorded presses be compared in one
        // EXPECT_EQ.
        bool operator==(const Button&) const = default;
    };
    struct Acceleration {
        unsigned device;
        glm::vec3 vector;
    };
    std::vector<Button> buttons;
    std::vector<Acceleration> accelerations;

    // The signals are global, so each Recorder connects on construction and disconnects in its
    // destructor. A Recorder made inside a loop body sees only that iteration's signals.
    Recorder()
    {
        IE::OnGamepadButtonPressed.connectMethod<Recorder, &Recorder::pressed>(this);
        IE::OnGamepadButtonReleased.connectMethod<Recorder, &Recorder::released>(this);
        IE::OnAcceleration.connectMethod<Recorder, &Recorder::acceleration>(this);
    }
    ~Recorder()
    {
        IE::OnGamepadButtonPressed.disconnect(this);
        IE::OnGamepadButtonReleased.disconnect(this);
        IE::OnAcceleration.disconnect(this);
    }
    void pressed(unsigned id, Joy::Button b) { buttons.push_back({id, b, true}); }
    void released(unsigned id, Joy::Button b) { buttons.push_back({id, b, false}); }
    void acceleration(unsigned d, glm::vec3 v) { accelerations.push_back({d, v}); }
};

// Lets gtest print a mismatching Button as {id, button, pressed}, with the button as a number.
std::ostream& operator<<(std::ostream& out, const Recorder::Button& b)
{
    return out << "{" << b.inputID << ", " << static_cast<int>(b.button) << ", " << b.pressed << "}";
}

// The input manager and the gamepad handler over a scripted backend, started
// as the engine starts them. No window: the event pump finds no events.
class GamepadTest : public ::testing::Test {
protected:
    // The handler takes ownership of the backend, while pads keeps a raw pointer for scripting it.
    // That pointer stays valid until TearDown replaces the backend with null, after shutdown.
    void SetUp() override
    {
        auto backend = std::make_unique<ScriptedGamepadBackend>();
        pads = backend.get();
        handler()->setBackend(std::move(backend));
        input()->init();
        input()->checkGamepads();
    }
    void TearDown() override
    {
        input()->shutdown();
        handler()->setBackend(nullptr);
    }

    static InputManager* input() { return Singleton<InputManager>::instance(); }
    static GamePadHandler* handler() { return Singleton<GamePadHandler>::instance(); }

    // Each update() is one frame of input handling, which includes the gamepad handler's own
    // update.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            input()->update();
    }
    // Runs frames until the next device scan has happened.
    void scan() { frames(GamePadHandler::kDetectInterval); }

    // Returns the backend channel. Tests use it to set buttons and to unplug, and it differs from
    // the device index the engine uses. The scan lets the new pad attach before the test goes on.
    unsigned plugAndScan(unsigned vendor, unsigned product, unsigned buttons = 24, unsigned axes = 14)
    {
        const unsigned channel = pads->plug(vendor, product, buttons, axes);
        scan();
        return channel;
    }

    ScriptedGamepadBackend* pads = nullptr;
};

// --- Slots and attachment ---

TEST_F(GamepadTest, NineRegistrationsFillEightSlotsAndLeaveTheCursorAtSlotOne)
{
    // Nine registrations over eight slots: slot i gets input id i, and the cursor moves one slot
    // per registration modulo 8, so 9 leaves it at slot 1 and the count stays at 8.
    input()->registerGamepads(9);
    for (unsigned slot = 0; slot < InputManager::kPlayerSlots; ++slot)
        EXPECT_EQ(input()->slotInputID(slot), slot);
    EXPECT_EQ(input()->slotCursor(), 1u);
    EXPECT_EQ(input()->registrationCount(), 8u);
    // Every input id is taken now.
    EXPECT_EQ(handler()->registerInputID(), kNone);
}

TEST_F(GamepadTest, RegistrationCursorKeepsMovingAfterEightAndUnregisteringKeepsTheId)
{
    // Ten registrations in all: 10 mod 8 puts the cursor at slot 2, while every slot keeps the id
    // it got the first time.
    input()->registerGamepads(5); // as the main menu does on every visit
    input()->registerGamepads(5);
    EXPECT_EQ(input()->slotCursor(), 2u);
    EXPECT_EQ(input()->slotInputID(7), 7u);

    plugAndScan(kMicrosoft, kXbox360);
    EXPECT_EQ(input()->gamepadType(0), kXbox360);
    input()->unregisterGamepad(0);
    EXPECT_EQ(input()->slotInputID(0), 0u) << "the slot keeps its id";
    EXPECT_EQ(input()->gamepadType(0), 0u) << "but the freed id reads no pad";
    EXPECT_EQ(input()->registrationCount(), 8u);
    input()->unregisterGamepad(99); // out of range: ignored
}

// A pad plugged at any frame is found by the scan within 30 frames.
TEST_F(GamepadTest, PadAttachedWhileRunningIsFoundWithinThirtyFrames)
{
    input()->registerGamepads(2);
    // Each phase shifts the moment of plugging against the scan rhythm. Bounding the wait at 100
    // frames ends the loop even when nothing is found, and the check is that the find took between
    // 1 and 30 frames.
    for (int phase : {0, 1, 17, 28, 29}) {
        SCOPED_TRACE(phase);
        frames(phase); // move against the scan's rhythm
        LogCapture log;
        const unsigned channel = pads->plug(kMicrosoft, kXbox360, 20, 6);
        int waited = 0;
        while (input()->gamepadCount() == 0 && waited < 100) {
            input()->update();
            ++waited;
        }
        EXPECT_GE(waited, 1);
        EXPECT_LE(waited, 30);
        // The log writes vendor and product in hex without leading zeros.
        EXPECT_TRUE(log.contains("Device ID 0 attached (vendor = 0x45E; product = 0x28E)\n")) << log.text();
        EXPECT_EQ(input()->gamepadType(0), kXbox360);
        pads->unplug(channel);
        // One frame after unplugging, the pad is gone; removal does not wait for a scan.
        frames(1);
        EXPECT_EQ(input()->gamepadCount(), 0u);
    }
}

// The whole path: found, logged, bound, buttons in the engine's layout,
// removal logged and the slot empty again.
TEST_F(GamepadTest, AttachedPadsAreBoundToSlotsAndRaiseTheEnginesButtons)
{
    input()->registerGamepads(5);
    Recorder recorder;
    LogCapture log;

    // The second pad's product is not in the model table, so it uses the default tables. There raw
    // 0 is Square, while raw 16 on kXbox360 is Cross.
    const unsigned xbox = plugAndScan(kMicrosoft, kXbox360, 20, 6);
    const unsigned other = plugAndScan(kLogitech, kRumblePad2, 12, 14);
    EXPECT_TRUE(log.contains("Device ID 0 attached (vendor = 0x45E; product = 0x28E)\n")) << log.text();
    EXPECT_TRUE(log.contains("Device ID 1 attached (vendor = 0x46D; product = 0xC218)\n")) << log.text();
    EXPECT_EQ(input()->gamepadCount(), 2u);
    EXPECT_EQ(input()->gamepadType(0), kXbox360);
    EXPECT_EQ(input()->gamepadType(1), kRumblePad2);
    EXPECT_EQ(input()->gamepadType(2), 0u);

    pads->setButton(xbox, 16, true);  // A
    pads->setButton(other, 0, true); // first face button
    frames(1);
    EXPECT_TRUE(input()->isGamepadButtonDown(0, Joy::Cross));
    EXPECT_TRUE(input()->isGamepadButtonDown(1, Joy::Square));
    EXPECT_FALSE(input()->isGamepadButtonDown(1, Joy::Cross));
    pads->setButton(xbox, 16, false);
    frames(1);
    const std::vector<Recorder::Button> expected = {
        {0, Joy::Cross, true}, {1, Joy::Square, true}, {0, Joy::Cross, false}};
    EXPECT_EQ(recorder.buttons, expected);

    // Removal is noticed at once, between scans.
    log.clear();
    // With device 1 removed, the pad still plugged keeps device index 0 and input id 0 keeps
    // reading it. Input id 1 reads no buttons and a centred stick.
    pads->unplug(other);
    frames(1);
    EXPECT_TRUE(log.contains("Device ID 1 removed\n")) << log.text();
    EXPECT_EQ(input()->gamepadCount(), 1u);
    EXPECT_EQ(input()->gamepadType(1), 0u);
    EXPECT_FALSE(input()->isGamepadButtonDown(1, Joy::Square));
    EXPECT_EQ(input()->gamepadStickL(1), glm::vec2(0.0f, 0.0f));

    pads->unplug(xbox);
    frames(1);
    EXPECT_TRUE(log.contains("Device ID 0 removed\n"));
    EXPECT_EQ(input()->gamepadCount(), 0u);
    EXPECT_EQ(input()->gamepadType(0), 0u);
    EXPECT_FALSE(input()->isGamepadButtonDown(0, Joy::Cross));
}

// Input id i reads device index i: removing the first pad moves the next
// one down to the first slot, with its mapping and its button signals.
TEST_F(GamepadTest, RemovingTheFirstPadMovesTheNextOneToItsSlotConsistently)
{
    input()->registerGamepads(2);
    Recorder recorder;
    const unsigned xbox = plugAndScan(kMicrosoft, kXbox360, 20, 6);
    const unsigned other = plugAndScan(kLogitech, kRumblePad2, 12, 14);
    // Device 0 leaves, so the second pad becomes device 0. Input id 0 now reads it with its own
    // model's mapping: raw 0 gives Square, signalled under id 0.
    pads->unplug(xbox);
    frames(1);
    EXPECT_EQ(input()->gamepadType(0), kRumblePad2);
    pads->setButton(other, 0, true);
    frames(1);
    EXPECT_TRUE(input()->isGamepadButtonDown(0, Joy::Square));
    ASSERT_EQ(recorder.buttons.size(), 1u);
    EXPECT_EQ(recorder.buttons[0], (Recorder::Button{0, Joy::Square, true}));

    // A removed device's id is not translated any more.
    recorder.buttons.clear();
    handler()->setGamepadButton(0, 16, true);
    EXPECT_TRUE(recorder.buttons.empty());
}

// No slot is registered, so the press is still signalled, but with kNone as its input id, and no
// input id reads the button as down.
TEST_F(GamepadTest, PadWithoutSlotRaisesSignalsWithNoInputId)
{
    Recorder recorder;
    const unsigned pad = plugAndScan(kMicrosoft, kXbox360, 20, 6);
    pads->setButton(pad, 16, true);
    frames(1);
    ASSERT_EQ(recorder.buttons.size(), 1u);
    EXPECT_EQ(recorder.buttons[0], (Recorder::Button{kNone, Joy::Cross, true}));
    EXPECT_FALSE(input()->isGamepadButtonDown(0, Joy::Cross));
}

// Raw button events of each model, translated through the reverse map.
TEST_F(GamepadTest, RawButtonsOfEachModelRaiseTheEnginesButton)
{
    struct Case {
        unsigned product;
        unsigned raw;
        int expected; // -1: no signal
    };
    const Case cases[] = {
        {kRumblePad2, 0, Joy::Square}, // unknown product: RumblePad 2 tables
        {kRumblePad2, 1, Joy::Cross},
        {kRumblePad2, 9, Joy::Start},
        {kRumblePad2, 12, Joy::Select}, // not named by the table: the map's initial 0
        {kXbox360, 16, Joy::Cross},
        {kXbox360, 19, Joy::Triangle},
        {kXbox360, 5, Joy::DPadUp},
        {kXbox360, 15, Joy::Home},
        {673, 16, Joy::Cross}, // wireless receivers
        {1817, 10, Joy::Select},
        {kSixaxis, 14, Joy::Cross},
        {kSixaxis, 16, Joy::Home},
        {kHama, 0, Joy::Triangle},
        {kHama, 3, Joy::Square},
        {kSaitek, 1, Joy::Triangle}, // named twice: the later engine button wins
        {kSaitek, 5, Joy::L2},
        {kSaitek, 16, Joy::Home},
        {kRumblePad2, 22, Joy::Home}, // the absent marker: the last button the model lacks
        {kXbox360, 22, Joy::R2},
        {kRumblePad2, 23, -1},        // past the reverse map
        {kSixaxis, 40, -1},
    };
    // One slot, so the single pad present is device 0 and signals id 0. Each case plugs a
    // 48-button pad so raw numbers up to 40 exist, and unplugs it again before the next case.
    input()->registerGamepad();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.product) + " raw " + std::to_string(c.raw));
        Recorder recorder;
        const unsigned pad = plugAndScan(kMicrosoft, c.product, 48, 14);
        pads->setButton(pad, c.raw, true);
        frames(1);
        if (c.expected < 0) {
            EXPECT_TRUE(recorder.buttons.empty());
        } else {
            ASSERT_EQ(recorder.buttons.size(), 1u);
            EXPECT_EQ(recorder.buttons[0], (Recorder::Button{0, static_cast<Joy::Button>(c.expected), true}));
        }
        pads->unplug(pad);
        frames(1);
    }
}

// Every raw button below the absent marker of each model, against the model
// tables written out here: the later engine button wins a shared raw number,
// and a raw number the table does not name keeps what the previous pad at the
// same index left there (Select at first).
TEST_F(GamepadTest, EachModelsWholeReverseMapFollowsItsTable)
{
    // X is the absent marker used in the tables and also the size of the reverse map; raw numbers
    // at or above it are not looked up.
    constexpr uint32_t X = 22;
    struct Model {
        const char* name;
        unsigned product;
        uint32_t raw[Joy::ButtonCount];
    };
    const Model models[] = {
        //                            Sel LS  RS  St  Up  Rt  Dn  Lt  L2  R2  L1  R1  Tri Cir Crs Sqr Home
        {"Sixaxis", kSixaxis,         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16}},
        {"RumblePad 2", kRumblePad2,  {8,  10, 11, 9,  X,  X,  X,  X,  6,  7,  4,  5,  3,  2,  1,  0,  X}},
        {"Hama", kHama,               {8,  10, 11, 9,  X,  X,  X,  X,  6,  7,  4,  5,  0,  1,  2,  3,  X}},
        {"Xbox 360", kXbox360,        {10, 11, 12, 9,  5,  8,  6,  7,  X,  X,  13, 14, 19, 17, 16, 18, 15}},
        {"Saitek", kSaitek,           {8,  1,  2,  9,  4,  5,  6,  7,  5,  7,  4,  6,  1,  3,  2,  0,  16}},
    };
    input()->registerGamepad();
    // The expected reverse map starts at 0 (Select) and is never reset between models. Sixaxis
    // names raws 0 to 16, so on the RumblePad 2, which does not name raw 12, raw 12 still reads
    // Triangle, while raws 17 to 21 read Select.
    uint32_t reverse[X] = {};
    for (const Model& model : models) {
        for (uint32_t button = 0; button < Joy::ButtonCount; ++button)
            if (model.raw[button] < X)
                reverse[model.raw[button]] = button;
        const unsigned pad = plugAndScan(kMicrosoft, model.product, 24, 14);
        for (unsigned raw = 0; raw < X; ++raw) {
            SCOPED_TRACE(std::string(model.name) + " raw " + std::to_string(raw));
            Recorder recorder;
            // Each raw is released and given a frame before the next one, so every press is a new
            // edge and gives exactly one signal.
            pads->setButton(pad, raw, true);
            frames(1);
            ASSERT_EQ(recorder.buttons.size(), 1u);
            EXPECT_EQ(recorder.buttons[0], (Recorder::Button{0, static_cast<Joy::Button>(reverse[raw]), true}));
            pads->setButton(pad, raw, false);
            frames(1);
        }
        pads->unplug(pad);
        frames(1);
    }
}

TEST_F(GamepadTest, ButtonQueriesHonourAbsentAndSharedRawButtons)
{
    input()->registerGamepads(2);
    const unsigned rumble = plugAndScan(kLogitech, kRumblePad2, 30, 14);
    const unsigned saitek = plugAndScan(0x06A3, kSaitek, 17, 14);

    // DPadUp is the absent marker on a RumblePad 2: never held, even on a pad
    // that has a raw button 22.
    pads->setButton(rumble, 22, true);
    frames(1);
    EXPECT_FALSE(input()->isGamepadButtonDown(0, Joy::DPadUp));
    EXPECT_FALSE(input()->isGamepadButtonDown(0, Joy::Home));

    // On the Saitek, raw 1 serves both LeftStick and Triangle, and queries for both read down.
    // Button 17, past the last table column, button -1 and input id 9, which has no slot, all read
    // up.
    pads->setButton(saitek, 1, true);
    frames(1);
    EXPECT_TRUE(input()->isGamepadButtonDown(1, Joy::LeftStick));
    EXPECT_TRUE(input()->isGamepadButtonDown(1, Joy::Triangle));
    EXPECT_FALSE(input()->isGamepadButtonDown(1, static_cast<Joy::Button>(17)));
    EXPECT_FALSE(input()->isGamepadButtonDown(1, static_cast<Joy::Button>(-1)));
    EXPECT_FALSE(input()->isGamepadButtonDown(9, Joy::Triangle));
}

TEST_F(GamepadTest, AxisQueriesRescalePressuresAndReadMissingAxesAsMinusOne)
{
    input()->registerGamepads(3);
    // The three pads have 6, 1 and 60 axes. Input ids 0 to 2 read them in plug order.
    const unsigned six = plugAndScan(kLogitech, kRumblePad2, 12, 6);
    const unsigned one = plugAndScan(kLogitech, kRumblePad2, 12, 1);
    const unsigned wide = plugAndScan(kLogitech, kRumblePad2, 12, 60);
    pads->setAxis(six, 0, 0.5f);
    pads->setAxis(wide, 10, 0.0f);
    pads->setAxis(wide, 50, 1.0f);
    frames(1);
    (void)one;

    // A missing stick axis reads -1 (LeftStickY on the one-axis pad). A missing pressure axis
    // reads -1 and is then rescaled with (v + 1) / 2 to 0, as is a raw 0 on axis 10, read here as
    // PressureUp, which gives 0.5. Axis indexes outside the layout, and input ids without a pad,
    // read 0.
    EXPECT_FLOAT_EQ(input()->gamepadAxis(0, Joy::LeftStickX), 0.5f);
    EXPECT_FLOAT_EQ(input()->gamepadAxis(0, Joy::PressureRight), 0.0f) << "-1 rescaled";
    EXPECT_FLOAT_EQ(input()->gamepadAxis(1, Joy::LeftStickY), -1.0f);
    EXPECT_FLOAT_EQ(input()->gamepadAxis(2, Joy::PressureUp), 0.5f);
    EXPECT_FLOAT_EQ(input()->gamepadAxis(2, static_cast<Joy::Axis>(50)), 0.0f) << "beyond the layout";
    EXPECT_FLOAT_EQ(input()->gamepadAxis(2, static_cast<Joy::Axis>(-3)), 0.0f);
    EXPECT_FLOAT_EQ(input()->gamepadAxis(3, Joy::LeftStickX), 0.0f) << "no pad";
    EXPECT_FLOAT_EQ(input()->gamepadAxis(42, Joy::LeftStickX), 0.0f);
}

// --- Dead zones ---

TEST_F(GamepadTest, SticksAndDirectionPadApplyTheirDeadZones)
{
    // Sticks pass through unscaled with y negated once their length clears the dead zone, and read
    // zero inside it. The left cases pin that radius between about 0.866, since (0.86, 0.1) reads
    // zero, and 0.87, which passes. On the right, a diagonal of about 0.849 reads zero while one
    // of about 0.877 passes.
    struct Case {
        const char* name;
        Joy::Axis xAxis, yAxis;
        float x, y; // raw axis values (pressures: 0 to 1, fed as -1 to 1)
        bool pad;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {"left below the circle", Joy::LeftStickX, Joy::LeftStickY, 0.8f, -0.3f, false, {0, 0}},
        {"left outside, y flipped", Joy::LeftStickX, Joy::LeftStickY, 0.8f, -0.4f, false, {0.8f, 0.4f}},
        {"left just inside", Joy::LeftStickX, Joy::LeftStickY, 0.86f, 0.1f, false, {0, 0}},
        {"left just outside", Joy::LeftStickX, Joy::LeftStickY, 0.87f, 0.0f, false, {0.87f, 0.0f}},
        {"left diagonal down-left", Joy::LeftStickX, Joy::LeftStickY, -0.7f, 0.7f, false, {-0.7f, -0.7f}},
        {"right diagonal", Joy::RightStickX, Joy::RightStickY, 0.62f, -0.62f, false, {0.62f, 0.62f}},
        {"right small diagonal", Joy::RightStickX, Joy::RightStickY, 0.6f, 0.6f, false, {0, 0}},
    };
    input()->registerGamepad();
    const unsigned pad = plugAndScan(kLogitech, kRumblePad2, 12, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before each case the sticks are centred and the pressure axes (10 and up) set to -1,
        // that is released, so only the case's two axes differ.
        for (unsigned axis = 0; axis < 14; ++axis)
            pads->setAxis(pad, axis, axis >= 10 ? -1.0f : 0.0f);
        pads->setAxis(pad, c.xAxis, c.x);
        pads->setAxis(pad, c.yAxis, c.y);
        frames(1);
        const glm::vec2 got = c.xAxis == Joy::LeftStickX ? input()->gamepadStickL(0) : input()->gamepadStickR(0);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
    }

    struct PadCase {
        const char* name;
        float up, right, down, left; // pressures 0 to 1
        glm::vec2 expected;
    };
    const PadCase padCases[] = {
        {"up", 1, 0, 0, 0, {0, 1}},
        {"up and right", 1, 1, 0, 0, {1, 1}},
        {"down and left", 0, 0, 1, 1, {-1, -1}},
        {"half right", 0, 0.5f, 0, 0, {0, 0}},
        {"half up and half right: on the border", 0.5f, 0.5f, 0, 0, {0.5f, 0.5f}},
        {"up and down cancel", 1, 0, 1, 0, {0, 0}},
        {"left", 0, 0, 0, 1, {-1, 0}},
    };
    // Pressures go in as p * 2 - 1. The result is right minus left and up minus down. Half right
    // alone, length 0.5, falls in the dead zone, while half up plus half right, length about
    // 0.707, passes through as (0.5, 0.5).
    for (const PadCase& c : padCases) {
        SCOPED_TRACE(c.name);
        pads->setAxis(pad, Joy::PressureUp, c.up * 2 - 1);
        pads->setAxis(pad, Joy::PressureRight, c.right * 2 - 1);
        pads->setAxis(pad, Joy::PressureDown, c.down * 2 - 1);
        pads->setAxis(pad, Joy::PressureLeft, c.left * 2 - 1);
        frames(1);
        const glm::vec2 got = input()->gamepadDPad(0);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
    }
    // A pad without pressure axes reads a centred direction pad.
    const unsigned bare = plugAndScan(kLogitech, kRumblePad2, 12, 4);
    input()->registerGamepad();
    (void)bare;
    EXPECT_EQ(input()->gamepadDPad(1), glm::vec2(0.0f, 0.0f));
}

// --- Accelerometer ---

TEST_F(GamepadTest, SixaxisAccelerometerIsTheMeanOfTheLastThreeFrames)
{
    input()->registerGamepad();
    // Plugged without a scan, so the Recorder made later catches the first sample. After
    // kDetectInterval - 1 frames the next frame is the scan.
    const unsigned pad = pads->plug(kSony, kSixaxis, 17, 43);
    pads->setAxis(pad, Joy::AccelerometerZ, 0.9f);
    pads->setAxis(pad, Joy::AccelerometerX, -0.3f);
    pads->setAxis(pad, Joy::AccelerometerY, 0.6f);
    frames(GamePadHandler::kDetectInterval - 1);
    Recorder recorder;
    // Each emitted value is the mean of three slots, with empty slots counting as zero. z = 0.9
    // thus gives 0.3, then 0.6, then 0.9, and x and y follow the same thirds of -0.3 and 0.6.
    frames(3); // the scan, then two more
    ASSERT_EQ(recorder.accelerations.size(), 3u);
    const float expectedZ[] = {0.3f, 0.6f, 0.9f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.accelerations[i].device, 0u);
        EXPECT_NEAR(recorder.accelerations[i].vector.z, expectedZ[i], 1e-6f);
        EXPECT_NEAR(recorder.accelerations[i].vector.x, -expectedZ[i] / 3, 1e-6f);
        EXPECT_NEAR(recorder.accelerations[i].vector.y, expectedZ[i] * 2 / 3, 1e-6f);
    }
    // The argument here is the component: 2 reads the z mean. An index past the three components
    // reads 0.
    EXPECT_NEAR(input()->accelerometer(2), 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ(input()->accelerometer(7), 0.0f);
}

TEST_F(GamepadTest, SixaxisWithoutSensorAxesReadsRestAndOtherPadsRaiseNothing)
{
    Recorder recorder;
    plugAndScan(kLogitech, kRumblePad2, 12, 14);
    EXPECT_TRUE(recorder.accelerations.empty());
    // A Sixaxis without sensor axes still signals an acceleration, with z 0, while the other model
    // signalled none at its scan.
    plugAndScan(kSony, kSixaxis, 17, 14); // as the Linux backend presents it
    ASSERT_FALSE(recorder.accelerations.empty());
    EXPECT_EQ(recorder.accelerations.back().device, 1u);
    EXPECT_FLOAT_EQ(recorder.accelerations.back().vector.z, 0.0f);
}

TEST(RingBuffersTest, WrapsAfterThreeSamplesAndIgnoresBadComponents)
{
    RingBuffers buffers;
    buffers.init();
    // Three samples per component: 3, 6, 9 and then 12 overwrites the 3, so the mean is (6 + 9 +
    // 12) / 3 = 9. Component 3 lies past the three components, so adding to it changes nothing.
    for (float v : {3.0f, 6.0f, 9.0f, 12.0f})
        buffers.addValue(1, v);
    EXPECT_FLOAT_EQ(buffers.getValue(1), 9.0f); // 6, 9, 12
    EXPECT_FLOAT_EQ(buffers.getValue(0), 0.0f);
    buffers.addValue(3, 1.0f);
    EXPECT_FLOAT_EQ(buffers.getValue(3), 0.0f);
    buffers.reset();
    EXPECT_FLOAT_EQ(buffers.getValue(1), 0.0f);
}

// --- Limits and bad data ---

TEST_F(GamepadTest, OnlyTheFirstEightPadsAreMapped)
{
    input()->registerGamepads(8);
    Recorder recorder;
    std::vector<unsigned> channels;
    // Nine pads, eight slots: all nine are counted, but only devices 0 to 7 have input ids, so the
    // ninth's press raises no signal.
    for (unsigned i = 0; i < 9; ++i)
        channels.push_back(pads->plug(kMicrosoft, kXbox360, 20, 6));
    scan();
    EXPECT_EQ(input()->gamepadCount(), 9u);
    pads->setButton(channels[7], 16, true);
    pads->setButton(channels[8], 16, true);
    frames(1);
    ASSERT_EQ(recorder.buttons.size(), 1u);
    EXPECT_EQ(recorder.buttons[0], (Recorder::Button{7, Joy::Cross, true}));

    // The ninth moves up when one of the first eight leaves.
    recorder.buttons.clear();
    // With device 0 gone, the ninth pad becomes device 7, and its release is signalled under input
    // id 7.
    pads->unplug(channels[0]);
    frames(1);
    pads->setButton(channels[8], 16, false);
    frames(1);
    ASSERT_EQ(recorder.buttons.size(), 1u);
    EXPECT_EQ(recorder.buttons[0], (Recorder::Button{7, Joy::Cross, false}));
}

TEST_F(GamepadTest, OutOfRangeArgumentsAreIgnored)
{
    Recorder recorder;
    // Unknown or removed device ids raise nothing. Reads out of range give zeros: an empty
    // accelerometer vector, input id 0 and type 0.
    handler()->setGamepadButton(5000, 0, true); // unknown device id
    handler()->setGamepadButton(3, 0, true);    // gone
    handler()->setAccelerometer(99, 0, 1.0f);
    EXPECT_EQ(handler()->accelerometer(99)[0], 0.0f);
    EXPECT_EQ(handler()->getDeviceInputID(4000), 0u);
    EXPECT_EQ(handler()->gamepadType(kNone), 0u);
    EXPECT_TRUE(recorder.buttons.empty());
    EXPECT_EQ(input()->gamepadType(8), 0u);
    EXPECT_FLOAT_EQ(input()->accelerometer(0), 0.0f);
}

TEST_F(GamepadTest, CalibrationOnlyWritesItsMessage)
{
    LogCapture log;
    // On this platform calibration logs one fixed line and does nothing else.
    input()->gamepadCalibrateSticks(0);
    EXPECT_EQ(log.text(), "Calibration not yet implemented for this platform!\n");
}

TEST(GamepadNullBackendTest, SaysOnceThatItIsInUseAndFindsNothing)
{
    // setBackend(nullptr) installs the null backend. Its message must appear exactly once across
    // check, 61 updates, shutdown and a second check and update, and it finds no pads.
    GamePadHandler handler;
    handler.init();
    handler.setBackend(nullptr);
    LogCapture log;
    handler.check();
    for (int i = 0; i < 61; ++i)
        handler.update();
    handler.shutdown();
    handler.check();
    handler.update();
    EXPECT_EQ(handler.gamepadCount(), 0u);
    EXPECT_FALSE(handler.gamepadButton(0, Joy::Cross));
    EXPECT_EQ(log.text(), "Gamepads: using the null gamepad backend; no gamepads will be found\n");
    handler.shutdown();
}

// Updates before check and after shutdown touch no backend.
TEST(GamepadHandlerLifecycleTest, UpdateOutsideTheRunningSpanDoesNothing)
{
    GamePadHandler handler;
    auto backend = std::make_unique<ScriptedGamepadBackend>();
    ScriptedGamepadBackend* pads = backend.get();
    // The backend is installed before init, but nothing reaches it until check. The 40 updates
    // before check neither initialise it nor find the pad already plugged.
    handler.setBackend(std::move(backend));
    handler.init();
    pads->plug(kMicrosoft, kXbox360, 20, 6);
    for (int i = 0; i < 40; ++i)
        handler.update();
    EXPECT_EQ(pads->initCount(), 0);
    EXPECT_EQ(handler.gamepadCount(), 0u);
    // After check, 30 updates find the pad. shutdown shuts the backend down once and drops the
    // device, and a later update finds nothing.
    handler.check();
    for (int i = 0; i < 30; ++i)
        handler.update();
    EXPECT_EQ(handler.gamepadCount(), 1u);
    handler.shutdown();
    EXPECT_EQ(pads->shutdownCount(), 1);
    EXPECT_EQ(handler.gamepadCount(), 0u);
    handler.update();
}

// --- The keyboard pad ---

// Listed after the scripted pads, whatever was plugged first, with its own
// model and the usual attach line; each key presses its pad button once.
TEST_F(GamepadTest, KeyboardPadIsListedAfterThePadsAndPressesEachButtonOnce)
{
    input()->registerGamepads(5);
    LogCapture log;
    // The keyboard pad reads keys through the input manager's key source. Alone, it is device 0.
    pads->plugKeyboard(input()->keySource());
    scan();
    EXPECT_EQ(input()->gamepadCount(), 1u);
    EXPECT_EQ(input()->gamepadType(0), Gamepad::kKeyboardProduct) << "alone, it is player 1's pad";
    EXPECT_TRUE(log.contains("Device ID 0 attached (vendor = 0x4B42; product = 0x4B50)\n")) << log.text();
    EXPECT_EQ(Gamepad::modelForProduct(Gamepad::kKeyboardProduct), Gamepad::Model::Keyboard);

    // A scripted pad found later still sorts before the keyboard, which moves to device 1 and
    // input id 1.
    plugAndScan(kMicrosoft, kXbox360, 20, 6);
    ASSERT_EQ(input()->gamepadCount(), 2u);
    EXPECT_EQ(input()->gamepadType(0), kXbox360) << "a real pad, when present, is player 1's";
    EXPECT_EQ(input()->gamepadType(1), Gamepad::kKeyboardProduct);

    struct Case {
        Key::Code key;
        Joy::Button button;
    };
    const Case cases[] = {
        {Key::Up, Joy::DPadUp},       {Key::Right, Joy::DPadRight}, {Key::Down, Joy::DPadDown},
        {Key::Left, Joy::DPadLeft},   {Key::Space, Joy::Cross},     {Key::Return, Joy::Start},
        {Key::Escape, Joy::Circle},   {Key::Backspace, Joy::Select}, {Key::W, Joy::Square},
        {Key::A, Joy::L1},            {Key::D, Joy::R1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        Recorder recorder;
        // Three frames with the key held, then three with it up. Exactly one press and one release
        // must be signalled, so a held key is not signalled again on later frames.
        input()->setKeyDown(c.key, true);
        frames(3);
        EXPECT_TRUE(input()->isGamepadButtonDown(1, c.button));
        EXPECT_FALSE(input()->isGamepadButtonDown(0, c.button)) << "the other pad is untouched";
        input()->setKeyDown(c.key, false);
        frames(3);
        EXPECT_FALSE(input()->isGamepadButtonDown(1, c.button));
        const std::vector<Recorder::Button> expected = {{1, c.button, true}, {1, c.button, false}};
        EXPECT_EQ(recorder.buttons, expected);
    }
}

// A key pressed and let go between two reads of the pad, a tap while frames
// are slow, presses its button for one frame; the key itself reads up.
TEST_F(GamepadTest, KeyboardPadPressesOnceForATapBetweenTwoFrames)
{
    input()->registerGamepads(1);
    pads->plugKeyboard(input()->keySource());
    scan();
    Recorder recorder;
    // Down and up before any frame: the key reads up, yet the next frame sees Start down and the
    // one after sees it up, with one signal for each.
    input()->setKeyDown(Key::Return, true);
    input()->setKeyDown(Key::Return, false);
    EXPECT_FALSE(input()->isKeyDown(Key::Return));
    frames(1);
    EXPECT_TRUE(input()->isGamepadButtonDown(0, Joy::Start));
    frames(1);
    EXPECT_FALSE(input()->isGamepadButtonDown(0, Joy::Start));
    frames(2);
    const std::vector<Recorder::Button> expected = {{0, Joy::Start, true}, {0, Joy::Start, false}};
    EXPECT_EQ(recorder.buttons, expected);
}

// The arrows are the left stick and the D-pad pressures; with Control or
// Alt held every input reads released, so debug keys steer nothing.
TEST_F(GamepadTest, KeyboardPadSteersWithTheArrowsAndReadsReleasedUnderControlOrAlt)
{
    input()->registerGamepads(1);
    pads->plugKeyboard(input()->keySource());
    scan();
    input()->setKeyDown(Key::Up, true);
    input()->setKeyDown(Key::Right, true);
    input()->setKeyDown(Key::Space, true);
    frames(1);
    // Up plus Right drive both the left stick and the D-pad to (1, 1); up is positive y.
    EXPECT_EQ(input()->gamepadStickL(0), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(input()->gamepadDPad(0), glm::vec2(1.0f, 1.0f));
    EXPECT_TRUE(input()->isGamepadButtonDown(0, Joy::Cross));

    for (Key::Code modifier : {Key::LeftControl, Key::RightControl, Key::LeftAlt, Key::RightAlt}) {
        SCOPED_TRACE(static_cast<int>(modifier));
        Recorder recorder;
        input()->setKeyDown(modifier, true);
        frames(1);
        EXPECT_EQ(input()->gamepadStickL(0), glm::vec2(0.0f, 0.0f));
        EXPECT_EQ(input()->gamepadDPad(0), glm::vec2(0.0f, 0.0f));
        EXPECT_FALSE(input()->isGamepadButtonDown(0, Joy::Cross));
        EXPECT_FALSE(input()->isGamepadButtonDown(0, Joy::DPadUp));
        input()->setKeyDown(modifier, false);
        frames(1);
        EXPECT_TRUE(input()->isGamepadButtonDown(0, Joy::Cross));
        // While a modifier is held, DPadUp, DPadRight and Cross are signalled released. Letting
        // the modifier go presses the same three again: six signals in all.
        EXPECT_EQ(recorder.buttons.size(), 6u) << "three released, three pressed again";
    }

    // Taken away, it is removed like a pad.
    LogCapture log;
    // Taking the keyboard pad away is handled like unplugging a pad: device 0 is removed and the
    // usual line is logged.
    pads->unplugKeyboard();
    frames(1);
    EXPECT_EQ(input()->gamepadCount(), 0u);
    EXPECT_TRUE(log.contains("Device ID 0 removed\n")) << log.text();
}

} // namespace
