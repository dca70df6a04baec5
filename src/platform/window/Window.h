#pragma once
// The window service: the program's one window with its OpenGL context. The
// SFML backend (sfml/) opens a real window; the null backend (null/) stands
// in where no display can be reached, so the engine still starts, runs its
// frames and shuts down.
#include <glm/ext/vector_int2.hpp>

namespace sf {
class Window;
}

namespace VRN {

class Window {
public:
    virtual ~Window() = default;

    virtual bool isOpen() const = 0;
    // Whether frames are shown on a display (false for the null window).
    virtual bool hasDisplay() const = 0;
    // Shows the finished frame, waiting for vertical sync and the frame-rate
    // limit.
    virtual void display() = 0;
    virtual void close() = 0;
    virtual glm::ivec2 size() const = 0;
    virtual void setSize(unsigned width, unsigned height) = 0;
    virtual void setVerticalSync(bool enabled) = 0;
    // Frames a second at most; 0: no limit.
    virtual void setFrameRateLimit(unsigned fps) = 0;
    // The SFML window whose events the window event source reads, or null.
    virtual sf::Window* nativeWindow() const { return nullptr; }
};

} // namespace VRN
