// A tree of eased node and camera moves, a delay and an event, run in real
// time through the engine's frame while a time-scale change inside it slows
// the game.
#include "Varnel.h"

#include "components/actions/NodeActions.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/actions/CameraActions.h"
#include "support/FakeClock.h"
#include "support/ManagerScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace VRN;
using namespace VRN::Actions;

struct Arrivals {
    void onArrived(void*) { ++count; }
    int count = 0;
};

class ActionTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.set(1000.0);
        engine.startClocks();
        Singleton<NodeManager>::instance()->initScene(16);
        Singleton<ConfigurationManager>::instance()->init();
        Singleton<TaskManager>::instance()->init(64);
        camera.init();
        camera.setSmooth(false);
        camera.setZoom(1.0f, true);
        engine.update(); // the action manager's clocks catch up
    }
    void TearDown() override
    {
        Singleton<ActionManager>::instance()->killAll();
        Singleton<TaskManager>::instance()->killAll();
        Singleton<ConfigurationManager>::instance()->shutdown();
        managers.reset();
        ClearSymbols();
    }

    // One frame of that many real seconds; the game time it added.
    double frame(double seconds)
    {
        const double before = engine.currentTime();
        clock.advance(seconds);
        engine.update();
        return engine.currentTime() - before;
    }

    FakeClock clock;
    Varnel engine;
    TestSupport::ManagerScope managers{"EventManager", "NodeManager"};
    Camera2D camera{"camera1"};
};

TEST_F(ActionTree, MovesZoomsAndSendsInTheExpectedFramesWhileTheGameRunsSlowed)
{
    Node* node = Singleton<NodeManager>::instance()->create("hero", "level");
    Arrivals arrivals;
    Singleton<EventManager>::instance()->getEvent("hero.arrived")->connectMethod<Arrivals, &Arrivals::onArrived>(
        &arrivals);

    auto* moves = new Parallel(new EaseInOut(new MoveNodeTo(node, 1.0f, glm::vec2(10.0f, 0.0f)), 1.0f),
                               new EaseInOut(new ZoomCameraTo(&camera, 1.0f, 2.0f, true), 1.0f),
                               new ChangeTimeScale(1.0f, 0.5f, 0.5f), nullptr);
    Singleton<ActionManager>::instance()->runRealtimeAction(
        new Sequence(moves, new Delay(0.5f), new SendEvent(node, "arrived", nullptr), nullptr));

    struct Expected {
        double gameStep;  // game time the frame added
        float progress;   // of the eased moves after the frame
        int events;
    };
    // The eases hand their children 6t - 6t² of each 0.25 s: 1.125, 1.5,
    // 1.125 and 0 quarters. The slowdown requested in a frame scales the
    // next one; the frame after the last request runs at the normal scale.
    const Expected frames[] = {
        {0.25, 0.28125f, 0}, {0.125, 0.65625f, 0}, {0.125, 0.9375f, 0}, {0.125, 0.9375f, 0},
        {0.125, 0.9375f, 0}, {0.25, 0.9375f, 1},   {0.25, 0.9375f, 1},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NEAR(frame(0.25), frames[i].gameStep, 1e-6);
        EXPECT_NEAR(node->position().x, 10.0f * frames[i].progress, 1e-4f);
        EXPECT_NEAR(camera.zoom(), 1.0f + frames[i].progress, 1e-4f);
        EXPECT_EQ(arrivals.count, frames[i].events);
    }
    EXPECT_EQ(Singleton<ActionManager>::instance()->runningCount(), 0u);
}

} // namespace
