#include "platform/system/Thread.h"

#include "support/LogCapture.h"

#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <atomic>

namespace {

class Counting : public VRN::Thread {
public:
    ~Counting() override { stop(); }
    void run() override { ++runs; }
    std::atomic<int> runs{0};
};

// Loops until asked to stop, as a long-running body must.
class Looping : public VRN::Thread {
public:
    ~Looping() override { stop(); }
    void run() override
    {
        started = true;
        while (!stopRequested())
            sf::sleep(sf::milliseconds(1));
    }
    std::atomic<bool> started{false};
};

std::atomic<bool> careless_started{false};
std::atomic<bool> careless_finished{false};

// Leaves stopping to the base destructor; its body touches no own members.
class Careless : public VRN::Thread {
public:
    void run() override
    {
        careless_started = true;
        while (!stopRequested())
            sf::sleep(sf::milliseconds(1));
        careless_finished = true;
    }
};

TEST(Thread, RunsTheBodyAndIsJoined)
{
    Counting thread;
    thread.wait(); // not started: returns at once
    EXPECT_EQ(thread.runs, 0);
    thread.start();
    thread.wait();
    EXPECT_EQ(thread.runs, 1);
    EXPECT_FALSE(thread.isRunning());
    thread.start();
    thread.start(); // waits for the previous run first
    thread.wait();
    EXPECT_EQ(thread.runs, 3);

    VRN::Thread plain; // the base body does nothing
    plain.start();
    plain.wait();
    EXPECT_FALSE(plain.isRunning());
}

TEST(Thread, StopEndsALoopingBody)
{
    Looping thread;
    thread.start();
    while (!thread.started)
        sf::sleep(sf::milliseconds(1));
    EXPECT_TRUE(thread.isRunning());
    thread.stop();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.stopRequested());

    // A new start clears the earlier request.
    thread.started = false;
    thread.start();
    while (!thread.started)
        sf::sleep(sf::milliseconds(1));
    EXPECT_FALSE(thread.stopRequested());
}

TEST(Thread, DestroyingARunningThreadStopsAndWaits)
{
    careless_started = false;
    careless_finished = false;
    LogCapture log;
    {
        Careless thread;
        thread.start();
        // Destroyed before the body is entered, the new thread would call the
        // base run() instead.
        while (!careless_started)
            sf::sleep(sf::milliseconds(1));
    }
    EXPECT_TRUE(careless_finished);
    EXPECT_TRUE(log.contains("Thread: destroyed while its body runs; asking it to stop and waiting"));
}

} // namespace
