#include "input/InputEvents.h"
namespace VRN::InputEvents {
Signal0<void> OnCloseWindow;
Signal0<void> OnQuit;
}
