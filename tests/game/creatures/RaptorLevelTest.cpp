// The raptors' gorges run by the engine's frame on the fake clock: the
// eagles of "sp_karst_gorge" (level=12) seize the player's bird, hold it,
// let it go and tumble, or lose it to quick flaps; the falcons of
// "dropGorge" (level=26) fold and drop onto a bird below them.
#include "support/LevelHarness.h"

#include "bird/Pilot.h"
#include "bird/BirdFlyingMovement.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/FlyToPosition.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "core/Symbols.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/Transition.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/RiderGrabber.h"
#include "creatures/bird/TargetGrabber.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class RaptorLevel : public ::testing::Test {
protected:
    void open(unsigned level, const char* housingName)
    {
        ASSERT_TRUE(run.loadLevel(level));
        hoopoe = LevelHarness::node("hoopoe");
        Node* home = LevelHarness::node(housingName);
        ASSERT_NE(hoopoe, nullptr);
        ASSERT_NE(home, nullptr);
        housing = home->getComponent<Housing>();
        ASSERT_NE(housing, nullptr);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        std::vector<Component*> found;
        Singleton<ComponentManager>::instance()->getComponents(found, TargetGrabber::_info.id);
        for (Component* grabber : found)
            raptors.push_back(grabber->owner);
        run.frame();
    }

    // Frames until the condition holds or the seconds have passed; whether it held.
    bool until(double seconds, const std::function<bool()>& done)
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            run.frame();
            if (done())
                return true;
        }
        return done();
    }

    void frames(double seconds) { until(seconds, [] { return false; }); }

    static const char* state(Node* raptor) { return raptor->getComponent<CreatureBrain>()->currentStateName(); }
    Node* holder() const { return hoopoe->getComponent<Grabable>()->holder(); }

    // The arrows carry the bird right into the housing's trigger.
    void flyIn()
    {
        run.keyDown(Key::Right);
        until(5.0, [&] { return housing->hasIntruders(); });
        frames(0.3);
        run.keyUp(Key::Right);
        ASSERT_TRUE(housing->hasIntruders()) << "the bird reached the housing's trigger";
    }

    Node* seize()
    {
        flyIn();
        if (!until(10.0, [&] { return holder() != nullptr; }))
            return nullptr;
        return holder();
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* hoopoe = nullptr;
    Housing* housing = nullptr;
    std::vector<Node*> raptors;
};

TEST_F(RaptorLevel, AnEagleSeizesTheBirdHoveringInTheGorge)
{
    open(12u, "eyrie");
    ASSERT_EQ(raptors.size(), 2u) << "the eyrie's spawner made two eagles";
    for (Node* eagle : raptors) {
        // The knock-out is tested before the way back to alarm.
        const auto& after = eagle->getComponent<CreatureBrain>()->accomplishedState()->transitions;
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front()->target, eagle->getComponent<CreatureBrain>()->getState("KO"));
        EXPECT_STREQ(state(eagle), "routine");
    }
    Node* eagle = seize();
    ASSERT_NE(eagle, nullptr) << "an eagle took the bird within 10 s";
    frames(0.1);
    EXPECT_TRUE(eagle->getComponent<TargetGrabber>()->hasTarget());
    EXPECT_STREQ(state(eagle), "accomplished");
    EXPECT_EQ(holder(), eagle);
    for (Node* other : raptors) {
        if (other != eagle) {
            EXPECT_FALSE(other->getComponent<Pilot>()->isGrabbing()) << "the other eagle respects the holder";
        }
    }
}

TEST_F(RaptorLevel, LeftAloneTheBirdIsLetGoAfterSixSecondsAndTheEagleTumblesFiveMore)
{
    open(12u, "eyrie");
    Node* eagle = seize();
    ASSERT_NE(eagle, nullptr);
    auto* rider = eagle->getComponent<RiderGrabber>();
    int n = 0;
    float peak = 0;
    const bool early = until(5.5, [&] {
        ++n;
        for (auto* j : eagle->getComponent<Grabber>()->grabJoints())
            peak = std::max(peak, glm::length(j->reactionForce()));
        return holder() != eagle;
    });
    ASSERT_FALSE(early) << "held for more than 5.5 s; let go at frame " << n << " ko " << rider->isKO() << " peak " << peak
                        << " at " << eagle->position().x << " " << eagle->position().y;
    ASSERT_TRUE(until(1.0, [&] { return holder() != eagle; })) << "let go by 6.5 s";
    frames(0.1);
    EXPECT_STREQ(state(eagle), "KO");
    EXPECT_TRUE(rider->isKO());
    EXPECT_FALSE(eagle->getComponent<BirdFlyingMovement>()->active()) << "no flight while knocked out";
    EXPECT_TRUE(until(4.6, [&] { return !rider->isKO(); }) == false) << "knocked out for 5 s";
    ASSERT_TRUE(until(0.6, [&] { return state(eagle) == Symbolize("alarm"); })) << "then it hunts again";
    EXPECT_FALSE(rider->isKO());
    EXPECT_TRUE(eagle->getComponent<BirdFlyingMovement>()->active());
}

TEST_F(RaptorLevel, QuickFlapsTearTheBirdFreeWithoutAKnockOut)
{
    open(12u, "eyrie");
    Node* eagle = seize();
    ASSERT_NE(eagle, nullptr);
    auto* rider = eagle->getComponent<RiderGrabber>();
    bool free = false;
    for (int flap = 0; flap < 28 && !free; ++flap) {
        run.keyDown(Key::Space);
        free = until(0.1, [&] { return holder() != eagle; });
        run.keyUp(Key::Space);
        free = free || until(0.1, [&] { return holder() != eagle; });
    }
    ASSERT_TRUE(free) << "the hold ended before the timed release";
    EXPECT_FALSE(rider->isKO()) << "a release by force knocks nothing out";
    frames(0.1);
    EXPECT_STRNE(state(eagle), "KO");
}

TEST_F(RaptorLevel, AFalconFoldsOverABirdThirtyUnitsBelowIt)
{
    open(26u, "falconRim");
    ASSERT_EQ(raptors.size(), 2u);
    Node* falcon = raptors.front();
    auto* bird = hoopoe->getComponent<Box2dBody>();
    bool folded = false;
    // The bird is held 30 units below the falcon, wherever the falcon goes.
    for (int i = 0; i < 4 * 60 && !folded; ++i) {
        const glm::vec2 below = falcon->position() - glm::vec2(0.0f, 30.0f);
        bird->body()->SetTransform(b2Vec2(below.x, below.y), 0.0f);
        bird->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        run.frame();
        folded = falcon->getComponent<Pilot>()->isFolding();
        if (getenv("VERB") && i % 10 == 0) { auto* f = falcon->getComponent<FlyToPosition>(); printf("%d %s falcon %.1f %.1f target %.1f %.1f direct %d reach %d bird %.1f %.1f chasing %d\n", i, state(falcon), falcon->position().x, falcon->position().y, f->target().x, f->target().y, f->hasDirectSight(), f->isTargetReachable(), hoopoe->position().x, hoopoe->position().y, falcon->getComponent<TargetGrabber>()->isChasing()); }
    }
    EXPECT_TRUE(housing->hasIntruders());
    EXPECT_TRUE(folded) << "the falcon folded its wings to drop";
}

// Flown low into the gorge with the arrows, the bird is seized by a falcon.
// The catch puts the falcon's brain in accomplished, whose dive raises the
// bird's "enterNosedive" again on the falcon's node with the fold component
// as payload; the falcon's animations and the hold go on under the frame
// until it lets go.
TEST_F(RaptorLevel, AFalconSeizesTheBirdFlyingLowAndTheRunGoesOnThroughTheHold)
{
    open(26u, "falconRim");
    ASSERT_EQ(raptors.size(), 2u);
    flyIn();
    // Down the gorge and along its floor, a flap now and then.
    Node* falcon = nullptr;
    run.keyDown(Key::Down);
    for (int step = 0; step < 12 * 4 && !falcon; ++step) {
        run.keyDown(Key::Space);
        until(0.1, [&] { return holder() != nullptr; });
        run.keyUp(Key::Space);
        until(0.15, [&] { return holder() != nullptr; });
        falcon = holder();
    }
    run.keyUp(Key::Down);
    ASSERT_NE(falcon, nullptr) << "a falcon seized the low bird within 12 s";
    ASSERT_TRUE(std::find(raptors.begin(), raptors.end(), falcon) != raptors.end());
    EXPECT_STREQ(state(falcon), "accomplished");
    frames(0.2);
    // The re-raised "enterNosedive" reached the fold movement, which took the
    // falcon out of its flight.
    EXPECT_FALSE(falcon->getComponent<BirdFlyingMovement>()->active()) << "the falcon dives with its catch";
    // Let go when the 3 s are up, or sooner by force when the dive ends
    // against the rock; the brain goes on from the catch either way.
    ASSERT_TRUE(until(3.5, [&] { return holder() != falcon; })) << "let go by the end of the 3 s hold";
    frames(0.1);
    EXPECT_STRNE(state(falcon), "accomplished");
}

} // namespace
