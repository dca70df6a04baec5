// The trigger notifier over a real sensor in a world without gravity: a
// static zone (4 x 4 about the origin) with a trigger named "area" and a
// notifier beside it; circle bodies are moved in and out between ticks and
// the events their own nodes receive are written to a journal.
#include "components/box2d/PhysicsFixture.h"

#include "components/logic/Trigger.h"
#include "components/logic/TriggerNotifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

EventManager* notifierEvents() { return Singleton<EventManager>::instance(); }

class TriggerNotifierTest : public PhysicsFixture {
protected:
    // An Ear writes its label and the payload it heard into the test's two parallel records.
    struct Ear {
        TriggerNotifierTest* test;
        std::string label;
        void hear(void* data)
        {
            test->lines.push_back(label);
            test->payloads.push_back(data);
        }
    };

    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // Without gravity, bodies stay where place() put them between ticks.
        physics()->setGravity(glm::vec2(0.0f));
    }
    void TearDown() override
    {
        ears.clear();
        PhysicsFixture::TearDown();
    }

    TriggerNotifier* makeZone(const char* triggerXml, const char* notifierXml)
    {
        // The static zone carries its box, the trigger and the notifier on the same node. The node
        // is built only after all of them are added.
        zone = make("zone");
        addBody(zone, b2_staticBody);
        addBox(zone, glm::vec2(2.0f, 2.0f));
        addXml<Trigger>(zone, triggerXml);
        auto* notifier = addXml<TriggerNotifier>(zone, notifierXml);
        build(zone);
        return notifier;
    }

    Node* makeBird(const char* name, glm::vec2 position)
    {
        // Each bird is a body with a circle of radius 0.5 on its own node, so the events scoped by
        // its name reach only that bird.
        Node* node = make(name);
        node->setPosition(position);
        addBody(node);
        addCircle(node, 0.5f);
        build(node);
        return node;
    }

    static void place(Node* node, glm::vec2 position)
    {
        // Both the physics body and the node are moved, so the next tick's contacts follow the new
        // place.
        node->getComponent<Box2dBody>()->setPosition(position);
        node->setPosition(position);
    }

    void listen(const std::string& scope, const char* name)
    {
        // The event is looked up by node name and event name, and the label joins the two as
        // "scope.name". The unique_ptr keeps each Ear's address fixed as the vector grows.
        ears.push_back(std::make_unique<Ear>(Ear{this, scope + "." + name}));
        notifierEvents()->getEvent(scope.c_str(), name)->connectMethod<Ear, &Ear::hear>(ears.back().get());
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // The lines are swapped out and the payloads dropped, so each check sees only what came
        // since the last take.
        out.swap(lines);
        payloads.clear();
        return out;
    }

    Node* zone = nullptr;
    std::vector<std::string> lines;
    std::vector<void*> payloads;
    std::vector<std::unique_ptr<Ear>> ears;
};

using Lines = std::vector<std::string>;

TEST_F(TriggerNotifierTest, TheVisitorIsNotifiedOfEnterAndLeaveAndTheZoneIsNot)
{
    TriggerNotifier* notifier = makeZone(R"(<Trigger name="area"/>)",
                                         R"(<TriggerNotifier triggerName="area" notifyEnter="inZone" notifyLeave="outOfZone"/>)");
    Node* bird = makeBird("bird", glm::vec2(10.0f, 0.0f));
    for (const char* scope : {"bird", "zone"})
        for (const char* name : {"inZone", "outOfZone"})
            listen(scope, name);

    // The bird starts 10 units away, outside the zone, so the first tick reports nothing.
    tick();
    EXPECT_EQ(take(), Lines{});
    place(bird, glm::vec2(0.0f));
    tick();
    // Only the bird's own enter event is heard, with the notifier as payload. The zone's listeners
    // hear nothing.
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads.front(), notifier) << "the notifier is the payload";
    EXPECT_EQ(take(), (Lines{"bird.inZone"}));
    tick();
    EXPECT_EQ(take(), Lines{}) << "no stay notices without notifyStay";
    place(bird, glm::vec2(10.0f, 0.0f));
    tick();
    EXPECT_EQ(take(), (Lines{"bird.outOfZone"}));
}

// Stay notices need both the trigger's "sendStayEvent" and "notifyStay".
TEST_F(TriggerNotifierTest, StayNoticesComeEveryTickToEachVisitorUntilItLeaves)
{
    struct Case {
        const char* trigger;
        const char* notifier;
        bool stays;
        // The notifier keeps both visitors whenever it has notifyStay, even if the trigger sends
        // no stay events.
        std::size_t table; // visitors kept for stay notices
    };
    const Case cases[] = {
        {R"(<Trigger name="area" sendStayEvent="true"/>)",
         R"(<TriggerNotifier triggerName="area" notifyEnter="in" notifyStay="still"/>)", true, 2},
        {R"(<Trigger name="area"/>)", R"(<TriggerNotifier triggerName="area" notifyEnter="in" notifyStay="still"/>)",
         false, 2},
        {R"(<Trigger name="area" sendStayEvent="true"/>)", R"(<TriggerNotifier triggerName="area" notifyEnter="in"/>)",
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + c.notifier);
        TriggerNotifier* notifier = makeZone(c.trigger, c.notifier);
        Node* robin = makeBird("robin", glm::vec2(0.0f, 1.0f));
        Node* wren = makeBird("wren", glm::vec2(0.0f, -1.0f));
        for (const char* scope : {"robin", "wren"}) {
            listen(scope, "in");
            listen(scope, "still");
        }
        tick();
        Lines enters = take();
        // The lines are sorted because the test does not fix the order in which the two birds
        // enter.
        std::sort(enters.begin(), enters.end());
        EXPECT_EQ(enters, (Lines{"robin.in", "wren.in"}));
        EXPECT_EQ(notifier->stayCount(), c.table);
        tick();
        tick();
        Lines stays = take();
        std::sort(stays.begin(), stays.end());
        // Two ticks give two stay notices to each bird, but only when both the trigger's and the
        // notifier's flags are set.
        EXPECT_EQ(stays, c.stays ? (Lines{"robin.still", "robin.still", "wren.still", "wren.still"}) : Lines{});
        place(robin, glm::vec2(10.0f, 0.0f));
        tick();
        tick();
        EXPECT_EQ(take(), c.stays ? (Lines{"wren.still", "wren.still"}) : Lines{}) << "robin left";
        // The ears are dropped before the nodes are destroyed and the events cleared, so that the
        // next case starts with no connection.
        ears.clear();
        for (Node* node : {zone, robin, wren})
            Singleton<NodeManager>::instance()->destroy(node, true);
        notifierEvents()->clear();
    }
}

// The visitor's events are found when sent: one that nobody listened to when
// the visitor came in reaches a listener that arrives while it stays.
TEST_F(TriggerNotifierTest, AListenerArrivingWhileTheVisitorStaysHearsTheRest)
{
    makeZone(R"(<Trigger name="area" sendStayEvent="true"/>)",
             R"(<TriggerNotifier triggerName="area" notifyEnter="in" notifyStay="still" notifyLeave="out"/>)");
    Node* bird = makeBird("bird", glm::vec2(10.0f, 0.0f));
    tick();
    place(bird, glm::vec2(0.0f));
    tick();
    tick();
    // Nobody listened when the bird came in or stayed, so nothing was heard.
    EXPECT_EQ(take(), Lines{});
    listen("bird", "still");
    listen("bird", "out");
    tick();
    // Listeners added later hear the next stay and the leave.
    EXPECT_EQ(take(), (Lines{"bird.still"}));
    place(bird, glm::vec2(10.0f, 0.0f));
    tick();
    EXPECT_EQ(take(), (Lines{"bird.out"}));
}

// A visitor destroyed inside is dropped from the stay table; a notifier gone
// hears nothing more.
TEST_F(TriggerNotifierTest, DestroyedVisitorsAndNotifiersAreForgotten)
{
    TriggerNotifier* notifier = makeZone(R"(<Trigger name="area" sendStayEvent="true"/>)",
                                         R"(<TriggerNotifier triggerName="area" notifyStay="still" notifyLeave="out"/>)");
    Node* bird = makeBird("bird", glm::vec2(0.0f));
    tick();
    // One bird inside gives one entry in the stay table.
    EXPECT_EQ(notifier->stayCount(), 1u);
    Singleton<NodeManager>::instance()->destroy(bird, true);
    tick();
    tick();

    Node* other = makeBird("other", glm::vec2(0.0f));
    listen("other", "out");
    listen("other", "still");
    tick();
    // After the destroyed bird and the new one, the table holds one entry, not two.
    EXPECT_EQ(notifier->stayCount(), 1u) << "the destroyed bird is forgotten";
    tick();
    EXPECT_EQ(take(), (Lines{"other.still"}));
    // Once the notifier is removed, the bird's leave reaches nobody.
    zone->removeComponent(notifier, true);
    place(other, glm::vec2(10.0f, 0.0f));
    tick();
    EXPECT_EQ(take(), Lines{}) << "the trigger still reports; nobody notifies";
}

} // namespace
