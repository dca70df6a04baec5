// The menu showcase drawn by Mesa in a window (under Xvfb): after the
// scripted pad steers the left knob to notch 1 and the fades have run on the
// fake clock, option 1 shows white and options 0 and 2 resting grey at their
// centres.
#include "showcase/ShowcaseMenu.h"

#include "graphics/Camera2D.h"
#include "platform/OpenGL/GLTestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

using namespace VRN;
using TestSupport::LevelHarness;
using TestSupport::MenuShowcase;
using Pixel = std::array<int, 3>;

struct Capture {
    std::vector<unsigned char> pixels;
    glm::ivec2 size{0, 0};
};

TEST(ShowcaseMenuPixels, SteeredOptionIsWhiteAndTheOthersRestingGrey)
{
    REQUIRE_TEST_WINDOW();
    MenuShowcase menu{LevelHarness::Backend::Window};
    ASSERT_TRUE(menu.run->hasWindow());
    ASSERT_TRUE(menu.start());
    menu.seconds(2.0); // the options have faded in and the knob's lock ended
    menu.stick(0.866f, -0.5f);
    menu.seconds(0.5);
    menu.stick(0.0f, 0.0f);
    menu.seconds(0.5);
    ASSERT_EQ(MenuShowcase::knob("p1.p1knob")->currentNotch, 1);

    Capture capture;
    menu.run->onDrawn(
        [](void* context) {
            auto* c = static_cast<Capture*>(context);
            c->size = LevelHarness::readWindowPixels(c->pixels);
        },
        &capture);
    menu.run->frame();
    menu.run->onDrawn(nullptr, nullptr);
    ASSERT_FALSE(capture.pixels.empty());

    Camera2D* camera = Singleton<RenderManager>::instance()->getCamera("camera1");
    ASSERT_NE(camera, nullptr);
    auto at = [&](const char* path) {
        const glm::vec2 screen = camera->worldToScreen(LevelHarness::node(path)->worldPosition(), true);
        const int x = std::clamp(static_cast<int>(screen.x), 0, capture.size.x - 1);
        const int y = std::clamp(static_cast<int>(screen.y), 0, capture.size.y - 1);
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(capture.size.x) + static_cast<std::size_t>(x)) * 4;
        return Pixel{capture.pixels[i], capture.pixels[i + 1], capture.pixels[i + 2]};
    };
    auto near = [](const Pixel& a, int v) {
        return std::abs(a[0] - v) <= 8 && std::abs(a[1] - v) <= 8 && std::abs(a[2] - v) <= 8;
    };
    const Pixel lit = at("p1.p1o1");
    EXPECT_TRUE(near(lit, 255)) << lit[0] << " " << lit[1] << " " << lit[2];
    // Resting grey: 0.65 of the white icon.
    for (const char* path : {"p1.p1o0", "p1.p1o2"}) {
        const Pixel resting = at(path);
        EXPECT_TRUE(near(resting, 166)) << path << ": " << resting[0] << " " << resting[1] << " " << resting[2];
    }
}

} // namespace
