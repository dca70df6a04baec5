/*
 * Decodes image bytes into DecodedImage. decode chooses the decoder from the leading signature
 * bytes, or from a ".tga" name: PNG goes to libpng, JPEG to libjpeg, and BMP, PSD, HDR and TGA to
 * decodeWithStb. Each decoder reads the header and checks the size with withinLimits before it
 * allocates pixels. On failure it frees what it allocated and fills reason. libpng and libjpeg
 * report errors by longjmp into the function that set the jump, so those functions do their
 * cleanup in the setjmp branch. decodeFile checks the file's size before loading it and then calls
 * decode.
 */
#include "graphics/ImageDecoder.h"

#include "platform/system/File.h"
#include "utils/DataLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace VRN::ImageDecoder {

namespace {

// Both libraries report errors by longjmp. The functions that call them keep
// only trivially destructible locals, and what changes after setjmp is
// volatile.

// ---- PNG ------------------------------------------------------------------------------

struct PngSource {
    const uint8_t* data;
    std::size_t size;
    // Bytes already handed to libpng; pngRead keeps it at most size.
    std::size_t offset;
    // The text that decodePng returns as reason, written by pngError or by the limit check.
    char message[320];
    // The latest warning, empty until pngWarning writes one.
    char warning[160];
};

// The last warning often says why the error came ("Image width exceeds user
// limit" before "Invalid IHDR data").
void pngError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    // snprintf cuts a long message and warning to the buffer size rather than overflowing it.
    if (source->warning[0])
        std::snprintf(source->message, sizeof source->message, "%s (%s)", message ? message : "PNG error",
                      source->warning);
    else
        std::snprintf(source->message, sizeof source->message, "%s", message ? message : "PNG error");
    // Returns into decodePng's setjmp branch; the error handler must not return to libpng.
    png_longjmp(png, 1);
}

// Warnings alone concern ancillary data that is dropped; the image stands.
void pngWarning(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    // Only the latest warning is kept; each one overwrites the one before.
    std::snprintf(source->warning, sizeof source->warning, "%s", message ? message : "");
}

void pngRead(png_structp png, png_bytep out, std::size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // offset never passes size, so the subtraction cannot wrap. Example: with 100 bytes, offset 96
    // and a request for 8, the read is refused as truncated.
    if (length > source->size - source->offset)
        png_error(png, "the file ends early (truncated)");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

bool decodePng(const uint8_t* data, std::size_t size, DecodedImage& image, std::string& reason)
{
    PngSource source{data, size, 0, {}, {}};
    // The source is also the error pointer, so both callbacks write their messages into it.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        reason = "out of memory";
        return false;
    }
    // These are volatile so values assigned after setjmp are still seen in the jump branch; both
    // start null, so the free calls there do nothing before allocation.
    uint8_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        reason = source.message;
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    // A larger width or height makes png_read_info fail through pngError.
    png_set_user_limits(png, DataLimits::imageSide, DataLimits::imageSide);
    // Caps what libpng allocates for any one chunk at 16 MiB.
    png_set_chunk_malloc_max(png, 16u << 20);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    // The layout stb_image gave: 8 bits (16 cut to the high byte), palettes
    // expanded, a tRNS chunk turned into an alpha channel.
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    // Lets png_read_image return an interlaced image fully assembled.
    png_set_interlace_handling(png);
    // From here, channels and row bytes describe the transformed output; a palette image with
    // tRNS, for example, reports 4 channels.
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    bool fits = true;
    {
        // Destroyed before any jump.
        std::string limit;
        fits = withinLimits(width, height, channels, limit);
        if (!fits)
            std::snprintf(source.message, sizeof source.message, "%s", limit.c_str());
    }
    // The jump comes only after the block has closed, with the reason left in source.message for
    // the setjmp branch.
    if (!fits)
        png_longjmp(png, 1);
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Guards the buffer size: each row must be exactly width x channels bytes, for example 640 x 3
    // = 1920.
    if (png_get_rowbytes(png, info) != stride)
        png_error(png, "unexpected row layout");
    pixels = static_cast<uint8_t*>(std::malloc(stride * height));
    // rows only points into pixels, so it is freed once the image is read, while pixels passes to
    // the caller.
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + stride * y;
    png_read_image(png, rows);

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.channels = channels;
    image.pixels = pixels;
    return true;
}

// ---- JPEG -----------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager; // first: libjpeg hands back its address
    // The target of jpegFail's longjmp, set in decodeJpeg.
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 32];
};

[[noreturn]] void jpegFail(j_common_ptr info, const char* text)
{
    // This works because manager is the first member, so info->err points at the whole JpegErrors.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void jpegError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    jpegFail(info, text);
}

// Level -1 is a warning about corrupt or missing data, which libjpeg would
// paper over with grey: such a file is refused.
void jpegMessage(j_common_ptr info, int level)
{
    // Trace messages at level 0 and above are ignored.
    if (level < 0)
        jpegError(info);
}

// A progressive file may hold any number of scans, each a pass over the
// whole image: a few hundred is far beyond any encoder's.
void jpegProgress(j_common_ptr info)
{
    // Only a decompressor is checked, since the cast to j_decompress_ptr holds only for one.
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > 500)
        jpegFail(info, "too many scans");
}

bool decodeJpeg(const uint8_t* data, std::size_t size, DecodedImage& image, std::string& reason)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    // Zeroed so the monitor starts with clean counters; only progress_monitor is filled in.
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = jpegProgress;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegError;
    errors.manager.emit_message = jpegMessage;
    errors.message[0] = '\0';
    uint8_t* volatile pixels = nullptr;
    // Every libjpeg failure below lands here; pixels is null until allocated, so freeing it is
    // correct at any stage.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        reason = errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    // Limits libjpeg's working memory to 512 MiB.
    info.mem->max_memory_to_use = 512l << 20;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // TRUE makes a file with tables but no image an error instead of a quiet return.
    jpeg_read_header(&info, TRUE);

    int channels = 0;
    // YCbCr and RGB both come out as 3-channel RGB, and greyscale as 1 channel; any other space,
    // such as CMYK, is refused.
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        channels = 1;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = JCS_RGB;
        channels = 3;
        break;
    default:
        jpegFail(reinterpret_cast<j_common_ptr>(&info), "CMYK and other colour spaces are not supported");
    }
    {
        std::string limit;
        const bool fits = withinLimits(info.image_width, info.image_height, channels, limit);
        if (!fits) {
            std::snprintf(errors.message, sizeof errors.message, "%s", limit.c_str());
            // limit is destroyed before the jump.
        }
        if (!fits)
            goto refused;
    }
    jpeg_start_decompress(&info);
    // After jpeg_start_decompress, output_components reflects the output colour space; a mismatch
    // would make stride wrong.
    if (info.output_components != channels)
        jpegFail(reinterpret_cast<j_common_ptr>(&info), "unexpected channel count");
    {
        const std::size_t stride = static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(channels);
        pixels = static_cast<uint8_t*>(std::malloc(stride * info.output_height));
        if (!pixels)
            jpegFail(reinterpret_cast<j_common_ptr>(&info), "out of memory");
        while (info.output_scanline < info.output_height) {
            // Each call writes one row at output_scanline and advances it, so row y lands at
            // offset y x stride.
            JSAMPROW row = pixels + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    // Warnings raised while finishing still pass through jpegMessage and can refuse the file;
    // pixels is then freed in the setjmp branch.
    jpeg_finish_decompress(&info);
    image.width = static_cast<int32_t>(info.output_width);
    image.height = static_cast<int32_t>(info.output_height);
    image.channels = channels;
    image.pixels = pixels;
    jpeg_destroy_decompress(&info);
    return true;

refused:
    // Nothing has been allocated on this path, so only the decompressor is destroyed.
    jpeg_destroy_decompress(&info);
    reason = errors.message;
    return false;
}

bool hasPrefix(const uint8_t* data, std::size_t size, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    // Size is compared first so a short buffer is never read past its end; a 2-byte buffer cannot
    // match a 4-byte prefix such as "DDS ".
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

bool endsWithTga(const char* name)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length < 4)
        return false;
    const char* tail = name + length - 4;
    // OR-ing with 0x20 lowercases ASCII letters, so "map.TGA" and "map.tga" both match; a null
    // name or one under 4 characters never does.
    return tail[0] == '.' && (tail[1] | 0x20) == 't' && (tail[2] | 0x20) == 'g' && (tail[3] | 0x20) == 'a';
}

} // namespace

bool withinLimits(long long width, long long height, long long channels, std::string& reason)
{
    char text[160];
    if (width <= 0 || height <= 0 || channels <= 0) {
        std::snprintf(text, sizeof text, "empty or invalid size %lld x %lld", width, height);
        reason = text;
        return false;
    }
    // Sides are checked before bytes: with a 16384 limit, 20000 x 10 fails here although its byte
    // count is small.
    if (width > DataLimits::imageSide || height > DataLimits::imageSide) {
        std::snprintf(text, sizeof text, "%lld x %lld pixels is beyond the limit of %d on a side", width, height,
                      static_cast<int>(DataLimits::imageSide));
        reason = text;
        return false;
    }
    // Example: 2000 x 1000 x 4 = 8,000,000 bytes, weighed against imageBytes.
    if (static_cast<unsigned long long>(width * height * channels) > DataLimits::imageBytes) {
        std::snprintf(text, sizeof text, "%lld x %lld x %lld bytes is beyond the limit of %zu MiB", width, height,
                      channels, DataLimits::imageBytes >> 20);
        reason = text;
        return false;
    }
    return true;
}

bool decode(const uint8_t* data, std::size_t size, const char* name, DecodedImage& image, std::string& reason)
{
    // Reset first, so a refused image leaves the size at zero and pixels null.
    image = DecodedImage{};
    if (!data || size == 0) {
        reason = "empty file";
        return false;
    }
    // Signatures are tested before the name; only TGA, which has none, falls through to the name
    // check.
    if (hasPrefix(data, size, "\x89PNG\r\n\x1a\n"))
        return decodePng(data, size, image, reason);
    if (hasPrefix(data, size, "\xFF\xD8\xFF"))
        return decodeJpeg(data, size, image, reason);
    // DDS is recognised only to give a precise reason.
    if (hasPrefix(data, size, "DDS ")) {
        reason = "DDS images are not supported";
        return false;
    }
    if (hasPrefix(data, size, "BM"))
        return decodeWithStb(data, size, "BMP", image, reason);
    if (hasPrefix(data, size, "8BPS"))
        return decodeWithStb(data, size, "PSD", image, reason);
    if (hasPrefix(data, size, "#?RADIANCE\n") || hasPrefix(data, size, "#?RGBE\n"))
        return decodeWithStb(data, size, "HDR", image, reason);
    if (endsWithTga(name))
        return decodeWithStb(data, size, "TGA", image, reason);
    reason = "not an image in a known format (PNG, JPEG, BMP, TGA, PSD, HDR)";
    return false;
}

bool decodeFile(const char* path, DecodedImage& image, std::string& reason)
{
    image = DecodedImage{};
    // The size is checked before loading, so an oversized file is never read into memory; a
    // negative size means the file cannot be opened.
    const long long bytes = DataLimits::fileSize(path);
    if (bytes < 0) {
        reason = "Unable to open file";
        return false;
    }
    if (bytes > DataLimits::imageFileBytes) {
        reason = "the file is " + std::to_string(bytes) + " bytes, beyond the limit of "
            + std::to_string(DataLimits::imageFileBytes);
        return false;
    }
    std::unique_ptr<char[]> data;
    int size = 0;
    if (!File::load(path, data, size)) {
        reason = "Unable to read file";
        return false;
    }
    // The path doubles as the name, so a file ending in ".tga" is read as TGA.
    return decode(reinterpret_cast<const uint8_t*>(data.get()), static_cast<std::size_t>(size), path, image, reason);
}

} // namespace VRN::ImageDecoder
