#include "platform/SFML/RenderContext.h"

#include "core/properties/Property.h"
#include "core/properties/PropertyManager.h"

#include "Varnel.h"
#include "platform/Logger.h"

#include <SFML/Window/ContextSettings.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <SFML/Window/Window.hpp>
#include <SFML/Window/WindowStyle.hpp>

#include <cstdlib>
#include <dlfcn.h>

namespace VRN {

namespace {

const char* const WINDOW_TITLE = "Skylume";

// SFML aborts the program when it cannot reach the X server (even for the
// desktop mode), so ask Xlib first. Loaded at run time: SFML already pulls
// libX11 into the process and Xlib's headers define macros we do not want here.
bool displayReachable(const char*& reason)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        reason = "DISPLAY is not set";
        return false;
    }
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) {
        reason = "libX11 cannot be loaded";
        return false;
    }
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    bool reachable = false;
    if (open && close) {
        if (void* display = open(nullptr)) {
            close(display);
            reachable = true;
        }
    }
    dlclose(x11);
    if (!reachable)
        reason = "the X server cannot be reached";
    return reachable;
}

} // namespace

RenderContext::RenderContext() = default;

RenderContext::~RenderContext() = default;

void RenderContext::registerProperties()
{
    // Registered once; init() may run again after a shutdown.
    if (PropertyManager::instance()->get("RenderContext", "dimensions"))
        return;
    // Typed as two floats, as data names it; the values are whole pixels.
    PropertyTable<RenderContext>("RenderContext")
        .readOnly<&RenderContext::dimensions>(PropertyType::V2f, "dimensions", "");
}

void RenderContext::init()
{
    // The property exists with or without a window, so configuration can bind it.
    registerProperties();
    if (m_window)
        return;

    const char* reason = "";
    if (!displayReachable(reason)) {
        VRN_LOG("RenderContext: no window opened (%s); running without display", reason);
        return;
    }

    const sf::VideoMode mode = sf::VideoMode::getDesktopMode();
    const sf::ContextSettings settings(24, 8, 0, 2, 1);
    const sf::Uint32 style = m_windowed ? sf::Style::Default : sf::Style::Fullscreen;
    m_window = std::make_unique<sf::Window>(mode, WINDOW_TITLE, style, settings);
    if (!m_window->isOpen()) {
        VRN_LOG("RenderContext: the window (%ux%u) could not be opened; running without display",
                mode.width, mode.height);
        m_window.reset();
        return;
    }
    m_window->setVerticalSyncEnabled(true);
    m_window->setFramerateLimit(static_cast<unsigned>(Varnel::TARGET_FPS));
    if (!m_window->setActive(true))
        VRN_LOG("RenderContext: the OpenGL context could not be made current");

    const sf::ContextSettings actual = m_window->getSettings();
    const sf::Vector2u size = m_window->getSize();
    VRN_LOG("RenderContext: window %ux%u, OpenGL %u.%u, depth %u, stencil %u",
            size.x, size.y, actual.majorVersion, actual.minorVersion,
            actual.depthBits, actual.stencilBits);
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
    m_window->close();
    m_window.reset();
}

bool RenderContext::isOpen() const
{
    return m_window && m_window->isOpen();
}

glm::ivec2 RenderContext::getDimensions() const
{
    if (!m_window)
        return {0, 0};
    const sf::Vector2u size = m_window->getSize();
    return {static_cast<int>(size.x), static_cast<int>(size.y)};
}

void RenderContext::setDimensions(float width, float height)
{
    if (!m_window)
        return;
    // X11 window sizes are 16-bit; the test also rejects NaN.
    constexpr float MAX_SIDE = 32767.0f;
    if (!(width >= 1.0f && width <= MAX_SIDE && height >= 1.0f && height <= MAX_SIDE)) {
        VRN_LOG("RenderContext: ignoring window size %g x %g", static_cast<double>(width),
                static_cast<double>(height));
        return;
    }
    m_window->setSize(sf::Vector2u(static_cast<unsigned>(width), static_cast<unsigned>(height)));
}

} // namespace VRN
