#pragma once
// An off-screen colour target: a framebuffer object with one texture of the
// texture manager as colour attachment 0.
#include <cstdint>

namespace VRN {

class Texture;

class Framebuffer {
public:
    Framebuffer() = default;
    // Calls create.
    Framebuffer(uint32_t width, uint32_t height, uint32_t divisor, const char* name);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Has the texture manager make an empty RGBA texture named `name` of
    // (width / divisor) x (height / divisor) pixels, persistent (it outlives
    // level changes; a loaded texture of that name with another size is
    // replaced), and attaches it to a new framebuffer object. A divisor of 0
    // is taken as 1. An incomplete framebuffer is logged.
    void create(uint32_t width, uint32_t height, uint32_t divisor, const char* name);
    // Binds the framebuffer; viewport and scissor box (x, y, width / divisor,
    // height / divisor).
    void activate(const int32_t viewport[4]);
    // Binds the window's framebuffer with the viewport as viewport and scissor box.
    static void activatePrimary(const int32_t viewport[4]);
    void clear(const float colour[4]);
    void deactivate() {}
    static void deactivatePrimary() {}
    void activateSecondary() {}
    void deactivateSecondary() {}
    // Deletes the framebuffer object; the texture stays with the texture manager.
    void destroy();

    Texture* texture() const { return m_texture; }
    uint32_t glName() const { return m_framebuffer; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t divisor() const { return m_divisor; }

private:
    Texture* m_texture = nullptr; // the texture manager's
    uint32_t m_framebuffer = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_divisor = 1;
};

} // namespace VRN
