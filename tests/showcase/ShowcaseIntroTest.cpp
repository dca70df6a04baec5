// The intro level as the game opens it (level 0), run by the engine's frame
// on the fake clock with the GL layer recording: its clouds drift, the
// studio's emblem shows first, high above the hills, under the intro's
// music. And every level of the game's registry loads with all its files
// there.
#include "support/LevelHarness.h"
#include "support/LogCapture.h"

#include "core/GameClock.h"
#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"
#include "frame/MainMenuLevel.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

TEST(ShowcaseIntro, TheCloudsDriftAtTheirOwnPaces)
{
    LevelHarness run(LevelHarness::Backend::Recording);
    ASSERT_TRUE(run.loadLevel(0u));
    const char* clouds[] = {"cloudFar1", "cloudFar2", "cloudMid", "cloudFront1", "cloudFront2"};
    glm::vec2 start[5];
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(LevelHarness::node(clouds[i]), nullptr) << clouds[i];
        start[i] = LevelHarness::node(clouds[i])->position();
    }
    for (int i = 0; i < 60 * 3; ++i)
        run.frame();
    for (int i = 0; i < 5; ++i) {
        const glm::vec2 now = LevelHarness::node(clouds[i])->position();
        EXPECT_GT(std::abs(now.x - start[i].x), 5.0f) << clouds[i] << " drifted";
        EXPECT_EQ(now.y, start[i].y) << clouds[i] << " keeps its height";
    }
}

// The flight starts high in the sky on the studio's emblem, which fades in
// over 3 s, the title still unseen; the intro's music plays once, on the
// level's own voice.
TEST(ShowcaseIntro, TheStudioEmblemFadesInHighAboveTheHillsUnderTheIntroMusic)
{
    LevelHarness run(LevelHarness::Backend::Recording);
    VRN::Singleton<VarnelGames::SessionManager>::instance()->init();
    ASSERT_TRUE(run.loadLevel(0u));
    auto* level = dynamic_cast<VarnelGames::MainMenuLevel*>(
        VRN::Singleton<VRN::GameStateManager>::instance()->currentLevel());
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->music.isSet()) << "introMusic plays";
    Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->position().y, 600.0f, 1.0f);
    const double start = GameClock::get()->currentTime();
    auto alphaOf = [&run](const char* path) {
        float alpha = -1.0f;
        for (const LevelHarness::Face& face : run.facesOf(path))
            alpha = std::max(alpha, face.colour.a);
        return alpha;
    };
    while (GameClock::get()->currentTime() - start < 1.5)
        run.frame();
    const float early = alphaOf("logoTarnwick.emblem");
    EXPECT_GT(early, 0.05f) << "the emblem is drawn while it fades in";
    EXPECT_LT(early, 0.95f);
    while (GameClock::get()->currentTime() - start < 3.5)
        run.frame();
    EXPECT_GT(alphaOf("logoTarnwick.emblem"), 0.95f);
    EXPECT_LE(alphaOf("logoSkylume"), 0.01f) << "the title shows only later";
}

// Every registered level's files are read: none is missing ("cannot read"
// twice for a level without its resources file).
TEST(ShowcaseIntro, EveryLevelOfTheRegistryLoadsWithAllItsFiles)
{
    // The game registers its levels when a harness starts it.
    uint32_t count = 1;
    for (uint32_t index = 0; index < count; ++index) {
        LogCapture log;
        {
            LevelHarness run(LevelHarness::Backend::Recording);
            count = VRN::Singleton<VRN::GameStateManager>::instance()->levelCount();
            ASSERT_TRUE(run.loadLevel(index)) << "level " << index;
            run.frame();
        }
        EXPECT_FALSE(log.contains("cannot read")) << "level " << index << ": " << log.text();
        EXPECT_FALSE(log.contains("loads without")) << "level " << index << ": " << log.text();
    }
    EXPECT_GT(count, 43u) << "the game's levels and the sample levels behind them";
}

} // namespace
