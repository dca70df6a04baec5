#include "input/InputEvents.h"
namespace VRN::InputEvents {
Signal0 OnCloseWindow;
Signal0 OnQuit;
}
