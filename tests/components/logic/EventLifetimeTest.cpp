// Every event-connected type of the event logic: once destroyed mid-level,
// its events no longer reach the component that takes its pool slot on
// another node.
#include "components/logic/Activator.h"
#include "components/logic/Capacitor.h"
#include "components/logic/EventDemux.h"
#include "components/logic/EventLogicFixture.h"
#include "components/logic/EventPropertyCallback.h"
#include "components/logic/MarkovChainComponent.h"
#include "components/logic/ObjectStateEvent.h"
#include "components/logic/RepeatedEventSender.h"
#include "components/ui/Button.h"
#include "input/InputEvents.h"

#include <functional>

using namespace VRN;

namespace EventLogicTests {
namespace {

class EventLifetimeTest : public EventLogicFixture {};

struct LifetimeCase {
    const char* name;
    // The component's element with the node events of "<node>" (filled in
    // with the node's name).
    const char* element;
    uint32_t typeId;
    // Sends what the component of node `node` listens to.
    std::function<void(const std::string& node)> provoke;
    // The events of the node that show an answer.
    const char* answer;
};

TEST_F(EventLifetimeTest, ADestroyedComponentsEventsMissItsSlotsNextOwner)
{
    const LifetimeCase cases[] = {
        {"Capacitor", "<Capacitor capacity='0.5'/>", Capacitor::_info.id,
         [](const std::string& node) { send((node + ".charge").c_str()); }, "charged"},
        {"Activator", "<Activator activationEvent='on' deactivationEvent='off' ownerEvents='true' "
                      "autoDeactivation='false'/><ObjectStateEvent/>",
         Activator::_info.id,
         [](const std::string& node) {
             send((node + ".off").c_str());
             send((node + ".on").c_str());
         },
         nullptr},
        {"EventDemux", "<EventDemux listenToEvents='a' sendEvent='b'/>", EventDemux::_info.id,
         [](const std::string& node) { send((node + ".a").c_str()); }, "b"},
        {"EventPropertyCallback",
         "<RepeatedEventSender interval='1' event='tick'/><EventPropertyCallback component='RepeatedEventSender' "
         "property='start' event='go'/>",
         EventPropertyCallback::_info.id,
         [](const std::string& node) {
             send((node + ".go").c_str());
             advance(1.0f);
         },
         "tick"},
        {"ObjectStateEvent", "<ObjectStateEvent/>", ObjectStateEvent::_info.id,
         [](const std::string&) { send("unloadLevel"); }, "unloadLevel"},
        {"RepeatedEventSender", "<RepeatedEventSender interval='1' event='tick' startEvents='go'/>",
         RepeatedEventSender::_info.id,
         [](const std::string& node) {
             send((node + ".go").c_str());
             advance(1.0f);
         },
         "tick"},
        {"Button", "<Button pressedEvent='pressed'/>", Button::_info.id,
         [](const std::string&) { InputEvents::OnKeyDown.emit(Key::Return, false, false, false); }, "pressed"},
    };
    for (const LifetimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        nodes()->deleteAll();
        Node* old = load(std::string("<node name='old'>") + c.element + "</node>");
        ASSERT_NE(old, nullptr);
        start(old);
        std::vector<Component*> oldOnes;
        old->getComponents(&oldOnes, c.typeId);
        ASSERT_EQ(oldOnes.size(), 1u);
        nodes()->destroy(old, false);

        // The newcomer listens to other names, so only a stale connection
        // could reach it.
        Node* fresh = load(std::string("<node name='fresh'>") + c.element + "</node>");
        ASSERT_NE(fresh, nullptr);
        start(fresh);
        std::vector<Component*> newOnes;
        fresh->getComponents(&newOnes, c.typeId);
        ASSERT_EQ(newOnes.size(), 1u);
        ASSERT_EQ(newOnes[0], oldOnes[0]) << "the new one took the freed slot";

        Listener answer;
        if (c.answer)
            answer.listen(("fresh." + std::string(c.answer)).c_str());
        if (std::string(c.name) == "Button" || std::string(c.name) == "ObjectStateEvent") {
            // Program-wide or global signals: the new one answers once, not
            // twice.
            c.provoke("old");
            EXPECT_EQ(answer.count(), 1u);
            continue;
        }
        fresh->setActive(true);
        c.provoke("old");
        EXPECT_EQ(answer.count(), 0u);
        if (!c.answer) {
            // The activator's own node must not have been switched off.
            EXPECT_TRUE(fresh->active());
            send("fresh.off");
            EXPECT_FALSE(fresh->active()) << "its own events still work";
            continue;
        }
        c.provoke("fresh");
        EXPECT_EQ(answer.count(), 1u) << "its own events still work";
    }
}

} // namespace
} // namespace EventLogicTests
