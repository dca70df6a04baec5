#pragma once

#include <cstdint>

namespace VRN::Controller {

// What steers a player: labels of the reflected enumeration
// "ControllerType" (None has no label, so data can neither read nor write it).
enum Type : int32_t {
    GamePad = 0,
    SIXAXIS = 1,
    iPhone = 2,
    None = 3,
};

} // namespace VRN::Controller
