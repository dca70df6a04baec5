// The event logic showcase ("Showcase.logic"), run by the engine's frame on
// the fake clock with the GL layer recording: keys, pad buttons and the mouse
// wired to lamps through buttons, capacitors, activators and a sender.
#include "support/LevelHarness.h"

#include "components/logic/MarkovChainComponent.h"
#include "components/logic/RepeatedEventSender.h"
#include "graphics/Camera2D.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;

// Each test gets a freshly loaded "Showcase.logic" level with the recording GL layer, so lamp,
// sender and keypad state never carries over from another test.
class ShowcaseLogic : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel("Showcase.logic"));
        ASSERT_NE(LevelHarness::node("keypad"), nullptr);
        // One frame runs before the test body, so the level's components have had a first update
        // when the tests make their first checks.
        run.frame();
    }

    static bool lit(const char* lamp) { return LevelHarness::node(lamp)->active(); }
    // Turns seconds into a frame count at 60 per second, rounded to the nearest frame: 1.1 s gives
    // int(66.5) = 66 frames and 3.3 s gives int(198.5) = 198.
    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    // Down and up are sent with no frame in between, so several presses can queue and be handled
    // by a single later frame; the keypad tests rely on this to count hits within one frame.
    void press(Key::Code key)
    {
        run.keyDown(key);
        run.keyUp(key);
    }
    // The window pixel over the world point, through the default camera.
    static glm::vec2 pixelOf(glm::vec2 world)
    {
        return Singleton<RenderManager>::instance()->defaultCam()->worldToScreen(world, true);
    }

    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_F(ShowcaseLogic, QuickHitsLightTheFirstLampAndXDarkensIt)
{
    EXPECT_FALSE(lit("lamp1"));
    EXPECT_FALSE(lit("lamp2"));
    EXPECT_TRUE(run.facesOf("lamp1").empty());
    EXPECT_EQ(run.facesOf("lamp1Housing").size(), 1u);

    // Ten queued hits handled in one frame leave lamp1 dark, and the eleventh lights it, so the
    // threshold is more than ten.
    for (int i = 0; i < 10; ++i)
        press(Key::Return);
    run.frame();
    EXPECT_FALSE(lit("lamp1")) << "ten hits are not more than ten";
    press(Key::Return);
    run.frame();
    EXPECT_TRUE(lit("lamp1"));
    EXPECT_EQ(run.facesOf("lamp1").size(), 1u);

    press(Key::X);
    run.frame();
    EXPECT_FALSE(lit("lamp1"));

    // Space and the pad buttons hit too; slow hits leak away.
    for (int i = 0; i < 6; ++i) {
        press(Key::Space);
        run.padDown(1, Joy::L2);
        run.padUp(1, Joy::L2);
    }
    run.frame();
    EXPECT_TRUE(lit("lamp1"));
    // Left stick press on pad 0 darkens lamp1, as X did.
    run.padDown(0, Joy::LeftStick);
    run.frame();
    EXPECT_FALSE(lit("lamp1"));
    // Fifteen hits, each followed by 1.1 s of frames, never build up past ten, because the count
    // drains between hits.
    for (int i = 0; i < 15; ++i) {
        press(Key::Return);
        seconds(1.1);
    }
    EXPECT_FALSE(lit("lamp1"));
}

TEST_F(ShowcaseLogic, TheDynamoLightsTheSecondLampAfterAboutThreeAndAHalfSeconds)
{
    auto* sender = LevelHarness::node("dynamo")->getComponent<RepeatedEventSender>();
    ASSERT_NE(sender, nullptr);
    EXPECT_TRUE(sender->running());
    seconds(3.3);
    EXPECT_FALSE(lit("lamp2"));
    seconds(0.7);
    EXPECT_TRUE(lit("lamp2")) << "on four seconds after the start";
    EXPECT_FALSE(sender->running()) << "its charge stopped the sender";

    // S both darkens lamp2 and restarts the sender, and lamp2 lights again within another 4 s.
    press(Key::S);
    run.frame();
    EXPECT_FALSE(lit("lamp2"));
    EXPECT_TRUE(sender->running());
    seconds(4.0);
    EXPECT_TRUE(lit("lamp2"));
}

TEST_F(ShowcaseLogic, PauseFreezesTheSenderAndTheLeak)
{
    // While paused, 6 s of frames leave lamp2 dark, and the eight hits sent during the pause are
    // still counted: three more after the unpause make eleven, which lights lamp1.
    press(Key::P);
    seconds(6.0);
    EXPECT_FALSE(lit("lamp2"));
    for (int i = 0; i < 8; ++i)
        press(Key::Return);
    seconds(3.0);
    press(Key::P);
    // The keypad kept its eight hits through the pause.
    for (int i = 0; i < 3; ++i)
        press(Key::Return);
    run.frame();
    EXPECT_TRUE(lit("lamp1"));
    seconds(4.0);
    EXPECT_TRUE(lit("lamp2"));
}

TEST_F(ShowcaseLogic, ThePanelGlowsWhileTheMouseIsHeldOnIt)
{
    EXPECT_FALSE(lit("panel.glow"));
    const glm::vec2 on = pixelOf(LevelHarness::node("panel")->worldPosition());
    run.mouseDown(unsigned(on.x), unsigned(on.y), Mouse::Left);
    run.frame();
    EXPECT_TRUE(lit("panel.glow"));
    EXPECT_EQ(run.facesOf("panel.glow").size(), 1u);
    run.mouseUp(unsigned(on.x), unsigned(on.y), Mouse::Left);
    run.frame();
    EXPECT_FALSE(lit("panel.glow"));

    // Elsewhere (the keypad has no box): nothing.
    const glm::vec2 off = pixelOf(glm::vec2(0.0f, 0.0f));
    for (int i = 0; i < 12; ++i) {
        run.mouseDown(unsigned(off.x), unsigned(off.y), Mouse::Left);
        run.mouseUp(unsigned(off.x), unsigned(off.y), Mouse::Left);
    }
    run.frame();
    EXPECT_FALSE(lit("panel.glow"));
    EXPECT_FALSE(lit("lamp1"));
}

TEST_F(ShowcaseLogic, MStepsTheChainAndUnloadReachesLiveNodes)
{
    auto* chain = LevelHarness::node("chain")->getComponent<MarkovChainComponent>();
    ASSERT_NE(chain, nullptr);
    // The array has three entries indexed by currentIndex; thirty M presses must visit all three
    // states.
    bool seen[3] = {};
    for (int i = 0; i < 30; ++i) {
        press(Key::M);
        seen[chain->currentIndex()] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

    // "dynamo.unloadLevel" comes while the level's nodes still exist.
    struct Probe {
        int calls = 0;
        bool nodeThere = false;
        void hit(void*)
        {
            ++calls;
            nodeThere = LevelHarness::node("dynamo") != nullptr;
        }
    } probe;
    Singleton<EventManager>::instance()->getEvent("dynamo", "unloadLevel")->connectMethod<Probe, &Probe::hit>(&probe);
    Singleton<SceneManager>::instance()->unloadCurrentScene();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.nodeThere);
}

} // namespace
