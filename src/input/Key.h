#pragma once
// The key codes live with the window service that translates to them.
#include "platform/window/Key.h"
