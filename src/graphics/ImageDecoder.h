#pragma once
// Image files into 8-bit pixels, top row first, each pixel the image's own
// channels (grey; grey, alpha; red, green, blue; red, green, blue, alpha).
// PNG through libpng, JPEG through libjpeg-turbo, BMP, TGA, PSD and HDR
// through stb_image (HDR tone-mapped to 8 bits). The header is read first:
// images beyond DataLimits, truncated files and decoder errors are refused
// with a reason. Decoding knows nothing of OpenGL.
#include <cstddef>
#include <cstdint>
#include <string>

namespace VRN {

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    uint8_t* pixels = nullptr; // malloc'ed; the caller frees it with free()
};

namespace ImageDecoder {

// Decodes the bytes. The name only serves to recognise TGA, which has no
// signature: it is read only from a name ending in ".tga". False, with
// nothing allocated and reason set, when the image is refused.
bool decode(const uint8_t* data, std::size_t size, const char* name, DecodedImage& image, std::string& reason);
// The same for a file, within DataLimits::imageFileBytes.
bool decodeFile(const char* path, DecodedImage& image, std::string& reason);

// The stb_image part (its own source file keeps stb's macros there).
// format names the format the signature gave, for the reason.
bool decodeWithStb(const uint8_t* data, std::size_t size, const char* format, DecodedImage& image,
                   std::string& reason);
// Width, height and channels within the limits; otherwise false and reason.
bool withinLimits(long long width, long long height, long long channels, std::string& reason);

} // namespace ImageDecoder
} // namespace VRN
