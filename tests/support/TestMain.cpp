#include "Varnel.h"
#include "VarnelGame.h"
#include "componentsystem/ComponentManager.h"
#include "core/Singleton.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#ifndef VARNEL_CTEST_TIMEOUT
#define VARNEL_CTEST_TIMEOUT 600
#endif

namespace {

// Registers the game's types (in the suites that link the game) and the
// suite's probe types after the engine's.
class TestGame : public VRN::VarnelGame {
public:
    void registerTypes(VRN::TypeList& list) override { TestSupport::TestTypes::queue(list); }
    void init() override {}
};

using Clock = std::chrono::steady_clock;

// The case that is running, kept for the watchdog. Never freed: the
// watchdog thread may read it while the process exits.
struct RunningCase {
    std::mutex mutex;
    std::string name;
    Clock::time_point since;
};

RunningCase* runningCase()
{
    static RunningCase* running = new RunningCase;
    return running;
}

class CaseTracker : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        RunningCase* running = runningCase();
        std::lock_guard<std::mutex> lock(running->mutex);
        running->name = std::string(info.test_suite_name()) + "." + info.name();
        running->since = Clock::now();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        RunningCase* running = runningCase();
        std::lock_guard<std::mutex> lock(running->mutex);
        running->name.clear();
    }
};

// Seconds the program may run before the watchdog names the running case and
// aborts: VARNEL_TEST_TIMEOUT, 0 for no limit. By default it fires shortly
// before ctest's own timeout, which would name only the program.
double watchdogSeconds()
{
    const double fallback = VARNEL_CTEST_TIMEOUT > 60 ? VARNEL_CTEST_TIMEOUT - 30 : VARNEL_CTEST_TIMEOUT * 0.9;
    const char* text = std::getenv("VARNEL_TEST_TIMEOUT");
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end != '\0' || !(seconds >= 0.0) || seconds > 1e7) {
        std::fprintf(stderr, "VARNEL_TEST_TIMEOUT \"%s\" is not a number of seconds; the watchdog uses %.0f\n", text,
                     fallback);
        return fallback;
    }
    return seconds;
}

// Runs detached: a program that ends in time takes the sleeping thread with it.
void startWatchdog(const char* program)
{
    const double seconds = watchdogSeconds();
    if (seconds <= 0.0)
        return;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::thread([deadline, start, seconds, program] {
        std::this_thread::sleep_until(deadline);
        RunningCase* running = runningCase();
        std::string name;
        double caseSeconds = 0.0;
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            name = running->name;
            caseSeconds = std::chrono::duration<double>(Clock::now() - running->since).count();
        }
        const double total = std::chrono::duration<double>(Clock::now() - start).count();
        if (name.empty())
            std::fprintf(stderr, "\nWatchdog: %s still runs after %.0f s (limit %.0f s), outside any case; aborting\n",
                         program, total, seconds);
        else
            std::fprintf(stderr,
                         "\nWatchdog: %s still runs after %.0f s (limit %.0f s); case %s has run for %.0f s; "
                         "aborting\n",
                         program, total, seconds, name.c_str(), caseSeconds);
        std::fflush(stderr);
        std::abort();
    }).detach();
}

} // namespace

// Every suite starts from the registries the engine's start-up builds before
// any window opens: fixed symbols, the type table, every registration of the
// type lists and the resolved component types.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseTracker);
    startWatchdog(argc > 0 ? argv[0] : "test program");
    TestGame game;
    VRN::Varnel::initRegistries(&game);
    VRN::Singleton<VRN::ComponentManager>::instance()->init();
    return RUN_ALL_TESTS();
}
