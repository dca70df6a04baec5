// The beacon in the pedestal's test level ("Campaign.test_pedestal",
// level=25), in a real window on the fake clock, keys as window events: it
// hangs from its stone on five links; a bird holding d beside it takes its
// handle and, flying off, tears it loose; let go, the sucker draws it in.
#include "support/LevelHarness.h"

#include "bird/Pilot.h"
#include "fire/Burnable.h"
#include "fire/Torch.h"
#include "frame/SessionManager.h"
#include "grab/Beacon.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

class BeaconLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Singleton<SessionManager>::instance()->init();
        ASSERT_TRUE(run.loadLevel(25u));
        bird = LevelHarness::node("hoopoe");
        stone = LevelHarness::node("torchSpawnStone");
        beacon = Beacon::get();
        ASSERT_NE(bird, nullptr) << "level=25 has the bird";
        ASSERT_NE(stone, nullptr);
        ASSERT_NE(beacon, nullptr);
        SessionManager* session = Singleton<SessionManager>::instance();
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        run.frame();
    }
    void TearDown() override { Singleton<SessionManager>::instance()->init(); }

    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    void placeBird(glm::vec2 at)
    {
        auto* body = bird->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->setVelocity(glm::vec2(0.0f));
    }
    int activeLinks() const
    {
        int n = 0;
        for (Node* child : beacon->owner->children())
            if (child->getComponent<Box2dRevoluteJoint>() && child->active())
                ++n;
        return n;
    }

    LevelHarness run{LevelHarness::Backend::Window};
    Node* bird = nullptr;
    Node* stone = nullptr;
    Beacon* beacon = nullptr;
};

TEST_F(BeaconLevel, TheBeaconHangsFromItsStoneOnFiveLinks)
{
    // Its light chain is springy: the beacon bobs below the stone.
    seconds(1.0);
    float meanY = 0.0f;
    for (int i = 0; i < 60; ++i) {
        run.frame();
        meanY += beacon->owner->worldPosition().y / 60.0f;
    }
    EXPECT_EQ(beacon->holder(), stone);
    EXPECT_EQ(activeLinks(), 5);
    const glm::vec2 anchor = stone->getChildBySymbol(Symbolize("grabAnchor"), false)->worldPosition();
    EXPECT_LT(glm::length(beacon->hook()->worldPosition() - anchor), 1.5f) << "the hook at the stone";
    EXPECT_LT(meanY, anchor.y - 3.0f) << "the beacon below it";
    EXPECT_FALSE(run.facesOf("beacon.hook").empty()) << "the chain's end is drawn";
    EXPECT_FALSE(run.facesOf("beacon.glow1").empty()) << "glowing";
}

TEST_F(BeaconLevel, SnatchABirdHoldingDBesideTheStoneTearsTheBeaconLoose)
{
    placeBird(beacon->owner->worldPosition() + glm::vec2(3.0f, 0.0f));
    run.keyDown(Key::D);
    run.keyDown(Key::Left);
    seconds(1.5);
    run.keyUp(Key::Left);
    run.keyUp(Key::D);
    for (int i = 0; i < 180 && beacon->holder() != bird; ++i)
        run.frame();
    EXPECT_EQ(beacon->holder(), bird);
    EXPECT_STREQ(beacon->attachedTo(), "hoopoe");
    EXPECT_FALSE(stone->getComponent<Grabber>()->active()) << "the stone's grabber is off";
}

} // namespace
