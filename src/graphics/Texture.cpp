/*
 * Loads and prepares one texture. An image is decoded or copied into malloc'ed 8-bit pixels, then
 * cut into frames by a grid or by key-colour boxes, and finally uploaded to OpenGL. Each frame is
 * turned into four texture-coordinate corners, which the TextureManager's shared table interns;
 * `frames` keeps only the ids it returns. The frame cutters read width and height, so pixels and
 * size must be set before frames are added. upload reads pixels too, so clearCache belongs after
 * it.
 */
#include "graphics/Texture.h"

#include "core/Singleton.h"
#include "graphics/ImageDecoder.h"
#include "graphics/RenderMask.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/RenderTarget.h"
#include "utils/DataLimits.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VRN {

namespace {
// OpenGL constants used here (the GL headers stay in the GL layer).
constexpr uint32_t GL_TEXTURE_2D_ = 0x0DE1;
constexpr uint32_t GL_TEXTURE_MAG_FILTER_ = 0x2800;
constexpr uint32_t GL_TEXTURE_MIN_FILTER_ = 0x2801;
constexpr uint32_t GL_TEXTURE_WRAP_S_ = 0x2802;
constexpr uint32_t GL_TEXTURE_WRAP_T_ = 0x2803;
constexpr int32_t GL_LINEAR_ = 0x2601;
constexpr int32_t GL_CLAMP_ = 0x2900;

const char* shownName(const char* name) { return name ? name : "(unnamed)"; }
} // namespace

Texture::~Texture()
{
    // Clearing `frames` only drops the ids; the corners stay in the manager's shared table.
    frames.clear();
    clearCache();
    release();
}

bool Texture::loadFromFile(const char* path)
{
    // This returns before clearCache, so any pixels already held are kept.
    if (!path || !*path)
        return true;
    clearCache();
    DecodedImage image;
    std::string reason;
    if (!ImageDecoder::decodeFile(path, image, reason)) {
        VRN_LOG(Error, "Texture \"%s\": cannot load the image \"%s\": %s", shownName(name), path, reason.c_str());
        // The pixels were already freed by clearCache above, so a failed load leaves an empty
        // image.
        width = height = numChannels = 0;
        return false;
    }
    pixels = image.pixels;
    width = image.width;
    height = image.height;
    numChannels = image.channels;
    if (numChannels == 4 && preMultiplyAlpha && width > 0 && height > 0)
        preMultiply(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return true;
}

void Texture::setPixels(int32_t w, int32_t h, int32_t channels, const uint8_t* data)
{
    clearCache();
    width = w;
    height = h;
    numChannels = channels;
    // Negative sizes count as zero, and only the low byte of channels is used. For example, w = 4,
    // h = -2 gives size 0, which leaves pixels null while the fields still hold 4 and -2.
    const std::size_t size = static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0) *
                             static_cast<std::size_t>(channels & 0xFF);
    if (size == 0 || !data)
        return;
    // malloc, as the decoder's buffers are: clearCache frees either kind.
    pixels = static_cast<uint8_t*>(std::malloc(size));
    // If malloc fails, pixels stays null, just as it does for an empty image.
    if (pixels)
        std::memcpy(pixels, data, size);
}

void Texture::preMultiply(uint8_t* rgba, std::size_t pixelCount)
{
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const unsigned alpha = rgba[3];
        for (int c = 0; c < 3; ++c)
            rgba[c] = static_cast<uint8_t>((rgba[c] * alpha + 128) >> 8);
    }
}

void Texture::gridFrame(unsigned c, unsigned r, unsigned cols, unsigned rows, glm::vec2 out[4])
{
    const float uL = static_cast<float>(c) / static_cast<float>(cols);
    const float uR = static_cast<float>(c + 1) / static_cast<float>(cols);
    const float vT = static_cast<float>(r) / static_cast<float>(rows);
    const float vB = static_cast<float>(r + 1) / static_cast<float>(rows);
    // Example: c = 1, r = 0 in a 3 x 2 grid gives uL = 1/3, uR = 2/3, vT = 0 and vB = 0.5.
    out[0] = {uL, vB};
    out[1] = {uL, vT};
    out[2] = {uR, vB};
    out[3] = {uR, vT};
}

void Texture::boxFrame(float x0, float y0, float x1, float y1, float w, float h, glm::vec2 out[4])
{
    // Each edge moves one pixel inward before it is divided by the size. For example, x0 = 10 and
    // x1 = 20 with w = 100 give l = 0.11 and r = 0.19.
    const float l = (x0 + 1.0f) / w;
    const float t = (y0 + 1.0f) / h;
    const float r = (x1 - 1.0f) / w;
    const float b = (y1 - 1.0f) / h;
    out[0] = {l, b};
    out[1] = {r, b};
    out[2] = {r, t};
    out[3] = {l, t};
}

void Texture::setGrid(unsigned newCols, unsigned newRows)
{
    frames.clear();
    // The product is taken in 64 bits, so a huge grid such as 65536 x 65536 cannot wrap around to
    // a small count and slip under the limit.
    if (static_cast<unsigned long long>(newCols) * newRows > DataLimits::textureFrames) {
        VRN_LOG(Warning, "Texture \"%s\": a grid of %u x %u frames is beyond the limit of %u frames; one frame used",
                         shownName(name), newCols, newRows, DataLimits::textureFrames);
        newCols = newRows = 1;
    }
    glm::vec2 corners[4];
    for (unsigned r = 0; r < newRows; ++r) {
        for (unsigned c = 0; c < newCols; ++c) {
            gridFrame(c, r, newCols, newRows, corners);
            addFrame(corners);
        }
    }
    cols = newCols;
    rows = newRows;
}

std::vector<Texture::PixelBox> Texture::findKeyColorBoxes(const uint8_t* data, int32_t w, int32_t h,
                                                          int32_t channels, std::size_t maxBoxes)
{
    std::vector<PixelBox> boxes;
    // The key colour is the first pixel's bytes, compared over the low byte of channels.
    const std::size_t bytes = static_cast<std::size_t>(channels & 0xFF);
    if (!data || w <= 0 || h <= 0 || bytes == 0)
        return boxes;
    const unsigned width = static_cast<unsigned>(w);
    const unsigned height = static_cast<unsigned>(h);
    auto isKey = [&](unsigned x, unsigned y) {
        return std::memcmp(data + (static_cast<std::size_t>(y) * width + x) * bytes, data, bytes) == 0;
    };

    // For each column, the boxes whose columns (both bounds included) hold
    // it, in finding order. Rows only go down, so a box whose rows ended
    // never holds a pixel again and is passed over for good: the first box
    // holding a pixel is found without looking at every box. Boxes started
    // in one row do not overlap in it, so the lists hold at most one entry
    // per pixel.
    std::vector<std::vector<uint32_t>> byColumn(width);
    std::vector<std::size_t> live(width, 0);
    auto firstHolding = [&](unsigned x, unsigned y) -> const PixelBox* {
        const std::vector<uint32_t>& list = byColumn[x];
        std::size_t& first = live[x];
        // live[x] only moves forward, so each list entry is passed over at most once across the
        // whole scan.
        while (first < list.size() && boxes[list[first]].y1 < y)
            ++first;
        return first < list.size() ? &boxes[list[first]] : nullptr;
    };

    for (unsigned y = 0; y < height; ++y) {
        unsigned x = 0;
        while (x < width) {
            if (isKey(x, y)) {
                ++x;
                continue;
            }
            if (const PixelBox* inside = firstHolding(x, y)) {
                // The scan jumps past the right edge of the box found for this column, so pixels
                // already covered are not started again.
                x = inside->x1 + 1;
                continue;
            }
            PixelBox box{x, y, x + 1, y + 1};
            // A new box grows right until it meets a key pixel in its first row. It then grows
            // down while the pixel under its last column is not key. Example: rows "KAAK", "KAAK",
            // "KKKK" give one box {1, 0, 3, 2}, and row 1 then jumps from x = 1 to 4.
            while (box.x1 < width && !isKey(box.x1, y))
                ++box.x1;
            while (box.y1 < height && !isKey(box.x1 - 1, box.y1))
                ++box.y1;
            const auto index = static_cast<uint32_t>(boxes.size());
            boxes.push_back(box);
            // The search stops with maxBoxes + 1 boxes, one more than allowed, so the caller can
            // tell the limit was passed.
            if (boxes.size() > maxBoxes)
                return boxes;
            // Columns x0 through x1 are listed, x1 included, as long as the column lies inside the
            // image.
            for (unsigned column = box.x0; column <= box.x1 && column < width; ++column)
                byColumn[column].push_back(index);
            x = box.x1 + 1;
        }
    }
    return boxes;
}

void Texture::useKeyColor()
{
    if (!pixels)
        return;
    frames.clear();
    std::vector<PixelBox> boxes = findKeyColorBoxes(pixels, width, height, numChannels, DataLimits::textureFrames);
    // findKeyColorBoxes returns textureFrames + 1 boxes when there are too many. That one extra
    // box triggers this warning, and resize then keeps the first textureFrames boxes.
    if (boxes.size() > DataLimits::textureFrames) {
        VRN_LOG(Warning, "Texture \"%s\": more than %u key-colour frames; the first %u are used", shownName(name),
                         DataLimits::textureFrames, DataLimits::textureFrames);
        boxes.resize(DataLimits::textureFrames);
    }
    for (const PixelBox& box : boxes)
        addFrame(box);
}

unsigned Texture::addFrame(const glm::vec2* corners)
{
    // The manager answers an existing id for corners it already holds, so two frames can share one
    // id. The returned index counts this texture's frames, not the table ids.
    frames.push_back(Singleton<TextureManager>::instance()->registerFrameCoordinates(corners));
    return static_cast<unsigned>(frames.size() - 1);
}

unsigned Texture::addFrame(const PixelBox& box)
{
    // The box bounds go to the rectangle overload, which scales by the current width and height.
    return addFrame(glm::vec4(static_cast<float>(box.x0), static_cast<float>(box.y0), static_cast<float>(box.x1),
                              static_cast<float>(box.y1)));
}

unsigned Texture::addFrame(const glm::vec4& rect)
{
    glm::vec2 corners[4];
    boxFrame(rect.x, rect.y, rect.z, rect.w, static_cast<float>(width), static_cast<float>(height), corners);
    return addFrame(corners);
}

const glm::vec2* Texture::frameCoordinates(unsigned i) const
{
    // The pointer points into a vector that grows when new frames are registered, so it is only
    // valid until the next registration.
    assert(i < frames.size() && "frame index out of range");
    return Singleton<TextureManager>::instance()->frameCoordinates(frames[i]);
}

uint32_t Texture::formatFor(int32_t channels)
{
    switch (channels & 0xFF) {
    case 1: return 0x1906;  // GL_ALPHA
    case 2: return 0x190A;  // GL_LUMINANCE_ALPHA
    case 3: return 0x1907;  // GL_RGB
    case 4: return 0x1908;  // GL_RGBA
    case 16: return 0x805B; // GL_RGBA16
    default: return 0x8058; // GL_RGBA8
    }
}

bool Texture::upload()
{
    // An existing OpenGL name is never replaced; to upload again, call release first.
    if (glTexture != 0)
        return false;
    fetchId();
    glFormat = formatFor(numChannels);
    RenderTarget::bindTexture(GL_TEXTURE_2D_, glTexture);
    GLImage image;
    image.width = width;
    image.height = height;
    image.format = glFormat;
    image.pixels = pixels;
    RenderTarget::texImage2D(GL_TEXTURE_2D_, image);
    RenderTarget::texParameteri(GL_TEXTURE_2D_, GL_TEXTURE_WRAP_S_, GL_CLAMP_);
    RenderTarget::texParameteri(GL_TEXTURE_2D_, GL_TEXTURE_WRAP_T_, GL_CLAMP_);
    RenderTarget::texParameteri(GL_TEXTURE_2D_, GL_TEXTURE_MIN_FILTER_, GL_LINEAR_);
    RenderTarget::texParameteri(GL_TEXTURE_2D_, GL_TEXTURE_MAG_FILTER_, GL_LINEAR_);
    // Binding 0 again means later texture calls cannot change this texture by accident.
    RenderTarget::bindTexture(GL_TEXTURE_2D_, 0);
    // Draws keep the texture name in a bit field of the render key, so a larger name does not fit
    // there.
    if (glTexture > RenderMask::maxValue(RenderMask::TextureId))
        VRN_LOG(Warning, "Texture \"%s\": OpenGL name %u is beyond the render key's texture field (at most %u); "
                         "its draws may bind another texture",
                         shownName(name), glTexture,
                         static_cast<unsigned>(RenderMask::maxValue(RenderMask::TextureId)));
    return true;
}

void Texture::release()
{
    if (glTexture == 0)
        return;
    RenderTarget::deleteTextures(1, &glTexture);
    // Setting glTexture back to zero lets upload create a new texture later.
    glTexture = 0;
}

void Texture::clearCache()
{
    if (!pixels)
        return;
    std::free(pixels);
    pixels = nullptr;
}

void Texture::fetchId() { RenderTarget::genTextures(1, &glTexture); }

} // namespace VRN
