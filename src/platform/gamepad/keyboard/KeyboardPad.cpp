/*
 * Turns the current key states into a PadReading for the keyboard pad, in the engine's own
 * numbering. Eleven keys map to buttons. The arrows also drive the left stick and the four
 * direction pressures. Every call rebuilds the whole reading, so nothing is carried over from the
 * last frame.
 */
#include "platform/gamepad/keyboard/KeyboardPad.h"

#include "platform/gamepad/Joy.h"

#include <array>
#include <utility>

namespace VRN::Gamepad {

namespace {

// Keys read as the pad button of the same raw number (the engine's layout).
constexpr std::array<std::pair<Key::Code, Joy::Button>, 11> kButtons{{
    {Key::Up, Joy::DPadUp},
    {Key::Right, Joy::DPadRight},
    {Key::Down, Joy::DPadDown},
    {Key::Left, Joy::DPadLeft},
    {Key::Space, Joy::Cross},
    {Key::Return, Joy::Start},
    {Key::Escape, Joy::Circle},
    {Key::Backspace, Joy::Select},
    {Key::W, Joy::Square},
    {Key::A, Joy::L1},
    {Key::D, Joy::R1},
}};

// Released reads -1, the untouched end of a pressure axis, which the handler rescales to 0.
float pressure(bool down)
{
    return down ? 1.0f : -1.0f;
}

} // namespace

void readKeyboardPad(const KeySource& keys, PadReading& reading)
{
    reading.vendorID = kKeyboardVendor;
    reading.productID = kKeyboardProduct;
    // The assign resets earlier values and sizes the vectors. Buttons get 17 slots, one per
    // Joy::Button; axes get 14, so PressureLeft (13) is the last one, and axes that are never set
    // stay 0.
    reading.buttons.assign(kKeyboardButtons, 0);
    reading.axes.assign(kKeyboardAxes, 0.0f);
    const bool modified = keys.isKeyDown(Key::LeftControl) || keys.isKeyDown(Key::RightControl) ||
                          keys.isKeyDown(Key::LeftAlt) || keys.isKeyDown(Key::RightAlt);
    // Any held modifier makes every key read released, sticks and pressures included.
    auto held = [&](Key::Code code) { return !modified && keys.isKeyDown(code); };
    for (const auto& [key, button] : kButtons)
        reading.buttons[static_cast<unsigned>(button)] = held(key) ? 1 : 0;

    const bool up = held(Key::Up);
    const bool right = held(Key::Right);
    const bool down = held(Key::Down);
    const bool left = held(Key::Left);
    // Stick y is negative upward, as on the pads.
    reading.axes[Joy::LeftStickX] = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    // Opposite arrows cancel. Up and Down together give 0; Up alone gives -1.
    reading.axes[Joy::LeftStickY] = (down ? 1.0f : 0.0f) - (up ? 1.0f : 0.0f);
    reading.axes[Joy::PressureUp] = pressure(up);
    reading.axes[Joy::PressureRight] = pressure(right);
    reading.axes[Joy::PressureDown] = pressure(down);
    reading.axes[Joy::PressureLeft] = pressure(left);
}

} // namespace VRN::Gamepad
