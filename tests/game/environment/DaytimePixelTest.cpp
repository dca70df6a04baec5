// The day's colour grade drawn by Mesa in a window (under Xvfb): in the demo
// level a grey patch is darker and bluer at midnight than at noon.
#include "support/LevelHarness.h"

#include "components/rendering/RenderBase2D.h"
#include "core/Singleton.h"
#include "environment/Daytime.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/OpenGL/GLTestWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

// Loads the demo level in a real window and copies each drawn frame back into memory, so the day's
// grade can be measured in window pixels rather than through component properties.
class DaytimePixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped when no test window can be opened, since everything after this needs
        // a real drawing context.
        REQUIRE_TEST_WINDOW();
        // The stored area hours are reset first so the level opens at its configured hour and not
        // at one left behind by an earlier test.
        Singleton<VarnelGames::SessionManager>::instance()->init();
        // The harness is made here, after the window check, instead of as a member; TearDown
        // destroys it before resetting the session again.
        run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        ASSERT_TRUE(run->loadLevel(39u));
        // The level opens black and fades its loading screen out over half a second.
        for (int i = 0; i < 40; ++i)
            run->frame();
        // The loading screen may be missing; then no cover is found and the check below passes.
        Node* cover = LevelHarness::node("loadingScreen");
        // The render component is found by the type id of RenderBase2D, so any component
        // implementing it on that node counts.
        auto* black = cover ? static_cast<RenderBase2D*>(cover->getComponentThatImplements(
                                  static_cast<unsigned>(RenderBase2D::_info.id)))
                            : nullptr;
        // An alpha below 0.01 counts as faded out; if the 40 frames were too few, every sample
        // would read the black cover instead of the scene.
        ASSERT_TRUE(!black || black->blendColor().a < 0.01f) << "the loading screen still covers the view";
        camera = Singleton<RenderManager>::instance()->defaultCam();
        ASSERT_NE(camera, nullptr);
        // Post-processing has to be on, or the daytime grade would never reach the drawn picture.
        ASSERT_TRUE(Singleton<RenderManager>::instance()->postProcess());
        // The callback receives the fixture as an untyped pointer and casts it back; after every
        // drawn frame it refreshes pixels and size, so reads after greyPatchAt's frames show the
        // hour just set.
        run->onDrawn([](void* self) { static_cast<DaytimePixels*>(self)->readWindow(); }, this);
    }
    void TearDown() override
    {
        run.reset();
        Singleton<VarnelGames::SessionManager>::instance()->init();
    }

    // The pixel buffer is refilled and the window size returned; mean reads it as four bytes a
    // pixel in rows of size.x pixels.
    void readWindow() { size = LevelHarness::readWindowPixels(pixels); }

    // The mean colour of 9 x 9 pixels around the world point (the night's
    // grain averages out).
    std::array<double, 3> mean(glm::vec2 world) const
    {
        // The world point is turned into window pixel coordinates through the level's default
        // camera.
        const glm::vec2 s = camera->worldToScreen(world, true);
        std::array<double, 3> sum{0.0, 0.0, 0.0};
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                // Clamping keeps samples near an edge inside the buffer: with s.x at 2, the
                // offsets -4, -3 and -2 all read column 0, so edge pixels weigh more in the mean.
                const int x = std::clamp(static_cast<int>(s.x) + dx, 0, size.x - 1);
                const int y = std::clamp(static_cast<int>(s.y) + dy, 0, size.y - 1);
                // Row-major index of the pixel's first byte: at a width of 800, pixel (3, 2)
                // starts at (2 * 800 + 3) * 4 = 6412; only the first three channels are summed,
                // never the fourth.
                const std::size_t i =
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
                for (int c = 0; c < 3; ++c)
                    sum[c] += pixels[i + c];
                // n always ends at 81, the 9 x 9 samples, clamped ones included.
                ++n;
            }
        for (double& c : sum)
            c /= n;
        return sum;
    }

    // The demo's cycling Daytime held at the hour.
    std::array<double, 3> greyPatchAt(float hour)
    {
        // Without the node, an all-zero colour is returned and the failed expectation reports it.
        Node* cycle = LevelHarness::node("dayCycle");
        EXPECT_NE(cycle, nullptr);
        if (!cycle)
            return {};
        // The cycle is switched off before the hour is set, otherwise the next frames would move
        // the hour away again.
        EXPECT_TRUE(cycle->setProperty("Daytime", "cycle", false));
        EXPECT_TRUE(cycle->setProperty("Daytime", "daytime", hour));
        // Two frames pass so that an image drawn after the new hour took effect has been read back
        // before sampling.
        run->frame();
        run->frame();
        // The world point (20, 10) is where the grey patch is sampled.
        return mean({20.0f, 10.0f});
    }

    std::unique_ptr<LevelHarness> run;
    // Not owned: the render manager's default camera, taken in SetUp.
    Camera2D* camera = nullptr;
    glm::ivec2 size{0, 0};
    std::vector<unsigned char> pixels;
};

TEST_F(DaytimePixels, AGreyPatchIsDarkerAndBluerAtMidnightThanAtNoon)
{
    // Both readings come from the same loaded level; noon is measured first, then midnight.
    const std::array<double, 3> noon = greyPatchAt(12.0f);
    const std::array<double, 3> night = greyPatchAt(0.0f);
    SCOPED_TRACE(testing::Message() << "noon " << noon[0] << " " << noon[1] << " " << noon[2] << ", night "
                                    << night[0] << " " << night[1] << " " << night[2]);
    // Channels run 0 to 255; noon's channel sum must exceed 1.4 times night's, so a noon sum of
    // 420 needs a night sum below 300.
    EXPECT_GT(noon[0] + noon[1] + noon[2], 1.4 * (night[0] + night[1] + night[2])) << "darker";
    // Night's blue-minus-red gap must beat noon's by more than 5 levels; with a noon gap of 2,
    // night's gap must exceed 7.
    EXPECT_GT(night[2] - night[0], noon[2] - noon[0] + 5.0) << "bluer";
    // At noon red and blue may differ by less than 20 of the 255 levels.
    EXPECT_LT(std::abs(noon[0] - noon[2]), 20.0) << "noon is near white light";
}

} // namespace
