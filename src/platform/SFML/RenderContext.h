#pragma once

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_int2.hpp>

#include <memory>

namespace sf {
class Window;
}

namespace VRN {

// The program's one window and its OpenGL context: full screen at the
// desktop's resolution, vertical sync and a 60 fps limit. Reached through
// Singleton<RenderContext>. Without a display init() logs and leaves the
// context inert: every call then does nothing and the size reads (0, 0).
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

    // The open window, or null (before init, after shutdown, without display).
    sf::Window* window() const { return m_window.get(); }
    bool isOpen() const;

    // Registers "RenderContext.dimensions" (read only). Called by init();
    // waits for the reflection machinery.
    static void registerProperties();

private:
    std::unique_ptr<sf::Window> m_window;
    bool m_windowed = false;
};

} // namespace VRN
