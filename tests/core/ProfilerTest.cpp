/*
 * Drives the profiler singleton with a fake clock, so every measured time is exact: measure
 * brackets tick and tock around a clock advance, and report output is read back through a log
 * capture. Because the instance is shared, SetUp and TearDown both clear and restart it, so items
 * and totals never carry from one test to the next. TearDown also resets the logger's recorded
 * source file and line, which the origin test reads.
 */
#include "core/Profiler.h"

#include "platform/PlatformTestSupport.h"
#include "platform/system/System.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using VarnelTest::LogCapture;
using VRN::Profiler;
using VRN::ProfilerItem;
using VRN::System;

namespace {

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profiler.clear();
        profiler.start();
    }
    void TearDown() override
    {
        profiler.clear();
        profiler.start();
        // The logger is global state; resetting it keeps an origin recorded in one test from
        // satisfying the check in another.
        logger.sourceFile.clear();
        logger.sourceLine = 0;
    }

    // Only the time between tick and tock counts toward the item; clock advances outside this pair
    // add nothing.
    void measure(const char* name, double seconds)
    {
        profiler.tick(name);
        clock.advance(seconds);
        profiler.tock(name);
    }

    FakeClock clock;
    Profiler& profiler = Profiler::instance();
    LogCapture capture;
};

TEST_F(ProfilerTest, ReportWithoutItemsWritesAnEmptyLineThenTheTotal)
{
    profiler.report(0.0f);
    EXPECT_EQ(capture.text(), "\n--- PROFILE total time: 0.000000 [total samples: 0] ---\n\n");
}

TEST_F(ProfilerTest, RepeatedSectionAddsSamplesAndTimes)
{
    measure("physics", 1.0);
    clock.advance(5.0); // time outside a section does not count
    measure("physics", 1.0);
    measure("render", 1.0);
    measure("sound", 1.0);

    const ProfilerItem* item = profiler.getProfilerItem("physics");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->samples, 2u);
    EXPECT_DOUBLE_EQ(item->time, 2.0);
    // 2 seconds from physics plus 1 each from render and sound; the 5 seconds spent outside a
    // section are excluded.
    EXPECT_DOUBLE_EQ(profiler.totalTime(), 4.0);
    EXPECT_EQ(profiler.totalSamples(), 4u);
}

TEST_F(ProfilerTest, ThresholdKeepsOnlySharesAboveIt)
{
    measure("physics", 1.0);
    measure("physics", 1.0);
    measure("render", 1.0);
    measure("sound", 1.0);

    struct Case {
        float threshold;
        bool physics, render;
    };
    // Shares are physics 2/4 = 0.5 and render 1/4 = 0.25. A share must exceed the threshold, so
    // 0.5 drops physics, 0.49 keeps it, 0.25 drops render, and 0 keeps both.
    const Case cases[] = {{0.5f, false, false}, {0.49f, true, false}, {0.25f, true, false}, {0.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        capture.clear();
        profiler.report(c.threshold);
        EXPECT_EQ(capture.text().find("PROFILE physics") != std::string::npos, c.physics);
        EXPECT_EQ(capture.text().find("PROFILE render") != std::string::npos, c.render);
        EXPECT_NE(capture.text().find("--- PROFILE total time: 4.000000 [total samples: 4] ---\n\n"), std::string::npos);
    }

    capture.clear();
    profiler.report(0.49f);
    // Names are padded to 30 columns ("physics" is 7 characters, plus 23 spaces), and time/sample
    // is 2 seconds / 2 samples = 1.
    EXPECT_EQ(capture.text(),
        "PROFILE physics" + std::string(23, ' ') + "time: 2.00000\t time/sample: 1.00000 "
        "[50.00 percent of total] [samples: 2 [50.00 percent of total] ]\n\n"
        "--- PROFILE total time: 4.000000 [total samples: 4] ---\n\n");
}

TEST_F(ProfilerTest, NamesAreCutAtThirtyCharactersAndTakenAsData)
{
    // A 40-character name must print as its first 30 characters. "%s%n%d" must appear literally,
    // padded with 24 spaces to 30 columns, so the name is printed as data and not used as a
    // format.
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    ASSERT_EQ(forty.size(), 40u);
    measure(forty.c_str(), 1.0);
    measure("%s%n%d", 1.0);
    profiler.report(0.0f);

    EXPECT_NE(capture.text().find("PROFILE " + forty.substr(0, 30) + "time: 1.00000\t"), std::string::npos)
        << capture.text();
    EXPECT_EQ(capture.text().find(forty.substr(0, 31)), std::string::npos);
    EXPECT_NE(capture.text().find("PROFILE %s%n%d" + std::string(24, ' ') + "time: "), std::string::npos);
}

TEST_F(ProfilerTest, ReportRecordsTheProfilerAsOrigin)
{
    profiler.report(0.0f);
    EXPECT_NE(logger.sourceFile.find("Profiler.cpp"), std::string::npos);
    EXPECT_GT(logger.sourceLine, 0);
}

TEST_F(ProfilerTest, TockWithoutItemDoesNothingAndWithoutTickMeasuresFromLastReset)
{
    // Tock on a name that was never ticked creates no item and adds no sample.
    profiler.tock("unknown");
    EXPECT_EQ(profiler.totalSamples(), 0u);
    EXPECT_EQ(profiler.getProfilerItem("unknown"), nullptr);

    measure("a", 1.0);
    clock.advance(2.0);
    // No new tick, so this tock measures from the earlier tick: 1 + 2 = 3 seconds, and the item
    // totals 1 + 3.
    profiler.tock("a");
    EXPECT_DOUBLE_EQ(profiler.getProfilerItem("a")->time, 1.0 + 3.0);
}

TEST_F(ProfilerTest, ItemRegistration)
{
    ProfilerItem* first = profiler.registerKey("k");
    // Registering a taken name returns the existing item, and adding under that name is refused,
    // so the first item stays.
    EXPECT_EQ(profiler.registerKey("k"), first); // no second item for a taken name
    EXPECT_FALSE(profiler.addProfilerItem("k", std::make_unique<ProfilerItem>()));
    EXPECT_EQ(profiler.getProfilerItem("k"), first);

    EXPECT_TRUE(profiler.addProfilerItem("other", std::make_unique<ProfilerItem>()));
    EXPECT_EQ(profiler.itemCount(), 2u);
    profiler.removeProfilerItem("k");
    // Removing a name that was never added changes nothing; the count drops only for "k", from 2
    // to 1.
    profiler.removeProfilerItem("never there");
    EXPECT_EQ(profiler.getProfilerItem("k"), nullptr);
    EXPECT_EQ(profiler.itemCount(), 1u);
}

TEST_F(ProfilerTest, StartZeroesTotalsAndShutdownReportsThenClears)
{
    measure("a", 1.0);
    // Start zeroes the running totals but keeps each item's own samples.
    profiler.start();
    EXPECT_EQ(profiler.totalSamples(), 0u);
    EXPECT_EQ(profiler.getProfilerItem("a")->samples, 1u);

    measure("a", 1.0);
    // Shutdown prints the report before clearing the items; the total of 1 sample covers only the
    // measure made since start.
    profiler.shutdown();
    EXPECT_EQ(profiler.itemCount(), 0u);
    EXPECT_EQ(profiler.totalSamples(), 1u);
    EXPECT_NE(capture.text().find("PROFILE a "), std::string::npos);
}

} // namespace
