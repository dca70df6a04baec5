// The head-up display showcase drawn by Mesa in a window (under Xvfb): after
// 12.5 s of game time on the fake clock the round clock's ring shows two
// spent notches and ten lit ones at the notch centres, and the digits of its
// time are drawn in the middle of the ring.
#include "support/LevelHarness.h"

#include "components/logic/Timer.h"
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

// The notch frames' flat faces (tools/data/make_images.py): 0 spent, 1 lit.
constexpr Pixel spent{70, 80, 95};
constexpr Pixel lit{250, 190, 60};
constexpr Pixel slate{41, 46, 56}; // the showcase backdrop

class ShowcaseHudPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        ASSERT_TRUE(run->loadLevel("Showcase.hud"));
        run->frame();
        Node* clock = LevelHarness::node("roundClock");
        ASSERT_NE(clock, nullptr);
        timer = clock->getComponent<Timer>();
        ASSERT_NE(timer, nullptr);
        centre = clock->position();
    }

    void TearDown() override { run.reset(); }

    // Frames of up to a second (game time is not capped per frame; a few
    // frames keep the software renderer's work small) until the round clock
    // has run that long, then one more frame whose pixels are read before
    // the swap.
    void runAndRead(float seconds)
    {
        for (int frames = 0; timer->getTimeRunning() + 0.001f < seconds; ++frames) {
            ASSERT_LT(frames, 100) << "the round clock stands at " << timer->getTimeRunning() << " s";
            run->frame(std::min(1.0, static_cast<double>(seconds - timer->getTimeRunning())));
        }
        run->onDrawn([](void* self) { static_cast<ShowcaseHudPixels*>(self)->readWindow(); }, this);
        run->frame(0.0);
        run->onDrawn(nullptr, nullptr);
    }

    void readWindow()
    {
        size = LevelHarness::readWindowPixels(pixels);
    }

    // The pixel under a point of the interface layer's 1920 x 1080 design
    // units, which stretch over the window.
    Pixel at(glm::vec2 design) const
    {
        const int x = std::clamp(static_cast<int>(design.x * size.x / 1920.0f), 0, size.x - 1);
        const int y = std::clamp(static_cast<int>(design.y * size.y / 1080.0f), 0, size.y - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    static bool near(const Pixel& a, const Pixel& b, int tolerance = 6)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }

    std::unique_ptr<LevelHarness> run;
    Timer* timer = nullptr;
    glm::vec2 centre{0.0f};
    glm::ivec2 size{0, 0};
    std::vector<uint8_t> pixels;
};

TEST_F(ShowcaseHudPixels, TheRingShowsSpentAndLitNotchesAndTheDigitsOfTheTime)
{
    runAndRead(12.5f);
    ASSERT_FALSE(pixels.empty());
    // Twelve notches on a radius of 60: each a square of side 2 R sin(15°)
    // standing on the circle, its centre that far out plus half a side.
    const float pi = 3.14159265f;
    const float radius = 60.0f;
    const float side = 2.0f * radius * std::sin(pi / 12.0f);
    const float distance = radius * std::cos(pi / 12.0f) + 0.5f * side;
    for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(i) * pi / 6.0f;
        const Pixel pixel = at(centre + distance * glm::vec2(std::sin(angle), std::cos(angle)));
        const Pixel& expected = i < 2 ? spent : lit;
        EXPECT_TRUE(near(pixel, expected)) << "notch " << i << ": got " << pixel[0] << " " << pixel[1] << " "
                                           << pixel[2];
    }

    // The digits "00:48", white, centred under the ring's centre, inside
    // the ring's hole.
    int glyph = 0;
    int white = 0;
    for (float y = centre.y - 45.0f; y <= centre.y + 5.0f; y += 1.0f) {
        for (float x = centre.x - 50.0f; x <= centre.x + 50.0f; x += 1.0f) {
            const Pixel pixel = at({x, y});
            glyph += near(pixel, slate, 3) ? 0 : 1;
            white += (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200) ? 1 : 0;
        }
    }
    EXPECT_GT(white, 50) << "glyph pixels of the clock's digits";
    EXPECT_GT(glyph, white);
    EXPECT_LT(glyph, 101 * 51) << "not all of the box";
}

} // namespace
