#pragma once
// Reading back what was drawn in the current GL context, for the few
// end-to-end tests that look at pixels under Xvfb. The level harness hands
// the whole window to its onDrawn callbacks through it.
#include "core/Singleton.h"
#include "platform/window/RenderContext.h"

#include <GL/gl.h>
#include <glm/vec2.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

// The RGBA pixel at window coordinates (from the bottom left) once the
// drawing so far has finished.
inline std::array<uint8_t, 4> readPixel(int x, int y)
{
    glFinish();
    std::array<uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The window's pixels as drawn so far (RGBA rows from the bottom, no row
// padding); returns the window's size.
inline glm::ivec2 readWindowPixels(std::vector<uint8_t>& rgba)
{
    glFinish();
    const glm::ivec2 size = VRN::Singleton<VRN::RenderContext>::instance()->getDimensions();
    rgba.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return size;
}

} // namespace TestSupport
