/*
 * Chooses a pad model from its USB product id and gives, per model, a display name and the table
 * of raw button numbers the gamepad handler maps to the engine's layout. Each table row is indexed
 * by Joy::Button, so column k holds the raw number of engine button k, and kAbsentButton marks a
 * button the model lacks. rawButtonCount derives from the same tables how many raw buttons a pad
 * of the model must report. The keyboard pad shares the Sixaxis table because its raw numbering
 * already is the engine's.
 */
#include "platform/gamepad/GamepadModels.h"

#include "platform/gamepad/keyboard/KeyboardPad.h"

namespace VRN::Gamepad {

namespace {

// A short alias that keeps the table rows aligned under the column heading.
constexpr uint32_t X = kAbsentButton;

//                                  Sel LS  RS  St  Up  Rt  Dn  Lt  L2  R2  L1  R1  Tri Cir Crs Sqr Home
constexpr ButtonTable kSixaxis =    {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16};
constexpr ButtonTable kRumblePad2 = {8,  10, 11, 9,  X,  X,  X,  X,  6,  7,  4,  5,  3,  2,  1,  0,  X};
constexpr ButtonTable kHama =       {8,  10, 11, 9,  X,  X,  X,  X,  6,  7,  4,  5,  0,  1,  2,  3,  X};
constexpr ButtonTable kXbox360 =    {10, 11, 12, 9,  5,  8,  6,  7,  X,  X,  13, 14, 19, 17, 16, 18, 15};
constexpr ButtonTable kSaitek =     {8,  1,  2,  9,  4,  5,  6,  7,  5,  7,  4,  6,  1,  3,  2,  0,  16};

// Skips absent entries, so 22 never counts. Example: kRumblePad2's highest raw number is 11,
// giving 12; kXbox360's is 19, giving 20.
constexpr unsigned countOf(const ButtonTable& table)
{
    unsigned count = 0;
    for (uint32_t raw : table)
        if (raw != kAbsentButton && raw + 1 > count)
            count = raw + 1;
    return count;
}

} // namespace

// Any product id not listed, including 0, falls to the RumblePad 2 model.
Model modelForProduct(unsigned productID)
{
    switch (productID) {
    case kKeyboardProduct:
        return Model::Keyboard;
    case 616:
        return Model::SonySixaxis;
    case 654:  // wired
    case 673:  // wireless receivers
    case 1817:
        return Model::MicrosoftXbox360;
    case 6:
        return Model::Hama;
    case 274:
        return Model::SaitekJess;
    default:
        return Model::LogitechRumblePad2;
    }
}

// Values outside the listed cases also leave the switch and get the RumblePad 2 name.
const char* modelName(Model model)
{
    switch (model) {
    case Model::SonySixaxis:
        return "Sony Sixaxis";
    case Model::MicrosoftXbox360:
        return "Microsoft Xbox 360";
    case Model::Hama:
        return "Hama";
    case Model::SaitekJess:
        return "Saitek";
    case Model::Keyboard:
        return "Keyboard";
    case Model::LogitechRumblePad2:
        break;
    }
    return "Logitech RumblePad 2";
}

const ButtonTable& buttonTable(Model model)
{
    switch (model) {
    case Model::SonySixaxis:
    case Model::Keyboard: // presented in the engine's numbering
        // The keyboard pad reports 17 buttons, which matches countOf(kSixaxis) = 16 + 1.
        return kSixaxis;
    case Model::MicrosoftXbox360:
        return kXbox360;
    case Model::Hama:
        return kHama;
    case Model::SaitekJess:
        return kSaitek;
    case Model::LogitechRumblePad2:
        break;
    }
    return kRumblePad2;
}

unsigned rawButtonCount(Model model)
{
    return countOf(buttonTable(model));
}

} // namespace VRN::Gamepad
