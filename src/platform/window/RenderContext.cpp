/*
 * Owns the program's single window behind the Window interface. init() opens an SFML window when
 * displayReachable reports an X server, and falls back to a NullWindow when there is none or the
 * window fails to open. It then applies vertical sync and the 60 fps limit. preDraw and postDraw
 * bracket each frame, and shutdown closes and drops the window. Every accessor checks m_window
 * first, so each one is callable before init and after shutdown.
 */
#include "platform/window/RenderContext.h"

#include "platform/Logger.h"
#include "platform/window/null/NullWindow.h"
#include "platform/window/sfml/SfmlWindow.h"

namespace VRN {

namespace {

constexpr unsigned FRAME_RATE = 60;

} // namespace

RenderContext::RenderContext() = default;

RenderContext::~RenderContext() = default;

void RenderContext::init()
{
    // A second init() keeps the window that is already open, so setTitle and setWindowed only take
    // effect after shutdown() has run.
    if (m_window)
        return;

    // The reason only reaches the log when falling back: displayReachable fills it in when no
    // display is found, and the failed open below replaces it.
    const char* reason = "";
    if (SfmlWindow::displayReachable(reason)) {
        m_window = std::make_unique<SfmlWindow>(m_title.c_str(), m_windowed);
        if (!m_window->isOpen()) {
            m_window.reset();
            reason = "the window could not be opened";
        }
    }
    if (!m_window) {
        m_window = std::make_unique<NullWindow>();
        const glm::ivec2 size = m_window->size();
        VRN_LOG(Warning, "RenderContext: no display (%s); running with the null window (%dx%d)", reason, size.x, size.y);
    }
    // The pacing applies to the null window too, where display() then sleeps out each frame
    // instead of spinning.
    setFramePacing(true, FRAME_RATE);
}

void RenderContext::setFramePacing(bool verticalSync, unsigned fps)
{
    if (!m_window)
        return;
    m_window->setVerticalSync(verticalSync);
    m_window->setFrameRateLimit(fps);
}

void RenderContext::preDraw()
{
}

void RenderContext::postDraw()
{
    if (m_window)
        m_window->display();
}

void RenderContext::shutdown()
{
    if (!m_window)
        return;
    // The cast succeeds only for the null window, so only headless runs log their frame count.
    if (auto* null = dynamic_cast<NullWindow*>(m_window.get()))
        VRN_LOG(Info, "RenderContext: the null window closes after %u frames", null->framesShown());
    m_window->close();
    m_window.reset();
}

// This is also null while the null window is open, since it has no native window.
sf::Window* RenderContext::window() const { return m_window ? m_window->nativeWindow() : nullptr; }

bool RenderContext::isOpen() const { return m_window && m_window->isOpen(); }

bool RenderContext::hasDisplay() const { return isOpen() && m_window->hasDisplay(); }

glm::ivec2 RenderContext::getDimensions() const { return m_window ? m_window->size() : glm::ivec2(0, 0); }

void RenderContext::setDimensions(float width, float height)
{
    if (!m_window)
        return;
    // X11 window sizes are 16-bit; the test also rejects NaN.
    constexpr float MAX_SIDE = 32767.0f;
    if (!(width >= 1.0f && width <= MAX_SIDE && height >= 1.0f && height <= MAX_SIDE)) {
        VRN_LOG(Warning, "RenderContext: ignoring window size %g x %g", static_cast<double>(width),
                static_cast<double>(height));
        return;
    }
    // The cast truncates toward zero, so 1280.9 x 720.2 becomes 1280 x 720.
    m_window->setSize(static_cast<unsigned>(width), static_cast<unsigned>(height));
}

} // namespace VRN
