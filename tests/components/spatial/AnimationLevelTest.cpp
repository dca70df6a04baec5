// The animation showcase as `skylume level=44` opens it: three finches in
// their states, a state switched while the level runs, and two swinging
// paddles driven by a physics animation.
#include "Varnel.h"
#include "audio/SoundManager.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/AnimationFixture.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "components/spatial/TickInterpolator.h"
#include "core/ConfigurationManager.h"
#include "core/SceneManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/TaskManager.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/system/System.h"
#include "resources/LanguageManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace VRN;

namespace {

SceneManager* scene() { return Singleton<SceneManager>::instance(); }
NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
ComponentManager* components() { return Singleton<ComponentManager>::instance(); }
Box2dManager* physics() { return Singleton<Box2dManager>::instance(); }

// Each test opens the showcase level through its level state, with a fresh physics world and
// managers. TearDown unloads the scene and returns each manager to an empty state.
class AnimationShowcase : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.time = 10.0;
        // The interpolators reach the engine object, which installs its own
        // clock when it is made: made first, its clock is replaced here.
        Singleton<Varnel>::instance();
        GameClock::install(&clock);
        components()->recreatePools();
        // Shutting physics down and starting it again gives every test a new world, even if an
        // earlier test left bodies behind.
        physics()->shutdown();
        physics()->init();
        Singleton<TextureManager>::instance()->init();
        Singleton<TaskManager>::instance()->init(100);
        // Bundle files are read from the project's data folder.
        System::setProjectName("Skylume");
        const std::string data = std::string(VARNEL_SOURCE_DIR) + "/data/";
        // The global folder is passed first and the project folder second.
        scene()->setDataFolders((data + "global/").c_str(), (data + "Skylume/").c_str());
        level.name = FixedSymbolize("Showcase.animation");
        level.onEnter();
        // The level-start stage runs before any test body, so the state machines have already
        // entered their default states when the tests look at them.
        components()->levelStarts();
    }

    void TearDown() override
    {
        scene()->unloadCurrentScene();
        scene()->setDataFolders(nullptr, nullptr);
        scene()->setState(SceneManager::LOADING);
        Singleton<TextureManager>::instance()->shutdown();
        Singleton<ShaderManager>::instance()->shutdown();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<FontManager>::instance()->unloadAll();
        Singleton<AnimationManager>::instance()->unloadAll();
        Singleton<LanguageManager>::instance()->unloadAll();
        Singleton<SoundManager>::instance()->unloadAll();
        // The sound manager is set up again right after unloading, so the next test finds it ready
        // to use.
        Singleton<SoundManager>::instance()->init();
        Singleton<TaskManager>::instance()->killAll();
        nodes()->initScene(0);
        components()->recreatePools();
        Singleton<EventManager>::instance()->clear();
        physics()->shutdown();
        Singleton<ConfigurationManager>::instance()->clear(false);
        GameClock::install(nullptr);
        System::setProjectName(nullptr);
        ClearSymbols();
    }

    // Frames of 1/60 s with five ticks each, as the engine runs them.
    void frames(int n)
    {
        // Each frame is five ticks of 1/300 s, which makes 1/60 s per frame. Each tick advances
        // the clock, runs stages 2 and 4, steps physics, then runs stage 8; stages 64 and 128 run
        // once per frame. Example: frames(30) advances the clock by 30 × 5/300 = 0.5 s.
        for (int f = 0; f < n; ++f) {
            for (int t = 0; t < 5; ++t) {
                clock.time += 1.0 / 300.0;
                components()->updateComponents(UPDATE_2);
                components()->updateComponents(UPDATE_4);
                physics()->update(1.0f / 300.0f);
                components()->updateComponents(UPDATE_8);
            }
            components()->updateComponents(UPDATE_64);
            components()->updateComponents(UPDATE_128);
        }
    }

    // Returns the i-th NodeAnimator on the node at the given path, or null if the node is missing
    // or has fewer animators than that.
    static NodeAnimator* animator(const char* path, std::size_t i)
    {
        Node* node = nodes()->getNode(path);
        if (!node)
            return nullptr;
        std::vector<Component*> list;
        node->getComponents(&list, static_cast<unsigned>(NodeAnimator::_info.id));
        return i < list.size() ? static_cast<NodeAnimator*>(list[i]) : nullptr;
    }

    static std::string playing(const NodeAnimator* a)
    {
        // Returns "(none)" when there is no animator or no current animation name, so the string
        // comparisons never read a null name.
        return a && a->currentAnimationName() ? a->currentAnimationName() : "(none)";
    }

    HandClock clock;
    LevelState level{{"showcase"}};
    GLRecorder gl;
};

TEST_F(AnimationShowcase, EachFinchPlaysItsStateAndTheRightOneIsMirrored)
{
    const char* const finches[][2] = {{"finchPerch", "perch"}, {"finchFlap", "flap"}, {"finchGlide", "glide"}};
    for (const auto& [name, state] : finches) {
        SCOPED_TRACE(name);
        Node* finch = nodes()->getNode(name);
        ASSERT_NE(finch, nullptr);
        auto* machine = finch->getComponent<AnimationStateMachine>();
        ASSERT_NE(machine, nullptr);
        EXPECT_STREQ(machine->currentStateName(), state);
        const std::string path = std::string(name) + ".body";
        // As checked here and in the next test, the names read "<bundle>.<node path>.<from state
        // or any>.<to state>.<type>". The body plays the Transformation animation and the wing
        // plays the Sprite animation.
        EXPECT_EQ(playing(animator(path.c_str(), 0)), std::string("finch.body.any.") + state + ".Transformation");
        EXPECT_EQ(playing(animator((path + ".wing").c_str(), 0)),
                  std::string("finch.body.wing.any.") + state + ".Sprite");
    }
    EXPECT_TRUE(nodes()->getNode("finchGlide")->getComponent<AnimationController>()->isFlipped());
    EXPECT_EQ(nodes()->getNode("finchGlide")->scale().x, -1.0f);
    EXPECT_FALSE(nodes()->getNode("finchFlap")->getComponent<AnimationController>()->isFlipped());

    // The flapping wing runs through its poses for good.
    SpriteRenderer* wing = nodes()->getNode("finchFlap.body.wing")->getComponent<SpriteRenderer>();
    // Each frame that differs from the last one recorded is added, so seen holds the pose changes
    // over 24 frames (0.4 s).
    std::vector<uint32_t> seen;
    for (int f = 0; f < 24; ++f) {
        frames(1);
        if (seen.empty() || seen.back() != wing->frame())
            seen.push_back(wing->frame());

    }
    EXPECT_GE(seen.size(), 4u);
    // Still not finished after 0.4 s: the wing keeps cycling through its poses.
    EXPECT_FALSE(animator("finchFlap.body.wing", 0)->animationFinished());
}

TEST_F(AnimationShowcase, FromFlapGlidePlaysItsTransitionFromPerchThePlainGlide)
{
    frames(30);
    auto* middle = nodes()->getNode("finchFlap")->getComponent<AnimationStateMachine>();
    // The flap finch has a flap-to-glide transition in its bundle, so that transition plays
    // instead of the any-state glide.
    middle->changeState(Symbolize("glide"));
    EXPECT_EQ(playing(animator("finchFlap.body.wing", 0)), "finch.body.wing.flap.glide.Sprite");
    // The transition starts white and settles to a light yellow.
    const SpriteRenderer* wing = nodes()->getNode("finchFlap.body.wing")->getComponent<SpriteRenderer>();
    frames(1);
    EXPECT_EQ(wing->frame(), 4u);
    // 1 + 12 = 13 frames after the change is 13/60 ≈ 0.217 s.
    frames(12); // just past 0.2 s: frame 6 of the animation
    EXPECT_EQ(wing->frame(), 3u);
    EXPECT_NEAR(wing->blendColor().b, 0.6f, 0.02f);

    auto* left = nodes()->getNode("finchPerch")->getComponent<AnimationStateMachine>();
    left->changeState(Symbolize("glide"));
    // Perch has no transition to glide, so the any-state animation plays.
    EXPECT_EQ(playing(animator("finchPerch.body.wing", 0)), "finch.body.wing.any.glide.Sprite");

    // Paused, every animator of the finch holds still.
    auto* controller = nodes()->getNode("finchFlap")->getComponent<AnimationController>();
    controller->setPause(true);
    const glm::vec2 body = nodes()->getNode("finchFlap.body")->position();
    frames(20);
    EXPECT_EQ(nodes()->getNode("finchFlap.body")->position(), body);
    // Index 1 is the wing's second animator, and it is paused along with the finch's others.
    EXPECT_EQ(animator("finchFlap.body.wing", 1)->mode(), NodeAnimator::Paused);
}

TEST_F(AnimationShowcase, PaddlesSwingByTorqueAndOneIsSmoothed)
{
    Node* smooth = nodes()->getNode("paddleSmooth");
    Node* ticks = nodes()->getNode("paddleTicks");
    ASSERT_NE(smooth, nullptr);
    ASSERT_NE(ticks, nullptr);
    // Only the smooth paddle's body has a tick interpolator; the ticks paddle is read straight
    // from physics steps.
    EXPECT_NE(smooth->getComponent<Box2dBody>()->interpolator(), nullptr);
    EXPECT_EQ(ticks->getComponent<Box2dBody>()->interpolator(), nullptr);
    // The starting values are outside any reachable angle, so the first reading replaces both.
    float low = 10.0f, high = -10.0f;
    // 240 frames are 4 s of swinging.
    for (int f = 0; f < 240; ++f) {
        frames(1);
        const float angle = ticks->getComponent<Box2dBody>()->angle();
        low = std::min(low, angle);
        high = std::max(high, angle);
    }
    // Both ways, about as far as the targets, and never spinning round.
    EXPECT_LT(low, -0.6f);
    EXPECT_GT(high, 0.6f);
    EXPECT_GT(low, -1.3f);
    EXPECT_LT(high, 1.3f);
    // The smooth paddle only turns: its node stays at the position the level gives it.
    EXPECT_EQ(smooth->position(), glm::vec2(-8, -5));
}

} // namespace
