// Texture decoding, frames and the texture manager, with the GL layer
// recording instead of drawing (no window needed).
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// Root folder for image fixtures. Texture file names in the tests are relative to it.
const std::string fixtures = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/";

const char* textureSymbol(const char* text) { return FixedSymbolize(text); }

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        textures->shutdown();
        textures->init();
    }
    void TearDown() override { textures->shutdown(); }

    // A record read from a "texture" element with the fixtures folder.
    std::unique_ptr<Texture::Def> def(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        EXPECT_NE(document.RootElement(), nullptr) << xml;
        return std::unique_ptr<Texture::Def>(textures->createDefFromXml(document.RootElement(), fixtures.c_str()));
    }

    // The record is destroyed when this statement ends, so only the returned Texture pointer is
    // used.
    Texture* load(const char* name, const char* xml) { return textures->load(textureSymbol(name), def(xml).get()); }

    // TearDown runs before the members are destroyed, so the GL calls made by shutdown() still
    // reach this recorder.
    GLRecorder gl;
    TextureManager* textures = Singleton<TextureManager>::instance();
};

// Checks only as many corners as expected lists, each axis within 1e-6. corners must hold at least
// that many entries.
void expectCorners(const glm::vec2* corners, const std::vector<glm::vec2>& expected, const std::string& what)
{
    int i = 0;
    for (const glm::vec2& corner : expected) {
        EXPECT_NEAR(corners[i].x, corner.x, 1e-6f) << what << " corner " << i;
        EXPECT_NEAR(corners[i].y, corner.y, 1e-6f) << what << " corner " << i;
        ++i;
    }
}

TEST_F(TextureTest, ReadsTheElementIntoARecord)
{
    // Unknown attributes and "width" are ignored. The filename gets the fixtures prefix and is
    // stored as an interned symbol.
    auto full = def("<texture name='a' filename='sub/a.png' cols='4' rows='2' useKeyColor='true' "
                    "preMultiplyAlpha='true' particleTexture='true' numChannels='3' width='99' other='x'/>");
    ASSERT_TRUE(full);
    EXPECT_STREQ(full->filename, (fixtures + "sub/a.png").c_str());
    EXPECT_EQ(full->filename, FindFixedSymbol(full->filename));
    EXPECT_EQ(full->cols, 4);
    EXPECT_EQ(full->rows, 2);
    EXPECT_TRUE(full->useKeyColor);
    EXPECT_TRUE(full->preMultiplyAlpha);
    EXPECT_TRUE(full->particleTexture);
    EXPECT_EQ(full->numChannels, 3);
    EXPECT_EQ(full->width, 0) << "width and height are not read from data";

    // These are the defaults for a bare element: no file, a single cell, both flags off, and zero
    // channels.
    auto bare = def("<texture name='b'/>");
    EXPECT_EQ(bare->filename, nullptr);
    EXPECT_EQ(bare->cols, 1);
    EXPECT_EQ(bare->rows, 1);
    EXPECT_FALSE(bare->useKeyColor);
    EXPECT_FALSE(bare->preMultiplyAlpha);
    EXPECT_EQ(bare->numChannels, 0);
}

TEST_F(TextureTest, GridFramesHaveTheCellCorners)
{
    struct Case {
        const char* xml;
        unsigned frameCount;
        unsigned frame;
        std::vector<glm::vec2> corners;
    };
    // Corners come as (u0, v1), (u0, v0), (u1, v1), (u1, v0). Column c spans c/cols to (c+1)/cols
    // and row r spans r/rows to (r+1)/rows. For frame 5 in a 4 by 2 grid, column 1 and row 1 give
    // u 0.25 to 0.5 and v 0.5 to 1.
    const Case cases[] = {
        {"<texture filename='rgba2x2.png' cols='4' rows='2'/>", 8, 5,
         {{0.25f, 1}, {0.25f, 0.5f}, {0.5f, 1}, {0.5f, 0.5f}}},
        {"<texture filename='rgba2x2.png'/>", 1, 0, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
        {"<texture filename='rgba2x2.png' cols='4' rows='2'/>", 8, 0,
         {{0, 0.5f}, {0, 0}, {0.25f, 0.5f}, {0.25f, 0}}},
        {"<texture filename='rgba2x2.png' cols='2' rows='3'/>", 6, 3,
         {{0.5f, 2 / 3.0f}, {0.5f, 1 / 3.0f}, {1, 2 / 3.0f}, {1, 1 / 3.0f}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case uses a new name so that every load builds a texture instead of finding one
        // already loaded.
        const char* name = textureSymbol(("grid" + std::to_string(n++)).c_str());
        Texture* texture = textures->load(name, def(c.xml).get());
        ASSERT_NE(texture, nullptr) << c.xml;
        ASSERT_EQ(texture->frames.size(), c.frameCount) << c.xml;
        expectCorners(texture->frameCoordinates(c.frame), c.corners, c.xml);
    }

    // Zero columns give no frames, but cols and rows are kept as given.
    Texture* empty = load("noColumns", "<texture filename='rgba2x2.png' cols='0' rows='2'/>");
    EXPECT_TRUE(empty->frames.empty());
    EXPECT_EQ(empty->cols, 0u);
    EXPECT_EQ(empty->rows, 2u);
}

TEST_F(TextureTest, EqualFramesShareOneTableEntryForTheWholeRun)
{
    Texture* first = load("first", "<texture filename='rgba2x2.png' cols='4' rows='2'/>");
    const std::vector<uint32_t> ids = first->frames;
    const std::size_t tableSize = textures->frameTable().size();
    // Four corners per frame times eight frames gives 32 entries.
    EXPECT_EQ(tableSize, 8u * 4u);

    Texture* second = load("second", "<texture filename='rgb3x2.png' cols='4' rows='2'/>");
    // The same grid yields identical corners, so the second texture reuses the first texture's
    // ids.
    EXPECT_EQ(second->frames, ids);
    EXPECT_EQ(textures->frameTable().size(), tableSize) << "the second texture registers no new entries";

    textures->unload(textureSymbol("first"));
    textures->unload(textureSymbol("second"));
    // Unloading leaves the table entries in place, so the reload gets the same ids.
    Texture* again = load("first", "<texture filename='rgba2x2.png' cols='4' rows='2'/>");
    EXPECT_EQ(again->frames, ids) << "ids stay valid across unloads";

    // Corners equal only up to rounding are different frames.
    glm::vec2 corners[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    const uint32_t whole = textures->registerFrameCoordinates(corners);
    // -0.0f compares equal to 0.0f as a float but differs in bits, and registration matches on
    // bits, so a new id comes back.
    corners[3].y = -0.0f;
    EXPECT_NE(textures->registerFrameCoordinates(corners), whole) << "bit equality, not value equality";
}

TEST_F(TextureTest, PremultipliesFourChannelImagesWhenAsked)
{
    Texture premultiplied;
    premultiplied.preMultiplyAlpha = true;
    ASSERT_TRUE(premultiplied.loadFromFile((fixtures + "rgba2x2.png").c_str()));
    ASSERT_EQ(premultiplied.numChannels, 4);
    const uint8_t* p = premultiplied.pixels;
    // 200, 100, 50 scaled by alpha 128 become 100, 50, 25, and alpha itself is kept. Bytes 8 to
    // 11, the third pixel, read all zero.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{100, 50, 25, 128}));
    EXPECT_EQ(std::vector<int>(p + 8, p + 12), (std::vector<int>{0, 0, 0, 0}));

    Texture straight;
    straight.preMultiplyAlpha = false;
    ASSERT_TRUE(straight.loadFromFile((fixtures + "rgba2x2.png").c_str()));
    EXPECT_EQ(std::vector<int>(straight.pixels, straight.pixels + 4), (std::vector<int>{200, 100, 50, 128}));

    Texture rgb;
    // The flag is set, but a three-channel image keeps its bytes unchanged.
    rgb.preMultiplyAlpha = true;
    ASSERT_TRUE(rgb.loadFromFile((fixtures + "rgb3x2.png").c_str()));
    EXPECT_EQ(rgb.numChannels, 3);
    EXPECT_EQ(rgb.width, 3);
    EXPECT_EQ(std::vector<int>(rgb.pixels, rgb.pixels + 3), (std::vector<int>{200, 100, 50}))
        << "three channels are never premultiplied";
}

TEST_F(TextureTest, KeyColourBoxesAreFoundRowByRow)
{
    using Box = Texture::PixelBox;
    // 1 channel, 4 x 3: only the top-left pixel has the key colour.
    const uint8_t lonelyKey[] = {9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The key is the first pixel's value, 9. Row 0 starts a box at x 1 that spans to the width and
    // grows down column 3 to the height. Row 1 at x 0 is non-key and lies outside that box, so it
    // starts a second box. Row 2 falls inside the second box.
    EXPECT_EQ(Texture::findKeyColorBoxes(lonelyKey, 4, 3, 1), (std::vector<Box>{{1, 0, 4, 3}, {0, 1, 4, 3}}));

    // 4 channels: a pixel differing from the key only in alpha is not key.
    const uint8_t alpha[] = {5, 5, 5, 255, 5, 5, 5, 0, 5, 5, 5, 255};
    EXPECT_EQ(Texture::findKeyColorBoxes(alpha, 3, 1, 4), (std::vector<Box>{{1, 0, 2, 1}}));

    // 1 channel compares one byte: the neighbours' other bytes do not matter.
    const uint8_t grey[] = {0, 0, 7, 0, 0, 7, 0, 0, 0};
    // Key 0: the box starts at x 2, stops at the width, and grows down column 2 until row 2 holds
    // the key.
    EXPECT_EQ(Texture::findKeyColorBoxes(grey, 3, 3, 1), (std::vector<Box>{{2, 0, 3, 2}}));

    // An L-shaped frame: its height is read down its last column, and the
    // foot below it starts a box of its own. Growing down the first column
    // would give (1, 1, 4, 5), down the column after the box (1, 1, 4, 2).
    const uint8_t foot[] = {
        0, 0, 0, 0, 0, 0,
        0, 1, 1, 1, 0, 0,
        0, 1, 1, 1, 0, 0,
        0, 1, 1, 0, 0, 0,
        0, 1, 0, 0, 0, 0,
    };
    // Row 3's pixels at x 1 and 2 count as inside the first box because its bottom edge y1 = 3 is
    // tested inclusively. Row 4 at x 1 lies below that edge and so starts a second box.
    EXPECT_EQ(Texture::findKeyColorBoxes(foot, 6, 5, 1), (std::vector<Box>{{1, 1, 4, 3}, {1, 4, 2, 5}}));

    // Frames of unequal height side by side keep their own heights.
    const uint8_t steps[] = {
        0, 0, 0, 0, 0, 0, 0,
        0, 1, 1, 0, 2, 2, 0,
        0, 1, 1, 0, 2, 2, 0,
        0, 0, 0, 0, 2, 2, 0,
        0, 0, 0, 0, 0, 0, 0,
    };
    // The first box grows down column 2 and stops at row 3. The second box grows down column 5 and
    // stops at row 4.
    EXPECT_EQ(Texture::findKeyColorBoxes(steps, 7, 5, 1), (std::vector<Box>{{1, 1, 3, 3}, {4, 1, 6, 4}}));

    // Null data or a zero width gives no boxes.
    EXPECT_TRUE(Texture::findKeyColorBoxes(nullptr, 3, 3, 1).empty());
    EXPECT_TRUE(Texture::findKeyColorBoxes(grey, 0, 3, 1).empty());

    // A sprite sheet on a magenta key: one frame per rectangle, inset by a pixel.
    Texture* sheet = load("sheet", "<texture filename='sheet12x8.png' useKeyColor='true'/>");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->frames.size(), 3u);
    // Corners in pixels: (l, b), (r, b), (r, t), (l, t) of the inset box.
    auto corners = [](float l, float t, float r, float b) {
        // Each corner is l = x0 + 1, t = y0 + 1, r = x1 - 1 and b = y1 - 1, divided by the 12 by 8
        // size. Box (1, 1, 5, 4) therefore gives (2, 2, 4, 3).
        return std::vector<glm::vec2>{{l / 12, b / 8}, {r / 12, b / 8}, {r / 12, t / 8}, {l / 12, t / 8}};
    };
    expectCorners(sheet->frameCoordinates(0), corners(2, 2, 4, 3), "box (1, 1, 5, 4)");
    expectCorners(sheet->frameCoordinates(1), corners(7, 2, 10, 5), "box (6, 1, 11, 6)");
    expectCorners(sheet->frameCoordinates(2), corners(2, 6, 3, 6), "box (1, 5, 4, 7)");
}

TEST_F(TextureTest, PixelBoxFramesAreInsetByOnePixel)
{
    Texture texture;
    texture.width = 100;
    texture.height = 100;
    // The inset box runs from 11 to 13 across and from 21 to 23 down, which divided by 100 gives
    // the expected 0.11 to 0.13 and 0.21 to 0.23.
    const unsigned index = texture.addFrame(Texture::PixelBox{10, 20, 14, 24});
    EXPECT_EQ(index, 0u);
    expectCorners(texture.frameCoordinates(0), {{0.11f, 0.23f}, {0.13f, 0.23f}, {0.13f, 0.21f}, {0.11f, 0.21f}},
                  "box");
    // The vec4 form with the same numbers produces the same corners, so it gets the same table id
    // under a new frame index.
    EXPECT_EQ(texture.addFrame(glm::vec4(10, 20, 14, 24)), 1u);
    EXPECT_EQ(texture.frames[1], texture.frames[0]);
}

TEST_F(TextureTest, UnloadableImagesAreLoggedAndLeaveTheDefault)
{
    // Loaded first, under the name get() falls back to for a texture that is not loaded.
    Texture* fallback = load("defaultTexture", "<texture filename='rgba2x2.png'/>");
    ASSERT_NE(fallback, nullptr);

    const struct {
        const char* file;
        std::string line;
        const char* reason; // part of the decoder's message
    } cases[] = {
        {"missing.png", "Texture \"broken\": cannot load the image \"" + fixtures + "missing.png\"",
         "Unable to open file"},
        {"corrupt.png", "Texture \"broken\": cannot load the image \"" + fixtures + "corrupt.png\"", ""},
        // The folder itself: refused before any decoder sees it.
        {"", "<texture> row 1: \"filename\" \"\" names no file; the resource is refused", ""},
    };
    for (const auto& c : cases) {
        LogCapture log;
        const std::string xml = std::string("<texture filename='") + c.file + "'/>";
        // The empty filename is refused while the record is read, so the line to match is the
        // reader's message rather than the texture's.
        EXPECT_EQ(load("broken", xml.c_str()), nullptr) << c.file;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains(c.reason)) << log.text();
        EXPECT_EQ(textures->getIfLoaded(textureSymbol("broken")), nullptr);
        EXPECT_EQ(textures->get(textureSymbol("broken")), fallback);
    }
    // Only the fallback ever reached texture creation.
    EXPECT_EQ(gl.count("genTextures"), 1u) << "nothing is uploaded for a broken image";
}

TEST_F(TextureTest, AFileLessRecordGivesAnEmptyRGBATexture)
{
    // A record without a file but with a channel count and size gives a texture with one frame.
    // texImage2D is called with no pixel data.
    Texture::Def target;
    target.numChannels = 4;
    target.width = 640;
    target.height = 360;
    Texture* texture = textures->load(textureSymbol("target"), &target);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 640);
    EXPECT_EQ(texture->height, 360);
    EXPECT_EQ(texture->numChannels, 4);
    EXPECT_EQ(texture->frames.size(), 1u);
    EXPECT_EQ(texture->pixels, nullptr);
    const GLRecorder::Call* upload = gl.last("texImage2D");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->args[0], 0x1908) << "GL_RGBA";
    EXPECT_EQ(upload->args[1], 640);
    EXPECT_EQ(upload->args[2], 360);
    EXPECT_EQ(upload->args[3], 0) << "no pixels";
}

TEST_F(TextureTest, UploadChoosesTheFormatAndClampsAndFreesThePixels)
{
    const struct {
        int channels;
        uint32_t format;
    } formats[] = {{1, 0x1906}, {2, 0x190A}, {3, 0x1907}, {4, 0x1908}, {16, 0x805B}, {0, 0x8058}, {0x104, 0x1908}};
    for (const auto& f : formats)
        EXPECT_EQ(Texture::formatFor(f.channels), f.format) << f.channels;

    Texture* texture = load("rgb", "<texture filename='rgb3x2.png'/>");
    ASSERT_NE(texture, nullptr);
    // The stored format matches formatFor(3) for the three-channel file.
    EXPECT_EQ(texture->glFormat, 0x1907u);
    EXPECT_EQ(texture->pixels, nullptr) << "pixels are freed after upload";
    EXPECT_NE(texture->glTexture, 0u);
    // The upload makes four texParameteri calls.
    EXPECT_EQ(gl.count("texParameteri"), 4u);
    // A second upload() returns false.
    EXPECT_FALSE(texture->upload()) << "a texture is uploaded once";

    // The name is read before unload, and deleteTextures must receive exactly it.
    const uint32_t name = texture->glTexture;
    textures->unload(textureSymbol("rgb"));
    const GLRecorder::Call* deleted = gl.last("deleteTextures");
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->args[0], name);
}

TEST_F(TextureTest, ANameBeyondTheRenderKeyIsLogged)
{
    // The first load gets 1023 and passes quietly. The next load gets 1024, which is logged while
    // the texture still loads.
    gl.nextName = 1023;
    {
        LogCapture log;
        load("fits", "<texture filename='rgba2x2.png'/>");
        EXPECT_FALSE(log.contains("beyond the render key")) << log.text();
    }
    LogCapture log;
    Texture* texture = load("tooHigh", "<texture filename='rgba2x2.png'/>");
    EXPECT_EQ(texture->glTexture, 1024u);
    EXPECT_TRUE(log.contains("Texture \"tooHigh\": OpenGL name 1024 is beyond the render key's texture field"))
        << log.text();
}

TEST_F(TextureTest, ARequestedLoadedTextureIsKeptAsItIs)
{
    textures->requestResource(textureSymbol("kept"), def("<texture filename='rgba2x2.png' cols='2'/>").release());
    textures->processRequests();
    Texture* kept = textures->getIfLoaded(textureSymbol("kept"));
    ASSERT_NE(kept, nullptr);

    // A request for a loaded name is ignored, so the texture keeps the two frames from cols 2
    // rather than taking 4.
    textures->requestResource(textureSymbol("kept"), def("<texture filename='rgba2x2.png' cols='4'/>").release());
    textures->processRequests();
    EXPECT_EQ(textures->getIfLoaded(textureSymbol("kept")), kept);
    EXPECT_EQ(kept->frames.size(), 2u) << "the new record is not applied";
}

} // namespace

namespace {

// The key-colour search as written first: for each pixel, every box found so
// far is looked at. The linear search must find the same boxes in the same
// order, overlapping and ragged shapes included.
std::vector<Texture::PixelBox> keyColorBoxesByScan(const uint8_t* data, unsigned width, unsigned height)
{
    std::vector<Texture::PixelBox> boxes;
    // One byte per pixel; the key is the first byte, data[0].
    auto isKey = [&](unsigned x, unsigned y) { return data[y * width + x] == data[0]; };
    for (unsigned y = 0; y < height; ++y) {
        unsigned x = 0;
        while (x < width) {
            if (isKey(x, y)) {
                ++x;
                continue;
            }
            const Texture::PixelBox* inside = nullptr;
            for (const Texture::PixelBox& box : boxes) {
                // The test includes x1 and y1, so the column right after a box and the row below
                // it also count as inside.
                if (box.x0 <= x && x <= box.x1 && box.y0 <= y && y <= box.y1) {
                    inside = &box;
                    break;
                }
            }
            if (inside) {
                // Skips past the box and the column right after it.
                x = inside->x1 + 1;
                continue;
            }
            Texture::PixelBox box{x, y, x + 1, y + 1};
            // The box first grows right along its starting row until it meets a key pixel or the
            // width. It then grows down its last column, x1 - 1, until that column meets a key
            // pixel or the height.
            while (box.x1 < width && !isKey(box.x1, y))
                ++box.x1;
            while (box.y1 < height && !isKey(box.x1 - 1, box.y1))
                ++box.y1;
            boxes.push_back(box);
            // Stepping to x1 + 1 passes over the pixel that stopped the growth, which is either a
            // key pixel or beyond the width.
            x = box.x1 + 1;
        }
    }
    return boxes;
}

TEST(KeyColorBoxes, TheLinearSearchFindsWhatTheScanOfEveryBoxFinds)
{
    // The fixed seed makes every run check the same 300 grids. Only the high 16 bits of each step
    // are used.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
    for (int round = 0; round < 300; ++round) {
        const unsigned width = 1 + next() % 40;
        const unsigned height = 1 + next() % 30;
        const unsigned density = 1 + next() % 9; // tenths of non-key pixels
        std::vector<uint8_t> pixels(width * height);
        for (uint8_t& p : pixels)
            p = next() % 10 < density ? static_cast<uint8_t>(1 + next() % 3) : 0;
        // Setting the first pixel to 0 makes 0 the key for both searches, matching how lonelyKey
        // uses data[0] as the key.
        pixels[0] = 0;
        const auto expected = keyColorBoxesByScan(pixels.data(), width, height);
        const auto found = Texture::findKeyColorBoxes(pixels.data(), static_cast<int32_t>(width),
                                                      static_cast<int32_t>(height), 1);
        ASSERT_EQ(found.size(), expected.size()) << "round " << round;
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i] == expected[i]) << "round " << round << " box " << i;
    }
}

} // namespace
