#pragma once
// A framebuffer of the renderer: the GL layer's framebuffer object over an
// empty RGBA texture of the texture manager.
#include "platform/OpenGL/GLFramebuffer.h"

namespace VRN {

class Texture;

class Framebuffer : public GLFramebuffer {
public:
    Framebuffer() = default;
    // Calls create.
    Framebuffer(uint32_t width, uint32_t height, uint32_t divisor, const char* name);

    // Has the texture manager make an empty RGBA texture named `name` of
    // (width / divisor) x (height / divisor) pixels, persistent (it outlives
    // level changes; a loaded texture of that name with another size is
    // replaced), and attaches it to a new framebuffer object. A divisor of 0
    // is taken as 1. An incomplete framebuffer is logged.
    void create(uint32_t width, uint32_t height, uint32_t divisor, const char* name);

    Texture* texture() const { return m_texture; }

private:
    Texture* m_texture = nullptr; // the texture manager's
};

} // namespace VRN
