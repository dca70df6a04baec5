// The repeated event sender on game-time tasks: starts, restarts, stops,
// the inactive state and an interval of 0.
#include "components/logic/RepeatedEventSender.h"

#include "components/logic/EventLogicFixture.h"
#include "core/properties/PropertyBase.h"
#include "support/ComponentXml.h"

using namespace VRN;

namespace EventLogicTests {
namespace {

class RepeatedEventSenderTest : public EventLogicFixture {
protected:
    // The start events go and again, and the stop event halt, are always added. The arguments give
    // the interval and the event name.
    RepeatedEventSender* make(const std::string& attributes = "interval='1' event='tick'")
    {
        load("<node name='level'><node name='clock'><RepeatedEventSender " + attributes +
             " startEvents='go, again' stopEvents='halt'/></node></node>");
        ticks.listen("level.clock.tick");
        return component<RepeatedEventSender>("level.clock");
    }
    // Frames of an eighth of a second (exact in floats); the emissions
    // counted.
    std::size_t run(float seconds)
    {
        const std::size_t before = ticks.count();
        // The frame count is rounded to the nearest whole frame. For example, 0.875 × 8 gives 7
        // frames.
        for (int i = 0; i < int(seconds * 8.0f + 0.5f); ++i)
            advance(0.125f);
        return ticks.count() - before;
    }
    static void call(Component* component, const char* name) { component->getProperty(name)->call(component); }
    Listener ticks;
};

TEST_F(RepeatedEventSenderTest, EmitsOneIntervalAfterTheLatestStart)
{
    RepeatedEventSender* sender = make();
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(run(3.0f), 0u) << "stopped until started";
    send("level.clock.go");
    EXPECT_EQ(run(0.5f), 0u);
    send("level.clock.again"); // half an interval in
    // again restarts the wait, so no event comes until a full interval after it, at 0.875 + 0.125
    // = 1 second.
    EXPECT_EQ(run(0.875f), 0u);
    ASSERT_EQ(run(0.125f), 1u) << "one interval after the second start";
    EXPECT_EQ(ticks.payloads.back(), sender);
    // Three more intervals of 1 second give three events.
    EXPECT_EQ(run(3.0f), 3u);

    send("level.clock.halt");
    EXPECT_EQ(run(2.0f), 0u);
    call(sender, "start");
    EXPECT_EQ(run(0.5f), 0u);
    // Stopping and starting again restarts the wait. After 0.875 seconds there is nothing yet, and
    // the next 0.25 seconds crosses 1 second.
    call(sender, "stop");
    call(sender, "start");
    EXPECT_EQ(run(0.875f), 0u);
    EXPECT_EQ(run(0.25f), 1u);
}

TEST_F(RepeatedEventSenderTest, InactiveItKeepsTheScheduleButEmitsNothing)
{
    RepeatedEventSender* sender = make();
    ASSERT_NE(sender, nullptr);
    call(sender, "start");
    // The sender was started at 0, so it is due at 1, 2 and 3 seconds. The due times at 1 and 2
    // pass while inactive, and the one at 3 comes 0.5 seconds after it is reactivated.
    sender->owner->setActive(false);
    EXPECT_EQ(run(2.5f), 0u);
    sender->owner->setActive(true);
    EXPECT_EQ(run(0.5f), 1u) << "at the next due time";
}

TEST_F(RepeatedEventSenderTest, AnIntervalOfZeroEmitsAtMostOncePerFrame)
{
    RepeatedEventSender* sender = make("interval='0' event='tick'");
    ASSERT_NE(sender, nullptr);
    call(sender, "start");
    // With an interval of 0, eight frames give eight events.
    EXPECT_EQ(run(1.0f), 8u);
    // A frame of zero length adds no event.
    advance(0.0f);
    EXPECT_EQ(ticks.count(), 8u);
}

TEST_F(RepeatedEventSenderTest, StartAndStopBeforeTheTreeIsBuiltDoNothing)
{
    // The sender added here to the already loaded node was never built or loaded, unlike the one
    // make creates.
    Node* node = make("")->owner;
    auto* early = TestSupport::addFromXml<RepeatedEventSender>(node, "<RepeatedEventSender interval='1' event='tick'/>");
    ASSERT_NE(early, nullptr);
    const unsigned live = tasks()->liveCount();
    call(early, "start");
    call(early, "stop");
    // Start and stop before initialisation leave the number of live tasks unchanged.
    EXPECT_EQ(tasks()->liveCount(), live);
    EXPECT_FALSE(early->running());
    EXPECT_EQ(run(2.0f), 0u);
}

} // namespace
} // namespace EventLogicTests
