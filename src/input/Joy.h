#pragma once

namespace VRN::Joy {

// The engine's gamepad button layout (the Sony Sixaxis numbering). The gamepad
// layer fills in the rest of this header (axes, model tables) when it arrives.
enum Button : int {
    Select = 0,
    LeftStick = 1,
    RightStick = 2,
    Start = 3,
    DPadUp = 4,
    DPadRight = 5,
    DPadDown = 6,
    DPadLeft = 7,
    L2 = 8,
    R2 = 9,
    L1 = 10,
    R1 = 11,
    Triangle = 12,
    Circle = 13,
    Cross = 14,
    Square = 15,
    Home = 16,
};

} // namespace VRN::Joy
