#include "platform/window/sfml/SfmlWindow.h"

#include "platform/Logger.h"

#include <SFML/Window/ContextSettings.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <SFML/Window/Window.hpp>
#include <SFML/Window/WindowStyle.hpp>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_ADDRESS_SANITIZER 1
#endif
#endif

namespace VRN {

#ifdef VARNEL_ADDRESS_SANITIZER
namespace {

// Xlib unloads Mesa's driver when the last display closes, before LeakSanitizer
// looks at the heap at exit: the driver's own allocations then have frames in
// no module, and the suppressions that name the driver miss them, so a clean
// run ended with status 1. Sanitized builds keep the loaded drivers mapped.
void keepGraphicsDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && (std::strstr(info->dlpi_name, "_dri.so") || std::strstr(info->dlpi_name, "libgallium")))
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers)
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace
#endif

// SFML aborts the program when it cannot reach the X server (even for the
// desktop mode), so ask Xlib first. Loaded at run time: SFML already pulls
// libX11 into the process and Xlib's headers define macros we do not want here.
bool SfmlWindow::displayReachable(const char*& reason)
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

SfmlWindow::SfmlWindow(const char* title, bool windowed)
{
    const sf::VideoMode mode = sf::VideoMode::getDesktopMode();
    const sf::ContextSettings settings(24, 8, 0, 2, 1);
    const sf::Uint32 style = windowed ? sf::Style::Default : sf::Style::Fullscreen;
    m_window = std::make_unique<sf::Window>(mode, title, style, settings);
    if (!m_window->isOpen()) {
        VRN_LOG(Error, "RenderContext: the window (%ux%u) could not be opened", mode.width, mode.height);
        m_window.reset();
        return;
    }
    if (!m_window->setActive(true))
        VRN_LOG(Error, "RenderContext: the OpenGL context could not be made current");
#ifdef VARNEL_ADDRESS_SANITIZER
    keepGraphicsDriversLoaded();
#endif

    const sf::ContextSettings actual = m_window->getSettings();
    const sf::Vector2u size = m_window->getSize();
    VRN_LOG(Info, "RenderContext: window %ux%u, OpenGL %u.%u, depth %u, stencil %u", size.x, size.y, actual.majorVersion,
            actual.minorVersion, actual.depthBits, actual.stencilBits);
}

SfmlWindow::~SfmlWindow() = default;

bool SfmlWindow::isOpen() const { return m_window && m_window->isOpen(); }

void SfmlWindow::display()
{
    if (m_window)
        m_window->display();
}

void SfmlWindow::close()
{
    if (!m_window)
        return;
    m_window->close();
    m_window.reset();
}

glm::ivec2 SfmlWindow::size() const
{
    if (!m_window)
        return {0, 0};
    const sf::Vector2u size = m_window->getSize();
    return {static_cast<int>(size.x), static_cast<int>(size.y)};
}

void SfmlWindow::setSize(unsigned width, unsigned height)
{
    if (m_window)
        m_window->setSize(sf::Vector2u(width, height));
}

void SfmlWindow::setVerticalSync(bool enabled)
{
    if (m_window)
        m_window->setVerticalSyncEnabled(enabled);
}

void SfmlWindow::setFrameRateLimit(unsigned fps)
{
    if (m_window)
        m_window->setFramerateLimit(fps);
}

} // namespace VRN
