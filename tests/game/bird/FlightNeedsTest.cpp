// What flight needs of wind, water, fire and creatures, in their first
// forms: the wind at a node, a body in and out of water, ignition.
#include "game/bird/FlightFixture.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "environment/Buoyancy.h"
#include "environment/Daytime.h"
#include "environment/EnvironmentEvents.h"
#include "environment/Water.h"
#include "components/logic/Trigger.h"
#include "session/SessionManager.h"
#include "fire/Burnable.h"
#include "fire/Candle.h"
#include "components/particlesystems/ParticleSystem.h"
#include "wind/CarriedByWind.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>

using namespace VRN;
using namespace VarnelGames;

namespace {

using FlightNeedsTest = FlightFixture;

// The cases pin the force read at four points of a 12 by 12 frame over a grid built from the
// four-value "wind" resource: (0,0) reads the first value, (6,0) the second, (6,6) the fourth, and
// (100,100), far outside the frame, reads zero.
TEST_F(FlightNeedsTest, TheWindIsMeasuredAtTheNodeAndIsCalmOutsideTheGrid)
{
    camera->setWorldFrame(glm::vec4(0.0f, 0.0f, 12.0f, 12.0f));
    addResource("wind", {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    addForceGrid("resourceName=\"wind\"");
    Node* kite = make("kite");
    // Measured only for a node with a body; a static one stays where it is put.
    addBody(kite, b2_staticBody);
    auto* wind = add<CarriedByWind>(kite, "<CarriedByWind/>");
    // The two init stages run in this order, tree built then level loaded, before the first update
    // reads the grid.
    kite->callInit(nullptr, INIT_TREE_BUILT);
    kite->callInit(nullptr, INIT_LEVEL_LOADED);
    const struct {
        glm::vec2 at;
        glm::vec2 force;
    } cases[] = {{{0, 0}, {1, 0}}, {{6, 0}, {2, 0}}, {{6, 6}, {4, 0}}, {{100, 100}, {0, 0}}};
    for (const auto& c : cases) {
        // The loop shares one test body, so each failure message carries the position of its case.
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        kite->setPosition(c.at);
        // The wind carrier's stage alone, on purpose: the force it reads.
        wind->update(UPDATE_2);
        // The accessor and the property read below must agree, so a force that reaches one path
        // but not the other fails here.
        EXPECT_EQ(wind->appliedForce(), c.force);
        // Seeded with (-1,-1) so that a read which writes nothing cannot look like the calm (0,0)
        // case.
        glm::vec2 read{-1.0f, -1.0f};
        // ASSERT rather than EXPECT, so a missing property ends the test instead of comparing the
        // seed.
        ASSERT_TRUE(kite->getPropertyValue("CarriedByWind", "appliedForce", &read));
        EXPECT_EQ(read, c.force);
    }
}

// No resource or force grid is added here. The carrier still inits through both stages, and its
// stage-2 update reads a zero force rather than failing.
TEST_F(FlightNeedsTest, WithoutAGridTheWindIsCalm)
{
    Node* kite = make("kite");
    auto* wind = add<CarriedByWind>(kite, "<CarriedByWind/>");
    kite->callInit(nullptr, INIT_TREE_BUILT);
    kite->callInit(nullptr, INIT_LEVEL_LOADED);
    wind->update(UPDATE_2);
    EXPECT_EQ(wind->appliedForce(), glm::vec2(0.0f, 0.0f));
}

// Both blocks are built from the same arguments apart from name and position, so the Water
// component on the pond is the one difference between them. The bird is placed in and out of each,
// and its Buoyancy state is read after every move.
TEST_F(FlightNeedsTest, ABodyIsInWaterBetweenTheReportsOfAWaterVolume)
{
    Node* pond = addBlock("pond", {0.0f, 0.0f}, {5.0f, 2.0f}, b2_staticBody, "water", 0.0f, true);
    add<Trigger>(pond, "<Trigger/>");
    add<Water>(pond, "<Water/>");
    Node* rock = addBlock("rock", {20.0f, 0.0f}, {5.0f, 2.0f}, b2_staticBody, "water", 0.0f, true);
    add<Trigger>(rock, "<Trigger/>");
    // Both volumes are built and loaded before the bird exists, so their sensors are in the world
    // when it arrives.
    for (Node* node : {pond, rock}) {
        build(node);
        loaded(node);
    }
    buildBird("<BirdFlyingMovement/>", "<BirdFoldMovement/>", "");
    auto* buoyancy = add<Buoyancy>(bird, "<Buoyancy/>");
    // Buoyancy is added after buildBird, so its init stages are run here by hand, in tree-built
    // then level-loaded order.
    buoyancy->init(nullptr, INIT_TREE_BUILT);
    buoyancy->init(nullptr, INIT_LEVEL_LOADED);
    // Zero gravity keeps the bird at each placed point through the tick that follows.
    body->body()->SetGravityScale(0.0f);
    // Teleports the body, clears its velocity, then runs one engine tick so the overlap reports
    // reach Buoyancy before the next check.
    auto place = [&](glm::vec2 at) {
        body->body()->SetTransform(b2Vec2(at.x, at.y), 0.0f);
        body->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        TestSupport::engineTick();
    };
    place({0.0f, 10.0f});
    EXPECT_FALSE(buoyancy->isInsideWater());
    place({20.0f, 0.0f});
    EXPECT_FALSE(buoyancy->isInsideWater()) << "a sensor without Water is no water";
    place({0.0f, 0.0f});
    EXPECT_TRUE(buoyancy->isInsideWater());
    EXPECT_TRUE(buoyancy->canFlap()) << "on entering";
    EXPECT_FALSE(buoyancy->isInWaterfall());
    // Sending enterWaterflap in the buildupWaterflap state spends the flap that entering gave.
    send(BirdEvents::enterWaterflap, stateNamed("buildupWaterflap"));
    EXPECT_FALSE(buoyancy->canFlap()) << "after the water flap";
    place({0.0f, 0.5f});
    EXPECT_FALSE(buoyancy->canFlap()) << "staying in does not give another";
    // Leaving the pond clears the inside state, which is what lets the next entry grant a flap
    // again.
    place({0.0f, 10.0f});
    EXPECT_FALSE(buoyancy->isInsideWater());
    place({0.0f, 0.0f});
    EXPECT_TRUE(buoyancy->canFlap()) << "entering again does";
}

// A property write drives the ignition and extinction events on the node "torch", and the listener
// records both the order of the events and their payloads.
TEST_F(FlightNeedsTest, WritingIsBurningIgnitesAndPutsOut)
{
    Node* torch = make("torch");
    auto* burnable = add<Burnable>(torch, "<Burnable/>");
    torch->callInit(nullptr, INIT_TREE_BUILT);
    std::vector<std::string> heard;
    // A local listener. connectMethod binds its two handlers by member pointer, and both append to
    // one shared list so the relative order of the two events is kept.
    struct Ear {
        std::vector<std::string>* heard;
        std::vector<void*> payloads;
        void ignition(void* p) { heard->push_back(BirdEvents::ignition); payloads.push_back(p); }
        void extinction(void* p) { heard->push_back(EnvironmentEvents::extinction); payloads.push_back(p); }
    } ear{&heard, {}};
    EventManager* events = Singleton<EventManager>::instance();
    events->getEvent("torch", BirdEvents::ignition)->connectMethod<Ear, &Ear::ignition>(&ear);
    events->getEvent("torch", EnvironmentEvents::extinction)->connectMethod<Ear, &Ear::extinction>(&ear);

    // setProperty reports success for this true write and for both false writes below.
    EXPECT_TRUE(torch->setProperty("Burnable", "isBurning", true));
    EXPECT_TRUE(burnable->isBurning());
    EXPECT_TRUE(torch->setProperty("Burnable", "isBurning", false));
    // The second false write still succeeds, yet heard ends with a single extinction, so writing
    // the value the property already holds raises no event.
    EXPECT_TRUE(torch->setProperty("Burnable", "isBurning", false));
    EXPECT_FALSE(burnable->isBurning());
    EXPECT_EQ(heard, (std::vector<std::string>{BirdEvents::ignition, EnvironmentEvents::extinction}));
    // payloads[0] belongs to the ignition, the first event heard.
    EXPECT_EQ(ear.payloads[0], burnable) << "lit by its property, it is its own igniter";
    // The Ear lives on this stack frame, so both connections are dropped before the test returns
    // and the singleton EventManager cannot call into it later.
    events->getEvent("torch", BirdEvents::ignition)->disconnect(&ear);
    events->getEvent("torch", EnvironmentEvents::extinction)->disconnect(&ear);
}

} // namespace

namespace {

// The hour of day of each area: recorded whenever it is set, and where a
// level of the area starts.
TEST_F(FlightNeedsTest, TheHourIsRecordedPerAreaAndRestored)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    // Each call resets the configuration and, if an area is given, names it as pedestalLevel. It
    // then builds a fresh Daytime node through the tree-built, level-loaded and level-started
    // stages and returns its component.
    auto level = [&](const char* area, const char* xml) {
        // Clearing and re-initialising the configuration keeps the area of the previous call from
        // carrying into this one.
        Singleton<ConfigurationManager>::instance()->clear(true);
        Singleton<ConfigurationManager>::instance()->init();
        // A null area writes no configuration, which gives a level that has no area.
        if (area)
            configure((std::string("<config><pedestalLevel value=\"") + area + "\"/></config>").c_str());
        Node* node = make("daytime");
        auto* daytime = add<Daytime>(node, xml);
        node->callInit(nullptr, INIT_TREE_BUILT);
        node->callInit(nullptr, INIT_LEVEL_LOADED);
        node->callInit(nullptr, INIT_LEVEL_STARTED);
        return daytime;
    };
    Daytime* daytime = level("meadow", R"(<Daytime daytime="17"/>)");
    EXPECT_EQ(daytime->daytime(), 17.0f);
    EXPECT_EQ(session->areaDaytime(Symbolize("meadow")), 17.0f) << "the start hour is recorded";
    // Writing through the property records 19.5 for meadow at once, with no restart needed.
    ASSERT_TRUE(daytime->owner->setProperty("Daytime", "daytime", 19.5f));
    EXPECT_EQ(session->areaDaytime(Symbolize("meadow")), 19.5f);
    restart();

    // The XML asks for 8, but meadow already has 19.5 stored, and the stored hour wins.
    daytime = level("meadow", R"(<Daytime daytime="8"/>)");
    EXPECT_EQ(daytime->daytime(), 19.5f) << "the area's next level starts from its stored hour";
    restart();

    // cliffs has no stored hour, so the XML's 8 stands, and meadow's 19.5 is left as it was.
    daytime = level("cliffs", R"(<Daytime daytime="8"/>)");
    EXPECT_EQ(daytime->daytime(), 8.0f) << "another area has its own";
    EXPECT_EQ(session->areaDaytime(Symbolize("meadow")), 19.5f);
    restart();

    daytime = level(nullptr, R"(<Daytime daytime="6"/>)");
    daytime->setDaytime(7.0f);
    EXPECT_EQ(daytime->daytime(), 7.0f) << "without an area nothing is recorded";
    // The session returns -1 for an area with nothing recorded.
    EXPECT_EQ(session->areaDaytime(nullptr), -1.0f);
    // SessionManager is a singleton, so the recorded hours are cleared to keep them from reaching
    // later tests.
    session->areaDaytimes.clear();
}

} // namespace

namespace {

// A candle lit for the bird holding the beacon: its owner, its colour, and
// its return to none when the burn time has run out.
TEST_F(FlightNeedsTest, ACandleBelongsToItsLighterUntilItsBurnTimeRunsOut)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    const float red[4] = {0.9f, 0.1f, 0.1f, 1.0f};
    // Index 3 matches the characterID 3 given to the robin below, so red is the colour expected on
    // the candle's particle systems.
    std::copy(red, red + 4, session->stats[3].colour);
    // A clock with a fixed 1/60 s frame that never pauses, so a count of frames converts exactly
    // into burn time: 30 frames make 0.5 s.
    struct FrameClock final : GameClock {
        float currentTime() const override { return 0.0f; }
        double frameTime() const override { return step; }
        bool isPaused() const override { return false; }
        void setPaused(bool) override {}
        double step = 1.0 / 60.0;
    } frameClock;
    // Installed for the candle's timing; the fixture's clock is put back at the end of the test.
    GameClock::install(&frameClock);

    Node* candle = make("candle");
    auto* component = add<Candle>(candle, "<Candle/>");
    // Two child particle systems whose colours are checked to follow the candle's owner.
    auto* pulse = add<ParticleSystem>(make("candlePulse", candle), "<ParticleSystem/>");
    auto* glow = add<ParticleSystem>(make("candleGlow", candle), "<ParticleSystem/>");
    candle->callInit(nullptr, INIT_TREE_BUILT);
    candle->callInit(nullptr, INIT_LEVEL_LOADED);
    EXPECT_EQ(component->ownerId(), Candle::kNoOwner);

    Node* bird = make("robin");
    add<VarnelGames::PlayableCharacter>(bird, R"(<PlayableCharacter characterID="3"/>)");
    Node* stranger = make("stranger");
    // No colour is set in the session stats for characterID 9.
    add<VarnelGames::PlayableCharacter>(stranger, R"(<PlayableCharacter characterID="9"/>)");

    // _burnDuration is static and shared, so it is saved here and restored at the end.
    const float saved = Candle::_burnDuration;
    Candle::_burnDuration = 0.0f;
    component->light(stranger);
    EXPECT_EQ(component->ownerId(), Candle::kNoOwner) << "no such bird lights nothing";
    component->light(bird);
    // 600 frames are 10 s on the fixed clock, far beyond any short burn time.
    for (int i = 0; i < 600; ++i)
        TestSupport::engineFrameStages();
    EXPECT_EQ(component->ownerId(), 3u) << "without a burn time it burns on";
    EXPECT_EQ(pulse->settings().color, glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(glow->settings().color, glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));

    Candle::_burnDuration = 0.5f;
    component->light(bird);
    // 29 frames, then two more below: 31/60 s is about 0.517 s, past 0.5 s, so the check falls
    // after the edge rather than exactly on frame 30.
    for (int i = 0; i < 29; ++i)
        TestSupport::engineFrameStages();
    EXPECT_EQ(component->ownerId(), 3u) << "29 frames of 1/60 s are less than 0.5 s";
    TestSupport::engineFrameStages();
    TestSupport::engineFrameStages();
    EXPECT_EQ(component->ownerId(), Candle::kNoOwner);
    // Losing its owner sends both particle systems back to white, glm::vec4(1).
    EXPECT_EQ(pulse->settings().color, glm::vec4(1.0f)) << "white again";
    EXPECT_EQ(glow->settings().color, glm::vec4(1.0f));
    Candle::_burnDuration = saved;
    GameClock::install(&clock);
}

} // namespace
