// The particle test level drawn by Mesa in a window (under Xvfb), read back
// after 2 s of game time on the fake clock: the smoke column carries the
// puff's pale grey, and the ribbon's orange lies on the carrier's loop
// behind it.
#include "support/LevelHarness.h"

#include "components/particlesystems/ParticleSystem.h"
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

class TestParticlesPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        ASSERT_TRUE(run->loadLevel("Campaign.test_particles"));
        ASSERT_NE(LevelHarness::node("smoke"), nullptr);
        camera = Singleton<RenderManager>::instance()->getCamera("camera1");
        ASSERT_NE(camera, nullptr);
        for (int i = 0; i < 119; ++i)
            run->frame();
        run->onDrawn([](void* self) { static_cast<TestParticlesPixels*>(self)->readWindow(); }, this);
        run->frame(); // 2 s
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

    static ParticleSystem* system(const char* path)
    {
        Node* node = LevelHarness::node(path);
        return node ? node->getComponentThatImplements<ParticleSystem>() : nullptr;
    }

    std::unique_ptr<LevelHarness> run;
    Camera2D* camera = nullptr;
    glm::ivec2 size{0, 0};
    std::vector<uint8_t> pixels;
};

// The puffs are pale grey, a touch bluer (tools/data/make_images.py), tinted
// a touch bluer again by the smoke's colour and blended over the backdrop:
// grey, lighter than the backdrop, blue not below red.
bool smoky(const Pixel& p, const Pixel& backdrop)
{
    return std::abs(p[0] - p[1]) <= 6 && p[2] >= p[0] - 2 && p[0] >= backdrop[0] + 25;
}

// The ribbon's orange (1, 0.55, 0.2) through the white gradient.
bool orange(const Pixel& p, const Pixel& backdrop)
{
    return p[0] >= backdrop[0] + 30 && p[0] > p[1] + 20 && p[1] > p[2] + 10;
}

TEST_F(TestParticlesPixels, TheSmokeColumnCarriesThePuffsColour)
{
    const Pixel backdrop = at(glm::vec2(22.0f, -5.0f));
    const glm::vec2 base = LevelHarness::node("smoke")->worldPosition();
    int smoke = 0, samples = 0;
    for (float y = 1.0f; y <= 5.0f; y += 0.5f)
        for (float x = -1.0f; x <= 1.0f; x += 0.5f) {
            ++samples;
            smoke += smoky(at(base + glm::vec2(x, y)), backdrop) ? 1 : 0;
        }
    EXPECT_GE(smoke, samples / 2) << smoke << " of " << samples;
    // Beside the column the backdrop stays.
    EXPECT_FALSE(smoky(at(base + glm::vec2(6.0f, 3.0f)), backdrop));
}

TEST_F(TestParticlesPixels, TheRibbonsPixelsLieOnTheCarriersLoopBehindIt)
{
    const Pixel backdrop = at(glm::vec2(22.0f, -5.0f));
    ParticleSystem* trail = system("ribbonCarrier");
    ASSERT_NE(trail, nullptr);
    std::vector<glm::vec2> points;
    for (uint32_t at = trail->first(); at != ParticleSystem::None; at = trail->particles()[at].next)
        points.push_back(trail->particles()[at].position);
    ASSERT_GE(points.size(), 20u);
    // The gradient is faint at the very ends: the middle of the trail shows.
    int shown = 0, tried = 0;
    for (std::size_t i = points.size() / 4; i < points.size() * 3 / 4; ++i) {
        ++tried;
        shown += orange(at(points[i]), backdrop) ? 1 : 0;
    }
    EXPECT_GE(shown, tried * 3 / 4) << shown << " of " << tried;
    // The loop's centre and the far side of the loop away from the trail
    // stay clear.
    EXPECT_FALSE(orange(at(glm::vec2(14.0f, 6.0f)), backdrop));
    // Every orange pixel in the loop's box lies near the trail.
    int stray = 0;
    for (float y = -1.0f; y <= 13.0f; y += 0.25f)
        for (float x = 7.0f; x <= 21.0f; x += 0.25f) {
            if (!orange(at(glm::vec2(x, y)), backdrop))
                continue;
            float nearest = 1e9f;
            for (const glm::vec2& p : points)
                nearest = std::min(nearest, glm::distance(p, glm::vec2(x, y)));
            stray += nearest > 1.0f ? 1 : 0;
        }
    EXPECT_EQ(stray, 0);
}

} // namespace
