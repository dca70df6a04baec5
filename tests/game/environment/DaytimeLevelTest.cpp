// The time of day in the game's own levels, run by the engine's frame on the
// fake clock: a fade in the tutorial's pedestal level reaches its hour and
// is where the level restarts; returned shards move the hour on through the
// pedestal's wiring; the storm's rain hangs over the camera.
#include "support/LevelHarness.h"

#include "components/particlesystems/ParticleSystem.h"
#include "environment/CameraFollower.h"
#include "environment/Daytime.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class DaytimeLevel : public ::testing::Test {
protected:
    void SetUp() override { Singleton<SessionManager>::instance()->init(); }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    static Daytime* daytime()
    {
        Node* node = LevelHarness::node("daytime");
        return node ? node->getComponent<Daytime>() : nullptr;
    }
    static float exposure()
    {
        float value = -1.0f;
        Node* node = LevelHarness::node("postprocessing");
        EXPECT_TRUE(node && node->getPropertyValue("Exposure", "exposure", &value));
        return value;
    }
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }

    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(DaytimeLevel, TheTutorialOpensBeforeDawnAndRestartsAtTheHourItFadedTo)
{
    ASSERT_TRUE(run.loadLevel(1u));
    Daytime* day = daytime();
    ASSERT_NE(day, nullptr) << "level=1 has the node \"daytime\" of its environment";
    const char* area = FixedSymbolize("sp_tut_pedestal");
    EXPECT_EQ(day->daytime(), 3.0f) << "before dawn, from the level's configuration";
    EXPECT_EQ(day->areaName(), area);
    const float night = exposure();
    float fadeDuration = 0.0f;
    ASSERT_TRUE(day->owner->getPropertyValue("Daytime", "fadeDuration", &fadeDuration));
    EXPECT_EQ(fadeDuration, 5.0f) << "the pedestal's step fades over five seconds";

    day->fadeDaytimeTo(6.0f);
    seconds(fadeDuration * 0.5);
    EXPECT_GT(day->daytime(), 3.0f);
    EXPECT_LT(day->daytime(), 6.0f);
    seconds(fadeDuration * 0.5);
    run.frame();
    EXPECT_EQ(day->daytime(), 6.0f);
    EXPECT_EQ(Singleton<SessionManager>::instance()->areaDaytime(area), 6.0f);
    EXPECT_GT(exposure(), night) << "the picture is lighter";

    run.keyDown(Key::R, true);
    run.keyUp(Key::R, true);
    run.frame();
    run.frame();
    day = daytime();
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->daytime(), 6.0f) << "Ctrl+R comes back at that hour";
}

// The pedestal level's shards slide home by themselves: each moves the hour
// on by the pedestal's step (an hour from noon), faded over five seconds.
TEST_F(DaytimeLevel, EachReturnedShardFadesTheHourOnByThePedestalsStep)
{
    ASSERT_TRUE(run.loadLevel(25u));
    Daytime* day = daytime();
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->daytime(), 12.0f);
    float last = day->daytime();
    // The full pedestal's merge takes the campaign on to its next level,
    // possibly before the last fade has ended.
    const PoolHandle dayHandle = day->handle;
    for (int i = 0; i < 60 * 60 && Daytime::getComponent(dayHandle) == day && day->daytime() < 15.0f; ++i) {
        run.frame();
        if (Daytime::getComponent(dayHandle) != day || !LevelHarness::node("pedestal"))
            break;
        EXPECT_GE(day->daytime(), last) << "the hour only moves on";
        last = day->daytime();
    }
    // A return during a fade steps on from the hour reached so far.
    EXPECT_GT(last, 13.5f) << "an hour a shard, each over five seconds";
    EXPECT_LE(last, 15.0f) << "three shards, three steps at most";
}

TEST_F(DaytimeLevel, TheStormsRainHangsOverTheDefaultCameraAsTheBirdFlies)
{
    ASSERT_TRUE(run.loadLevel(19u));
    Daytime* day = daytime();
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->daytime(), 23.0f) << "night";
    Node* rain = LevelHarness::node("rain");
    ASSERT_NE(rain, nullptr);
    ASSERT_NE(rain->getComponent<CameraFollower>(), nullptr);
    run.keyDown(Key::Right);
    for (int i = 0; i < 5 * 60; ++i) {
        if (i % 48 == 0)
            run.keyDown(Key::Space);
        if (i % 48 == 6)
            run.keyUp(Key::Space);
        run.frame();
    }
    run.keyUp(Key::Right);
    const Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(rain->position(), camera->position() + glm::vec2(0.0f, 80.0f));
    auto* emitter = rain->getComponent<ParticleSystem>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_GT(emitter->particleCount(), 100u) << "it rains";
}

} // namespace

namespace {

// The hour an area faded to is where it comes back, midnight (hour 0) as
// much as any other; the level's configured hour (3) is only the first.
TEST_F(DaytimeLevel, AnAreaComesBackAtTheHourItFadedToMidnightToo)
{
    for (const float hour : {0.0f, 22.0f}) {
        SCOPED_TRACE(hour);
        Singleton<SessionManager>::instance()->init();
        ASSERT_TRUE(run.loadLevel(1u));
        Daytime* day = daytime();
        ASSERT_NE(day, nullptr);
        ASSERT_EQ(day->daytime(), 3.0f) << "the configured hour on a first visit";
        float fadeDuration = 0.0f;
        ASSERT_TRUE(day->owner->getPropertyValue("Daytime", "fadeDuration", &fadeDuration));
        day->fadeDaytimeTo(hour);
        seconds(fadeDuration + 0.2);
        ASSERT_EQ(day->daytime(), hour);
        run.keyDown(Key::R, true);
        run.keyUp(Key::R, true);
        run.frame();
        run.frame();
        day = daytime();
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->daytime(), hour) << "Ctrl+R comes back at the stored hour";
    }
}

} // namespace
