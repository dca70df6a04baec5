// The physics playground as `level=43` opens it, run by the engine's frame on
// the fake clock with the GL layer recording: the pool takes the camera and
// gives it back, the music plays again once the camera is home, the physics
// debug view is filed before the frame is drawn, the level's gravity holds,
// and the bush and the pool are drawn over the crates that sink in them.
#include "support/LevelHarness.h"

#include "components/audio/MusicChunkTransitioned.h"
#include "components/box2d/Box2dManager.h"
#include "components/rendering/ControlCamera.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/Layer.h"
#include "graphics/Camera2D.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

class ShowcasePlayground : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Test.playground"));
        ASSERT_NE(LevelHarness::node("pool"), nullptr) << "not the playground";
        camera = Singleton<RenderManager>::instance()->defaultCam();
        ASSERT_NE(camera, nullptr);
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Camera2D* camera = nullptr;
};

TEST_F(ShowcasePlayground, ThePoolTakesTheCameraAndGivesItBackAndTheMusicPlaysAgain)
{
    auto* control = LevelHarness::node("pool")->getComponent<ControlCamera>();
    auto* music = LevelHarness::node("music")->getComponent<MusicChunkTransitioned>();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(music, nullptr);
    const glm::vec2 home = LevelHarness::node("cameraHome")->position();
    const glm::vec2 pool = LevelHarness::node("pool")->worldPosition();

    bool taken = false, closeOnPool = false, playedBefore = false;
    for (int i = 0; i < 60 * 4 && !(taken && !control->inControl()); ++i) {
        run.frame();
        playedBefore = playedBefore || music->started();
        taken = taken || control->inControl();
        closeOnPool = closeOnPool || (glm::distance(camera->position(), pool) < 3.0f && camera->zoom() > 10.0f);
    }
    EXPECT_TRUE(playedBefore) << "the music (its introduction first) starts while its node is in view";
    ASSERT_TRUE(taken) << "crates fell into the pool";
    EXPECT_TRUE(closeOnPool) << "the camera closed in on the pool";

    // The crates sink through the bush and leave the pool: the camera goes
    // home and zooms out again, and the music node is back in view.
    for (int i = 0; i < 60 * 20 && control->inControl(); ++i)
        run.frame();
    ASSERT_FALSE(control->inControl()) << "the crates left the pool";
    for (int i = 0; i < 60 * 6; ++i)
        run.frame();
    EXPECT_LT(glm::distance(camera->position(), home), 0.5f)
        << "at " << camera->position().x << ", " << camera->position().y;
    EXPECT_NEAR(camera->zoom(), 5.0f, 0.1f);
    EXPECT_TRUE(music->started()) << "in view again, the music starts";
    // Loops start on the mixer's sample clock, which runs in real time while
    // the fake clock races ahead: let the mixer reach the first bar.
    for (int i = 0; i < 600 && !music->playing(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        run.frame();
    }
    EXPECT_TRUE(music->playing()) << "in view again, the music plays";
}

TEST_F(ShowcasePlayground, TheDebugViewIsFiledBeforeTheFrameIsDrawnOnALayerTheWindowDraws)
{
    EXPECT_EQ(Layer::pass(Layer::UI_EDITOR_WORLD), Layer::Pass::window);
    // Counted when the cameras have drawn: only faces filed by then are in
    // the picture of this frame.
    struct Seen {
        LevelHarness* run;
        std::size_t debugFaces = 0;
        static void drawn(void* self)
        {
            auto* seen = static_cast<Seen*>(self);
            seen->debugFaces = 0;
            for (const LevelHarness::Face& face : seen->run->faces())
                seen->debugFaces += face.layer == Layer::UI_EDITOR_WORLD ? 1u : 0u;
        }
    } seen{&run};
    run.onDrawn(&Seen::drawn, &seen);
    run.frame();
    run.onDrawn(nullptr, nullptr);
    // Every convex piece of the ground, the walls, the props, their joints
    // and centres of mass.
    EXPECT_GT(seen.debugFaces, 60u);
}

TEST_F(ShowcasePlayground, TheLevelSetsItsOwnGravityAndTheWaterIsDrawnOverTheCrates)
{
    EXPECT_EQ(Singleton<Box2dManager>::instance()->gravity(), glm::vec2(0.0f, -10.0f)) << "from the level's file";

    const uint32_t crateZ = LevelHarness::node("crate12")->getComponent<SpriteRenderer>()->layerZ();
    const uint32_t bushZ = LevelHarness::node("softBush")->getComponent<SpriteRenderer>()->layerZ();
    const uint32_t poolZ = LevelHarness::node("pool")->getComponent<SpriteRenderer>()->layerZ();
    EXPECT_GT(bushZ, crateZ) << "a crate in the bush is behind it whatever order they were made in";
    EXPECT_GT(poolZ, crateZ);
    // The hills are drawn by the ground's own path renderers.
    run.frame();
    EXPECT_FALSE(run.facesOf("ground").empty());
}

} // namespace
