#pragma once
// The keyboard presented as a pad, so that every screen that reads gamepads
// also works without one. It reads the key table the window pump keeps; the
// polling backends list it after their own pads.

#include "platform/gamepad/PollingBackend.h"
#include "platform/window/Key.h"

namespace VRN::Gamepad {

// Vendor and product id of the keyboard pad: a model of its own, with the
// engine's button numbering as its raw numbering.
inline constexpr unsigned kKeyboardVendor = 0x4B42;  // "KB"
inline constexpr unsigned kKeyboardProduct = 0x4B50; // "KP"
inline constexpr unsigned kKeyboardButtons = 17;
inline constexpr unsigned kKeyboardAxes = 14;

// Whether a key is held now.
class KeySource {
public:
    virtual bool isKeyDown(Key::Code code) const = 0;

protected:
    ~KeySource() = default;
};

// Arrows: left stick, direction buttons and pressures; Space: cross (14);
// Return: start (3); Escape: circle (13); Backspace: select (0); w, a, d:
// square (15), L1 (10), R1 (11). While Control or Alt is held every input
// reads released, so the debug key combinations steer nothing.
void readKeyboardPad(const KeySource& keys, PadReading& reading);

} // namespace VRN::Gamepad
