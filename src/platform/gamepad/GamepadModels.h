#pragma once
// The supported pad models and, per model, the raw number of each engine
// button: the numbering every backend presents its pads in. The gamepad
// handler maps raw numbers to the engine's layout with these tables; each
// backend translates its platform's numbering into them.

#include "platform/gamepad/Joy.h"

#include <array>
#include <cstdint>

namespace VRN::Gamepad {

// Raw number of a button the model does not have.
inline constexpr uint32_t kAbsentButton = 22;

// Raw button number per Joy::Button.
using ButtonTable = std::array<uint32_t, Joy::ButtonCount>;

enum class Model {
    SonySixaxis,
    LogitechRumblePad2, // also every pad with an unknown product id
    Hama,
    MicrosoftXbox360,
    SaitekJess,
    Keyboard, // the keyboard pad (keyboard/KeyboardPad.h)
};

// The model is chosen by USB product id only.
Model modelForProduct(unsigned productID);
const char* modelName(Model model);
const ButtonTable& buttonTable(Model model);
// One past the highest raw button number the model's table names.
unsigned rawButtonCount(Model model);

} // namespace VRN::Gamepad
