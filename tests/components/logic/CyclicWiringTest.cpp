// Level wirings whose events lead back to themselves: each is cut by the
// event manager with one log line, and the wiring stays usable.
#include "components/logic/Capacitor.h"
#include "components/logic/EventDemux.h"
#include "components/logic/Timer.h"

#include "components/logic/EventLogicFixture.h"
#include "support/LogCapture.h"

#include <string>

using namespace VRN;

namespace EventLogicTests {
namespace {

struct CyclicCase {
    const char* what;
    const char* xml;     // loaded and started as a level
    const char* kick;    // the event a level would send, or null
    float advance;       // game seconds then run on the task clock
    const char* counted; // an event of the loop, heard from outside
    const char* line;    // the log line
};

std::ostream& operator<<(std::ostream& out, const CyclicCase& c) { return out << c.what; }

const CyclicCase cyclicCases[] = {
    {"a capacitor charging itself",
     "<node name='loop'><Capacitor chargeEvent='c' chargedEvent='c' chargeFactor='2' capacity='1'/></node>", "loop.c",
     0.0f, "loop.c", "event \"loop.c\" leads back to itself more than 8 deep; the send is dropped"},
    {"two capacitors charging each other",
     "<node name='loop'><Capacitor name='a' chargeEvent='x' chargedEvent='y' chargeFactor='2' capacity='1'/>"
     "<Capacitor name='b' chargeEvent='y' chargedEvent='x' chargeFactor='2' capacity='1'/></node>",
     "loop.x", 0.0f, "loop.y", "leads back to itself more than 8 deep"},
    {"a repeating timer started by its own alarm",
     "<node name='loop'><Timer duration='1' repeat='true' autostart='true' alarmEventName='lap' "
     "startEventName='lap'/></node>",
     nullptr, 1.5f, "lap", "event \"lap\" leads back to itself more than 8 deep"},
    {"three demultiplexers each way feeding each other",
     "<node name='loop'><EventDemux listenToEvents='x' sendEvent='y'/><EventDemux listenToEvents='x' sendEvent='y'/>"
     "<EventDemux listenToEvents='x' sendEvent='y'/><EventDemux listenToEvents='y' sendEvent='x'/>"
     "<EventDemux listenToEvents='y' sendEvent='x'/><EventDemux listenToEvents='y' sendEvent='x'/></node>",
     "loop.x", 0.0f, "loop.y", "one send caused more than 65536 sends"},
};

class CyclicWiringTest : public EventLogicFixture, public ::testing::WithParamInterface<CyclicCase> {};

TEST_P(CyclicWiringTest, IsCutWithOneLogLineAndStaysUsable)
{
    const CyclicCase& c = GetParam();
    LogCapture log;
    Node* level = load(c.xml);
    ASSERT_NE(level, nullptr);
    start(level);
    Listener heard;
    heard.listen(c.counted);
    for (int round = 0; round < 2; ++round) {
        if (c.kick)
            send(c.kick);
        advance(c.advance);
    }
    EXPECT_TRUE(log.contains(c.line)) << log.text();
    EXPECT_GT(heard.count(), 1u) << "the loop ran until it was cut";
    std::size_t lines = 0;
    for (std::size_t at = log.text().find(c.line); at != std::string::npos; at = log.text().find(c.line, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << "logged once, however often the loop runs: " << log.text();
    EXPECT_FALSE(events()->isEmitting());
}

INSTANTIATE_TEST_SUITE_P(Wirings, CyclicWiringTest, ::testing::ValuesIn(cyclicCases));

// Chains that end stay whole: a send nested in other events' sends, and the
// same event sent again and again from outside.
TEST_F(CyclicWiringTest, FiniteChainsAreNotCut)
{
    LogCapture log;
    std::string chain = "<node name='chain'>";
    for (int i = 0; i < 40; ++i)
        chain += "<EventDemux listenToEvents='e" + std::to_string(i) + "' sendEvent='e" + std::to_string(i + 1) + "'/>";
    chain += "</node>";
    start(load(chain));
    Listener end;
    end.listen("chain.e40");
    for (int i = 0; i < 100; ++i)
        send("chain.e0");
    EXPECT_EQ(end.count(), 100u);
    EXPECT_FALSE(log.contains("dropped")) << log.text();
}

} // namespace
} // namespace EventLogicTests
