#pragma once
// PLACEHOLDER: replaced by the full set of input signals (keep these names).
#include "core/Signal.h"
namespace VRN::InputEvents {
extern Signal0<void> OnCloseWindow;
extern Signal0<void> OnQuit;
}
