// The paths showcase drawn by Mesa in a window (under Xvfb), read back where
// the camera puts each shape: the filled L and its notch, the stone tile
// repeating across a hill, the gem's facets, the bezel's margin, and the
// band above its curve.
#include "support/LevelHarness.h"

#include "components/rendering/Bezel.h"
#include "graphics/Camera2D.h"
#include "platform/OpenGL/GLTestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using Pixel = std::array<int, 3>;

// The showcase backdrop, (0.16, 0.18, 0.22) in bytes.
constexpr Pixel pathsBackdrop{41, 46, 56};

class ShowcasePathsPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        ASSERT_TRUE(run->loadLevel("Showcase.paths"));
        run->frame();
        camera = Singleton<RenderManager>::instance()->getCamera("camera1");
        ASSERT_NE(camera, nullptr);
        run->onDrawn([](void* self) { static_cast<ShowcasePathsPixels*>(self)->readWindow(); }, this);
        run->frame();
        ASSERT_FALSE(pixels.empty());
    }

    void TearDown() override { run.reset(); }

    void readWindow()
    {
        size = LevelHarness::readWindowPixels(pixels);
    }

    Pixel at(glm::vec2 world) const
    {
        const glm::vec2 screen = camera->worldToScreen(world, true);
        const int x = std::clamp(static_cast<int>(screen.x), 0, size.x - 1);
        const int y = std::clamp(static_cast<int>(screen.y), 0, size.y - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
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

TEST_F(ShowcasePathsPixels, TheFilledLIsColouredInsideAndLeavesItsNotchAndTheOutsideToTheBackdrop)
{
    const Pixel orange{230, 89, 51}; // (0.9, 0.35, 0.2)
    const glm::vec2 ell(-70, 35);
    for (glm::vec2 inside : {glm::vec2(-6, -6), glm::vec2(6, -6), glm::vec2(-6, 6)})
        EXPECT_PIXEL(at(ell + inside), orange);
    EXPECT_PIXEL(at(ell + glm::vec2(5, 5)), pathsBackdrop);   // the notch
    EXPECT_PIXEL(at(ell + glm::vec2(14, 0)), pathsBackdrop);  // outside
    EXPECT_PIXEL(at(ell + glm::vec2(-6, 12)), pathsBackdrop); // above
}

// The stone tile (tools/data/make_images.py): one repetition every 16 units,
// the node's origin at the tile's centre; the top-left stone at texture
// coordinates (0.28, 0.28), the bottom-right one at (0.78, 0.78).
TEST_F(ShowcasePathsPixels, TheStoneHillShowsTheTileTexelOfEachPositionRepeating)
{
    const Pixel topLeft{150, 140, 120};
    const Pixel bottomRight{170, 150, 110};
    const glm::vec2 hill(-90, 0);
    EXPECT_PIXEL(at(hill + glm::vec2(-3.52f, 3.52f)), topLeft);
    EXPECT_PIXEL(at(hill + glm::vec2(-3.52f + 16, 3.52f)), topLeft);
    EXPECT_PIXEL(at(hill + glm::vec2(4.48f, -4.48f)), bottomRight);
    EXPECT_PIXEL(at(hill + glm::vec2(4.48f - 16, -4.48f)), bottomRight);
    EXPECT_PIXEL(at(hill + glm::vec2(4.48f + 16, -4.48f)), bottomRight);
    EXPECT_PIXEL(at(hill + glm::vec2(0, 14)), pathsBackdrop); // above the crest
}

// White facets to the centre: full, half and a third in turn.
TEST_F(ShowcasePathsPixels, TheGemsFacetsShowFullHalfAndAThirdOfItsColour)
{
    const glm::vec2 gem(45, 35);
    auto facet = [&](int i) {
        const float angle = (30.0f + 60.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        return at(gem + 6.0f * glm::vec2(std::cos(angle), std::sin(angle)));
    };
    EXPECT_PIXEL(facet(0), (Pixel{255, 255, 255}));
    EXPECT_PIXEL(facet(1), (Pixel{128, 128, 128}));
    EXPECT_PIXEL(facet(2), (Pixel{85, 85, 85}));
    EXPECT_PIXEL(facet(3), (Pixel{255, 255, 255}));
    EXPECT_PIXEL(facet(4), (Pixel{128, 128, 128}));
}

// The corner cells are 8 x 8 units of the frame's gold border whatever the
// bezel's size; inside the margin the dark centre begins.
TEST_F(ShowcasePathsPixels, TheBezelsCornerCellsKeepTheirMargin)
{
    Node* node = LevelHarness::node("bezelFrame");
    ASSERT_NE(node, nullptr);
    auto* bezel = node->getComponent<Bezel>();
    ASSERT_NE(bezel, nullptr);
    const glm::vec2 centre = node->worldPosition();
    const glm::vec2 half = 0.5f * bezel->size();
    ASSERT_GT(half.x, 20.0f);
    ASSERT_GT(half.y, 12.0f);
    const Pixel gold{200, 170, 80};
    const glm::vec2 corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const glm::vec2& corner : corners) {
        SCOPED_TRACE(testing::Message() << corner.x << " " << corner.y);
        const glm::vec2 c = centre + corner * half;
        EXPECT_PIXEL(at(c - corner * 0.5f), gold);
        EXPECT_PIXEL(at(c - corner * glm::vec2(7.5f, 0.5f)), gold);
        EXPECT_PIXEL(at(c - corner * glm::vec2(0.5f, 7.5f)), gold);
        EXPECT_PIXEL(at(c - corner * glm::vec2(7.5f, 7.5f)), gold);
        EXPECT_PIXEL(at(c + corner * 0.5f), pathsBackdrop);
    }
    // Below the label (its box begins at the padding, 10 units in), just
    // inside the margin: the dark translucent centre.
    const Pixel inner = at(centre + glm::vec2(0.0f, -half.y + 9.5f));
    EXPECT_FALSE(near(inner, gold, 40));
    EXPECT_LT(inner[0], 80);
    EXPECT_GT(inner[2], inner[0]);
}

// The markers run left to right: the band lies above the curve, which
// starts at the first marker.
TEST_F(ShowcasePathsPixels, TheBandAlongTheMarkersLiesAboveTheCurve)
{
    Node* first = LevelHarness::node("curve.m0");
    ASSERT_NE(first, nullptr);
    const glm::vec2 start = first->worldPosition();
    // (0.95, 0.6, 0.2) at 0.7 over the backdrop.
    const Pixel band{static_cast<int>(0.7f * 242 + 0.3f * pathsBackdrop[0] + 0.5f),
                     static_cast<int>(0.7f * 153 + 0.3f * pathsBackdrop[1] + 0.5f),
                     static_cast<int>(0.7f * 51 + 0.3f * pathsBackdrop[2] + 0.5f)};
    EXPECT_PIXEL(at(start + glm::vec2(0.5f, 3.0f)), band);
    EXPECT_PIXEL(at(start + glm::vec2(0.5f, -3.0f)), pathsBackdrop);
}

} // namespace
