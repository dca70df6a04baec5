// The intro level as the game opens it (level 0), run by the engine's frame
// on the fake clock with the GL layer recording: its clouds drift. And every
// level of the game's registry loads with all its files there.
#include "support/LevelHarness.h"
#include "support/LogCapture.h"

#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"

#include <gtest/gtest.h>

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
