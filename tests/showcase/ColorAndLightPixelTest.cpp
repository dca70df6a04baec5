// The colour-and-light showcase drawn by Mesa in a window (under Xvfb): the
// grading of the post-process pass read back stage by stage, the cloud band
// drifting by speed x time, the blinking sign and the pulsing glow. The
// components are driven directly, not through the level's keys.
#include "support/LevelHarness.h"

#include "components/rendering/Blink.h"
#include "components/rendering/Pulser.h"
#include "components/rendering/shaders/ColorTemperature.h"
#include "components/rendering/shaders/Exposure.h"
#include "components/rendering/shaders/HueShiftLigthness.h"
#include "components/rendering/shaders/Noise.h"
#include "components/rendering/shaders/TonemapFilmic.h"
#include "core/ConfigurationManager.h"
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

// The showcase backdrop (0.16, 0.18, 0.22) and the sheet's mid-grey patch.
constexpr Pixel sheetBackdrop{41, 46, 56};
constexpr int grey = 128;

class ColorAndLightPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        ASSERT_TRUE(run->loadLevel("Showcase.colorAndLight"));
        run->frame();
        camera = Singleton<RenderManager>::instance()->getCamera("camera1");
        ASSERT_NE(camera, nullptr);
        Node* node = LevelHarness::node("postprocessing");
        ASSERT_NE(node, nullptr);
        temperature = node->getComponent<ColorTemperature>();
        exposure = node->getComponent<Exposure>();
        filmic = node->getComponent<TonemapFilmic>();
        hsl = node->getComponent<HueShiftLigthness>();
        noise = node->getComponent<Noise>();
        ASSERT_TRUE(temperature && exposure && filmic && hsl && noise);
        ASSERT_TRUE(Singleton<RenderManager>::instance()->postProcess()) << "the level switches post-processing on";
        run->onDrawn([](void* self) { static_cast<ColorAndLightPixels*>(self)->readWindow(); }, this);
    }

    void TearDown() override { run.reset(); }

    void readWindow()
    {
        size = LevelHarness::readWindowPixels(pixels);
    }

    // Every stage switched off: the material holds the neutral values.
    void neutral()
    {
        for (Component* stage : std::initializer_list<Component*>{temperature, exposure, filmic, hsl, noise})
            stage->setActive(false);
    }
    // Only this stage on.
    void only(Component* stage)
    {
        neutral();
        stage->setActive(true);
    }

    Pixel atScreen(int x, int y) const
    {
        x = std::clamp(x, 0, size.x - 1);
        y = std::clamp(y, 0, size.y - 1);
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    glm::vec2 screen(glm::vec2 world) const { return camera->worldToScreen(world, true); }
    Pixel at(glm::vec2 world) const
    {
        const glm::vec2 s = screen(world);
        return atScreen(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    Pixel greyPatch() const { return at({58.0f, -8.0f}); }

    static bool near(const Pixel& a, const Pixel& b, int tolerance)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }

    std::unique_ptr<LevelHarness> run;
    Camera2D* camera = nullptr;
    ColorTemperature* temperature = nullptr;
    Exposure* exposure = nullptr;
    TonemapFilmic* filmic = nullptr;
    HueShiftLigthness* hsl = nullptr;
    Noise* noise = nullptr;
    glm::ivec2 size{0, 0};
    std::vector<unsigned char> pixels;
};

// With every stage neutral the pass changes nothing: the same frame drawn
// straight into the window differs by at most 1 per channel.
TEST_F(ColorAndLightPixels, NeutralParametersLeaveTheSceneUnchanged)
{
    neutral();
    GameClock::get()->setPaused(true); // the clouds and the glow hold still
    run->frame();
    const std::vector<unsigned char> graded = pixels;

    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    ConfigurationManager::Entry* entry = const_cast<ConfigurationManager::Entry*>(config->getEntry("postProcess"));
    ASSERT_NE(entry, nullptr);
    config->setValue(entry, "false");
    run->frame();
    ASSERT_FALSE(Singleton<RenderManager>::instance()->postProcess());
    ASSERT_EQ(graded.size(), pixels.size());
    int worst = 0;
    std::size_t over = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(graded[i + c]) - int(pixels[i + c]));
            worst = std::max(worst, d);
            over += d > 1 ? 1 : 0;
        }
    EXPECT_LE(worst, 1) << over << " channel values differ by more than 1";
    EXPECT_TRUE(near(greyPatch(), {grey, grey, grey}, 1));
}

// As the level opens, every stage on, the light is near neutral: the grey
// patch stays grey (brighter for the exposure). The level's own digit keys
// show the range, from deep orange to pale blue.
TEST_F(ColorAndLightPixels, TheSceneOpensNearNeutralAndTheDigitKeysShowTheRange)
{
    // The mean over a small square, so the noise stage averages out.
    auto patch = [this] {
        const glm::vec2 c = screen({58.0f, -8.0f});
        int sum[3] = {0, 0, 0};
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx, ++n) {
                const Pixel p = atScreen(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
                for (int i = 0; i < 3; ++i)
                    sum[i] += p[i];
            }
        return Pixel{sum[0] / n, sum[1] / n, sum[2] / n};
    };
    run->frame();
    Pixel p = patch();
    EXPECT_LT(std::abs(p[0] - p[2]), 16) << "near neutral: " << p[0] << " " << p[1] << " " << p[2];
    EXPECT_GT(p[1], grey) << "the exposure brightens it";

    run->keyDown(Key::Num1);
    run->keyUp(Key::Num1);
    run->frame();
    p = patch();
    EXPECT_GT(p[0], p[2] + 60) << "1: 1000 K, deep orange: " << p[0] << " " << p[1] << " " << p[2];
    run->keyDown(Key::Num9);
    run->keyUp(Key::Num9);
    run->frame();
    p = patch();
    EXPECT_GT(p[2], p[0] + 20) << "9: 40000 K, pale blue: " << p[0] << " " << p[1] << " " << p[2];
}

TEST_F(ColorAndLightPixels, EachStageGradesThePicture)
{
    only(temperature);
    temperature->setKelvin(1000.0f);
    run->frame();
    Pixel p = greyPatch();
    EXPECT_GT(p[0], p[2] + 60) << "1000 K: red over blue";
    temperature->setKelvin(40000.0f);
    run->frame();
    p = greyPatch();
    EXPECT_GT(p[2], p[0] + 40) << "40000 K: blue over red";

    only(exposure);
    exposure->setExposure(2.0f);
    run->frame();
    p = greyPatch();
    EXPECT_GT(p[0], grey + 100) << "exposure 2 brightens the grey";
    EXPECT_EQ(p[0], p[2]);

    only(hsl);
    hsl->setSaturation(0.0f);
    hsl->setLigthness(1.0f);
    run->frame();
    // Round the hue wheel: grey wherever it is.
    for (float angle = 0.0f; angle < 6.28f; angle += 0.7f) {
        const Pixel q = at({-88.0f + 14.0f * std::cos(angle), -8.0f + 14.0f * std::sin(angle)});
        EXPECT_LE(std::abs(q[0] - q[1]), 1) << angle;
        EXPECT_LE(std::abs(q[1] - q[2]), 1) << angle;
    }

    neutral();
    run->frame();
    const std::vector<unsigned char> clean = pixels;
    only(noise);
    noise->setNoiseFactor(1.0f);
    noise->setNoiseStrength(0.5f);
    run->frame();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        changed += pixels[i] != clean[i] ? 1 : 0;
    EXPECT_GT(changed, pixels.size() / 10) << "noise changes pixels";
}

// The near cloud band (240 wide, scale 1.5, speed 0.06) moves its texels by
// speed x time across the quad: 0.06 / 1.5 of its width a second.
TEST_F(ColorAndLightPixels, TheCloudBandsTexelsMoveBySpeedTimesTime)
{
    neutral();
    const float rowY = 28.0f; // through the puffs of the near band
    const int left = static_cast<int>(screen({-100.0f, rowY}).x);
    const int right = static_cast<int>(screen({100.0f, rowY}).x);
    const int y = static_cast<int>(screen({0.0f, rowY}).y);
    run->frame();
    const float before = run->engine().currentTime();
    std::vector<Pixel> first;
    for (int x = left; x <= right; ++x)
        first.push_back(atScreen(x, y));
    for (int i = 0; i < 30; ++i)
        run->frame(1.0 / 30.0);
    run->frame();
    const float elapsed = run->engine().currentTime() - before;
    ASSERT_GT(elapsed, 0.9f);

    const float pixelsPerUnit = (screen({1.0f, 0.0f}).x - screen({0.0f, 0.0f}).x);
    const float expected = 0.06f / 1.5f * 240.0f * elapsed * pixelsPerUnit;
    // The shift that matches the second row best.
    int best = 0;
    long bestCost = -1;
    const int span = static_cast<int>(first.size());
    for (int shift = 0; shift < span / 3; ++shift) {
        long cost = 0;
        for (int i = 0; i + shift < span; ++i) {
            const Pixel now = atScreen(left + i + shift, y);
            for (int c = 0; c < 3; ++c)
                cost += std::abs(now[c] - first[i][c]);
        }
        cost = cost * 1000 / (span - shift);
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = shift;
        }
    }
    EXPECT_NEAR(best, expected, 2.0f) << "elapsed " << elapsed;
}

TEST_F(ColorAndLightPixels, TheBlinkingSignShowsTheBackdropWhileOff)
{
    neutral();
    Node* warning = LevelHarness::node("warning");
    ASSERT_NE(warning, nullptr);
    auto* blink = warning->getComponent<Blink>();
    ASSERT_NE(blink, nullptr);
    const glm::vec2 sign(98.0f, -14.0f);
    run->frame();
    EXPECT_FALSE(near(at(sign), sheetBackdrop, 8)) << "shown";
    blink->start();
    run->frame();
    EXPECT_TRUE(near(at(sign), sheetBackdrop, 2)) << "off";
    // The label under it is left alone.
    EXPECT_TRUE(warning->getChildByPath("label")->getComponentThatImplements<RenderBase2D>()->active());
    for (int i = 0; i < 18; ++i)
        run->frame(1.0 / 60.0);
    EXPECT_FALSE(near(at(sign), sheetBackdrop, 8)) << "on again after 0.25 s";
}

// The glow's pulser at the wave's value 4/7 (game time 0.25 s at frequency
// 1, scaled to the level's game time): the glow's opaque centre blends over
// the backdrop at that alpha.
TEST_F(ColorAndLightPixels, ThePulsedGlowBlendsAtTheWavesAlpha)
{
    neutral();
    auto* pulser = LevelHarness::node("torch.glow")->getComponent<Pulser>();
    ASSERT_NE(pulser, nullptr);
    run->frame(1.0 / 60.0);
    const float t1 = run->engine().currentTime();
    run->frame(1.0 / 60.0);
    const float t2 = run->engine().currentTime();
    const float next = t2 + (t2 - t1);
    ASSERT_GT(next, 0.0f);
    // The pulser registers, and so updates, before the sprite renderer in
    // their shared stage: the face is filed with this frame's alpha.
    pulser->setFrequency(0.25f / next);
    run->frame(1.0 / 60.0);
    ASSERT_NEAR(run->engine().currentTime(), next, 1e-4f);
    const float alpha = Pulser::alphaAt(pulser->frequency(), run->engine().currentTime());
    EXPECT_NEAR(alpha, 4.0f / 7.0f, 0.005f);
    const Pixel glow{255, 230, 150};
    Pixel expected;
    for (int c = 0; c < 3; ++c)
        expected[c] = static_cast<int>(std::lround(glow[c] * alpha + sheetBackdrop[c] * (1.0f - alpha)));
    const Pixel seen = at({-88.0f, -36.0f});
    EXPECT_TRUE(near(seen, expected, 3)) << seen[0] << " " << seen[1] << " " << seen[2] << " against " << expected[0]
                                         << " " << expected[1] << " " << expected[2];
}

} // namespace
