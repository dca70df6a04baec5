// The wind hazards of the wind course ("Campaign.sp_forst_wind", level=17),
// run by the engine's frame on the fake clock: the twister catching the
// bird flown into it, passing a stunned bird and catching a crate, and the
// gust lifting a bird over the gap.
#include "support/LevelHarness.h"

#include "bird/BirdEvents.h"
#include "bird/BirdStateMachine.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/ForceGrid.h"
#include "components/geometry/Path.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "session/SessionManager.h"
#include "wind/LocalWindGust.h"
#include "wind/Twister.h"
#include "wind/WindBooster.h"
#include "support/ComponentXml.h"
#include "wind/WindEvents.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>

#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// The game times at which a node's event arrived.
struct Heard {
    // Each delivery appends the clock's current time, so the count of entries is the number of
    // deliveries and the entries can be compared with `now()` in the same float precision; the
    // payload is ignored.
    void on(void*) { times.push_back(GameClock::get()->currentTime()); }
    std::vector<float> times;
};

// The fixture loads level 17 and binds its bird "hoopoe", with its body and state machine, and the
// node "twister". It starts listening for the bird's freeze and recover events, then runs one
// frame, so each test begins one frame into the level.
class WindCourse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(run.loadLevel(17u));
        SessionManager* session = Singleton<SessionManager>::instance();
        // Slot 0 of the session is given player 0 before the first frame runs.
        session->participants[0] = 0;
        session->stats[0].playerId = 0;
        bird = LevelHarness::node("hoopoe");
        ASSERT_NE(bird, nullptr) << "level=17 is sp_forst_wind with its bird";
        body = bird->getComponent<Box2dBody>();
        machine = bird->getComponent<BirdStateMachine>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(machine, nullptr);
        Node* twisterNode = LevelHarness::node("twister");
        ASSERT_NE(twisterNode, nullptr);
        twister = twisterNode->getComponent<Twister>();
        ASSERT_NE(twister, nullptr);
        // Connected before the first frame, so a freeze or recover sent in that frame is recorded
        // too.
        listen(WindEvents::freeze, freezes);
        listen(BirdEvents::recover, recovers);
        run.frame();
    }
    void listen(const char* event, Heard& heard)
    {
        // The event is registered under the bird's scope symbol, so only that scope's event
        // reaches `heard`; `heard` must outlive the connection, which the fixture's own members
        // do.
        Singleton<EventManager>::instance()->registerEvent(bird->scopeSymbol(), event)->connectMethod<Heard, &Heard::on>(
            &heard);
    }
    void seconds(double s)
    {
        // Seconds are turned into 60 Hz frames, rounded: 0.5 s runs 30 frames, 1.0 s runs 60.
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }
    void place(Node* node, glm::vec2 at)
    {
        Box2dBody* b = node->getComponent<Box2dBody>();
        // Moving the model position alone would keep the old motion; zeroing both velocities
        // starts the body at rest at `at`.
        b->setModelPosition(at);
        b->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b->body()->SetAngularVelocity(0.0f);
    }
    static float now() { return GameClock::get()->currentTime(); }
    const char* state() const { return machine->currentStateName(); }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Box2dBody* body = nullptr;
    BirdStateMachine* machine = nullptr;
    Twister* twister = nullptr;
    Heard freezes;
    Heard recovers;
};

TEST_F(WindCourse, TheTwisterWhirlsTheBirdFlingsItOutSpinningAndItFliesAgainASecondLater)
{
    const glm::vec2 centre = twister->owner->worldPosition();
    // Starting 11 units left of the centre, half a second of holding Right flies the bird into the
    // twister.
    place(bird, centre - glm::vec2(11.0f, 0.0f));
    run.keyDown(Key::Right);
    seconds(0.5);
    run.keyUp(Key::Right);
    ASSERT_EQ(freezes.times.size(), 1u) << "flown into the twister";
    const float caught = freezes.times[0];
    run.frame();
    EXPECT_STREQ(state(), "stunned");
    EXPECT_TRUE(twister->holding());
    EXPECT_FLOAT_EQ(body->body()->GetGravityScale(), 0.2f);
    EXPECT_FLOAT_EQ(body->body()->GetLinearDamping(), twister->settings().damping);
    // Whirled round its centre: it stays near it while held.
    float farthest = 0.0f;
    // Bounded at 3 s after the catch, so a twister that never lets go ends the loop and the
    // assertion below fails.
    while (twister->holding() && now() < caught + 3.0f) {
        farthest = std::max(farthest, glm::length(bird->worldPosition() - centre));
        run.frame();
    }
    ASSERT_FALSE(twister->holding());
    const float spat = now();
    EXPECT_NEAR(spat - caught, 1.0f, 0.05f) << "held for the drawn second";
    EXPECT_LT(farthest, 16.0f);
    // The spin decays with the restored damping from 10 rad/s within a frame.
    EXPECT_NEAR(body->body()->GetAngularVelocity(), Twister::SpitOutSpin, 1.0f);
    // Once released, damping and gravity scale are back to the values the body saved before the
    // catch.
    EXPECT_FLOAT_EQ(body->body()->GetLinearDamping(), body->savedLinearDamping());
    EXPECT_FLOAT_EQ(body->body()->GetAngularDamping(), body->savedAngularDamping());
    EXPECT_FLOAT_EQ(body->body()->GetGravityScale(), 1.0f);
    EXPECT_STREQ(state(), "stunned");
    EXPECT_TRUE(recovers.times.empty());
    // Bounded at 2 s after release; "recover" is expected about 1 s after it.
    while (recovers.times.empty() && now() < spat + 2.0f)
        run.frame();
    ASSERT_EQ(recovers.times.size(), 1u);
    EXPECT_NEAR(recovers.times[0] - spat, 1.0f, 0.05f);
    // "recover" leads into flight, whatever the bird does next.
    Heard flies;
    // Connected after "recover" but before the next frame, so `flies` records only the entry into
    // flight that follows.
    listen(BirdEvents::enterFly, flies);
    run.frame();
    EXPECT_EQ(flies.times.size(), 1u);
    EXPECT_NE(std::string(state()), "stunned");
}

TEST_F(WindCourse, AStunnedBirdPassesTheTwisterUncaughtAndTheCrateAfterItIsCaught)
{
    const glm::vec2 centre = twister->owner->worldPosition();
    // Starting 20 units out, the stun is sent and two frames run before the bird is moved through
    // the twister.
    place(bird, centre - glm::vec2(20.0f, 0.0f));
    bird->sendEvent(BirdEvents::stun, nullptr);
    run.frame();
    run.frame();
    ASSERT_STREQ(state(), "stunned");
    // Moved through the twister by hand, frame by frame.
    for (float x = -20.0f; x <= 20.0f; x += 1.0f) {
        body->setModelPosition(centre + glm::vec2(x, 0.0f));
        run.frame();
    }
    EXPECT_TRUE(freezes.times.empty());
    EXPECT_FALSE(twister->holding()) << "the stunned bird blocks nothing";
    EXPECT_FLOAT_EQ(body->body()->GetGravityScale(), body->savedGravityScale());
    // Moved 60 units left and 30 up, away from the crate's fall.
    body->setModelPosition(centre + glm::vec2(-60.0f, 30.0f));

    // A crate dropped in from above.
    Node* crate = Singleton<NodeManager>::instance()->create("crate", nullptr);
    ASSERT_NE(crate, nullptr);
    crate->setLayer(bird->layer());
    crate->setPosition(centre + glm::vec2(0.0f, 12.0f));
    TestSupport::addFromXml<Box2dBody>(crate, R"(<Box2dBody bodyType="dynamic"/>)");
    // A 2 by 2 square about the crate's node, which becomes the fixture's polygon.
    TestSupport::addFromXml<Path>(crate, R"(<Path points="-1 -1, 1 -1, 1 1, -1 1"/>)");
    TestSupport::addFromXml<Box2dFixture>(crate, R"(<Box2dFixture shapeType="polygon" density="1" collisionCategory="object"/>)");
    // Each stage is run over all of the crate's components before the next stage starts.
    for (InitStage stage : {INIT_TREE_BUILT, INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
        for (Component* component : crate->components())
            component->init(nullptr, stage);
    Heard crateFrozen;
    Singleton<EventManager>::instance()->registerEvent(crate->scopeSymbol(), WindEvents::freeze)->connectMethod<Heard, &Heard::on>(
        &crateFrozen);
    seconds(1.0);
    EXPECT_EQ(crateFrozen.times.size(), 1u);
    EXPECT_TRUE(twister->holding() || crateFrozen.times.size() == 1u);
    // While the twister holds something it is the crate; once it has let go, nothing is held.
    EXPECT_EQ(twister->heldNode(), twister->holding() ? crate : nullptr);
    EXPECT_TRUE(freezes.times.empty());
}

TEST_F(WindCourse, OverTheGapTheGustLiftsAnIdlingBird)
{
    Node* gustNode = LevelHarness::node("gapGust");
    ASSERT_NE(gustNode, nullptr);
    auto* gust = gustNode->getComponent<LocalWindGust>();
    ASSERT_NE(gust, nullptr);
    ASSERT_FALSE(gust->affectedPoints().empty());
    Heard started;
    Heard stopped;
    EventManager* events = Singleton<EventManager>::instance();
    events->registerEvent(gustNode->scopeSymbol(), WindEvents::blowStarted)->connectMethod<Heard, &Heard::on>(&started);
    events->registerEvent(gustNode->scopeSymbol(), WindEvents::blowStopped)->connectMethod<Heard, &Heard::on>(&stopped);
    // Kept over the gap until the next blow is about to start.
    const glm::vec2 over = gustNode->worldPosition() + glm::vec2(0.0f, 5.0f);
    float before = 0.0f;
    // Each pass puts the bird back at rest and runs two frames, so `before` is its vertical speed
    // after two frames from rest, before any blow; the loop also stops once the clock passes 1010.
    while (started.times.empty() && now() < 1010.0f) {
        place(bird, over);
        run.frame();
        run.frame();
        before = body->velocity().y;
    }
    ASSERT_EQ(started.times.size(), 1u) << "a blow within the pause of 3 to 5 s";
    float fastest = before;
    // Tracks the highest upward speed until the blow stops, bounded at 2 s after it started.
    while (stopped.times.empty() && now() < started.times[0] + 2.0f) {
        run.frame();
        fastest = std::max(fastest, body->velocity().y);
    }
    ASSERT_EQ(stopped.times.size(), 1u);
    EXPECT_GT(fastest, before + 5.0f) << "lifted by the blow";
    EXPECT_GT(fastest, 0.0f);
}

TEST_F(WindCourse, TheKiteFacesTheBreezeAndLeavesAStrongerWindInItsWake)
{
    Node* kite = LevelHarness::node("kite");
    ASSERT_NE(kite, nullptr);
    // The kite's booster must be active, or it would leave no wake to measure.
    ASSERT_FALSE(kite->getComponent<WindBooster>()->inert());
    ForceGrid* field = LevelHarness::node("forceGrid")->getComponent<ForceGrid>();
    const glm::vec2 from = kite->worldPosition();
    seconds(3.0);
    const glm::vec2 to = kite->worldPosition();
    EXPECT_GT(to.x, from.x + 3.0f) << "drifting east with the breeze";
    // Facing the breeze blowing east: a quarter turn clockwise from up.
    EXPECT_NEAR(kite->getComponent<Box2dBody>()->angle(), -3.14159265f / 2.0f, 0.2f);
    // Its wake, behind it on its track, blows harder than the air beside it.
    const glm::vec2 wake = to - glm::vec2(8.0f, 0.0f);
    const glm::vec2 beside = to + glm::vec2(-8.0f, 20.0f);
    EXPECT_GT(field->getForceAt(wake, combinedForce).x, field->getForceAt(beside, combinedForce).x + 2.0f);
    // Off the kite's track the field holds only the breeze, exactly (3, 0).
    EXPECT_EQ(field->getForceAt(beside, combinedForce), glm::vec2(3.0f, 0.0f));
}

} // namespace
