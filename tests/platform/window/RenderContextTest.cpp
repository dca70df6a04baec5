/*
 * Tests the render context's window life cycle on a real display, its refusal of unusable sizes,
 * its behaviour before init and its fall-back to a null window when no display can be reached. The
 * window tests open a context, check the size and OpenGL settings it got, draw through the context
 * that init made current on the test thread, and then call postDraw and shutdown again after
 * shutdown to see that both do no harm. The no-display cases run init in child processes and
 * report each failed check through a distinct exit code. The last test drives a NullWindow
 * directly to check its frame pacing and that it counts no frames once closed.
 */
#include "platform/window/RenderContext.h"

#include "Varnel.h"
#include "core/Singleton.h"
#include "input/WindowInput.h"
#include "platform/Logger.h"
#include "platform/window/null/NullWindow.h"
#include "platform/window/sfml/WindowEventSource.h"
#include "support/LogCapture.h"
#include "support/WindowPixels.h"

#include <SFML/Window/ContextSettings.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <SFML/Window/Window.hpp>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

using VRN::RenderContext;

namespace {

TEST(RenderContextWindow, OpensFullScreenAtTheDesktopSizeAndCloses)
{
    RenderContext context;
    context.init();
    // The checks below assume a 1920 by 1080 screen, so the failure message names the display
    // setup they expect.
    ASSERT_TRUE(context.isOpen()) << "needs a display (Xvfb -screen 0 1920x1080x24)";

    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    EXPECT_EQ(desktop.width, 1920u);
    EXPECT_EQ(desktop.height, 1080u);
    // Full screen takes the desktop mode's size, so the dimensions must equal the 1920 by 1080
    // checked above; with no second screen the secondary size stays at zero.
    EXPECT_EQ(context.getDimensions(), glm::ivec2(1920, 1080));
    EXPECT_EQ(context.getSecondaryDimensions(), glm::ivec2(0, 0));
    EXPECT_EQ(context.getRotation(), 0.0f);

    const sf::ContextSettings settings = context.window()->getSettings();
    EXPECT_GE(settings.depthBits, 24u);
    EXPECT_GE(settings.stencilBits, 8u);
    // The version is packed as major times ten plus minor: 2.1 gives 21 and 3.3 gives 33, so this
    // asks for OpenGL 2.1 or later.
    EXPECT_GE(settings.majorVersion * 10 + settings.minorVersion, 21u);
    EXPECT_EQ(settings.attributeFlags & sf::ContextSettings::Core, 0u) << "the drawing path needs compatibility state";

    // The context is current on this thread from init on.
    ASSERT_NE(glGetString(GL_VERSION), nullptr);
    // Clears any error flags left by earlier calls, so the check after the frame calls sees only
    // errors those calls raised.
    while (glGetError() != GL_NO_ERROR) {
    }
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto pixel = TestSupport::readPixel(0, 0);
    // Index 2 is blue: 0.75 times 255 is 191.25, and the tolerance of 1 allows for the value being
    // rounded either way.
    EXPECT_NEAR(pixel[2], 191, 1);
    context.preDraw();
    context.postDraw();
    // A second postDraw with no preDraw in between must not raise a GL error either.
    context.postDraw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(context.isOpen());

    context.shutdown();
    EXPECT_FALSE(context.isOpen());
    EXPECT_EQ(context.window(), nullptr);
    EXPECT_EQ(context.getDimensions(), glm::ivec2(0, 0));
    // After shutdown, postDraw and a repeated shutdown must return without touching the closed
    // window.
    context.postDraw();
    context.shutdown();
}

TEST(RenderContextWindow, IgnoresUnusableSizes)
{
    RenderContext context;
    // Windowed, so setDimensions has a window size to change rather than the desktop mode.
    context.setWindowed(true);
    context.init();
    ASSERT_TRUE(context.isOpen());
    const glm::ivec2 before = context.getDimensions();

    // Zero, negative, NaN, infinite and far too large sizes; each must be logged and leave the
    // size as it was.
    const float bad[][2] = {{0.0f, 480.0f}, {-5.0f, 480.0f}, {640.0f, NAN}, {INFINITY, 480.0f}, {1e9f, 480.0f}};
    for (const auto& size : bad) {
        // A fresh capture for each case, so each search finds only that case's message.
        LogCapture log;
        context.setDimensions(size[0], size[1]);
        EXPECT_NE(log.text().find("RenderContext: ignoring window size"), std::string::npos) << size[0] << " x " << size[1];
        EXPECT_EQ(context.getDimensions(), before);
    }
    context.shutdown();
}

TEST(RenderContextWindow, PumpDrainsTheWindowQueue)
{
    class Keys final : public VRN::Internal::KeyStates {
    public:
        bool isKeyDown(VRN::Key::Code) const override { return false; }
        void setKeyDown(VRN::Key::Code, bool) override {}
    } keys;

    // The singleton rather than a local object, since the default event queue reads the window of
    // the singleton context.
    RenderContext* context = VRN::Singleton<RenderContext>::instance();
    context->init();
    ASSERT_TRUE(context->isOpen());
    VRN::RenderContextEventQueue queue;
    VRN::InputEventsSink sink;
    VRN::Internal::EventSource source(keys, sink, queue);
    source.init();
    source.update();
    sf::Event left;
    // One update must have taken every event the window had queued.
    EXPECT_FALSE(context->window()->pollEvent(left));

    context->shutdown();
    source.update(); // the window is gone: nothing to read
    // Resets both singletons, so later tests start from fresh context and engine objects.
    VRN::Singleton<RenderContext>::postMain();
    VRN::Singleton<VRN::Varnel>::postMain();
}

TEST(RenderContextInert, EveryCallIsSafeBeforeInit)
{
    // Never initialised: every getter gives its zero value and every other call returns without a
    // window.
    RenderContext context;
    EXPECT_FALSE(context.isOpen());
    EXPECT_EQ(context.window(), nullptr);
    EXPECT_EQ(context.getDimensions(), glm::ivec2(0, 0));
    EXPECT_EQ(context.getSecondaryDimensions(), glm::ivec2(0, 0));
    EXPECT_EQ(context.getRotation(), 0.0f);
    context.setDimensions(640.0f, 480.0f);
    context.preDraw();
    context.postDraw();
    context.shutdown();
}

// Runs init without a reachable X server in a child process (the window
// library would abort the whole program) and exits 0 when the null window
// took over, paced frames and said so once in the log.
void initWithDisplay(const char* display)
{
    // An unset DISPLAY, an empty one and one naming a display number with no server are the three
    // ways to run without a display.
    if (display)
        setenv("DISPLAY", display, 1);
    else
        unsetenv("DISPLAY");
    std::string text;
    {
        LogCapture log;
        RenderContext context;
        context.init();
        context.init(); // a second init keeps the window and says nothing
        // Each failed check exits with its own code from 2 to 6, since EXPECT_EXIT sees only the
        // exit code.
        if (!context.isOpen() || context.hasDisplay() || context.window() != nullptr)
            std::_Exit(2);
        // With no display the null window takes the size 1280 by 720.
        if (context.getDimensions() != glm::ivec2(1280, 720))
            std::_Exit(3);
        // Pacing is turned off with a limit of 0, so the three frames below run without waiting.
        context.setFramePacing(false, 0);
        for (int i = 0; i < 3; ++i) {
            context.preDraw();
            context.postDraw();
        }
        context.shutdown();
        if (context.isOpen())
            std::_Exit(4);
        text = log.text();
    }
    const std::string said = "RenderContext: no display (";
    const size_t first = text.find(said);
    // The message must appear exactly once although init ran twice: it is found at first and not
    // again from first plus 1.
    if (first == std::string::npos || text.find(said, first + 1) != std::string::npos)
        std::_Exit(5);
    // Shutdown reports the frames the null window showed: 3, one for each preDraw and postDraw
    // pair above.
    if (text.find("RenderContext: the null window closes after 3 frames") == std::string::npos)
        std::_Exit(6);
    std::_Exit(0);
}

TEST(RenderContextNull, WithoutDisplayTheNullWindowRunsFramesAndItIsSaidOnce)
{
    // The threadsafe style starts the child by re-running the test binary, so each child begins as
    // a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(initWithDisplay(nullptr), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(initWithDisplay(""), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(initWithDisplay(":9999"), ::testing::ExitedWithCode(0), "");
}

TEST(RenderContextNull, TheNullWindowKeepsTheFrameRateLimit)
{
    // A 640 by 480 null window limited to 100 frames a second, that is 10 ms a frame.
    VRN::NullWindow window({640, 480}, 100);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        window.display();
    // Five frames at 100 a second: the last waits until 40 ms after the first.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(35));
    // The bound above is 35 ms rather than 40, leaving 5 ms of slack for timer granularity.
    EXPECT_EQ(window.framesShown(), 5u);
    EXPECT_EQ(window.size(), glm::ivec2(640, 480));
    EXPECT_FALSE(window.hasDisplay());
    window.close();
    window.display();
    EXPECT_EQ(window.framesShown(), 5u) << "a closed window shows nothing";
}

} // namespace
