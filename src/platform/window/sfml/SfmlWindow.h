#pragma once
// The window over SFML: full screen at the desktop's resolution (or a
// decorated window of that size), 24-bit depth, 8-bit stencil, no
// anti-aliasing, an OpenGL 2.1 compatibility context made current.
#include "platform/window/Window.h"

#include <memory>

namespace VRN {

class SfmlWindow final : public Window {
public:
    // Opens the window; isOpen() says whether that worked. Call only when
    // the display can be reached (SfmlWindow::displayReachable): SFML aborts
    // the program otherwise.
    SfmlWindow(const char* title, bool windowed);
    ~SfmlWindow() override;

    // Whether an X server answers on $DISPLAY; when not, why.
    static bool displayReachable(const char*& reason);

    bool isOpen() const override;
    bool hasDisplay() const override { return true; }
    void display() override;
    void close() override;
    glm::ivec2 size() const override;
    void setSize(unsigned width, unsigned height) override;
    void setVerticalSync(bool enabled) override;
    void setFrameRateLimit(unsigned fps) override;
    sf::Window* nativeWindow() const override { return m_window.get(); }

private:
    std::unique_ptr<sf::Window> m_window;
};

} // namespace VRN
