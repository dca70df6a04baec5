#pragma once

namespace VRN::Mouse {

// The window library's button numbers, unchanged.
enum Button : int {
    Left = 0,
    Right = 1,
    Middle = 2,
    XButton1 = 3,
    XButton2 = 4,
};

} // namespace VRN::Mouse
