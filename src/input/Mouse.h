#pragma once
// The mouse buttons live with the window service that reports them.
#include "platform/window/Mouse.h"
