// The event demultiplexer as level data configures it.
#include "components/logic/EventDemux.h"

#include "components/logic/EventLogicFixture.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

using namespace VRN;

namespace EventLogicTests {
namespace {

class EventDemuxTest : public EventLogicFixture {
protected:
    // Loads "level.keys" with the demultiplexer and connects `merged` to "level.keys.merged";
    // listened and sent names are taken relative to the node.
    EventDemux* make(const std::string& attributes)
    {
        load("<node name='level'><node name='keys'><EventDemux " + attributes + "/></node></node>");
        merged.listen("level.keys.merged");
        return component<EventDemux>("level.keys");
    }
    Listener merged;
};

// The list keeps all three entries, but "a" is connected only once. The bare name "a" is not the
// node's event, so only two payloads arrive, each one the pointer that was sent.
TEST_F(EventDemuxTest, PassesEachPayloadOnUnchanged)
{
    EventDemux* demux = make("listenToEvents='a, b, a' sendEvent='merged'");
    ASSERT_NE(demux, nullptr);
    EXPECT_EQ(demux->listenToEvents().size(), 3u);
    int first = 0;
    int second = 0;
    send("level.keys.a", &first);
    send("level.keys.b", &second);
    send("a", &first);
    EXPECT_EQ(merged.payloads, (std::vector<void*>{&first, &second})) << "a name listed twice connects once";
}

TEST_F(EventDemuxTest, ReplacedListsAndEmptySendNames)
{
    EventDemux* demux = make("listenToEvents='a, b' sendEvent='merged'");
    ASSERT_NE(demux, nullptr);
    // Setting a new list drops the connections to "a" and "b", and only "c" is heard.
    demux->getProperty("listenToEvents")->setString(demux, "c");
    send("level.keys.a");
    send("level.keys.b");
    EXPECT_EQ(merged.count(), 0u) << "no connection to the names dropped";
    send("level.keys.c");
    EXPECT_EQ(merged.count(), 1u);

    // Clearing the send name makes sendEvent() null, yet the event already resolved is still sent.
    demux->getProperty("sendEvent")->setString(demux, "");
    EXPECT_EQ(demux->sendEvent(), nullptr);
    send("level.keys.c");
    EXPECT_EQ(merged.count(), 2u) << "the resolved event stays";

    EventDemux* silent = make("listenToEvents=''");
    ASSERT_NE(silent, nullptr);
    send("level.keys.");
    EXPECT_EQ(merged.count(), 2u);
}

TEST_F(EventDemuxTest, CyclesAreRefusedOrCut)
{
    LogCapture log;
    // A listened name equal to the send name is removed with a log line, which leaves only "a", so
    // the demultiplexer cannot feed itself.
    EventDemux* demux = make("listenToEvents='a, merged' sendEvent='merged'");
    ASSERT_NE(demux, nullptr);
    EXPECT_TRUE(log.contains("does not listen to its own send event \"merged\"")) << log.text();
    EXPECT_EQ(demux->listenToEvents(), (std::vector<const char*>{Symbolize("a")}));
    send("level.keys.a");
    EXPECT_EQ(merged.count(), 1u);

    // Two demultiplexers feeding each other: cut by the event manager,
    // logged once.
    log.clear();
    load("<node name='loop'><EventDemux listenToEvents='x' sendEvent='y'/><EventDemux listenToEvents='y' "
         "sendEvent='x'/></node>");
    Listener y;
    y.listen("loop.y");
    send("loop.x");
    // The two demultiplexers loop until the event manager cuts them: more than one "y" is heard,
    // but fewer than 100; the second send adds no second log line.
    EXPECT_GT(y.count(), 1u);
    EXPECT_LT(y.count(), 100u);
    send("loop.x");
    std::size_t lines = 0;
    const std::string cut = "event \"loop.x\" leads back to itself more than 8 deep";
    for (std::size_t at = log.text().find(cut); at != std::string::npos; at = log.text().find(cut, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log.text();
}

} // namespace
} // namespace EventLogicTests
