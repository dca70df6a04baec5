// The world fills the screen: in every level of the game (0 to 42), drawn by
// Mesa in a window (under Xvfb), each camera at its widest zoom and at each
// corner of its world frame (the farthest its centre can go) shows the
// level's art in every pixel. The clear colour is set to a sentinel that no
// art uses; the post-process pass is switched off so that it reaches the
// window unchanged wherever no layer draws.
#include "support/LevelHarness.h"

#include "core/ConfigurationManager.h"
#include "core/Singleton.h"
#include "session/SessionManager.h"
#include "frame/SkylumeLevel.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/OpenGL/GLTestWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

const glm::vec4 sentinel(1.0f, 0.0f, 1.0f, 1.0f);

GameStateManager* states()
{
    return Singleton<GameStateManager>::instance();
}

class WorldCoverage : public ::testing::TestWithParam<uint32_t> {
protected:
    // One engine and one window for every level, as a player goes from level
    // to level: the GL names a level frees are handed to the next one, so
    // texture names stay within what the render key holds.
    static void TearDownTestSuite()
    {
        run.reset();
        Singleton<VarnelGames::SessionManager>::instance()->init();
    }
    void SetUp() override
    {
        REQUIRE_TEST_WINDOW();
        Singleton<VarnelGames::SessionManager>::instance()->init();
        if (!run)
            run = std::make_unique<LevelHarness>(LevelHarness::Backend::Window);
        ASSERT_TRUE(run->hasWindow());
        run->onDrawn([](void* self) { static_cast<WorldCoverage*>(self)->readWindow(); }, this);
    }
    void TearDown() override
    {
        if (run)
            run->onDrawn(nullptr, nullptr);
    }

    void readWindow() { size = LevelHarness::readWindowPixels(pixels); }

    // The pixels of the last frame in the clear colour, and the first of them.
    std::size_t sentinelPixels(glm::ivec2& first) const
    {
        std::size_t count = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const std::size_t i =
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
                bool match = true;
                for (int c = 0; c < 3; ++c)
                    match = match && std::abs(int(pixels[i + c]) - int(sentinel[c] * 255.0f)) <= 6;
                if (match && count++ == 0)
                    first = glm::ivec2(x, y);
            }
        return count;
    }

    static inline std::unique_ptr<LevelHarness> run;
    glm::ivec2 size{0, 0};
    std::vector<unsigned char> pixels;
};

TEST_P(WorldCoverage, EveryCameraAtItsWidestZoomSeesArtToTheCornersOfItsFrame)
{
    const uint32_t index = GetParam();
    ASSERT_TRUE(run->loadLevel(index));
    // The loading screen fades out over half a second.
    run->play(0.6, 0.05);
    RenderManager* render = Singleton<RenderManager>::instance();
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    if (ConfigurationManager::Entry* entry = config->createEntry("postProcess", nullptr, nullptr, false, false))
        config->setValue(entry, "false");
    render->setBackgroundColor(sentinel);
    // Paused, nothing moves a camera: no follow, no eased zoom, no action.
    run->engine().setPaused(true);
    run->frame();
    ASSERT_FALSE(render->postProcess());
    const std::vector<Camera2D*> cameras = render->activeCameras();
    ASSERT_FALSE(cameras.empty());

    for (int corner = 0; corner < 4; ++corner) {
        std::ostringstream where;
        for (Camera2D* camera : cameras) {
            const glm::vec4 frame = camera->worldFrame();
            const glm::vec2 at(frame.x + (corner & 1 ? frame.z : 0.0f), frame.y + (corner & 2 ? frame.w : 0.0f));
            const float widest = std::min(camera->zoomRange().x, camera->zoomRange().y);
            camera->setZoom(widest, true);
            camera->setPosition(at);
            where << " " << camera->name() << " at " << at.x << ", " << at.y << " zoom " << widest;
        }
        run->frame();
        glm::ivec2 first(0);
        const std::size_t uncovered = sentinelPixels(first);
        EXPECT_EQ(uncovered, 0u) << states()->levelName(index) << " (" << index << "):" << where.str()
                                 << "; first at pixel " << first.x << ", " << first.y << " of " << size.x << " x "
                                 << size.y;
    }
    run->engine().setPaused(false);
}

INSTANTIATE_TEST_SUITE_P(GameLevels, WorldCoverage,
                         ::testing::Range(0u, VarnelGames::SkylumeLevel::gameLevelCount),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "level" + std::to_string(info.param);
                         });

} // namespace
