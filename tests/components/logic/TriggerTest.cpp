// The area trigger driven by real contacts in a world without gravity: a
// static sensor box "zone" (4 x 4 about the origin) and circle bodies moved in
// and out of it between ticks. Events are written to a journal in the order
// they arrive.
#include "components/box2d/PhysicsFixture.h"

#include "components/logic/Trigger.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

#include <box2d/b2_fixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

EventManager* events() { return Singleton<EventManager>::instance(); }
NodeManager* nodes() { return Singleton<NodeManager>::instance(); }

// "<event>:<node>" for every event heard; enter and leave carry the other
// node's first fixture component, stay carries the node.
struct Journal {
    struct Ear {
        Journal* journal;
        std::string event;
        bool nodePayload;
        void hear(void* data)
        {
            const Node* node = nodePayload ? static_cast<Node*>(data) : static_cast<Box2dFixture*>(data)->owner;
            journal->lines.push_back(event + ":" + (node->givenName() ? node->givenName() : "?"));
        }
    };
    std::vector<std::string> lines;
    std::vector<std::unique_ptr<Ear>> ears;

    void listen(const char* name, const char* label, bool nodePayload = false)
    {
        ears.push_back(std::make_unique<Ear>(Ear{this, label, nodePayload}));
        events()->getEvent(name)->connectMethod<Ear, &Ear::hear>(ears.back().get());
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

using Lines = std::vector<std::string>;

class TriggerTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        physics()->setGravity(glm::vec2(0.0f));
    }

    void TearDown() override
    {
        journal.ears.clear();
        PhysicsFixture::TearDown();
    }

    // The zone: a static body with a 4 x 4 box and a trigger configured by
    // the given element.
    Trigger* makeZone(const char* triggerXml = "<Trigger/>", const char* name = "zone",
                      glm::vec2 position = glm::vec2(0.0f))
    {
        zone = make(name);
        zone->setPosition(position);
        addBody(zone, b2_staticBody);
        zoneFixture = addBox(zone, glm::vec2(2.0f, 2.0f));
        auto* trigger = addXml<Trigger>(zone, triggerXml);
        build(zone);
        return trigger;
    }

    // A dynamic circle of radius 0.5 at the position.
    Node* makeBall(const char* name, glm::vec2 position, float radius = 0.5f)
    {
        Node* node = make(name);
        node->setPosition(position);
        addBody(node);
        addCircle(node, radius);
        return node;
    }

    static void place(Node* node, glm::vec2 position)
    {
        node->getComponent<Box2dBody>()->setPosition(position);
        node->setPosition(position);
    }

    void listenAll(const char* prefix = "zone")
    {
        const std::string p(prefix);
        journal.listen((p + ".onEnter").c_str(), "enter");
        journal.listen((p + ".onLeave").c_str(), "leave");
        journal.listen((p + ".onStay").c_str(), "stay", true);
    }

    Node* zone = nullptr;
    Box2dFixture* zoneFixture = nullptr;
    Journal journal;
};

TEST_F(TriggerTest, ItsFixturesBecomeSensorsThatReportTheirContacts)
{
    Trigger* trigger = makeZone();
    ASSERT_EQ(trigger->fixtures().size(), 1u);
    EXPECT_TRUE(zoneFixture->fixture()->IsSensor());
    EXPECT_TRUE(zoneFixture->useBeginContactEvent());
    EXPECT_TRUE(zoneFixture->useEndContactEvent());
    std::vector<Node*> inside{zone};
    EXPECT_EQ(trigger->nodesInside(inside), 0u);
    EXPECT_TRUE(inside.empty()) << "the list is emptied first";
}

// Within one tick every leave comes before every enter, and those before the
// stays; a node entering gets no stay in that tick, its first in the next.
TEST_F(TriggerTest, LeaveThenEnterThenStayWithinOneTick)
{
    makeZone(R"(<Trigger sendStayEvent="true"/>)");
    listenAll();
    Node* a = makeBall("a", glm::vec2(0.0f, 1.0f));
    makeBall("c", glm::vec2(0.0f, -1.0f));
    Node* b = makeBall("b", glm::vec2(10.0f, 0.0f));
    tick();
    Lines first = journal.take();
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (Lines{"enter:a", "enter:c"})) << "no stay in the tick of the enter";
    tick();
    EXPECT_EQ(journal.take().size(), 2u) << "both stay one tick later";

    place(a, glm::vec2(-10.0f, 0.0f));
    place(b, glm::vec2(1.0f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"leave:a", "enter:b", "stay:c"}));
    tick();
    Lines stays = journal.take();
    std::sort(stays.begin(), stays.end());
    EXPECT_EQ(stays, (Lines{"stay:b", "stay:c"}));
}

TEST_F(TriggerTest, ANodeTouchingWithTwoFixturesEntersAndLeavesOnce)
{
    Trigger* trigger = makeZone();
    listenAll();
    Node* pair = makeBall("pair", glm::vec2(0.0f, 0.0f));
    addBox(pair, glm::vec2(0.3f, 0.3f));
    tick();
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:pair"}));
    std::vector<Node*> inside;
    ASSERT_EQ(trigger->nodesInside(inside), 1u);
    EXPECT_EQ(inside.front(), pair);

    place(pair, glm::vec2(10.0f, 0.0f));
    tick();
    tick();
    EXPECT_EQ(journal.take(), (Lines{"leave:pair"}));
    EXPECT_EQ(trigger->nodesInside(inside), 0u);
}

// The other node's fixture is rebuilt between ticks: its contact ends at once
// and a new one begins in the next step. Neither event; it stayed inside.
TEST_F(TriggerTest, AnEndAndABeginWithinOneTickGiveNeitherEventButAStay)
{
    makeZone(R"(<Trigger sendStayEvent="true"/>)");
    listenAll();
    Node* ball = makeBall("ball", glm::vec2(0.0f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));

    ball->getComponent<Box2dFixture>()->resetFixtures();
    tick();
    EXPECT_EQ(journal.take(), (Lines{"stay:ball"}));
}

TEST_F(TriggerTest, OnlyReactOnCenterIgnoresAGrazeAndCountsTheCentre)
{
    Trigger* trigger = makeZone(R"(<Trigger onlyReactOnCenter="true" sendStayEvent="true"/>)");
    listenAll();
    // Overlapping the edge at x = 2 with its centre outside.
    Node* ball = makeBall("ball", glm::vec2(2.3f, 0.0f));
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_TRUE(journal.take().empty()) << "a graze gives nothing";
    std::vector<Node*> inside;
    EXPECT_EQ(trigger->nodesInside(inside), 0u);
    EXPECT_EQ(trigger->contactEntries(), 1u) << "it touches all the same";

    place(ball, glm::vec2(1.5f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));
    EXPECT_EQ(trigger->nodesInside(inside), 1u);
    place(ball, glm::vec2(2.3f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"leave:ball"})) << "the centre left while it still touches";
    place(ball, glm::vec2(0.0f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));

    // The last contact ends with the centre inside (the trigger filtered
    // out): the leave comes with the next update.
    trigger->setActive(false);
    tick();
    EXPECT_EQ(journal.take(), (Lines{"leave:ball"}));
    EXPECT_EQ(trigger->contactEntries(), 0u);
}

TEST_F(TriggerTest, EventNamesAreScopedByNodeAndComponentOrGlobal)
{
    struct Case {
        const char* node;
        const char* xml;
        const char* enter;
        const char* leave;
        const char* stay;
    };
    const Case cases[] = {
        {"plain", "<Trigger/>", "plain.onEnter", "plain.onLeave", "plain.onStay"},
        {"camp", R"(<Trigger name="fireTrigger"/>)", "camp.fireTrigger.onEnter", "camp.fireTrigger.onLeave",
         "camp.fireTrigger.onStay"},
        {"gate", R"(<Trigger enterEventName="gateOpen" leaveEventName="gateShut" sendStayEvent="true"/>)",
         "gateOpen", "gateShut", "gate.onStay"},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        x += 100.0f;
        Trigger* trigger = makeZone(c.xml, c.node, glm::vec2(x, 0.0f));
        EXPECT_STREQ(trigger->enterEventName(), c.enter);
        EXPECT_STREQ(trigger->leaveEventName(), c.leave);
        // Read back through the property, as data-driven logic does.
        std::string text;
        trigger->getProperty("enterEventName")->getString(trigger, text);
        EXPECT_EQ(text, c.enter);

        Journal heard;
        heard.listen(c.enter, "enter");
        heard.listen(c.leave, "leave");
        heard.listen(c.stay, "stay", true);
        const std::string visitor = std::string(c.node) + "Visitor";
        Node* ball = makeBall(visitor.c_str(), glm::vec2(x, 0.0f));
        tick();
        tick();
        place(ball, glm::vec2(x + 10.0f, 0.0f));
        tick();
        const bool stays = std::string(c.xml).find("sendStayEvent") != std::string::npos;
        EXPECT_EQ(heard.lines, stays ? (Lines{"enter:" + visitor, "stay:" + visitor, "leave:" + visitor})
                                     : (Lines{"enter:" + visitor, "leave:" + visitor}));
    }
}

// Another component may unregister the trigger's events while the level
// runs (a renamed node event): the trigger then sends to the events of the
// same names registered afresh, never to the destroyed ones.
TEST_F(TriggerTest, EventsUnregisteredWhileRunningAreSentUnderTheirNamesAgain)
{
    makeZone(R"(<Trigger enterEventName="gateOpen" sendStayEvent="true"/>)");
    Node* ball = makeBall("ball", glm::vec2(10.0f, 0.0f));
    tick();
    for (const char* name : {"gateOpen", "zone.onLeave", "zone.onStay"})
        events()->unregisterEvent(name);
    Journal heard;
    heard.listen("gateOpen", "enter");
    heard.listen("zone.onLeave", "leave");
    heard.listen("zone.onStay", "stay", true);
    place(ball, glm::vec2(0.0f, 0.0f));
    tick();
    tick();
    place(ball, glm::vec2(10.0f, 0.0f));
    tick();
    EXPECT_EQ(heard.lines, (Lines{"enter:ball", "stay:ball", "leave:ball"}));
}

TEST_F(TriggerTest, DeactivatingFiltersItsFixturesOutAndReactivatingRestoresThem)
{
    // The mask is named as levels name it: one left unnamed is overridden
    // to 0 along with the category.
    configure(R"(<config><collisionCategories><thing value="1"/><zone value="3"/></collisionCategories>
        <collisionGroups><sensors value="-2"/></collisionGroups></config>)");
    physics()->loadConfiguration();
    zone = make("zone");
    addBody(zone, b2_staticBody);
    zoneFixture = addBox(zone, glm::vec2(2.0f, 2.0f),
                         R"(collisionCategory="zone" collisionMask="thing" collisionGroup="sensors")");
    auto* trigger = addXml<Trigger>(zone, "<Trigger/>");
    build(zone);
    listenAll();
    makeBall("ball", glm::vec2(0.0f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));

    trigger->setActive(false);
    EXPECT_FALSE(trigger->active());
    EXPECT_EQ(zoneFixture->fixture()->GetFilterData().categoryBits, 0);
    EXPECT_EQ(zoneFixture->fixture()->GetFilterData().groupIndex, 0);
    EXPECT_TRUE(trigger->Component::active()) << "the trigger keeps its update";
    tick();
    EXPECT_EQ(journal.take(), (Lines{"leave:ball"})) << "the open contact ends through the world";

    trigger->setActive(false);
    EXPECT_EQ(zoneFixture->collisionCategoryBits(), 0) << "the same value changes nothing";
    trigger->setActive(true);
    EXPECT_EQ(zoneFixture->fixture()->GetFilterData().categoryBits, 0x0004);
    EXPECT_EQ(zoneFixture->fixture()->GetFilterData().groupIndex, -2);
    // Box2D pairs the refiltered fixture at the end of one step and begins
    // the contact in the next.
    tick();
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));
}

// A zone whose data names no filter (as a grabber's reach): switched off and
// on again, its fixture takes Box2D's default mask back and meets the ball.
TEST_F(TriggerTest, AZoneWithoutANamedFilterCollidesAgainOnceSwitchedBackOn)
{
    zone = make("zone");
    addBody(zone, b2_staticBody);
    zoneFixture = addBox(zone, glm::vec2(2.0f, 2.0f));
    auto* trigger = addXml<Trigger>(zone, "<Trigger/>");
    build(zone);
    listenAll();
    trigger->setActive(false);
    makeBall("ball", glm::vec2(0.0f, 0.0f));
    tick();
    tick();
    EXPECT_TRUE(journal.take().empty());
    trigger->setActive(true);
    EXPECT_EQ(zoneFixture->fixture()->GetFilterData().maskBits, 0xFFFF);
    tick();
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));
}

// ---- Nodes destroyed while inside ------------------------------------------------------

// Destroys the node the enter event names, as a pickup that is collected does.
struct Collector {
    int heard = 0;
    void collect(void* data)
    {
        ++heard;
        nodes()->destroy(static_cast<Box2dFixture*>(data)->owner, true);
    }
};

TEST_F(TriggerTest, AnEnterListenerMayDestroyTheEnteringNode)
{
    Trigger* trigger = makeZone(R"(<Trigger sendStayEvent="true"/>)");
    Collector collector;
    events()->getEvent("zone.onEnter")->connectMethod<Collector, &Collector::collect>(&collector);
    journal.listen("zone.onLeave", "leave");
    journal.listen("zone.onStay", "stay", true);
    makeBall("coin", glm::vec2(0.5f, 0.0f));
    makeBall("gem", glm::vec2(-0.5f, 0.0f));
    tick();
    EXPECT_EQ(collector.heard, 2);
    EXPECT_EQ(world()->GetBodyCount(), 1);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(journal.take().empty()) << "the trigger never touches those nodes again";
    EXPECT_EQ(trigger->contactEntries(), 0u);

    // A new node in a reused slot is a stranger to the trigger.
    makeBall("later", glm::vec2(10.0f, 0.0f));
    tick();
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(TriggerTest, ANodeDestroyedInsideIsForgottenWithoutEvents)
{
    Trigger* trigger = makeZone(R"(<Trigger sendStayEvent="true"/>)");
    listenAll();
    Node* ball = makeBall("ball", glm::vec2(0.0f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));
    nodes()->destroy(ball, true);
    tick();
    tick();
    // The body's end of contact put it among the leavers, but it is gone.
    EXPECT_TRUE(journal.take().empty());
    EXPECT_EQ(trigger->contactEntries(), 0u);
}

// A trigger freed before the bodies that touch it hears nothing more (the
// ends of contact still come while a level's bodies are destroyed).
TEST_F(TriggerTest, AFreedTriggerLeavesTheContactEvents)
{
    Trigger* trigger = makeZone();
    makeBall("ball", glm::vec2(0.0f, 0.0f));
    tick();
    ASSERT_EQ(trigger->contactEntries(), 1u);
    EXPECT_EQ(events()->getEvent("zone", "onEndContact")->connectionCount(), 1u);
    zone->removeComponent(trigger, true);
    EXPECT_EQ(events()->getEvent("zone", "onEndContact")->connectionCount(), 0u);
    EXPECT_EQ(events()->getEvent("zone", "onBeginContact")->connectionCount(), 0u);
    nodes()->destroy(zone, true);
    tick();
}

// The open contacts of one node are counted without wrapping at 256.
TEST_F(TriggerTest, ManyContactsWithOneNodeAreCountedInFull)
{
    Trigger* trigger = makeZone();
    listenAll();
    Node* swarm = makeBall("swarm", glm::vec2(10.0f, 0.0f));
    ContactInfo info;
    info.otherFixture = swarm->getComponent<Box2dFixture>();
    for (int i = 0; i < 300; ++i)
        trigger->onBeginContact(&info);
    for (int i = 0; i < 299; ++i)
        trigger->onEndContact(&info);
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:swarm"}));
    trigger->onEndContact(&info);
    tick();
    EXPECT_EQ(journal.take(), (Lines{"leave:swarm"}));
    trigger->onEndContact(&info);
    EXPECT_EQ(trigger->contactEntries(), 0u) << "an end without an entry is ignored";
}

TEST_F(TriggerTest, ASpecificFixtureIsTheOnlyOneUsedAndAMissingOneLeavesItInert)
{
    zone = make("zone");
    addBody(zone, b2_staticBody);
    Box2dFixture* solid = addBox(zone, glm::vec2(0.5f, 0.5f));
    Box2dFixture* area = addBox(zone, glm::vec2(2.0f, 2.0f), R"(name="area")");
    auto* trigger = addXml<Trigger>(zone, R"(<Trigger useSpecificFixture="area"/>)");
    build(zone);
    ASSERT_EQ(trigger->fixtures().size(), 1u);
    EXPECT_EQ(trigger->fixtures().front(), area);
    EXPECT_TRUE(area->fixture()->IsSensor());
    EXPECT_FALSE(solid->fixture()->IsSensor());
    journal.listen("zone.onEnter", "enter");
    makeBall("ball", glm::vec2(1.5f, 0.0f));
    tick();
    EXPECT_EQ(journal.take(), (Lines{"enter:ball"}));

    LogCapture log;
    Node* other = make("other");
    addBody(other, b2_staticBody);
    Box2dFixture* plain = addBox(other, glm::vec2(2.0f, 2.0f));
    auto* lost = addXml<Trigger>(other, R"(<Trigger useSpecificFixture="nothing"/>)");
    build(other);
    EXPECT_TRUE(lost->fixtures().empty());
    EXPECT_FALSE(plain->fixture()->IsSensor());
    EXPECT_TRUE(log.contains("Trigger on node other: the node has no fixture named \"nothing\"")) << log.text();
    EXPECT_EQ(events()->getEvent("other", "onBeginContact")->connectionCount(), 0u);
}

} // namespace
