#pragma once
// The gamepad layout lives with the gamepad service that translates to it.
#include "platform/gamepad/Joy.h"
