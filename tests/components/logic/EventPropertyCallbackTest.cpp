// The event property callback as level data configures it, calling the
// Markov chain's "nextIndex" (weights 0 1 1 0: every call toggles 0 and 1).
#include "components/logic/EventPropertyCallback.h"

#include "components/logic/EventLogicFixture.h"
#include "components/logic/MarkovChainComponent.h"
#include "core/properties/PropertyBase.h"

using namespace VRN;

namespace EventLogicTests {
namespace {

// Each call to make loads a new tree and sets path, so indices() always reads the node of the most
// recent make.
class EventPropertyCallbackTest : public EventLogicFixture {
protected:
    // The callback with the attributes on the node of the path ("a.b" makes
    // a child), beside a chain.
    EventPropertyCallback* make(const std::string& attributes, bool child = true)
    {
        // Clears the tree of the previous case, so each case in a loop starts from freshly loaded
        // chains at index 0.
        nodes()->deleteAll();
        // Both chains have the same type and table, and only the second has a name. An index of 1
        // means the chain was called an odd number of times, and 0 means an even number.
        const std::string inner = "<MarkovChainComponent weights='0, 1, 1, 0'/><MarkovChainComponent name='second' "
                                  "weights='0, 1, 1, 0'/><EventPropertyCallback " + attributes + "/>";
        // With child the callback sits on level.dice, whose root is level, so owner and root
        // scoping give different names. Without it, dice is both the owner and the root.
        if (child) {
            load("<node name='level'><node name='dice'>" + inner + "</node></node>");
            path = "level.dice";
        } else {
            load("<node name='dice'>" + inner + "</node>");
            path = "dice";
        }
        // The tests assert the result is not null before using it.
        return component<EventPropertyCallback>(path.c_str());
    }
    // Reads the index of every chain on the node, in the order getComponents gives them. Entry 0
    // is the unnamed chain and entry 1 is the one named second.
    std::vector<uint32_t> indices() const
    {
        std::vector<Component*> chains;
        nodes()->getNode(path.c_str())->getComponents(&chains, MarkovChainComponent::_info.id);
        std::vector<uint32_t> out;
        for (Component* chain : chains)
            out.push_back(static_cast<MarkovChainComponent*>(chain)->currentIndex());
        return out;
    }
    // Written by make and read by indices().
    std::string path;
};

TEST_F(EventPropertyCallbackTest, TheEventLevelScopesTheName)
{
    // Each case pairs an event level with the full name it should subscribe to and a name it must
    // not react to. For example, root on a child node turns 'roll' into level.roll, so the
    // owner-scoped level.dice.roll is ignored.
    const struct {
        const char* level;
        bool child;
        const char* hears;
        const char* ignores;
    } cases[] = {
        {"owner", true, "level.dice.roll", "roll"},
        {"root", true, "level.roll", "level.dice.roll"},
        {"root", false, "dice.roll", "roll"},
        {"global", true, "roll", "level.dice.roll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hears);
        EventPropertyCallback* callback = make(std::string("component='MarkovChainComponent' property='nextIndex' "
                                                           "event='roll' eventLevel='") + c.level + "'",
                                               c.child);
        ASSERT_NE(callback, nullptr);
        EXPECT_STREQ(callback->subscribedEvent(), c.hears);
        // The ignored name goes first, so a wrong scope would already show as a changed index
        // here.
        send(c.ignores);
        EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 0}));
        int payload = 0;
        // One matching event makes one call, with or without a payload, and only the first chain
        // of the type moves from 0 to 1.
        send(c.hears, &payload);
        EXPECT_EQ(indices(), (std::vector<uint32_t>{1, 0})) << "the first chain of the type";
        // A second event makes a second call and toggles the chain back, so repeated events are
        // not merged.
        send(c.hears);
        EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 0})) << "twice, two calls";
    }
}

TEST_F(EventPropertyCallbackTest, MissingTargetsAndValuePropertiesAreNoOps)
{
    // Each set lacks a usable target: a type that is not a chain, an unknown type, a name matching
    // no chain, an unknown property, 'weights' (a value rather than a callable), a missing
    // component and a missing property. The component must still load, and the event must change
    // nothing.
    const char* cases[] = {
        "component='Capacitor' property='nextIndex' event='roll'",
        "component='NoSuchType' property='nextIndex' event='roll'",
        "component='MarkovChainComponent' componentName='third' property='nextIndex' event='roll'",
        "component='MarkovChainComponent' property='noSuchProperty' event='roll'",
        "component='MarkovChainComponent' property='weights' event='roll'",
        "property='nextIndex' event='roll'",
        "component='MarkovChainComponent' event='roll'",
    };
    for (const char* attributes : cases) {
        SCOPED_TRACE(attributes);
        ASSERT_NE(make(attributes), nullptr);
        send("level.dice.roll");
        EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 0}));
    }
    // A name picks that component.
    make("component='MarkovChainComponent' componentName='second' property='nextIndex' event='roll'");
    send("level.dice.roll");
    // Only the chain named second was called.
    EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 1}));
}

TEST_F(EventPropertyCallbackTest, ChangesAfterInitialisationMoveTheSubscription)
{
    EventPropertyCallback* callback = make("component='MarkovChainComponent' property='nextIndex' event='roll'");
    ASSERT_NE(callback, nullptr);
    // Without an eventLevel attribute, the level is owner.
    EXPECT_EQ(callback->eventLevel(), EVENT_OWNER);
    // Changing the level after loading moves the subscription from level.dice.roll to roll.
    callback->getProperty("eventLevel")->setString(callback, "global");
    EXPECT_EQ(callback->eventLevel(), EVENT_GLOBAL);
    send("level.dice.roll");
    EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 0}));
    send("roll");
    EXPECT_EQ(indices(), (std::vector<uint32_t>{1, 0}));

    // Renaming the event drops roll. The next throw calls the chain once, taking it from 1 back to
    // 0.
    callback->getProperty("event")->setString(callback, "throw");
    send("roll");
    send("throw");
    EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 0}));

    // Naming a component after loading redirects the calls to the second chain.
    callback->getProperty("componentName")->setString(callback, "second");
    send("throw");
    EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 1}));
}

} // namespace
} // namespace EventLogicTests
