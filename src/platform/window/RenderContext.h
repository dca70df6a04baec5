#pragma once

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_int2.hpp>

#include <memory>
#include <string>

namespace sf {
class Window;
}

namespace VRN {

class Window;

// The program's one window and its OpenGL context: full screen at the
// desktop's resolution, vertical sync and a 60 fps limit. Reached through
// Singleton<RenderContext>. Without a display init() says so once in the log
// and opens the null window: frames then run, paced to the limit, and show
// nowhere.
class RenderContext {
public:
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    void init();
    void preDraw();
    void postDraw();
    void shutdown();

    glm::ivec2 getDimensions() const;
    // The window's size as the reflected "dimensions" shows it.
    glm::vec2 dimensions() const { return glm::vec2(getDimensions()); }
    glm::ivec2 getSecondaryDimensions() const { return {0, 0}; }
    void setDimensions(float width, float height);
    float getRotation() const { return 0.0f; }

    // Developer switch: a decorated window at the desktop's size instead of
    // full screen. Takes effect at the next init().
    void setWindowed(bool windowed) { m_windowed = windowed; }
    // The window's title: the game's name (Varnel::init). Takes effect at
    // the next init().
    void setTitle(const char* title) { m_title = title ? title : ""; }
    const std::string& title() const { return m_title; }
    // Vertical sync and the frame-rate limit (0: none) of the open window;
    // init() sets both on, at 60.
    void setFramePacing(bool verticalSync, unsigned fps);

    // The open SFML window, or null (before init, after shutdown, for the
    // null window).
    sf::Window* window() const;
    // A window, real or null, is open.
    bool isOpen() const;
    // The open window shows on a display (false for the null window).
    bool hasDisplay() const;

private:
    std::unique_ptr<Window> m_window;
    bool m_windowed = false;
    std::string m_title = "Varnel";
};

} // namespace VRN
