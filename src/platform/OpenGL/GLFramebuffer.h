#pragma once
// An off-screen colour target: a framebuffer object with a texture as colour
// attachment 0. The texture is the caller's (see graphics/Framebuffer.h).
#include <cstdint>

namespace VRN {

class GLFramebuffer {
public:
    GLFramebuffer() = default;
    ~GLFramebuffer();
    GLFramebuffer(const GLFramebuffer&) = delete;
    GLFramebuffer& operator=(const GLFramebuffer&) = delete;

    // Stores the size and divisor (0 is taken as 1) and attaches the texture
    // name to a new framebuffer object. An incomplete framebuffer is logged
    // under `name`.
    void create(uint32_t width, uint32_t height, uint32_t divisor, uint32_t colourTexture, const char* name);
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
    // Deletes the framebuffer object; the texture stays with its owner.
    void destroy();

    uint32_t glName() const { return m_framebuffer; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t divisor() const { return m_divisor; }

private:
    uint32_t m_framebuffer = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_divisor = 1;
};

} // namespace VRN
