// The showcase level of the render components drawn by Mesa in a window
// (under Xvfb), read back where the camera puts each renderer: the sheet's
// frame colours, flat rectangles, glyph pixels inside the label's box and
// none outside, the tinted tile blended over the backdrop.
#include "support/LevelHarness.h"

#include "components/rendering/BitmapFontLabel.h"
#include "graphics/Camera2D.h"
#include "platform/OpenGL/GLTestWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using Pixel = std::array<int, 3>;

// The backdrop rectangle's colour, (0.16, 0.18, 0.22) in bytes.
constexpr Pixel backdrop{41, 46, 56};

class ShowcasePixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        ASSERT_TRUE(run->loadLevel("Showcase.renderers"));
        run->frame();
        camera = Singleton<RenderManager>::instance()->getCamera("camera1");
        ASSERT_NE(camera, nullptr);
        run->onDrawn([](void* self) { static_cast<ShowcasePixels*>(self)->readWindow(); }, this);
        run->frame();
        ASSERT_FALSE(pixels.empty());
    }

    void TearDown() override { run.reset(); }

    // The frame just drawn, before the swap.
    void readWindow()
    {
        size = LevelHarness::readWindowPixels(pixels);
    }

    Pixel atScreen(int x, int y) const
    {
        x = std::clamp(x, 0, size.x - 1);
        y = std::clamp(y, 0, size.y - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The pixel under a world point of a layer without parallax.
    Pixel at(glm::vec2 world) const
    {
        const glm::vec2 screen = camera->worldToScreen(world, true);
        return atScreen(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    static bool near(const Pixel& a, const Pixel& b, int tolerance = 4)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }

    std::unique_ptr<LevelHarness> run;
    Camera2D* camera = nullptr;
    glm::ivec2 size{0, 0};
    std::vector<uint8_t> pixels;
};

#define EXPECT_PIXEL(pixel, expected)                                                                         \
    do {                                                                                                      \
        const Pixel value_ = (pixel);                                                                         \
        const Pixel expected_ = (expected);                                                                   \
        EXPECT_TRUE(near(value_, expected_)) << "got " << value_[0] << " " << value_[1] << " " << value_[2]   \
                                             << ", expected " << expected_[0] << " " << expected_[1] << " "   \
                                             << expected_[2];                                                 \
    } while (0)

// The sheet's flat colours (tools/data/make_images.py).
constexpr Pixel red{220, 60, 50};
constexpr Pixel green{60, 180, 80};
constexpr Pixel blue{60, 100, 220};
constexpr Pixel yellow{240, 200, 40};

TEST_F(ShowcasePixels, SpritesShowTheirFramesWhereTheCameraPutsThem)
{
    EXPECT_PIXEL(at({-100, 35}), red);
    EXPECT_PIXEL(at({-75, 35}), green);
    EXPECT_PIXEL(at({-50, 35}), blue);
    EXPECT_PIXEL(at({-25, 35}), yellow);
    EXPECT_PIXEL(at({0, 35}), red); // frame 7 of four shows frame 0
    EXPECT_PIXEL(at({25, 35}), yellow); // the fast sprite
    // The dark frame of the tile at its edge, the backdrop just outside.
    EXPECT_PIXEL(at({-100 - 9.6f, 35}), (Pixel{26, 26, 26}));
    EXPECT_PIXEL(at({-100 - 11.0f, 35}), backdrop);

    // The higher layerZ is drawn over the lower one where they overlap.
    EXPECT_PIXEL(at({60, 35}), red);
    EXPECT_PIXEL(at({70, 26}), blue);

    // Green tinted (1, 0.5, 0.5) at half opacity over the backdrop.
    const Pixel tinted{(60 + backdrop[0]) / 2, (90 + backdrop[1]) / 2, (40 + backdrop[2]) / 2};
    EXPECT_PIXEL(at({100, 35}), tinted);

    // The invisible tile never shows.
    EXPECT_PIXEL(at({0, -40}), backdrop);
}

TEST_F(ShowcasePixels, RectanglesAreFlatInTheirColours)
{
    EXPECT_PIXEL(at({-100, 0}), (Pixel{230, 51, 51}));
    EXPECT_PIXEL(at({-75, 0}), (Pixel{51, 204, 77}));
    EXPECT_PIXEL(at({-50, 0}), (Pixel{51, 102, 230}));
    EXPECT_PIXEL(at({-25, 0}), (Pixel{255, 153, 26})); // named "textured", drawn flat
    // Corners of a 20 x 14 rectangle: inside and just outside.
    EXPECT_PIXEL(at({-100 + 9.5f, 6.5f}), (Pixel{230, 51, 51}));
    EXPECT_PIXEL(at({-100 + 10.5f, 7.5f}), backdrop);
}

TEST_F(ShowcasePixels, TheLabelsGlyphsLieInsideItsBoxAndNothingOutside)
{
    Node* node = LevelHarness::node("label");
    ASSERT_NE(node, nullptr);
    auto* label = node->getComponent<BitmapFontLabel>();
    ASSERT_NE(label, nullptr);
    // Centred on (50, -2), a quarter of a font pixel to a world unit.
    const glm::vec2 half = 0.125f * label->size();
    const glm::vec2 low = glm::vec2(50, -2) - half;
    const glm::vec2 high = glm::vec2(50, -2) + half;
    const glm::vec2 screenLow = camera->worldToScreen(low, true);
    const glm::vec2 screenHigh = camera->worldToScreen(high, true);

    // A glyph may reach one font pixel past its pen (a negative x offset,
    // as the capital T of the sample font has), plus a pixel of filtering.
    const float slack = camera->worldToScreen(glm::vec2(0.25f, 0.0f), false).x
        - camera->worldToScreen(glm::vec2(0.0f), false).x + 1.0f;
    int inside = 0;
    int outside = 0;
    const int margin = 12; // pixels around the box that must stay backdrop
    for (int y = static_cast<int>(screenLow.y) - margin; y <= static_cast<int>(screenHigh.y) + margin; ++y) {
        for (int x = static_cast<int>(screenLow.x) - margin; x <= static_cast<int>(screenHigh.x) + margin; ++x) {
            const bool glyph = !near(atScreen(x, y), backdrop, 2);
            const bool inBox = x >= screenLow.x - slack && x <= screenHigh.x + slack && y >= screenLow.y - slack
                && y <= screenHigh.y + slack;
            if (glyph && inBox)
                ++inside;
            else if (glyph)
                ++outside;
        }
    }
    const double boxArea = (screenHigh.x - screenLow.x) * (screenHigh.y - screenLow.y);
    EXPECT_GT(inside, boxArea * 0.05) << "glyphs cover part of the box";
    EXPECT_LT(inside, boxArea * 0.9);
    EXPECT_EQ(outside, 0);
}

} // namespace
