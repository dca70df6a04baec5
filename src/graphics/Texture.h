#pragma once
// A named image resource: decoded into 8-bit pixels, optionally
// premultiplied, cut into frames and uploaded as an OpenGL texture. A frame is
// four texture-coordinate corners kept in the texture manager's shared frame
// table; `frames` holds each frame's id there.
#include "core/Resource.h"
#include "math/AxisAlignedBox2.h"

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_float4.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VRN {

class Texture : public Resource {
public:
    // The definition record of a "texture" element (or of a framebuffer).
    struct Def {
        const char* scope = nullptr;
        const char* filename = nullptr; // fixed symbol: folder + "filename"
        bool useKeyColor = false;
        uint16_t rows = 1;
        uint16_t cols = 1;
        uint8_t numChannels = 0; // used only when no image gives one
        uint16_t width = 0;      // set by framebuffers, not read from XML
        uint16_t height = 0;
        bool preMultiplyAlpha = false;
        bool particleTexture = false; // carried, not used
    };

    // Pixel bounds of a box: first column and row inside (x0, y0), first
    // column and row outside (x1, y1).
    using PixelBox = AxisAlignedBox2<unsigned>;

    Texture() = default;
    ~Texture() override;

    // Decodes the image (keeping its own channel count) and premultiplies a
    // 4-channel one when preMultiplyAlpha is set. A null or empty path loads
    // nothing and succeeds (a file-less render target). A file that cannot be
    // read or decoded, or is beyond DataLimits, is logged with the reason;
    // false.
    bool loadFromFile(const char* path);
    // Takes a copy of caller-made pixels as if decoded (no premultiplication).
    void setPixels(int32_t width, int32_t height, int32_t channels, const uint8_t* data);

    // Replaces the frames by a grid, row by row; frame index r * cols + c. A
    // grid beyond DataLimits::textureFrames is logged and one frame made.
    void setGrid(unsigned cols, unsigned rows);
    // Replaces the frames by the boxes between pixels of the key colour (the
    // top-left pixel), in finding order; nothing without pixels. Past
    // DataLimits::textureFrames boxes the rest is logged and dropped.
    void useKeyColor();
    // Registers the four corners with the manager; the new frame's index.
    unsigned addFrame(const glm::vec2* corners);
    // The pixel-box frame of the box (inset by one pixel on every side).
    unsigned addFrame(const PixelBox& box);
    // The same with the rectangle's floats as x0, y0, x1, y1.
    unsigned addFrame(const glm::vec4& rect);
    // The four corners of frame i in the shared table; valid until the next
    // frame is registered by any texture. i must be below frames.size().
    const glm::vec2* frameCoordinates(unsigned i) const;

    // Creates and fills the OpenGL texture; false (nothing done) when there
    // is one already. A name beyond what the render key holds is logged.
    bool upload();
    // Deletes the OpenGL texture, if any.
    void release();
    // Frees the decoded pixels.
    void clearCache();
    // Generates an OpenGL texture name into glTexture.
    void fetchId();

    // The pieces of the above, usable without the manager or OpenGL.
    // Grid cell (c, r): (uL, vB), (uL, vT), (uR, vB), (uR, vT).
    static void gridFrame(unsigned c, unsigned r, unsigned cols, unsigned rows, glm::vec2 out[4]);
    // Pixel box: (l, b), (r, b), (r, t), (l, t) with a one-pixel inset.
    static void boxFrame(float x0, float y0, float x1, float y1, float width, float height, glm::vec2 out[4]);
    // The key-colour boxes of a decoded image, in finding order, in time
    // linear in the pixels; the search stops once it holds more than maxBoxes.
    static std::vector<PixelBox> findKeyColorBoxes(const uint8_t* pixels, int32_t width, int32_t height,
                                                   int32_t channels, std::size_t maxBoxes = SIZE_MAX);
    // c = (c * a + 128) >> 8 for red, green and blue of RGBA pixels.
    static void preMultiply(uint8_t* rgba, std::size_t pixelCount);
    // The OpenGL format for a channel count (its low byte).
    static uint32_t formatFor(int32_t channels);

    uint32_t cols = 0;
    uint32_t rows = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t numChannels = 0;
    uint32_t glFormat = 0;
    // Decoded pixels, top row first, until upload; malloc'ed.
    uint8_t* pixels = nullptr;
    uint32_t glTexture = 0;
    std::vector<uint32_t> frames;
    bool preMultiplyAlpha = true;
};

} // namespace VRN
