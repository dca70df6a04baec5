#pragma once
// The GL suites' window: opened once per process (windowed, 640 x 360, as
// the game-loop suites' windows) and left open for the following tests; its
// context stays current.
#include "core/Singleton.h"
#include "platform/window/RenderContext.h"

inline bool openTestWindow()
{
    VRN::RenderContext* context = VRN::Singleton<VRN::RenderContext>::instance();
    if (!context->isOpen()) {
        context->setWindowed(true);
        context->init();
        context->setDimensions(640.0f, 360.0f);
    }
    return context->isOpen();
}

#define REQUIRE_TEST_WINDOW() \
    ASSERT_TRUE(openTestWindow()) << "needs a display (Xvfb :n -screen 0 1920x1080x24, DISPLAY=:n)"
