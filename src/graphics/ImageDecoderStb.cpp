// stb_image compiled here for the formats libpng and libjpeg do not read.
#include "graphics/ImageDecoder.h"

#include "utils/DataLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PSD
#define STBI_ONLY_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

namespace VRN::ImageDecoder {

namespace {

static_assert(STBI_MAX_DIMENSIONS == DataLimits::imageSide);

// stb_image reads zeros past the end of its input without complaint; reading
// through callbacks tells a truncated file: stb asks for more after the last
// byte was handed out.
struct StbSource {
    const uint8_t* data;
    std::size_t size;
    std::size_t offset;
    bool overrun;
};

int stbRead(void* user, char* out, int wanted)
{
    auto* source = static_cast<StbSource*>(user);
    const std::size_t left = source->size - source->offset;
    if (left == 0) {
        source->overrun = true;
        return 0;
    }
    const std::size_t count = wanted < 0 ? 0 : std::min(left, static_cast<std::size_t>(wanted));
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
    return static_cast<int>(count);
}

void stbSkip(void* user, int count)
{
    auto* source = static_cast<StbSource*>(user);
    if (count < 0) {
        const std::size_t back = static_cast<std::size_t>(-static_cast<long long>(count));
        source->offset = back > source->offset ? 0 : source->offset - back;
        return;
    }
    const std::size_t left = source->size - source->offset;
    if (static_cast<std::size_t>(count) > left) {
        source->overrun = true;
        source->offset = source->size;
        return;
    }
    source->offset += static_cast<std::size_t>(count);
}

int stbEof(void* user)
{
    auto* source = static_cast<StbSource*>(user);
    return source->offset >= source->size;
}

const stbi_io_callbacks callbacks = {stbRead, stbSkip, stbEof};

} // namespace

bool decodeWithStb(const uint8_t* data, std::size_t size, const char* format, DecodedImage& image,
                   std::string& reason)
{
    // stb tries each of its formats in turn: its own reason may be the last
    // one's ("unknown image type"), so the format is named too.
    auto refuse = [&](const char* why) {
        reason = std::string("malformed ") + format + " (" + (why ? why : "decoder error") + ")";
        return false;
    };
    image = DecodedImage{};
    int width = 0, height = 0, channels = 0;
    StbSource source{data, size, 0, false};
    if (!stbi_info_from_callbacks(&callbacks, &source, &width, &height, &channels))
        return refuse(stbi_failure_reason());
    if (!withinLimits(width, height, channels, reason))
        return false;
    // stb notices a truncated file only at the end, having decoded every
    // pixel from zeros. The run-length codings of these formats give at most
    // 128 samples for two bytes: a file much shorter than its pixels need is
    // refused before that work.
    if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > size * 256ull) {
        reason = std::string("the ") + format + " file is too short for " + std::to_string(width) + " x "
            + std::to_string(height) + " pixels (truncated)";
        return false;
    }
    source = StbSource{data, size, 0, false};
    stbi_uc* pixels = stbi_load_from_callbacks(&callbacks, &source, &width, &height, &channels, 0);
    if (!pixels)
        return refuse(stbi_failure_reason());
    if (source.overrun) {
        stbi_image_free(pixels);
        reason = std::string("the ") + format + " file ends early (truncated)";
        return false;
    }
    if (!withinLimits(width, height, channels, reason)) {
        stbi_image_free(pixels);
        return false;
    }
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels = pixels; // stb allocates with malloc
    return true;
}

} // namespace VRN::ImageDecoder
