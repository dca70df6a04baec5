// The activator as level data configures it: the scope of its event names,
// the components it switches and its automatic deactivation.
#include "components/logic/Activator.h"

#include "components/logic/Capacitor.h"
#include "components/logic/EventDemux.h"
#include "components/logic/EventLogicFixture.h"
#include "components/rendering/PrimitiveRenderer.h"
#include "core/properties/PropertyBase.h"

using namespace VRN;

namespace EventLogicTests {
namespace {

class ActivatorTest : public EventLogicFixture {
protected:
    // "level.lamp" with a rectangle, a capacitor, a demultiplexer, the
    // activator and a child "bulb"; stages up to the level start.
    Activator* make(const std::string& attributes)
    {
        // Clearing all nodes first keeps "level.lamp" unique when a test calls make more than
        // once.
        nodes()->deleteAll();
        Node* level = load("<node name='level'><node name='lamp'><RectRenderer size='2 2'/><Capacitor/><EventDemux/>"
                           "<Activator " + attributes + "/><node name='bulb'/></node></node>");
        // Running to the level start is when automatic deactivation switches the lamp off.
        start(level);
        return component<Activator>("level.lamp");
    }
    static Node* lamp() { return nodes()->getNode("level.lamp"); }
    static Node* bulb() { return nodes()->getNode("level.lamp.bulb"); }
    // A component's own active flag, apart from its node's.
    static bool on(Component* component) { return component->active(); }
};

TEST_F(ActivatorTest, EventNamesTakeTheirScopeFromTheFlags)
{
    // Cases: without flags the names are used as written; ownerEvents prefixes the owner's path
    // "level.lamp."; rootEvents prefixes the root's "level."; with both flags the owner's path is
    // used.
    const struct {
        const char* flags;
        const char* on;  // the event that activates
        const char* off; // and the one that deactivates
        const char* otherOn; // names it must not hear
    } cases[] = {
        {"", "on", "off", "level.lamp.on"},
        {"ownerEvents='true'", "level.lamp.on", "level.lamp.off", "on"},
        {"rootEvents='true'", "level.on", "level.off", "level.lamp.on"},
        {"ownerEvents='true' rootEvents='true'", "level.lamp.on", "level.lamp.off", "level.on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Activator* activator = make(std::string("activationEvent='on' deactivationEvent='off' ") + c.flags);
        ASSERT_NE(activator, nullptr);
        // The name the activator actually listens to, after scoping.
        EXPECT_STREQ(activator->connectedActivationEvent(), c.on);
        EXPECT_FALSE(lamp()->active()) << "dark from the level start";
        EXPECT_FALSE(bulb()->active());
        // With no types listed the whole node is switched off, the bulb child and the activator
        // itself included.
        EXPECT_FALSE(on(activator)) << "the whole node, the activator too";
        // A name from another scope must leave the lamp dark.
        send(c.otherOn);
        EXPECT_FALSE(lamp()->active());
        // An inactive activator still receives its event and switches the node back on.
        send(c.on);
        EXPECT_TRUE(lamp()->active()) << "an inactive activator still reacts";
        EXPECT_TRUE(bulb()->active());
        EXPECT_TRUE(on(activator));
        send(c.off);
        EXPECT_FALSE(lamp()->active());
    }
}

TEST_F(ActivatorTest, ListedTypesAndTheirDerivedTypesAreTheOnlyTargets)
{
    // PrimitiveRenderer matches RectRenderer as a derived type, Capacitor matches itself, and
    // "Nothing" matches nothing: two targets.
    Activator* activator =
        make("activationEvent='on' deactivationEvent='off' callOnComponentTypes='PrimitiveRenderer Capacitor Nothing'");
    ASSERT_NE(activator, nullptr);
    EXPECT_EQ(activator->targetCount(), 2u);
    auto* rect = lamp()->getComponent<RectRenderer>();
    auto* capacitor = lamp()->getComponent<Capacitor>();
    auto* demux = lamp()->getComponent<EventDemux>();
    // With types listed only the targets are switched off at the start; the node, the
    // demultiplexer and the activator stay active.
    EXPECT_FALSE(on(rect));
    EXPECT_FALSE(on(capacitor));
    EXPECT_TRUE(on(demux));
    EXPECT_TRUE(on(activator));
    EXPECT_TRUE(lamp()->active());
    EXPECT_TRUE(bulb()->active());
    send("on");
    EXPECT_TRUE(on(rect));
    EXPECT_TRUE(on(capacitor));
    // The deactivation event switches only targets; the demultiplexer is untouched.
    send("off");
    EXPECT_FALSE(on(rect));
    EXPECT_TRUE(on(demux));
}

TEST_F(ActivatorTest, ARemovedTargetIsForgottenAndTheComponentInItsSlotLeftAlone)
{
    // The next capacitor takes the freed pool slot, on another node or on
    // the activator's own (where it was never listed).
    for (bool sameNode : {false, true}) {
        SCOPED_TRACE(sameNode ? "on the same node" : "on another node");
        Activator* activator = make("activationEvent='on' deactivationEvent='off' callOnComponentTypes='Capacitor'");
        ASSERT_NE(activator, nullptr);
        ASSERT_EQ(activator->targetCount(), 1u);
        Node* home = sameNode ? lamp() : bulb();
        auto* capacitor = lamp()->getComponent<Capacitor>();
        lamp()->removeComponent(capacitor, true);
        // The new capacitor must sit at the old address, or the case would not test a reused slot.
        auto* successor = static_cast<Capacitor*>(home->addComponent(Capacitor::_info.id, nullptr));
        ASSERT_EQ(successor, capacitor) << "the freed slot is taken again";
        ASSERT_TRUE(on(successor));
        // The activator no longer holds the removed target, so neither event switches the
        // successor, whichever node it is on.
        send("off");
        EXPECT_TRUE(on(successor));
        successor->setActive(false);
        send("on");
        EXPECT_FALSE(on(successor));
    }
}

TEST_F(ActivatorTest, WithoutAutoDeactivationTargetsKeepTheirStateUntilTheFirstEvent)
{
    // With automatic deactivation off, the lamp stays active at the level start until the first
    // event.
    Activator* activator = make("activationEvent='on' deactivationEvent='off' autoDeactivation='false'");
    ASSERT_NE(activator, nullptr);
    EXPECT_TRUE(lamp()->active());
    send("off");
    EXPECT_FALSE(lamp()->active());
    send("on");
    EXPECT_TRUE(lamp()->active());

    // Without an activation event nothing is switched off at the start.
    make("deactivationEvent='off'");
    EXPECT_TRUE(lamp()->active());
}

TEST_F(ActivatorTest, ALateActivationEventDeactivatesAtOnceAndMovesTheListener)
{
    Activator* activator = make("activationEvent='on' callOnComponentTypes='Capacitor'");
    ASSERT_NE(activator, nullptr);
    auto* capacitor = lamp()->getComponent<Capacitor>();
    send("on");
    EXPECT_TRUE(on(capacitor));
    // Changing the activation event at runtime deactivates the targets at once and moves the
    // listener to "wake".
    activator->getProperty("activationEvent")->setString(activator, "wake");
    EXPECT_FALSE(on(capacitor));
    send("on");
    EXPECT_FALSE(on(capacitor)) << "the old name is left";
    send("wake");
    EXPECT_TRUE(on(capacitor));
}

TEST_F(ActivatorTest, LongPathsAndNamesWork)
{
    // 300- and 400-character names: with ownerEvents the full event name passes 700 characters.
    const std::string name(300, 'n');
    const std::string event(400, 'e');
    nodes()->deleteAll();
    Node* level = load("<node name='level'><node name='" + name + "'><Activator ownerEvents='true' activationEvent='" +
                       event + "'/></node></node>");
    start(level);
    const std::string path = "level." + name;
    Node* node = nodes()->getNode(path.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->active());
    // The owner-scoped event is the node's full path, a full stop, and the event name.
    send((path + "." + event).c_str());
    EXPECT_TRUE(node->active());
}

} // namespace
} // namespace EventLogicTests
