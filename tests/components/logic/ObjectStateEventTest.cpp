// Object state events: "levelStarts" reaches listeners that joined at the
// earlier stages; "unloadLevel" is passed on per component.
#include "components/logic/ObjectStateEvent.h"

#include "components/logic/EventLogicFixture.h"
#include "components/logic/MarkovChainComponent.h"
#include "components/rendering/PrimitiveRenderer.h"

using namespace VRN;

namespace EventLogicTests {
namespace {

class ObjectStateEventTest : public EventLogicFixture {};

TEST_F(ObjectStateEventTest, ListenersOfEarlierStagesHearTheLevelStart)
{
    // The callback subscribes at stage 2, the activator (scoped by its
    // node) at stage 3.
    Node* level = load("<node name='level'><node name='thing'><RectRenderer size='1 1' active='false'/>"
                       "<MarkovChainComponent weights='0, 1, 1, 0'/>"
                       "<EventPropertyCallback component='MarkovChainComponent' property='nextIndex' "
                       "event='levelStarts'/>"
                       "<Activator ownerEvents='true' activationEvent='levelStarts' autoDeactivation='false' "
                       "callOnComponentTypes='RectRenderer'/>"
                       "<ObjectStateEvent/><ObjectStateEvent/></node></node>");
    ASSERT_NE(level, nullptr);
    Node* thing = nodes()->getNode("level.thing");
    Listener starts;
    starts.listen("level.thing.levelStarts");
    Listener unloads;
    unloads.listen("level.thing.unloadLevel");
    auto* rect = thing->getComponent<RectRenderer>();
    rect->setActive(false);
    start(level);
    ASSERT_EQ(starts.count(), 2u) << "two components, two emissions";
    std::vector<Component*> emitters;
    thing->getComponents(&emitters, ObjectStateEvent::_info.id);
    EXPECT_EQ(starts.payloads, (std::vector<void*>{emitters[0], emitters[1]}));
    EXPECT_EQ(thing->getComponent<MarkovChainComponent>()->currentIndex(), 0u) << "called twice: 0, 1, 0";
    EXPECT_TRUE(rect->active());

    send("unloadLevel");
    EXPECT_EQ(unloads.count(), 2u);
    // Stage 4 again (a template node) connects no second time.
    thing->callInit(nullptr, INIT_LEVEL_STARTED);
    unloads.payloads.clear();
    send("unloadLevel");
    EXPECT_EQ(unloads.count(), 2u);
}

} // namespace
} // namespace EventLogicTests
