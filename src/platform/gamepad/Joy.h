#pragma once

namespace VRN::Joy {

// The engine's gamepad button layout: the Sony Sixaxis numbering, which every
// supported pad is translated to.
enum Button : int {
    Select = 0,
    LeftStick = 1,  // stick pressed
    RightStick = 2, // stick pressed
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

    ButtonCount = 17,
};

// The gamepad library's axis numbers, the same for every model. Axes below
// PressureUp read -1 to 1 (stick y negative upward); from PressureUp on the
// handler rescales them to 0 to 1. Only the named axes are used by the engine.
enum Axis : int {
    LeftStickX = 0,
    LeftStickY = 1,
    RightStickX = 2,
    RightStickY = 3,
    PressureUp = 10, // direction pad pressures
    PressureRight = 11,
    PressureDown = 12,
    PressureLeft = 13,
    AccelerometerX = 38, // Sixaxis motion sensor
    AccelerometerY = 40,
    AccelerometerZ = 42,

    AxisCount = 43,
};

} // namespace VRN::Joy
