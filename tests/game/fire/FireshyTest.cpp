// Fire-shy creatures on real bodies: the beacon watch renewing short flees
// while it burns, the long flee from touching a burning torch (heard through
// the contact listener's node-wide event), what a destroyed creature leaves
// behind; and the ram's hit, which stuns what enters its hit area.
#include "creatures/bird/FlyToPosition.h"
#include "fire/Fireshy.h"
#include "fire/Torch.h"

#include "components/box2d/Box2dContactListener.h"
#include "game/environment/EnvironmentFixture.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <string>

using namespace VRN;
using namespace VarnelGames;

namespace {

class FireshyTest : public EnvironmentFixture {
protected:
    void tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            step();
    }
    static void started(Node* node) { node->callInit(nullptr, INIT_LEVEL_STARTED); }

    // The beacon: a static body far away with its torch.
    Node* beacon(bool burning)
    {
        Node* node = make("beacon");
        node->setPosition(glm::vec2(50.0f, 0.0f));
        addBody(node, b2_staticBody);
        addCircle(node, 0.5f);
        addXml<Torch>(node, burning ? R"(<Torch isBurning="true"/>)" : "<Torch/>");
        build(node);
        loaded(node);
        started(node);
        return node;
    }
    // A crow at the origin: body, contact listener, steering and its fear.
    Node* crow(const std::string& fireshy = "<Fireshy/>", const char* name = "crow")
    {
        Node* node = make(name);
        addBody(node);
        addCircle(node, 0.5f, false, "collisionCategory=\"player\"");
        addXml<Box2dContactListener>(node, "<Box2dContactListener/>");
        addXml<FlyToPosition>(node, "<FlyToPosition/>");
        addXml<Fireshy>(node, fireshy.c_str());
        build(node);
        loaded(node);
        started(node);
        return node;
    }
    // Something touching the crow, with a torch when asked.
    Node* toucher(const char* torch)
    {
        Node* node = make("toucher");
        node->setPosition(glm::vec2(0.9f, 0.0f));
        addBody(node, b2_staticBody);
        addCircle(node, 0.5f);
        if (torch)
            addXml<Torch>(node, torch);
        build(node);
        loaded(node);
        started(node);
        return node;
    }
    static float distanceOf(Node* node) { return node->getComponent<FlyToPosition>()->waitingDistance(); }
};

TEST_F(FireshyTest, ABeaconBurningFromTheStartKeepsItAwayFromTheFirstTickUntilShortlyAfterItGoesOut)
{
    Node* b = beacon(true);
    Node* c = crow();
    EXPECT_EQ(distanceOf(c), 0.0f);
    // Read inside each step, after the tick: the short flee may end in the
    // frame's tasks and is renewed by the next tick's first stage, before
    // the steering reads it.
    tickOnly();
    EXPECT_EQ(distanceOf(c), 30.0f) << "from the first tick";
    frameAfterTick();
    for (int i = 0; i < 300; ++i) {
        tickOnly();
        ASSERT_EQ(distanceOf(c), 30.0f) << "renewed while it burns, tick " << i;
        frameAfterTick();
    }
    b->getComponent<Torch>()->setIsBurning(false);
    tick(static_cast<int>(0.1f / Tick) + 2);
    EXPECT_EQ(distanceOf(c), 0.0f) << "back at most fearFleeTime after the fire";
}

TEST_F(FireshyTest, TouchingABurningTorchMakesItFleeThreeSecondsFromTheContact)
{
    // The beacon goes out at once, or burns on a second, a short flee wanted
    // every tick, which must not cut the contact's flee short.
    for (float beaconBurnsOn : {0.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "the beacon burns on " << beaconBurnsOn << " s");
        Node* b = beacon(true);
        Node* c = crow();
        tick(30);
        ASSERT_EQ(distanceOf(c), 30.0f);
        toucher(R"(<Torch isBurning="true"/>)");
        tick(3); // the listener reports the contact the step made
        // The toucher goes: the last contact was a tick ago.
        nodes()->destroy(nodes()->getNamedNode("toucher"), false);
        const float touched = clock.gameTime;
        while (clock.gameTime < touched + beaconBurnsOn)
            tick();
        b->getComponent<Torch>()->setIsBurning(false);
        while (clock.gameTime < touched + 2.9f)
            tick();
        EXPECT_EQ(distanceOf(c), 30.0f) << "the contact's three seconds run on";
        while (clock.gameTime < touched + 3.1f)
            tick();
        EXPECT_EQ(distanceOf(c), 0.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(FireshyTest, WhatStartsNoFlee)
{
    const struct {
        const char* what;
        const char* fireshy;
        bool beaconBurning;
        const char* torch; // on the toucher; null: none, "": no toucher
    } cases[] = {
        {"a torch that is out", "<Fireshy/>", false, "<Torch/>"},
        {"a body without a torch", "<Fireshy/>", false, nullptr},
        {"fearFleeTime 0 ignores the beacon", R"(<Fireshy fearFleeTime="0"/>)", true, ""},
        {"fireFleeTime 0 ignores contacts", R"(<Fireshy fireFleeTime="0"/>)", false, R"(<Torch isBurning="true"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        beacon(c.beaconBurning);
        Node* bird = crow(c.fireshy);
        if (!c.torch || *c.torch)
            toucher(c.torch);
        tick(20);
        EXPECT_EQ(distanceOf(bird), 0.0f);
        EXPECT_FALSE(bird->getComponent<Fireshy>()->isFleeing());
        TearDown();
        SetUp();
    }
}

TEST_F(FireshyTest, ACreatureDestroyedWhileFleeingLeavesNoTaskAndHearsNothing)
{
    Node* c = crow();
    Node* other = crow("<Fireshy/>", "other");
    other->setPosition(glm::vec2(-20.0f, 0.0f));
    other->getComponent<Box2dBody>()->body()->SetTransform(b2Vec2(-20.0f, 0.0f), 0.0f);
    toucher(R"(<Torch isBurning="true"/>)");
    tick(3);
    ASSERT_TRUE(c->getComponent<Fireshy>()->isFleeing());
    const uint32_t live = tasks()->liveCount();
    nodes()->destroy(c, false);
    EXPECT_LT(tasks()->liveCount(), live) << "its flee task goes with it";
    // A newcomer may take its pool slot; the old wiring must not reach it.
    events()->emitEvent("crow.onCollision", nullptr);
    tick(static_cast<int>(3.2f / Tick));
    EXPECT_EQ(distanceOf(other), 0.0f);
}

} // namespace
