// Image decoding through libpng, libjpeg-turbo and stb_image: malformed files
// end in the default texture and one log line; well-formed ones give the
// pixel layout and channel counts the texture code expects.
#include "graphics/ImageDecoder.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/system/System.h"
#include "support/LogCapture.h"
#include "utils/DataLimits.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace VRN;

namespace {

const std::string regressions = std::string(VARNEL_SOURCE_DIR) + "/fuzz/regressions/texture/";

// Counts newline characters only, so one log line ending in '\n' gives 1 and unterminated text
// gives 0.
std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

class ImageDecoding : public ::testing::Test {
protected:
    // The texture manager is a shared singleton, so it is shut down and started again to drop any
    // default texture or entries left by an earlier test.
    void SetUp() override
    {
        textures->shutdown();
        textures->init();
        // The folder is named after the running test, so each test writes into its own directory.
        folder = System::getTempPath() + "varnel-images-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // remove_all takes an error_code so a folder that cannot be removed does not throw out of
        // TearDown.
        textures->shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Decodes the file; the test fails when it is refused.
    DecodedImage decode(const std::string& path)
    {
        // The reason text is printed only when decoding fails, so a failing check names both the
        // file and the decoder's message.
        DecodedImage image;
        std::string reason;
        EXPECT_TRUE(ImageDecoder::decodeFile(path.c_str(), image, reason)) << path << ": " << reason;
        // The pixels are kept even when decoding fails; std::free on a null pointer does nothing,
        // so the destructor handles both cases.
        decoded.push_back(image.pixels);
        return image;
    }

    // Frees the decoded buffers with std::free, so the decoder's pixel buffers must come from the
    // C allocator. This runs after TearDown.
    ~ImageDecoding() override
    {
        for (uint8_t* pixels : decoded)
            std::free(pixels);
    }

    GLRecorder gl;
    TextureManager* textures = Singleton<TextureManager>::instance();
    std::string folder;
    std::vector<uint8_t*> decoded;
};

TEST_F(ImageDecoding, MalformedImagesGiveTheDefaultTextureAndOneLogLine)
{
    struct Case {
        const char* file;
        const char* reason; // part of the log line
    };
    const Case cases[] = {
        {"truncated.png", "truncated"},
        {"bad_crc.png", "CRC"},
        {"bad_huffman.png", "IDAT: too many length or distance symbols"},
        {"endless_zlib.png", "image data"},
        {"overflow_size.bmp", "beyond the limit of 16384 on a side"},
        {"overflow_offset.bmp", "malformed BMP"},
        {"truncated.bmp", "truncated"},
        {"tall_1x70000.png", "Image height exceeds user limit"},
        {"huge_70000x70000.png", "exceeds user limit"},
        {"text.png", "not an image"},
        {"empty.png", "empty"},
        {"header_only.dds", "DDS"},
        {"truncated.jpg", "Premature end"},
    };
    // A well-formed image is loaded under the name the manager falls back to, so each refused load
    // below can be compared with this pointer.
    Texture::Def good;
    const std::string goodPath = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/rgba2x2.png";
    // def.filename points into goodPath, which must stay alive until load has read it.
    good.filename = goodPath.c_str();
    Texture* fallback = textures->load(FixedSymbolize("defaultTexture"), &good);
    ASSERT_NE(fallback, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = regressions + c.file;
        Texture::Def def;
        def.filename = path.c_str();
        const char* name = FixedSymbolize(c.file);
        // A fresh capture for each case, so the one-line count covers only this file's load.
        LogCapture log;
        EXPECT_EQ(textures->load(name, &def), nullptr);
        // The failed name still resolves, to the fallback texture, not to null.
        EXPECT_EQ(textures->get(name), fallback);
        EXPECT_EQ(lineCount(log.text()), 1u) << log.text();
        EXPECT_TRUE(log.contains(path)) << log.text();
        EXPECT_TRUE(log.contains(c.reason)) << log.text();
    }
}

TEST_F(ImageDecoding, AFileBeyondTheImageSizeLimitIsNotRead)
{
    const std::string path = folder + "big.png";
    { std::ofstream create(path); }
    // The file is grown to one byte over the limit without writing any data. It is refused on its
    // size alone, and pixels stays null.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(DataLimits::imageFileBytes) + 1);
    DecodedImage image;
    std::string reason;
    EXPECT_FALSE(ImageDecoder::decodeFile(path.c_str(), image, reason));
    EXPECT_NE(reason.find("beyond the limit"), std::string::npos) << reason;
    EXPECT_EQ(image.pixels, nullptr);
}

// Known pixels written by an independent encoder decode to the same bytes,
// rows from the top, with the image's own channel count.
TEST_F(ImageDecoding, PngBmpAndTgaGiveTheirPixelsTopRowFirst)
{
    const int w = 3, h = 2;
    struct Case {
        const char* name;
        int channels;
        int expectedChannels;
    };
    const Case cases[] = {
        {"grey.png", 1, 1}, {"greyalpha.png", 2, 2}, {"rgb.png", 3, 3}, {"rgba.png", 4, 4},
        {"rgb.bmp", 3, 3},  {"rgba.bmp", 4, 4},      {"grey.tga", 1, 1}, {"rgb.tga", 3, 3}, {"rgba.tga", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer holds w * h * channels bytes, from 6 for grey up to 24 for RGBA.
        std::vector<uint8_t> pixels(static_cast<std::size_t>(w * h * c.channels));
        // Bytes run 17, 40, 63, ... and wrap modulo 256 (i = 11 gives 270, stored as 14). Every
        // channel and row therefore differs, so a swapped channel or a flipped image changes the
        // bytes.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(17 + i * 23);
        if (c.channels == 4) {
            // Alpha bytes become 43, 47, ..., 63, all distinct and nonzero.
            for (std::size_t i = 3; i < pixels.size(); i += 4)
                pixels[i] = static_cast<uint8_t>(40 + i); // alpha is kept as it stands
        }
        const std::string path = folder + c.name;
        // The last three characters of the name choose the encoder; anything other than png or bmp
        // is written as TGA.
        const std::string ext = path.substr(path.size() - 3);
        int written = 0;
        if (ext == "png")
            written = stbi_write_png(path.c_str(), w, h, c.channels, pixels.data(), w * c.channels);
        else if (ext == "bmp")
            written = stbi_write_bmp(path.c_str(), w, h, c.channels, pixels.data());
        else
            written = stbi_write_tga(path.c_str(), w, h, c.channels, pixels.data());
        ASSERT_TRUE(written);
        const DecodedImage image = decode(path);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        ASSERT_EQ(image.channels, c.expectedChannels);
        // Only pixels.size() bytes are compared, which is the decoded size because the channel
        // counts were asserted equal just above.
        EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + pixels.size()), pixels);
    }
}

TEST_F(ImageDecoding, JpegGivesGreyOrRgbTopRowFirst)
{
    // 16 x 16 colour: an 8-row band of one colour over one of another. JPEG
    // is lossy, so the bands are flat and compared within a small margin.
    const int w = 16, h = 16;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w * h * 3));
    const uint8_t top[3] = {200, 40, 90};
    const uint8_t bottom[3] = {30, 160, 220};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                pixels[static_cast<std::size_t>((y * w + x) * 3 + k)] = y < 8 ? top[k] : bottom[k];
    const std::string path = folder + "band.jpg";
    // Quality 100 keeps the JPEG error small enough for the margin of 6 used below.
    ASSERT_TRUE(stbi_write_jpg(path.c_str(), w, h, 3, pixels.data(), 100));
    const DecodedImage image = decode(path);
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_EQ(image.channels, 3);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    // Column 5 of rows 1 and 6 (top band) and rows 9 and 14 (bottom band) stay clear of the edge
    // at row 8, where the two colours blend.
    for (int y : {1, 6, 9, 14})
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(image.pixels[(y * w + 5) * 3 + k], (y < 8 ? top : bottom)[k], 6) << "row " << y;

    // A greyscale JPEG (8 x 8, value x * 16 + y * 8) keeps one channel.
    const DecodedImage grey = decode(std::string(VARNEL_SOURCE_DIR) + "/fuzz/seeds/texture/grey.jpg");
    // Corners are checked within 10. For example, x = 7, y = 7 expects 7 * 16 + 7 * 8 = 168.
    ASSERT_NE(grey.pixels, nullptr);
    ASSERT_EQ(grey.channels, 1);
    ASSERT_EQ(grey.width, 8);
    ASSERT_EQ(grey.height, 8);
    for (int y : {0, 7})
        for (int x : {0, 7})
            EXPECT_NEAR(grey.pixels[y * 8 + x], x * 16 + y * 8, 10) << x << ", " << y;
}

TEST_F(ImageDecoding, PaletteSixteenBitAndLowDepthPngsBecomeEightBitChannels)
{
    const std::string seeds = std::string(VARNEL_SOURCE_DIR) + "/fuzz/seeds/texture/";
    // A palette with a tRNS entry gains alpha.
    DecodedImage palette = decode(seeds + "palette_trns.png");
    // Two RGBA pixels: the first takes alpha 128 from tRNS, the second has no tRNS entry and is
    // opaque at 255.
    ASSERT_EQ(palette.channels, 4);
    EXPECT_EQ(std::vector<uint8_t>(palette.pixels, palette.pixels + 8),
              (std::vector<uint8_t>{255, 0, 0, 128, 0, 255, 0, 255}));
    // Sixteen bits keep their high byte.
    DecodedImage wide = decode(seeds + "rgb16.png");
    // Two RGB pixels, six bytes, each the high byte of its 16-bit sample.
    ASSERT_EQ(wide.channels, 3);
    EXPECT_EQ(std::vector<uint8_t>(wide.pixels, wide.pixels + 6), (std::vector<uint8_t>{0x12, 0x56, 0x9a, 0xff, 0x00, 0x80}));
    // One-bit grey is scaled to 0 and 255.
    DecodedImage bits = decode(seeds + "grey1bit.png");
    // The first eight one-byte pixels, each 0 or 255.
    ASSERT_EQ(bits.channels, 1);
    EXPECT_EQ(std::vector<uint8_t>(bits.pixels, bits.pixels + 8), (std::vector<uint8_t>{255, 0, 255, 0, 0, 255, 0, 255}));
}

TEST_F(ImageDecoding, FourChannelImagesArePremultipliedWhenAsked)
{
    // Two RGBA pixels: the first has half alpha, the second is opaque.
    const uint8_t pixel[8] = {200, 100, 50, 128, 10, 20, 30, 255};
    const std::string path = folder + "pm.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 1, 4, pixel, 8));
    Texture texture;
    texture.preMultiplyAlpha = true;
    // loadFromFile decodes the file and applies preMultiplyAlpha itself, unlike
    // ImageDecoder::decodeFile above.
    ASSERT_TRUE(texture.loadFromFile(path.c_str()));
    // 200 * 128 / 255 is about 100.4 and becomes 100; likewise 50 and 25. Alpha stays 128, and the
    // opaque pixel is unchanged.
    EXPECT_EQ(std::vector<uint8_t>(texture.pixels, texture.pixels + 8),
              (std::vector<uint8_t>{100, 50, 25, 128, 10, 20, 30, 255}));
    const uint8_t rgb[3] = {200, 100, 50};
    const std::string rgbPath = folder + "pm.bmp";
    ASSERT_TRUE(stbi_write_bmp(rgbPath.c_str(), 1, 1, 3, rgb));
    // The same Texture is reused with preMultiplyAlpha still set; a three-channel image has no
    // alpha, so its bytes come back unchanged.
    ASSERT_TRUE(texture.loadFromFile(rgbPath.c_str()));
    EXPECT_EQ(std::vector<uint8_t>(texture.pixels, texture.pixels + 3), (std::vector<uint8_t>{200, 100, 50}));
}

} // namespace
